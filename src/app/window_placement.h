#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where the first window opens: the preferred size, shrunk to what the screen offers (its
// available area, without panels and docks, less room for the window's own frame), centred.
class WindowPlacement
{
public:
    WindowPlacement() = delete;

    static constexpr QSize preferredSize { 1280, 800 };
    // Title bar and borders a window manager adds around the client area.
    static constexpr QMargins frameAllowance { 8, 36, 8, 8 };

    static QRect initialGeometry(
        QSize preferred, const QRect &available, const QMargins &frame = frameAllowance);
    // Places the window on the screen it is on (the primary screen before it is shown).
    static void place(QWidget &window, QSize preferred = preferredSize);
};
