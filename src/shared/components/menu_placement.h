#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QMenu;
class QWidget;

// Menus open inside their window, not only inside the screen: one that would cross the window's
// right edge opens leftwards, ending at its anchor's right edge; one that would cross the bottom
// opens above its anchor; in a window too small for it, its top left corner stays inside. A window
// at the screen's edge would otherwise cut it off. Watches the whole application, so that every
// menu follows it: a card's "⋮", a tool button's, a text field's own.
class MenuPlacement : public QObject
{
    Q_OBJECT

public:
    // Safe to call more than once; does nothing without a QApplication.
    static void install();

    // The top left corner of a menu of `size` that Qt would open at `requested` for `anchor`
    // (global; an empty one at `requested` when there is none), moved inside `area`.
    static QPoint place(
        const QSize &size, const QPoint &requested, const QRect &anchor, const QRect &area);

    // Opens `menu` under `anchor`, from its left edge, inside the anchor's window.
    static void popup(QMenu *menu, QWidget *anchor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MenuPlacement();
};
