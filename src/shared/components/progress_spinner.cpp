/*
 * Each timer tick advances an angle and asks for a repaint, which draws a faint full ring and a
 * 100-degree arc from that angle; showing the widget starts the timer and hiding it stops it.
 */
#include "shared/components/progress_spinner.h"

#include "shared/theme/theme_controller.h"

#include <QPainter>

ProgressSpinner::ProgressSpinner(int size, QWidget *parent)
    : QWidget(parent)
    , _size(size)
{
    setFixedSize(size, size);
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // A full turn is 45 steps of 16 ms, about 0.72 seconds.
        _angle = (_angle + 8) % 360;
        update();
    });
}

void ProgressSpinner::setColor(std::optional<QColor> color)
{
    _color = color;
    update();
}

void ProgressSpinner::showEvent(QShowEvent *event)
{
    _timer.start();
    QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent *event)
{
    _timer.stop();
    QWidget::hideEvent(event);
}

void ProgressSpinner::paintEvent(QPaintEvent *)
{
    const ThemeData &t = ThemeController::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = qMax(2.0, _size / 9.0);
    const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
    const QColor color = _color.value_or(t.roles.accentForeground);
    p.setPen(QPen(AppColors::withAlpha(color, 0.18), w));
    p.drawEllipse(r);
    QPen pen(color, w);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt measures arcs in sixteenths of a degree, anticlockwise, so the minus sign makes the arc
    // turn clockwise.
    p.drawArc(r, -_angle * 16, 100 * 16);
}
