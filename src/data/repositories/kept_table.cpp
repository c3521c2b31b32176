#include "data/repositories/kept_table.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace SqlRows {

namespace {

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

long double numberOf(const SortKey::Value &value)
{
    return value.kind == SqlRow::Kind::integer ? static_cast<long double>(value.integer)
                                               : static_cast<long double>(value.real);
}

// As SQLite compares two stored values with the BINARY collation.
int compare(const SortKey::Value &a, const SortKey::Value &b)
{
    const int classA = classOf(a.kind);
    const int classB = classOf(b.kind);
    if (classA != classB)
        return classA < classB ? -1 : 1;
    switch (classA) {
    case 1: {
        if (a.kind == SqlRow::Kind::integer && b.kind == SqlRow::Kind::integer)
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        const long double x = numberOf(a);
        const long double y = numberOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2:
    case 3: {
        const qsizetype common = std::min(a.bytes.size(), b.bytes.size());
        const int bytes = common > 0
            ? std::memcmp(a.bytes.constData(), b.bytes.constData(), size_t(common))
            : 0;
        if (bytes != 0)
            return bytes;
        return a.bytes.size() < b.bytes.size() ? -1 : (a.bytes.size() > b.bytes.size() ? 1 : 0);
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
    terms << (_newestFirst ? u"rowid DESC"_s : u"rowid ASC"_s);
    const QString from = u"SELECT *, rowid FROM "_s + _table;
    _selectAll = from + (where.isEmpty() ? QString() : u" WHERE "_s + where) + u" ORDER BY "_s
        + terms.join(u", "_s);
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

SortKey KeptOrder::keyOf(const SqlRow &row, const QList<int> &columns) const
{
    SortKey key;
    for (qsizetype i = 0; i + 1 < columns.size(); ++i) {
        const int column = columns.at(i);
        SortKey::Value value;
        value.kind = column < 0 ? SqlRow::Kind::null : row.kind(column);
        switch (value.kind) {
        case SqlRow::Kind::integer:
            value.integer = row.integer(column);
            break;
        case SqlRow::Kind::real:
            value.real = row.real(column);
            break;
        case SqlRow::Kind::text:
        case SqlRow::Kind::blob:
            value.bytes = row.bytes(column);
            break;
        case SqlRow::Kind::null:
            break;
        }
        key.values.append(std::move(value));
    }
    key.rowid = row.integer(columns.last());
    return key;
}

bool KeptOrder::before(const SortKey &a, const SortKey &b) const
{
    for (qsizetype i = 0; i < _order.size(); ++i) {
        const int order = compare(a.values.at(i), b.values.at(i));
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
    mark.unreported = stamp.changes - tx.reportedChanges();
    mark.generation = tx.tableGeneration(_table);
    return mark;
}

} // namespace SqlRows
