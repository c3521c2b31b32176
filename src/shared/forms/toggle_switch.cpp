/*
 * Draws the switch and slides its knob. setOn() changes the stored state and moves _position
 * towards 0 or 1, through the _slide animation when the switch is visible and at once when it is
 * not. paintEvent() takes the knob's place and the base colour of the track from _position, so a
 * half-finished slide paints as a state in between.
 */
#include "shared/forms/toggle_switch.h"

#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <QPainterPath>

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Half of the fixed height of 26, so the focus ring follows the round ends of the track.
    setProperty("focusRadius", 13);
    setFixedSize(sizeHint());
    _slide.setDuration(140);
    _slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _position = value.toReal();
        update();
    });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void ToggleSwitch::setOn(bool on)
{
    if (on == _on)
        return;
    _on = on;
    setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
    // A slide still running would go on writing _position, even after the direct assignment below.
    _slide.stop();
    if (isVisible()) {
        // Starting from the drawn position lets a switch turned back in mid-slide reverse without
        // a jump.
        _slide.setStartValue(_position);
        _slide.setEndValue(on ? 1.0 : 0.0);
        _slide.start();
    } else {
        _position = on ? 1.0 : 0.0;
        update();
    }
}

void ToggleSwitch::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToggleSwitch::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const ThemeData &theme = ThemeController::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor off = theme.roles.controlBorder;
    QColor fill = AppColors::mix(off, theme.primary, _position);
    if (_hovered)
        fill = AppColors::mix(fill, theme.roles.text, 0.06);
    QPainterPath path;
    path.addRoundedRect(track, track.height() / 2, track.height() / 2);
    p.fillPath(path, fill);
    const qreal knob = track.height() - 6;
    // At 46 by 26 the track is 44 by 24 and the knob 18, so x runs from 4 (off) to 24 (on), which
    // leaves 3 pixels at either end.
    const qreal x = track.left() + 3 + (track.width() - knob - 6) * _position;
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::shadow(theme.brightness, 0.6));
    p.drawEllipse(QRectF(x, track.top() + 4, knob, knob));
    p.setBrush(AppColors::white());
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}
