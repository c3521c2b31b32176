#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>

struct sqlite3;

namespace DevServer {

// The sync server's records: per account, the current record of each (table, id) and an
// append-only change log with a monotonic sequence. A push upserts each record (a record with
// "deleted_at" set deletes it, with the cascades the application's schema has) and appends one
// log entry per change; a pull reads the entries after a cursor. Accounts never see each other's
// records; two devices of one account share its log. SQLite: a file when given one, else memory.
class SyncStore
{
public:
    // A push that cannot be applied; nothing of it was stored.
    struct InvalidPush : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    struct PushOutcome
    {
        qint64 serverCursor = 0;
        QList<std::pair<QString, int>> received; // table -> records, fixed table order
    };

    struct PullPage
    {
        QJsonObject updates; // table -> records (live rows whole, deletions as id + deleted_at)
        qint64 toCursor = 0;
        qint64 serverCursor = 0;
        bool hasMore = false;
        int entryCount = 0;
    };

    explicit SyncStore(QString databasePath = {});
    ~SyncStore();
    SyncStore(const SyncStore &) = delete;
    SyncStore &operator=(const SyncStore &) = delete;

    // Throws std::runtime_error when the store cannot be opened.
    void open();

    // All or nothing: throws InvalidPush for an unknown table or a record without a text "id".
    PushOutcome push(qint64 accountId, const QJsonObject &changes);
    // At most `limit` log entries after `fromCursor`; entries of one record within the page
    // collapse into its latest state.
    PullPage pull(qint64 accountId, qint64 fromCursor, int limit) const;
    qint64 cursor(qint64 accountId) const;

    // The current record (live or deleted) of (table, id), for tests.
    std::optional<QJsonObject> record(
        qint64 accountId, const QString &table, const QString &id) const;
    // Live records of a table.
    int liveCount(qint64 accountId, const QString &table) const;

    // The eleven synchronised tables, parents first.
    static const QList<QString> &tables();

private:
    void _upsert(qint64 accountId, const QString &table, const QJsonObject &record);
    void _delete(qint64 accountId, const QString &table, const QString &id, const QString &at);
    void _append(qint64 accountId, const QString &table, const QString &id, bool deleted,
        const QJsonObject &snapshot);

    QString _path;
    sqlite3 *_db = nullptr;
};

} // namespace DevServer
