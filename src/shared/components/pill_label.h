#pragma once

#include "shared/components/themed_label.h"

#include <functional>

struct ThemeData;

// A short text on a fully rounded fill (a tag or a badge); the fill follows the theme.
class PillLabel : public ThemedLabel
{
    Q_OBJECT

public:
    using Fill = std::function<QColor(const ThemeData &)>;

    PillLabel(const QString &text, TextStyleFactory style, TextRole role, Fill fill,
        QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fill _fill;
};
