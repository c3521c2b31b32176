#include "data/repositories/sql_rows.h"

using namespace Qt::StringLiterals;

namespace SqlRows {

QString insert(const QString &table, const QStringList &columns, bool replace)
{
    QStringList marks;
    marks.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << u"?"_s;
    return (replace ? u"INSERT OR REPLACE INTO "_s : u"INSERT INTO "_s) + table + u" ("_s
        + columns.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u")"_s;
}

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

} // namespace SqlRows

SqlRows::Table::Table(QString tableName, QStringList tableColumns)
    : name(std::move(tableName))
    , columns(std::move(tableColumns))
    , exists(u"SELECT id FROM "_s + name + u" WHERE id = ?"_s)
    , insert(SqlRows::insert(name, columns))
    , update(updateById(name, columns))
{ }

bool SqlRows::saveInPlace(Transaction &tx, const Table &table, const QVariantMap &row)
{
    const bool exists = !tx.query(table.exists, { row.value(u"id"_s) }).isEmpty();
    if (exists)
        tx.execute(table.update, valuesThenId(row, table.columns));
    else
        tx.execute(table.insert, values(row, table.columns));
    return !exists;
}

QCoro::Task<bool> SqlRows::saveInPlace(
    DatabaseConnection db, QString table, QStringList columns, QVariantMap row)
{
    // The check and the write share one transaction, so nothing lands between them.
    const auto save = [table, columns, row](
                          Transaction &tx) { return saveInPlace(tx, Table(table, columns), row); };
    co_return co_await db.transaction(save);
}
