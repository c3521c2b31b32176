#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// What one pull (or page) did to one table.
struct SyncCounts
{
    int inserted = 0;
    int updated = 0;
    int deleted = 0;

    int total() const { return inserted + updated + deleted; }
    SyncCounts &operator+=(const SyncCounts &other)
    {
        inserted += other.inserted;
        updated += other.updated;
        deleted += other.deleted;
        return *this;
    }
    bool operator==(const SyncCounts &) const = default;
};

// Table name -> counts; only tables in which something changed are listed.
using PulledSummary = QMap<QString, SyncCounts>;

// A pulled record that was not stored, and why ("\"due_date\" is not a date").
struct SkippedRecord
{
    QString table {};
    QString id {}; // empty when the record had none
    QString reason {};

    bool operator==(const SkippedRecord &) const = default;
};

// The outcome of a push, a pull or a full cycle. Results that carry only a fixed sentence (no
// token, already running, nothing to push) leave the other fields empty.
struct SyncResult
{
    bool success = false;
    QString message;
    std::optional<qint64> serverTimestamp; // seconds since 1970
    std::optional<qint64> serverCursor;
    // The push reply's "pushed_summary" as the server sent it.
    std::optional<QJsonObject> pushedSummary;
    // Its keys in the order the server wrote them (QJsonObject sorts its keys).
    QStringList pushedSummaryOrder;
    std::optional<PulledSummary> pulledSummary;
    // The pulled records that were not stored (a pull's, or a cycle's pull).
    QList<SkippedRecord> skippedRecords;
    // Pulled records in the file still waiting for their parent after the pull.
    int waitingForParent = 0;
    // A pull that found nothing to merge and left nothing skipped or waiting.
    bool upToDate = false;

    static SyncResult failure(const QString &message)
    {
        return { false, message, {}, {}, {}, {}, {}, {}, 0, false };
    }
    static SyncResult succeeded(const QString &message)
    {
        return { true, message, {}, {}, {}, {}, {}, {}, 0, false };
    }
};
