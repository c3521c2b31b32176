#pragma once

#include "core/constants/enum_meta.h"
#include "domain/entities/record_row.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The stored texts of a record's enumeration columns that named no value when it was read (a
// newer peer's status, a damaged row): the record holds the fallback, and writing it puts the
// stored text back wherever the record still holds that fallback. A fallback read so never
// reaches the file or the server; a column the writer did set to another value is written as set.
class KeptTexts
{
public:
    // Enums::read of the column, keeping a text that names no value.
    template<DomainEnum E> E read(const RecordRow &row, const QString &column)
    {
        const QVariant value = row.value(column);
        if (!Enums::isText(value))
            return Enums::fallback<E>();
        const QString text = value.toString();
        if constexpr (requires { EnumMeta<E>::readSpecial(text); }) {
            if (const std::optional<E> special = EnumMeta<E>::readSpecial(text))
                return *special;
        }
        if (const std::optional<E> known = Enums::parse<E>(text))
            return *known;
        keep(column, text, Enums::stored(Enums::fallback<E>()));
        return Enums::fallback<E>();
    }

    // The column's stored text named no value and reads as `fallback` (a stored text).
    void keep(const QString &column, const QString &stored, const QString &fallback);
    bool has(const QString &column) const;
    bool isEmpty() const { return _entries.isEmpty(); }
    // Puts each kept text back into the row map of the record where it still holds the fallback.
    void restore(QVariantMap &map) const;

    bool operator==(const KeptTexts &) const = default;

private:
    struct Entry
    {
        QString column;
        QString stored;
        QString fallback;

        bool operator==(const Entry &) const = default;
    };
    QList<Entry> _entries; // empty for nearly every record
};
