#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

struct sqlite3;
struct sqlite3_stmt;

// Owns one sqlite3* handle; every call is synchronous and must stay on the thread that owns it
// (the database worker). Values are always bound to the statement's parameters: positional "?"
// from a list, or ":name" / "@name" / "$name" from a map (a parameter missing from the map fails).
// Failures throw DatabaseError with SQLite's extended result code and message.
class SqliteConnection
{
public:
    // Opens (creating when missing) the file and turns on extended result codes.
    explicit SqliteConnection(const QString &path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    const QString &path() const { return _path; }

    QList<QVariantMap> query(const QString &sql, const QVariantList &values = {});
    QList<QVariantMap> query(const QString &sql, const QVariantMap &values);
    // Runs the statement to its end and returns the number of rows it changed.
    qint64 execute(const QString &sql, const QVariantList &values = {});
    qint64 execute(const QString &sql, const QVariantMap &values);

    qint64 lastInsertRowId() const;
    bool inTransaction() const;

    sqlite3 *handle() const { return _db; }

private:
    class Statement;
    template<typename Values> QList<QVariantMap> _query(const QString &sql, const Values &values);
    template<typename Values> qint64 _execute(const QString &sql, const Values &values);

    QString _path;
    sqlite3 *_db = nullptr;
};
