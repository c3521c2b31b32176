/*
 * Paints a rounded fill under a themed label's text, taking the colour from the current theme at
 * each paint.
 */
#include "shared/components/pill_label.h"

#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <QPainterPath>

PillLabel::PillLabel(
    const QString &text, TextStyleFactory style, TextRole role, Fill fill, QWidget *parent)
    : ThemedLabel(text, std::move(style), role, parent)
    , _fill(std::move(fill))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillLabel::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before the base class paints on the same widget.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(path, _fill(ThemeController::current()));
    }
    ThemedLabel::paintEvent(event);
}
