#pragma once

#include "shared/components/themed_label.h"

// A one-line figure that shrinks its type until it fits its width, so a large amount stays
// whole instead of ending in an ellipsis.
class FitLabel : public ThemedLabel
{
    Q_OBJECT

public:
    static constexpr qreal minimumPixelSize = 9;

    FitLabel(const QString &text, TextStyleFactory style, TextRole role = TextRole::text,
        QWidget *parent = nullptr);

    // The type size the text is drawn at in the current width.
    qreal fittedPixelSize() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
