#pragma once

#include "core/database/connection/database_connection.h"
#include "core/services/sync/sync_result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Writes one page of server changes into the local tables, in one transaction together with the
// page's cursor. The server's record is the truth: a record the table lacks is inserted, one it
// has is overwritten column by column, one marked deleted or archived is removed. Records are
// adapted to the local schema (columns and declared types from "PRAGMA table_info", alternative
// field names, fallbacks for columns left out, conversion by type). Merged rows are not queued
// for sync again, and a row with a change still waiting to be pushed is left as it is.
//
// Upserts go first, parents before children (the fixed table order), then deletions, children
// before parents, so a page that removes a bill with its payments commits.
class SyncMergeEngine
{
public:
    static SyncMergeEngine &instance();

    // `changes`: table name -> list of records. Completes after the commit with the counts of
    // the tables in which something changed; on an error nothing of the page (nor its cursor)
    // is stored and the error reaches the caller. A cursor of 0 or less is not stored.
    QCoro::Task<PulledSummary> applyPullPayload(
        QJsonObject changes, DatabaseConnection db, qint64 toCursor);

    // The same work on an open transaction, with the moment that fallbacks and the cursor take.
    static PulledSummary applyPage(
        Transaction &tx, const QJsonObject &changes, qint64 toCursor, const QDateTime &now);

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
