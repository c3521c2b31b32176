#pragma once

#include "core/database/connection/database_stamp.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The current row of a statement while SqliteConnection::forEachRow visits it; valid only inside
// the visit. Columns are found by name the way a row map would give them (a missing column reads
// as a null QVariant), without building the map.
class SqlRow
{
public:
    SqlRow(sqlite3_stmt *statement, const QStringList &names)
        : _statement(statement)
        , _names(names)
    { }

    int columnCount() const { return int(_names.size()); }
    const QStringList &columnNames() const { return _names; }
    // -1 when the statement has no such column. Callers that ask for the columns in about the
    // order of the statement find each one on the first comparison.
    int indexOf(const QString &column) const;
    QVariant value(int index) const;
    QVariant value(const QString &column) const;
    // The column's stored value as SQLite compares it in an ORDER BY: its storage class, and
    // the number or the bytes (text as UTF-8).
    enum class Kind { null, integer, real, text, blob };
    Kind kind(int index) const;
    qint64 integer(int index) const;
    double real(int index) const;
    QByteArray bytes(int index) const;
    bool isNull(int index) const;
    // The column's text without making a QVariant (empty for NULL).
    QString text(int index) const;

private:
    sqlite3_stmt *_statement;
    const QStringList &_names;
    mutable int _next = 0;
};

// Owns one sqlite3* handle; every call is synchronous and must stay on the thread that owns it
// (the database worker). Values are always bound to the statement's parameters: positional "?"
// from a list, or ":name" / "@name" / "$name" from a map (a parameter missing from the map fails).
// Failures throw DatabaseError with SQLite's extended result code and message.
//
// Prepared statements are kept by their SQL text and reset after each use, so a statement that
// runs again (every save, every list) is compiled once per connection.
class SqliteConnection
{
public:
    enum class Open { createWhenMissing, existingOnly };
    // Opens (creating when missing, unless told otherwise) the file and turns on extended
    // result codes.
    explicit SqliteConnection(const QString &path, Open mode = Open::createWhenMissing);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    const QString &path() const { return _path; }

    QList<QVariantMap> query(const QString &sql, const QVariantList &values = {});
    QList<QVariantMap> query(const QString &sql, const QVariantMap &values);
    // Runs the statement to its end and returns the number of rows it changed.
    qint64 execute(const QString &sql, const QVariantList &values = {});
    qint64 execute(const QString &sql, const QVariantMap &values);
    // True when the statement gives a row; reads nothing of it (no row map is made).
    bool exists(const QString &sql, const QVariantList &values);
    // Calls `visit` once for each row, in the statement's order. The statement is not reentrant
    // for the same SQL text inside the visit (a second one is prepared then).
    void forEachRow(const QString &sql, const QVariantList &values,
        const std::function<void(const SqlRow &)> &visit);

    qint64 lastInsertRowId() const;
    bool inTransaction() const;
    // Whether the file is no longer at its path (deleted, or its folder moved or renamed): what
    // is written then goes to a file nobody opens again. Asks SQLite's file layer.
    bool hasMoved() const;
    // Throws DatabaseError::fileMoved when hasMoved().
    void refuseIfMoved() const;
    // Where the file stands now (see DatabaseStamp); asks SQLite, writes nothing.
    DatabaseStamp stamp();

    // The tables of the main file that rows were written to since the last call, each once, as
    // SQLite reports them while they are written: inserts, updates and deletes, also those of
    // triggers and foreign-key actions, and also rows a rollback or a savepoint undid afterwards.
    // A REPLACE's removal of a conflicting row shows as its insert into the same table. Not
    // reported: a table emptied in one go (a DELETE without WHERE, which nothing here runs).
    std::vector<QString> takeWrittenTables();
    // How many row writes SQLite reported so far, as above, for all tables together.
    qint64 reportedChanges() const { return _reported; }

    // How many prepared statements the connection keeps at most, and keeps now.
    static constexpr int kStatementCacheSize = 96;
    int cachedStatementCount() const { return int(_cache.size()); }

    sqlite3 *handle() const { return _db; }

private:
    class Statement;
    class Lease;
    template<typename Values> QList<QVariantMap> _query(const QString &sql, const Values &values);
    template<typename Values> qint64 _execute(const QString &sql, const Values &values);
    Statement *_acquire(const QString &sql, std::unique_ptr<Statement> &uncached);
    void _release(Statement *statement);

    static void _onRowChanged(
        void *self, int operation, const char *database, const char *table, qint64 rowid);

    QString _path;
    sqlite3 *_db = nullptr;
    std::vector<std::string> _writtenTables;
    qint64 _reported = 0;
    std::unordered_map<QString, std::unique_ptr<Statement>> _cache;
    quint64 _uses = 0;
    quint64 _serial = 0;
};
