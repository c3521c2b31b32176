#pragma once

#include "shared/components/list_pager.h"
#include "shared/components/app_card.h"
#include "shared/components/card_list_model.h"
#include "shared/components/card_list_view.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace TestSupport {

// Types into a field as the user does, so the field's own change handler runs.
inline void type(AppTextField *field, const QString &text)
{
    field->lineEdit()->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    else
        QTest::keyClicks(field->lineEdit(), text);
}

// Chooses the entry with `value` as the user does.
inline void choose(AppDropdown *dropdown, int value)
{
    const QList<AppDropdown::Item> items = dropdown->items();
    int index = 0;
    while (index < items.size() && items[index].value.toInt() != value)
        ++index;
    if (index == items.size())
        qFatal("no such choice");
    dropdown->comboBox()->setCurrentIndex(index);
    emit dropdown->comboBox()->activated(index);
}

// True once the list's load has finished (no spinner, no reload line) and it has the cards of
// its page.
inline bool allCardsShown(CardListView &list)
{
    return !list.isLoading() && !list.isReloading()
        && list.cardCount() == list.pager().shownCount();
}

// Waits until what was queued for the event loop before this call (a screen's coalesced rebuild
// after a notification) has run: a zero timer started now falls due after it.
inline bool queuedWorkDone()
{
    QTimer after;
    after.setSingleShot(true);
    QSignalSpy fired(&after, &QTimer::timeout);
    after.start(0);
    return fired.wait(5000);
}

// Scrolls the list to its end as the user does and awaits the step its pager takes after its
// pause, which is injected: the step comes on the next turn of the loop. False when no step came.
inline bool scrollToTheEnd(CardListView &list)
{
    list.pager().setPauseMs(0);
    QScrollBar *bar = list.verticalScrollBar();
    if (!QTest::qWaitFor([bar] { return bar->maximum() > 0; }))
        return false;
    QSignalSpy stepped(&list.pager(), &ListPager::changed);
    bar->setValue(bar->maximum());
    if (!list.pager().isLoadingMore())
        return false;
    return stepped.wait(5000) && !list.pager().isLoadingMore();
}

// What card `row` reads out: its name, then the rest of its text.
inline QString cardName(const CardListView &list, int row)
{
    return list.model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
}
inline QString cardDescription(const CardListView &list, int row)
{
    return list.model()->index(row, 0).data(Qt::AccessibleDescriptionRole).toString();
}
// The names of card `row`'s parts (its buttons and menus), in the keyboard's order.
inline QStringList cardParts(const CardListView &list, int row)
{
    QStringList names;
    for (const CardPart &part : list.partsOf(row))
        names << part.name;
    return names;
}

// Tabs from `from` (a field before the list) until the list has the focus, as the user does.
inline bool tabInto(CardListView &list, QWidget *from)
{
    QWidget *window = from->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    from->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 20 && QApplication::focusWidget() && QApplication::focusWidget() != &list;
         ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == &list;
}

// Clicks card `row` as the user does, scrolled into sight first: on its part `part`, or on the
// card itself away from its parts. False when the card (or the part) is not there.
inline bool clickCard(CardListView &list, int row, const QString &part = QString())
{
    const QModelIndex index = list.model()->index(row, 0);
    if (!index.isValid())
        return false;
    list.scrollTo(index);
    QCoreApplication::processEvents();
    QPoint at;
    if (!part.isEmpty()) {
        const QRect rect = list.partRect(row, part);
        if (rect.isEmpty())
            return false;
        at = rect.center();
    } else {
        // Down the card's left side, inside its surface, the first place no part covers.
        const QRect card = list.visualRect(index).marginsRemoved(AppCard::shadowMargins());
        const QList<CardPart> parts = list.partsOf(row);
        bool found = false;
        for (int y = card.top() + 6; y < card.bottom() - 4 && !found; y += 8) {
            at = QPoint(card.left() + 8, y);
            found = std::none_of(parts.cbegin(), parts.cend(),
                [&](const CardPart &p) { return p.rect.contains(at); });
        }
        if (!found)
            return false;
    }
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    return true;
}

// Opens the menu of card `row`'s part `part` as a click does; the open menu, or null.
inline QMenu *openCardMenu(CardListView &list, int row, const QString &part)
{
    if (!clickCard(list, row, part))
        return nullptr;
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The entries of a menu by object name (or text where it has none), and one chosen by name as
// a click does (the menu closes).
inline QStringList menuEntries(const QMenu *menu)
{
    QStringList names;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            names << (action->objectName().isEmpty() ? action->text() : action->objectName());
    }
    return names;
}
inline bool chooseMenuEntry(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name || (action->objectName().isEmpty() && action->text() == name)) {
            if (!action->isEnabled())
                return false;
            menu->close();
            action->trigger();
            return true;
        }
    }
    return false;
}
// Opens card `row`'s menu and chooses its entry `name`.
inline bool chooseFromCardMenu(CardListView &list, int row, const QString &part, const QString &name)
{
    QMenu *menu = openCardMenu(list, row, part);
    return menu && chooseMenuEntry(menu, name);
}

} // namespace TestSupport
