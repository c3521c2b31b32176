#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class Transaction;

// Named values of the open user's "sync_meta" table; the system keeps only the pull cursor
// there, so each user's file carries its own.
class SyncMetaRepository
{
public:
    static const QString kLastPullCursorKey; // "last_pull_cursor"

    static SyncMetaRepository &instance();

    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<void> setString(QString key, QString value);
    // Inside an open transaction (on the database worker), so the value commits with it.
    void setString(Transaction &tx, const QString &key, const QString &value, qint64 updatedAt);

    // 0 when there is no row or its text is not a whole number.
    QCoro::Task<qint64> getInt(QString key);
    QCoro::Task<void> setInt(QString key, qint64 value);
    void setInt(Transaction &tx, const QString &key, qint64 value, qint64 updatedAt);

    QCoro::Task<qint64> getLastPullCursor();
    QCoro::Task<void> setLastPullCursor(qint64 cursor);
    void setLastPullCursor(Transaction &tx, qint64 cursor, qint64 updatedAt);

    static qint64 wholeNumberOrZero(const std::optional<QString> &text);

private:
    SyncMetaRepository() = default;
};
