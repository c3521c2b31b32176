/*
 * Keeps menus inside the window they belong to. An event filter on the application catches each
 * menu as it is shown, works out what it drops from and moves it if place() finds a better spot.
 * popup() records the anchor on the menu as a property, which the filter reads back; menus opened
 * in other ways are matched to the tool button that holds them. install() has to run once a
 * QApplication exists, or no menu is adjusted.
 */
#include "shared/components/menu_placement.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace {
// The anchor MenuPlacement::popup gives a menu, in global coordinates.
constexpr char anchorProperty[] = "menuAnchor";

QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// What the menu drops from: the anchor it was opened with, else a tool button beside it that
// holds it, else nothing.
QRect anchorOf(const QMenu *menu)
{
    const QVariant given = menu->property(anchorProperty);
    if (given.isValid())
        return given.toRect();
    if (QWidget *owner = menu->parentWidget()) {
        for (const QToolButton *button : owner->findChildren<QToolButton *>()) {
            if (button->menu() == menu && button->isVisible())
                return globalRect(button);
        }
        // The search above covers the owner's descendants but not the owner, which may itself be
        // the button.
        if (const auto *button = qobject_cast<const QToolButton *>(owner);
            button && button->menu() == menu)
            return globalRect(button);
    }
    return {};
}
} // namespace

MenuPlacement::MenuPlacement()
    : QObject(QCoreApplication::instance())
{ }

void MenuPlacement::install()
{
    // Clears itself when the application deletes the filter, so repeated calls add no second one,
    // yet a later application can get its own.
    static QPointer<MenuPlacement> placement;
    if (placement || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    placement = new MenuPlacement;
    qApp->installEventFilter(placement);
}

// Example: a menu of 200 x 300 asked for at (700, 530) under an anchor at (700, 500) of 80 x 30,
// in an area of 800 x 600 from (0, 0). It would pass the right edge, so it aligns with the
// anchor's right side at 780 - 200 = 580; it would pass the bottom, so it goes above at 500 - 300
// = 200.
QPoint MenuPlacement::place(
    const QSize &size, const QPoint &requested, const QRect &anchor, const QRect &area)
{
    // Without an anchor the menu flips around the requested point itself.
    const QRect from = anchor.isValid() ? anchor : QRect(requested, QSize(0, 0));
    QPoint at = requested;
    // Added up by hand because QRect::right() and bottom() lie one pixel short of the edge.
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    if (at.x() + size.width() > right)
        at.setX(from.x() + from.width() - size.width());
    if (at.x() + size.width() > right)
        at.setX(right - size.width());
    if (at.y() + size.height() > bottom)
        at.setY(from.y() - size.height());
    if (at.y() < area.y() || at.y() + size.height() > bottom)
        at.setY(bottom - size.height());
    // Comes last, so a menu larger than the area keeps its top left corner in view.
    at.setX(qMax(at.x(), area.x()));
    at.setY(qMax(at.y(), area.y()));
    return at;
}

void MenuPlacement::popup(QMenu *menu, QWidget *anchor)
{
    const QRect rect = globalRect(anchor);
    // Set before popup(), which shows the menu and so triggers the filter that reads it.
    menu->setProperty(anchorProperty, rect);
    menu->popup(QPoint(rect.x(), rect.y() + rect.height()));
}

bool MenuPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto *menu = qobject_cast<QMenu *>(watched);
    // A submenu opens beside its menu, wherever that is.
    if (!menu || !menu->isWindow() || qobject_cast<QMenu *>(menu->parentWidget()))
        return false;
    const QWidget *window
        = menu->parentWidget() ? menu->parentWidget()->window() : QApplication::activeWindow();
    if (!window || window == menu)
        return false;
    const QRect area = globalRect(window);
    const QRect shown = menu->geometry();
    const QPoint at = place(shown.size(), shown.topLeft(), anchorOf(menu), area);
    if (at != shown.topLeft())
        menu->move(at);
    // The event is passed on in every case, so the menu still handles its own showing.
    return false;
}
