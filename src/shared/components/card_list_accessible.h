#pragma once

class CardListView;

// What assistive technology reads of a CardListView: a list whose items are its cards, each
// named by its model row (Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole), with its
// buttons and menus as the item's children, and "press" (and "show menu") as their actions.
namespace CardListAccessible {

// Makes Qt ask this file for the list's interface; once is enough.
void install();
// Tells assistive technology that card `row` (or its part that has the focus) has the focus.
void notifyFocus(CardListView *view, int row);

} // namespace CardListAccessible
