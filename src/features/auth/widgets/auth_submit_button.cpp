/*
 * Paints a push button by hand, with its fill chosen from its state and either the caption or a
 * turning arc on top. setBusy() switches between the two and runs the timer that advances the arc.
 * The caption is kept apart from the button's own text, which is empty while busy.
 */
#include "features/auth/widgets/auth_submit_button.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/brand_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int buttonHeight = 50;
constexpr int radius = 12;
constexpr int spinnerSize = 20;
constexpr qreal spinnerStroke = 2;
} // namespace

AuthSubmitButton::AuthSubmitButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , _caption(text)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(buttonHeight);
    setAccessibleName(text);
    _spin.setInterval(16);
    connect(&_spin, &QTimer::timeout, this, [this] {
        // Each tick turns the arc by 8 degrees, so a full turn takes 45 ticks, about 0.72 seconds
        // at 16 ms. The remainder wraps 352 + 8 back to 0.
        _angle = (_angle + 8) % 360;
        update();
    });
}

void AuthSubmitButton::setBusy(bool busy)
{
    // An unchanged value must not restart the timer or repaint.
    if (busy == _busy)
        return;
    _busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : _caption);
    if (busy)
        _spin.start();
    else
        _spin.stop();
    update();
}

QSize AuthSubmitButton::sizeHint() const
{
    const QFontMetrics metrics(AppTypography::labelLarge(QColor()).font());
    // Measured from the kept caption, so the hint does not shrink while the text is empty.
    return { metrics.horizontalAdvance(_caption) + 48, buttonHeight };
}

void AuthSubmitButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = BrandColors::blue();
    // Busy is tested first because a busy button is also disabled and would otherwise get another
    // fill.
    if (_busy)
        fill = AppColors::withAlpha(BrandColors::blue(), 0.72);
    else if (isDown())
        fill = AppColors::mix(BrandColors::blue(), QColor(Qt::black), 0.12);
    else if (underMouse())
        fill = AppColors::mix(BrandColors::blue(), AppColors::white(), 0.10);
    else if (!isEnabled())
        fill = AppColors::withAlpha(BrandColors::blue(), 0.45);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(path, fill);
    if (hasFocus() && !_busy) {
        p.setPen(QPen(AppColors::withAlpha(AppColors::white(), 0.7), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), radius - 3, radius - 3);
    }

    if (_busy) {
        const QRectF circle(width() / 2.0 - spinnerSize / 2.0,
            buttonHeight / 2.0 - spinnerSize / 2.0, spinnerSize, spinnerSize);
        // Inset by half the stroke, so the 2-wide line stays within the 20 by 20 circle.
        const QRectF arc = circle.adjusted(
            spinnerStroke / 2, spinnerStroke / 2, -spinnerStroke / 2, -spinnerStroke / 2);
        QPen pen(AppColors::white(), spinnerStroke);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise. The negated start makes the
        // arc turn clockwise, and a span of 270 leaves a quarter open.
        p.drawArc(arc, -_angle * 16, 270 * 16);
        return;
    }
    TextStyle style = AppTypography::labelLarge(AppColors::white());
    style.weight = 600;
    style.size = 15;
    p.setFont(style.font());
    p.setPen(AppColors::white());
    p.drawText(rect(), Qt::AlignCenter, _caption);
}
