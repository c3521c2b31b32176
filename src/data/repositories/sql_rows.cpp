/*
 * Builds the SQL texts and value lists for whole rows, and saves a row by checking its id before
 * choosing between update and insert. Texts and values are made separately and meet only by
 * position, so both must be given the same column list in the same order. Rows that cannot become
 * records pass through unreadable, which describes them and logs them through a set shared by all
 * threads.
 */
#include "data/repositories/sql_rows.h"

#include <QDebug>
#include <QMutex>
#include <QSet>

using namespace Qt::StringLiterals;

namespace SqlRows {

// Column names and marks have equal counts, since one "?" is added per column. The column list
// must not be empty, as SQLite does not accept "()" there.
QString insert(const QString &table, const QStringList &columns, bool replace)
{
    QStringList marks;
    marks.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << u"?"_s;
    return (replace ? u"INSERT OR REPLACE INTO "_s : u"INSERT INTO "_s) + table + u" ("_s
        + columns.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u")"_s;
}

// The WHERE mark comes after the assignments, so the statement needs one value more than there are
// columns: with id and name it is "SET id = ?, name = ? WHERE id = ?" and takes three.
QString updateById(const QString &table, const QStringList &columns)
{
    QStringList assignments;
    assignments.reserve(columns.size());
    for (const QString &column : columns)
        assignments << column + u" = ?"_s;
    return u"UPDATE "_s + table + u" SET "_s + assignments.join(u", "_s) + u" WHERE id = ?"_s;
}

QVariantList values(const QVariantMap &row, const QStringList &columns)
{
    QVariantList list;
    // The spare place lets valuesThenId append the id without growing the list.
    list.reserve(columns.size() + 1);
    for (const QString &column : columns)
        list << row.value(column);
    return list;
}

QVariantList valuesThenId(const QVariantMap &row, const QStringList &columns)
{
    QVariantList list = values(row, columns);
    list << row.value(u"id"_s);
    return list;
}

QString tableOf(const Property *)
{
    return u"properties"_s;
}
QString tableOf(const Building *)
{
    return u"buildings"_s;
}
QString tableOf(const Unit *)
{
    return u"units"_s;
}
QString tableOf(const UnitService *)
{
    return u"unit_services"_s;
}
QString tableOf(const CustomService *)
{
    return u"custom_services"_s;
}
QString tableOf(const Tenant *)
{
    return u"tenants"_s;
}
QString tableOf(const TenancyAgreement *)
{
    return u"tenancy_agreements"_s;
}
QString tableOf(const RentalTerm *)
{
    return u"rental_terms"_s;
}
QString tableOf(const Bill *)
{
    return u"bills"_s;
}
QString tableOf(const Payment *)
{
    return u"payments"_s;
}
QString tableOf(const User *)
{
    return u"users"_s;
}

// Columns are keyed by name, so if a query returns two columns with one name, the later value
// wins.
QVariantMap mapOf(const SqlRow &row)
{
    QVariantMap map;
    for (int i = 0; i < row.columnCount(); ++i)
        map.insert(row.columnNames().at(i), row.value(i));
    return map;
}

UnreadableRow unreadable(
    const Transaction *tx, const QString &table, QVariantMap row, const RecordFormatError &error)
{
    // The id is taken out before the row is moved into the result.
    const QVariant id = row.value(u"id"_s);
    UnreadableRow bad { table, id.isNull() ? QString() : id.toString(), error.message(),
        std::move(row) };

    // Reads run on the worker, lists are read again on every reload: each bad row of a file is
    // logged once per run.
    static QMutex mutex;
    // Keeps its keys until the process ends, and is read and changed only under the mutex.
    static QSet<QString> logged;
    // The separator keeps neighbouring parts from running together, so "ab" + "c" and "a" + "bc"
    // give different keys. Without a transaction the path part is empty.
    const QString key
        = (tx ? tx->path() : QString()) + u'\x1f' + table + u'\x1f' + bad.id + u'\x1f' + bad.reason;
    {
        const QMutexLocker lock(&mutex);
        if (logged.contains(key))
            return bad;
        logged.insert(key);
    }
    qWarning().noquote() << u"[SqlRows] A row of %1 (id \"%2\") could not be read and is left "
                            "out: %3"_s.arg(table, bad.id, bad.reason);
    return bad;
}

} // namespace SqlRows

// Members are initialised in the order they are declared, so name and columns are ready before the
// statements use them. The statements must read the members, because the parameters have been
// moved from by then.
SqlRows::Table::Table(QString tableName, QStringList tableColumns)
    : name(std::move(tableName))
    , columns(std::move(tableColumns))
    , exists(u"SELECT id FROM "_s + name + u" WHERE id = ?"_s)
    , insert(SqlRows::insert(name, columns))
    , update(updateById(name, columns))
{ }

bool SqlRows::saveInPlace(Transaction &tx, const Table &table, const QVariantMap &row)
{
    // A row without an id is compared with NULL, which matches nothing in SQL, so it goes to the
    // insert.
    const bool exists = tx.exists(table.exists, { row.value(u"id"_s) });
    if (exists)
        tx.execute(table.update, valuesThenId(row, table.columns));
    else
        tx.execute(table.insert, values(row, table.columns));
    return !exists;
}

// The parameters are taken by value because the coroutine can be suspended after the caller's own
// arguments are gone.
QCoro::Task<bool> SqlRows::saveInPlace(
    DatabaseConnection db, QString table, QStringList columns, QVariantMap row)
{
    // The check and the write share one transaction, so nothing lands between them.
    const auto save = [table, columns, row](
                          Transaction &tx) { return saveInPlace(tx, Table(table, columns), row); };
    co_return co_await db.transaction(save);
}
