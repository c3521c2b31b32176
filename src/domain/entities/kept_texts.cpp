/*
 * Holds at most one entry for each column, since keep overwrites an earlier one, and scans the
 * list from the front.
 */
#include "domain/entities/kept_texts.h"

void KeptTexts::keep(const QString &column, const QString &stored, const QString &fallback)
{
    for (Entry &entry : _entries) {
        if (entry.column == column) {
            entry.stored = stored;
            entry.fallback = fallback;
            return;
        }
    }
    _entries.append({ column, stored, fallback });
}

bool KeptTexts::has(const QString &column) const
{
    for (const Entry &entry : _entries) {
        if (entry.column == column)
            return true;
    }
    return false;
}

void KeptTexts::restore(QVariantMap &map) const
{
    for (const Entry &entry : _entries) {
        const auto it = map.find(entry.column);
        // A column absent from the map is not added, and one holding another value than the
        // fallback stays untouched.
        if (it != map.end() && it->toString() == entry.fallback)
            *it = entry.stored;
    }
}
