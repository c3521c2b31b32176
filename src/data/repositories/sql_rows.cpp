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

QCoro::Task<bool> SqlRows::saveInPlace(
    DatabaseConnection db, QString table, QStringList columns, QVariantMap row)
{
    const QString id = row.value(u"id"_s).toString();
    const QList<QVariantMap> existing
        = co_await db.query(u"SELECT id FROM "_s + table + u" WHERE id = ?"_s, id);
    if (existing.isEmpty()) {
        co_await db.execute(insert(table, columns), values(row, columns));
        co_return true;
    }
    co_await db.execute(updateById(table, columns), valuesThenId(row, columns));
    co_return false;
}
