#pragma once

#include "shared/components/app_button.h"

// An AppButton that stands on a card (an AppCard parent). While the card's fill is all there is
// under it, it paints a snapshot of how it looks, shared by every button of its kind, state and
// size, instead of going through the style sheet again: a list repaints dozens of them on every
// scroll, all alike. Elsewhere, while the card shows a ripple under it, or at a fractional pixel
// ratio, it paints as any AppButton does. Focus, hover, press, clicks and the accessible name are
// the push button's own.
class CardButton final : public AppButton
{
    Q_OBJECT

public:
    CardButton(
        Variant variant, const QString &text, const QString &icon = {}, QWidget *parent = nullptr);

    struct Size
    {
        QSize hint;
        QSize minimum;
    };
    // What the button asks for, measured on the first button of its look, icon and text and kept
    // for the theme: cards make many alike, and measuring polishes a button before it is shown,
    // which its card's row does again.
    Size keptSize();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString _look() const;

    // The marks the style sheet selects buttons by, as last set: reading a property by name
    // searches the class's properties first.
    QString _compact;
    QString _tone;
};
