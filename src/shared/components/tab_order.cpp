/*
 * Links the focusable widgets of several groups into one tab sequence, and carries keyboard focus
 * over a rebuild by remembering the focused widget's object name rather than its pointer.
 */
#include "shared/components/tab_order.h"

#include "shared/theme/focus_ring.h"

#include <QApplication>
#include <QWidget>

namespace TabOrder {

void chain(const QList<QWidget *> &groups)
{
    QList<QWidget *> order;
    for (QWidget *group : groups) {
        if (!group)
            continue;
        if (group->focusPolicy() & Qt::TabFocus)
            order << group;
        // The focus chain is a ring, so the walk ends on returning to the group. A widget inside
        // two nested groups keeps its first place.
        for (QWidget *w = group->nextInFocusChain(); w && w != group; w = w->nextInFocusChain()) {
            if (group->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !order.contains(w))
                order << w;
        }
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

} // namespace TabOrder

namespace TabOrder {

// Unless a named widget inside the area has focus, the name stays empty and restore() does
// nothing. The area must outlive the keeper.
FocusKeeper::FocusKeeper(QWidget *area)
    : _area(area)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !area->isAncestorOf(focus) || focus->objectName().isEmpty())
        return;
    _name = focus->objectName();
    const FocusRing *ring = FocusRing::instance();
    _ring = ring && ring->target() == focus;
}

void FocusKeeper::restore() const
{
    if (_name.isEmpty())
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->objectName() == _name && _area->isAncestorOf(focus))
        return;
    // Hidden or disabled namesakes are skipped.
    for (QWidget *candidate : _area->findChildren<QWidget *>(_name)) {
        if (candidate->isVisibleTo(_area) && candidate->isEnabled()) {
            candidate->setFocus(_ring ? Qt::TabFocusReason : Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace TabOrder
