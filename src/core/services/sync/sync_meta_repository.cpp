/*
 * Reads and writes text values by key in the sync_meta table, with numbers kept as decimal text.
 * The calls are layered: the cursor calls hand their fixed key to the integer calls, which hand
 * text to the string calls, where the SQL runs. Writing has two paths, one that fetches the
 * database itself and one on a transaction the caller has open; both end in the same upsert
 * statement.
 */
#include "core/services/sync/sync_meta_repository.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "data/database/app_database.h"

using namespace Qt::StringLiterals;

namespace {
const QString &upsertSql()
{
    // On a conflict SQLite deletes the old row and inserts a new one, so a column left out of this
    // list would lose its value on each write.
    static const QString sql
        = u"INSERT OR REPLACE INTO sync_meta (key, value, updated_at) VALUES (?, ?, ?)"_s;
    return sql;
}
} // namespace

const QString SyncMetaRepository::kLastPullCursorKey = u"last_pull_cursor"_s;

SyncMetaRepository &SyncMetaRepository::instance()
{
    static SyncMetaRepository repository;
    return repository;
}

qint64 SyncMetaRepository::wholeNumberOrZero(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    bool ok = false;
    // The whole text must parse and fit 64 bits: "42" gives 42, while "42.5", "" or an overflowing
    // number gives 0.
    const qint64 value = text->toLongLong(&ok);
    return ok ? value : 0;
}

QCoro::Task<std::optional<QString>> SyncMetaRepository::getString(QString key)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QList<QVariantMap> rows
        = co_await db.query(u"SELECT value FROM sync_meta WHERE key = ? LIMIT 1"_s, key);
    // A stored NULL counts as a missing key, but an empty text is returned as a value.
    if (rows.isEmpty() || rows.first().value(u"value"_s).isNull())
        co_return std::nullopt;
    co_return rows.first().value(u"value"_s).toString();
}

QCoro::Task<void> SyncMetaRepository::setString(QString key, QString value)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // Whole seconds, rounded down: 1999 ms is stored as 1.
    const qint64 now = Platform::clock().now().toMSecsSinceEpoch() / 1000;
    co_await db.execute(upsertSql(), key, value, now);
}

void SyncMetaRepository::setString(
    Transaction &tx, const QString &key, const QString &value, qint64 updatedAt)
{
    tx.execute(upsertSql(), { key, value, updatedAt });
}

QCoro::Task<qint64> SyncMetaRepository::getInt(QString key)
{
    const std::optional<QString> text = co_await getString(key);
    co_return wholeNumberOrZero(text);
}

QCoro::Task<void> SyncMetaRepository::setInt(QString key, qint64 value)
{
    co_await setString(key, QString::number(value));
}

void SyncMetaRepository::setInt(Transaction &tx, const QString &key, qint64 value, qint64 updatedAt)
{
    setString(tx, key, QString::number(value), updatedAt);
}

QCoro::Task<qint64> SyncMetaRepository::getLastPullCursor()
{
    co_return co_await getInt(kLastPullCursorKey);
}

QCoro::Task<void> SyncMetaRepository::setLastPullCursor(qint64 cursor)
{
    co_await setInt(kLastPullCursorKey, cursor);
}

void SyncMetaRepository::setLastPullCursor(Transaction &tx, qint64 cursor, qint64 updatedAt)
{
    setInt(tx, kLastPullCursorKey, cursor, updatedAt);
}
