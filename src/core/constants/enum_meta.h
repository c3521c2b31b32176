#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <type_traits>

// Every closed set of domain values is an `enum class` with an EnumMeta specialisation that lists
// its values in declared order with their names (the stored text) and display texts. The Enums
// functions below are the only way values are turned into text and back, so rows, sync records
// and screens agree.

template<typename E> struct EnumEntry
{
    E value;
    const char *name;
    const char *label = nullptr;
    const char *suffix = nullptr;
};

// Specialised next to each enumeration. Members:
//   typeName   the enumeration's name, used in diagnostics ("BillStatus.paid")
//   fallback   the value an unknown stored text reads as
//   hasLabels  whether values carry a display label
//   entries    std::array<EnumEntry<E>, N> in declared order
// Optional members, with defaults supplied by EnumStorage below:
//   storedUpperCase / readCaseInsensitive
template<typename E> struct EnumMeta;

template<typename E>
concept DomainEnum = std::is_enum_v<E> && requires
{
    EnumMeta<E>::entries;
    EnumMeta<E>::fallback;
    EnumMeta<E>::typeName;
};

namespace Enums {

namespace detail {
template<typename E> constexpr bool storedUpperCase()
{
    if constexpr (requires { EnumMeta<E>::storedUpperCase; })
        return EnumMeta<E>::storedUpperCase;
    else
        return false;
}

template<typename E> constexpr bool readCaseInsensitive()
{
    if constexpr (requires { EnumMeta<E>::readCaseInsensitive; })
        return EnumMeta<E>::readCaseInsensitive;
    else
        return false;
}

template<DomainEnum E> constexpr const EnumEntry<E> &entry(E value)
{
    for (const auto &e : EnumMeta<E>::entries) {
        if (e.value == value)
            return e;
    }
    return EnumMeta<E>::entries.front();
}
} // namespace detail

// All values in declared order.
template<DomainEnum E> QList<E> values()
{
    QList<E> list;
    list.reserve(qsizetype(EnumMeta<E>::entries.size()));
    for (const auto &e : EnumMeta<E>::entries)
        list.append(e.value);
    return list;
}

template<DomainEnum E> constexpr E fallback()
{
    return EnumMeta<E>::fallback;
}

// Position in the declared order, from 0.
template<DomainEnum E> constexpr int index(E value)
{
    int i = 0;
    for (const auto &e : EnumMeta<E>::entries) {
        if (e.value == value)
            return i;
        ++i;
    }
    return -1;
}

// The value's own name, e.g. "partiallyPaid".
template<DomainEnum E> QString name(E value)
{
    return QString::fromLatin1(detail::entry(value).name);
}

// The text written to database columns and sync records. The value's name for every domain
// enumeration; the sync operation is written in capitals.
template<DomainEnum E> QString stored(E value)
{
    const QString text = name(value);
    return detail::storedUpperCase<E>() ? text.toUpper() : text;
}

// "BillStatus.partiallyPaid", for diagnostics.
template<DomainEnum E> QString toString(E value)
{
    return QString::fromLatin1(EnumMeta<E>::typeName) + QLatin1Char('.') + name(value);
}

template<DomainEnum E> QString label(E value)
{
    static_assert(EnumMeta<E>::hasLabels, "this enumeration has no display labels");
    return QString::fromUtf8(detail::entry(value).label);
}

template<DomainEnum E> QString suffix(E value)
{
    static_assert(
        requires { EnumMeta<E>::hasSuffixes; }, "this enumeration has no suffixes");
    return QString::fromUtf8(detail::entry(value).suffix);
}

// The value whose name equals the text exactly (case-sensitive, untrimmed), if any. Enumerations
// that are read without regard to case match that way.
template<DomainEnum E> std::optional<E> parse(const QString &text)
{
    const Qt::CaseSensitivity cs
        = detail::readCaseInsensitive<E>() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const auto &e : EnumMeta<E>::entries) {
        if (text.compare(QLatin1String(e.name), cs) == 0)
            return e.value;
    }
    return std::nullopt;
}

bool isText(const QVariant &value);

// The standard reader of a stored entry: a missing entry, a null, a value that is not text or a
// text that names no value reads as the enumeration's fallback.
template<DomainEnum E> E read(const QVariant &value)
{
    if (!isText(value))
        return fallback<E>();
    const QString text = value.toString();
    if constexpr (requires { EnumMeta<E>::readSpecial(text); }) {
        if (const std::optional<E> special = EnumMeta<E>::readSpecial(text))
            return *special;
    }
    return parse<E>(text).value_or(fallback<E>());
}

} // namespace Enums
