/*
 * Builds the SQL for a kept table and reproduces its ORDER BY in memory, so changed rows can be
 * put in place without sorting in SQLite again. keyOf packs a row's sort values into a shared byte
 * buffer, and before walks two such keys value by value through readValue and compare. The packed
 * layout, the comparison and the ORDER BY text must therefore change together, or patched lists
 * would differ from lists read whole. markOf takes the snapshot that tells whether held rows are
 * still current.
 */
#include "data/repositories/kept_table.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace SqlRows {

namespace {

// A key's value as KeptOrder::keyOf writes it: per column a byte for its storage class, then
// 8 bytes for a number, or the length (4 bytes) and the bytes of a text or blob.
struct Value
{
    SqlRow::Kind kind = SqlRow::Kind::null;
    qint64 integer = 0;
    double real = 0;
    const char *bytes = nullptr;
    qint32 size = 0;
};

// Moves `at` past the value, so repeated calls walk a key column by column. Text and blob bytes
// are not copied: they point into the key buffer, which must not change meanwhile.
Value readValue(const char *&at)
{
    Value value;
    value.kind = static_cast<SqlRow::Kind>(*at++);
    switch (value.kind) {
    case SqlRow::Kind::integer:
        // Values are packed without padding and may be unaligned, hence memcpy instead of a cast
        // pointer.
        std::memcpy(&value.integer, at, sizeof value.integer);
        at += sizeof value.integer;
        break;
    case SqlRow::Kind::real:
        std::memcpy(&value.real, at, sizeof value.real);
        at += sizeof value.real;
        break;
    case SqlRow::Kind::text:
    case SqlRow::Kind::blob:
        std::memcpy(&value.size, at, sizeof value.size);
        at += sizeof value.size;
        value.bytes = at;
        at += value.size;
        break;
    case SqlRow::Kind::null:
        break;
    }
    return value;
}

// SQLite's order of storage classes: NULL, then numbers, then text, then blobs.
int classOf(SqlRow::Kind kind)
{
    switch (kind) {
    case SqlRow::Kind::null:
        return 0;
    case SqlRow::Kind::integer:
    case SqlRow::Kind::real:
        return 1;
    case SqlRow::Kind::text:
        return 2;
    case SqlRow::Kind::blob:
        return 3;
    }
    return 0;
}

long double numberOf(const Value &value)
{
    return value.kind == SqlRow::Kind::integer ? static_cast<long double>(value.integer)
                                               : static_cast<long double>(value.real);
}

// As SQLite compares two stored values with the BINARY collation.
int compare(const Value &a, const Value &b)
{
    const int classA = classOf(a.kind);
    const int classB = classOf(b.kind);
    if (classA != classB)
        return classA < classB ? -1 : 1;
    switch (classA) {
    case 1: {
        // Integers are compared unconverted: as doubles, 9007199254740992 and 9007199254740993
        // would tie.
        if (a.kind == SqlRow::Kind::integer && b.kind == SqlRow::Kind::integer)
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        const long double x = numberOf(a);
        const long double y = numberOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2:
    case 3: {
        const qint32 common = std::min(a.size, b.size);
        // Bytes decide first, then length, so "ab" comes before "abc".
        const int bytes = common > 0 ? std::memcmp(a.bytes, b.bytes, size_t(common)) : 0;
        if (bytes != 0)
            return bytes;
        return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    }
    default:
        return 0;
    }
}

} // namespace

KeptOrder::KeptOrder(QString table, QString where, QList<SortColumn> order, bool newestFirst)
    : _table(std::move(table))
    , _order(std::move(order))
    , _newestFirst(newestFirst)
{
    // Names and the condition are our own constants, never a row's content.
    QStringList terms;
    for (const SortColumn &column : _order)
        terms << column.name + (column.descending ? u" DESC"_s : u" ASC"_s);
    // The rowid as last term breaks every tie; before ends with the same rule.
    terms << (_newestFirst ? u"rowid DESC"_s : u"rowid ASC"_s);
    const QString from = u"SELECT *, rowid FROM "_s + _table;
    _selectAll = from + (where.isEmpty() ? QString() : u" WHERE "_s + where) + u" ORDER BY "_s
        + terms.join(u", "_s);
    // The parentheses keep an OR inside the condition from matching rows other than the bound
    // rowid.
    _selectRow
        = from + u" WHERE rowid = ?"_s + (where.isEmpty() ? QString() : u" AND ("_s + where + u')');
    _count = u"SELECT count(*) FROM "_s + _table
        + (where.isEmpty() ? QString() : u" WHERE "_s + where);
}

QList<int> KeptOrder::sortColumnsOf(const SqlRow &row) const
{
    QList<int> columns;
    for (const SortColumn &column : _order)
        columns << row.indexOf(column.name);
    // The rowid is the statement's last column.
    columns << row.columnCount() - 1;
    return columns;
}

SortKey KeptOrder::keyOf(const SqlRow &row, const QList<int> &columns, QByteArray &bytes) const
{
    SortKey key;
    key.offset = bytes.size();
    // The last entry of `columns` is the rowid, which goes into the key itself rather than the
    // bytes. An integer and a three-byte text take (1 + 8) + (1 + 4 + 3) = 17 bytes.
    for (qsizetype i = 0; i + 1 < columns.size(); ++i) {
        const int column = columns.at(i);
        // A sort column the row lacks has a negative index and is written as NULL.
        const SqlRow::Kind kind = column < 0 ? SqlRow::Kind::null : row.kind(column);
        bytes.append(char(kind));
        switch (kind) {
        case SqlRow::Kind::integer: {
            const qint64 value = row.integer(column);
            bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
            break;
        }
        case SqlRow::Kind::real: {
            const double value = row.real(column);
            bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
            break;
        }
        case SqlRow::Kind::text:
        case SqlRow::Kind::blob: {
            const QByteArray value = row.bytes(column);
            const qint32 size = qint32(value.size());
            bytes.append(reinterpret_cast<const char *>(&size), sizeof size);
            bytes.append(value);
            break;
        }
        case SqlRow::Kind::null:
            break;
        }
    }
    key.size = bytes.size() - key.offset;
    key.rowid = row.integer(columns.last());
    return key;
}

SortKey KeptOrder::copied(const SortKey &key, const QByteArray &from, QByteArray &to)
{
    SortKey copy = key;
    // Only the offset changes, since it counts from the start of the buffer that holds the values.
    copy.offset = to.size();
    to.append(from.constData() + key.offset, key.size);
    return copy;
}

bool KeptOrder::before(
    const SortKey &a, const QByteArray &aBytes, const SortKey &b, const QByteArray &bBytes) const
{
    const char *atA = aBytes.constData() + a.offset;
    const char *atB = bBytes.constData() + b.offset;
    for (qsizetype i = 0; i < _order.size(); ++i) {
        const int order = compare(readValue(atA), readValue(atB));
        // The first differing column decides. Under DESC, 9 against 5 compares as 1, so 9 comes
        // first, and NULL comes last.
        if (order != 0)
            return _order.at(i).descending ? order > 0 : order < 0;
    }
    return _newestFirst ? a.rowid > b.rowid : a.rowid < b.rowid;
}

KeptOrder::Mark KeptOrder::markOf(Transaction &tx) const
{
    const DatabaseStamp stamp = tx.stamp();
    Mark mark;
    mark.connection = stamp.connection;
    mark.dataVersion = stamp.dataVersion;
    mark.schemaVersion = stamp.schemaVersion;
    // With 10 changes counted and 7 reported, this is 3. When it moves, sameFile fails and the
    // table is read whole; a new generation alone still allows a patch.
    mark.unreported = stamp.changes - tx.reportedChanges();
    mark.generation = tx.tableGeneration(_table);
    return mark;
}

} // namespace SqlRows
