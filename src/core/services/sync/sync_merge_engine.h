#pragma once

#include "core/database/connection/database_connection.h"
#include "core/services/sync/sync_result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// A pulled record that names a parent this file does not hold yet: a server may send a child
// before its parent, even pages or pulls apart. It waits in the file's "sync_held" table, written
// in the transaction of the page that brought it, and is tried again whenever its parent is
// there. It is given up (skipped) only when a deletion of that parent arrives, or when more than
// SyncMergeEngine::kMaxWaiting records wait (the oldest first).
struct HeldRecord
{
    QString table;
    QString id;
    QVariantMap row; // the record as it would be stored, column -> value
    QString reason; // why it waits
    QString parentTable;
    QString parentId;
};

// What one page did: the counts of the tables in which something changed, the records that were
// not stored and why, the records of this page (or waiting from earlier) that wait for their
// parent now, and how many records wait in the file in all.
struct MergeOutcome
{
    PulledSummary counts;
    QList<SkippedRecord> skipped;
    QList<HeldRecord> held;
    int waiting = 0;
};

// Writes one page of server changes into the local tables, in one transaction together with the
// page's cursor. The server's record is the truth: a record the table lacks is inserted, one it
// has is overwritten column by column, one marked deleted or archived is removed. Records are
// adapted to the local schema (columns and declared types from "PRAGMA table_info", alternative
// field names, fallbacks for columns left out, conversion by type). Merged rows are not queued
// for sync again, and a row with a change still waiting to be pushed is left as it is.
//
// A record that does not fit the schema (a date that is not a date, a word in a number column,
// an unknown status, a required column missing after the fallbacks, a row the database refuses)
// is skipped, logged with its table, id and reason, and the rest of the page is stored: one bad
// record never stops the pages after it. A record whose parent is missing waits (HeldRecord).
//
// Upserts go first, parents before children (the fixed table order), then deletions, children
// before parents, so a page that removes a bill with its payments commits.
class SyncMergeEngine
{
public:
    // More waiting records than this and the oldest are given up.
    static constexpr int kMaxWaiting = 10000;

    static SyncMergeEngine &instance();

    // `changes`: table name -> list of records. The records waiting for their parent are tried
    // again in the same pass, before the page's own (a newer copy in this page wins). Completes
    // after the commit; on an error (one the database reports for the whole page, not a refused
    // record) nothing of the page, nor its cursor, nor what it would have held back, is stored
    // and the error reaches the caller. A cursor of 0 or less is not stored.
    QCoro::Task<MergeOutcome> applyPullPayload(
        QJsonObject changes, DatabaseConnection db, qint64 toCursor);

    // The same work on an open transaction, with the moment that fallbacks and the cursor take.
    static MergeOutcome applyPage(
        Transaction &tx, const QJsonObject &changes, qint64 toCursor, const QDateTime &now);

    // How many records of the file wait for their parent.
    static QCoro::Task<int> waitingCount(DatabaseConnection db);

    // A value for a local column that the record names differently; consulted only when the
    // record does not name the column at all. None when it has none.
    static std::optional<QVariant> _resolveFieldAlias(
        const QString &column, const QVariantMap &record);
    // A value for a required (NOT NULL) column that neither the record nor an alias fills.
    static std::optional<QVariant> _resolveNotNullFallback(
        const QString &column, const QVariantMap &record, const QDateTime &now);
    // The value as the column's declared type (upper case) stores it.
    static QVariant convertForColumn(const QVariant &value, const QString &declaredType);
    // A sent status as stored: the spellings of cancelled and partially paid are unified.
    static QVariant normaliseStatus(const QVariant &value);

private:
    SyncMergeEngine() = default;
};
