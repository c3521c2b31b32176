/*
 * Works out a centred rectangle inside the usable screen area and applies it to a window.
 */
#include "app/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// On a 1920x1080 area the default frame leaves 1904x1036, so 1280x800 lands at (320, 154). If the
// frame leaves nothing, the area's top-left corner is used.
QRect WindowPlacement::initialGeometry(
    QSize preferred, const QRect &available, const QMargins &frame)
{
    const QRect room = available.marginsRemoved(frame);
    if (room.isEmpty())
        return QRect(available.topLeft(), preferred.boundedTo(available.size()));
    const QSize size = preferred.boundedTo(room.size());
    QRect placed(QPoint(), size);
    placed.moveCenter(room.center());
    return placed;
}

void WindowPlacement::place(QWidget &window, QSize preferred)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // With no screen only the size can be set.
    if (!screen) {
        window.resize(preferred);
        return;
    }
    window.setGeometry(initialGeometry(preferred, screen->availableGeometry()));
}
