/*
 * Makes a themed label act as a link: the mouse, the keyboard and click() all end in the same
 * clicked() signal.
 */
#include "features/auth/widgets/auth_link.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {
TextStyle linkStyle(const QColor &color)
{
    return AppTypography::labelMedium(color);
}
TextStyle boldLinkStyle(const QColor &color)
{
    TextStyle style = AppTypography::labelMedium(color);
    style.weight = 700;
    return style;
}
} // namespace

AuthLink::AuthLink(const QString &text, bool bold, QWidget *parent)
    : ThemedLabel(text, bold ? &boldLinkStyle : &linkStyle, TextRole::accent, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setProperty("focusRadius", 4);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AuthLink::click()
{
    emit clicked();
}

void AuthLink::mouseReleaseEvent(QMouseEvent *event)
{
    // The click counts on release, and only inside the label, so dragging off before letting go
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    ThemedLabel::mouseReleaseEvent(event);
}

void AuthLink::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        emit clicked();
        // Returning here keeps the handled key from reaching the base class and, through it, a
        // parent widget.
        return;
    }
    ThemedLabel::keyPressEvent(event);
}
