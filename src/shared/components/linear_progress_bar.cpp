/*
 * Paints a thin bar that either fills to a set fraction or slides a segment along the track. An
 * empty _value means sliding, and the timer then advances _phase and asks for a repaint. setValue
 * and showEvent both go through _syncTimer, so the timer runs just while the bar is visible and
 * has no value.
 */
#include "shared/components/linear_progress_bar.h"

#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

LinearProgressBar::LinearProgressBar(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(6);
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // At 0.012 every 16 ms one pass takes about 84 steps, some 1.3 seconds.
        _phase += 0.012;
        if (_phase > 1.0)
            _phase -= 1.0;
        update();
    });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void LinearProgressBar::setValue(std::optional<double> fraction)
{
    if (fraction)
        fraction = std::clamp(*fraction, 0.0, 1.0);
    // Stored before _syncTimer, which reads it to decide whether to run.
    _value = fraction;
    _syncTimer();
    update();
}

void LinearProgressBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starts the sliding for a bar that was left without a value while hidden.
    _syncTimer();
}

void LinearProgressBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    _timer.stop();
}

void LinearProgressBar::_syncTimer()
{
    if (isRunning() && isVisible())
        _timer.start();
    else
        _timer.stop();
}

void LinearProgressBar::paintEvent(QPaintEvent *)
{
    const ThemeData &t = ThemeController::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    const qreal radius = track.height() / 2.0;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    p.fillPath(trackPath, AppColors::withAlpha(t.roles.brandAccent, t.isDark() ? 0.25 : 0.15));
    // Keeps the fill inside the rounded ends, also while the segment is partly off the track.
    p.setClipPath(trackPath);

    QRectF bar;
    if (_value) {
        bar = QRectF(track.left(), track.top(), track.width() * *_value, track.height());
    } else {
        const qreal segment = track.width() * 0.3;
        // Starts and ends just outside the track, so the jump back is not seen. On a track 200
        // wide the segment is 60, and its left edge goes from -60 through 70 at half way to 200.
        const qreal left = track.left() - segment + (track.width() + segment) * _phase;
        bar = QRectF(left, track.top(), segment, track.height());
    }
    QPainterPath barPath;
    barPath.addRoundedRect(bar, radius, radius);
    p.fillPath(barPath, t.roles.brandAccent);
}
