#pragma once

#include "shared/components/themed_label.h"

#include <QWidget>

class QVBoxLayout;

// A rounded box tinted with one colour role (and a thin border of it), for the information,
// warning and calculator panels of the bill dialogs. Follows the theme.
class TintBox : public QWidget
{
    Q_OBJECT

public:
    explicit TintBox(TextRole tone, QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return _content; }
    void setTone(TextRole tone);
    TextRole tone() const { return _tone; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *_content;
    TextRole _tone;
};
