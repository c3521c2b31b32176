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
// before its parent, so it waits and is tried again after each later page of the same pull.
struct HeldRecord
{
    QString table;
    QString id;
    QVariantMap record;
    QString reason; // why it waits, and why it is skipped should the parent never come
};

// What one page did: the counts of the tables in which something changed, the records that were
// not stored and why, and the records still waiting for their parent.
struct MergeOutcome
{
    PulledSummary counts;
    QList<SkippedRecord> skipped;
    QList<HeldRecord> held;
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
// record never stops the pages after it. A record whose parent is missing is held back (see
// HeldRecord); one whose parent never arrives is skipped at the end of the pull (giveUp).
//
// Upserts go first, parents before children (the fixed table order), then deletions, children
// before parents, so a page that removes a bill with its payments commits.
class SyncMergeEngine
{
public:
    static SyncMergeEngine &instance();

    // `changes`: table name -> list of records; `held`: what earlier pages of the same pull held
    // back, tried again after this page's own records (a newer copy in this page wins). Completes
    // after the commit; on an error (one the database reports for the whole page, not a refused
    // record) nothing of the page, nor its cursor, is stored and the error reaches the caller. A
    // cursor of 0 or less is not stored.
    QCoro::Task<MergeOutcome> applyPullPayload(
        QJsonObject changes, DatabaseConnection db, qint64 toCursor, QList<HeldRecord> held = {});

    // The same work on an open transaction, with the moment that fallbacks and the cursor take.
    static MergeOutcome applyPage(Transaction &tx, const QJsonObject &changes, qint64 toCursor,
        const QDateTime &now, const QList<HeldRecord> &held = {});

    // The end of a pull: the records still held back are skipped, each logged.
    static QList<SkippedRecord> giveUp(const QList<HeldRecord> &held);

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
