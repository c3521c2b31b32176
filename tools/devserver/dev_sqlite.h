#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

// The dev server's own thin SQLite helpers (its stores keep their own files, apart from the
// application's database code).
namespace DevServer::Sqlite {

// A prepared statement with positional values; values are always bound, never spliced.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql, const QVariantList &values = {})
        : _db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &value = values.at(i);
            int rc = SQLITE_OK;
            if (value.isNull()) {
                rc = sqlite3_bind_null(_stmt, i + 1);
            } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
                rc = sqlite3_bind_int64(_stmt, i + 1, value.toLongLong());
            } else {
                const QByteArray text = value.toString().toUtf8();
                rc = sqlite3_bind_text(
                    _stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // True while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw std::runtime_error(sqlite3_errmsg(_db));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(_stmt, column); }
    QString text(int column) const
    {
        const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, column));
        return chars ? QString::fromUtf8(chars, sqlite3_column_bytes(_stmt, column)) : QString();
    }

private:
    sqlite3 *_db;
    sqlite3_stmt *_stmt = nullptr;
};

// Opens (creating) the file, or a private in-memory database for an empty path.
inline sqlite3 *open(const QString &path, const char *what)
{
    const QByteArray name = path.isEmpty() ? QByteArray(":memory:") : path.toUtf8();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error(std::string("cannot open the ") + what + ": " + message);
    }
    // Both stores may share one file.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

inline void exec(sqlite3 *db, const char *sql, const char *what)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(std::string("cannot prepare the ") + what + ": " + message);
    }
}

} // namespace DevServer::Sqlite
