#pragma once

#include "shared/components/list_pager.h"
#include "shared/components/paged_list_view.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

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

// Cards are made a few per turn of the event loop: true once the list's load has finished (no
// spinner, no reload line) and every card of the shown page is made and up to date.
inline bool allCardsMade(PagedListView &list)
{
    return !list.isLoading() && !list.isReloading() && !list.isRefreshing()
        && list.cardCount() == list.pager().shownCount();
}

} // namespace TestSupport
