/*
 * Feeds pending outbox rows to the push and records how each attempt ended. getPendingMutations
 * reads a batch, markInFlight claims its identifiers, and markCommitted or markFailed then settles
 * them; recoverInFlight returns rows that were claimed but never settled. Each change of state
 * writes sync_outbox first and sync_queue second in one transaction, so the outbox decides what is
 * sent and the queue follows it.
 */
#include "core/services/sync/sync_outbox_repository.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "data/database/app_database.h"

using namespace Qt::StringLiterals;

namespace {

// "id IN (?, ?, ...)": one mark per identifier, the identifiers themselves are bound.
QString idList(qsizetype count)
{
    // Three characters per mark is slightly more than needed: three identifiers give "?, ?, ?", 8
    // characters out of 9 reserved.
    QString marks;
    marks.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        marks += i == 0 ? u"?"_s : u", ?"_s;
    return u"id IN ("_s + marks + u')';
}

// Bound values are matched by position, and the SET marks stand before the WHERE marks in the
// statements, so the values must precede the identifiers.
QVariantList valuesThenIds(QVariantList values, const QStringList &ids)
{
    for (const QString &id : ids)
        values << id;
    return values;
}

// The queue rows only mirror the outbox for the counts on screen.
void mirror(Transaction &tx, const QString &sql, const QVariantList &values)
{
    // An error that left this function would end the caller's transaction body, after the outbox
    // statement has already run.
    try {
        tx.execute(sql, values);
    } catch (...) {
        // Only the counts on screen lag; the outbox itself is written.
    }
}

qint64 nowSeconds()
{
    return Platform::clock().now().toMSecsSinceEpoch() / 1000;
}

QString nowText()
{
    return AppDateUtils::toIsoDateTime(Platform::clock().now());
}

} // namespace

SyncOutboxRepository &SyncOutboxRepository::instance()
{
    static SyncOutboxRepository repository;
    return repository;
}

// IN_FLIGHT counts as unsent because the server has not yet confirmed the row; the push may still
// fail and return it to PENDING.
const QString &SyncOutboxRepository::unsentRowsSql()
{
    static const QString sql = u"SELECT table_name, row_id FROM sync_outbox "
                               "WHERE status IN ('PENDING', 'IN_FLIGHT')"_s;
    return sql;
}

QCoro::Task<QList<QVariantMap>> SyncOutboxRepository::getPendingMutations()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // rowid settles the order of rows that share a created_at, so changes made at the same moment
    // are still sent in insertion order.
    const QString sql = u"SELECT * FROM sync_outbox WHERE status = ? "
                        "ORDER BY created_at ASC, rowid ASC LIMIT ?"_s;
    co_return co_await db.query(sql, u"PENDING"_s, kBatchLimit);
}

QCoro::Task<void> SyncOutboxRepository::markInFlight(QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    const DatabaseConnection db = co_await AppDatabase::database();
    const qint64 now = nowSeconds();
    // The identifiers and the time are captured by value, so the body that runs inside the
    // transaction holds its own copies.
    const auto mark = [ids, now](Transaction &tx) {
        const QString where = idList(ids.size());
        // The attempt is counted when the row is claimed, not when it fails, so a run that ends
        // midway has still used one.
        tx.execute(u"UPDATE sync_outbox SET status = 'IN_FLIGHT', last_attempt_at = ?, "
                   "attempt_count = attempt_count + 1 WHERE "_s
                + where,
            valuesThenIds({ now }, ids));
        mirror(tx, u"UPDATE sync_queue SET status = 'syncing' WHERE "_s + where,
            valuesThenIds({}, ids));
    };
    co_await db.transaction(mark);
}

QCoro::Task<void> SyncOutboxRepository::markCommitted(QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    const DatabaseConnection db = co_await AppDatabase::database();
    const QString syncedAt = nowText();
    const auto mark = [ids, syncedAt](Transaction &tx) {
        const QString where = idList(ids.size());
        // A confirmed change leaves the outbox entirely; only its queue row remains, with the time
        // it was synced.
        tx.execute(u"DELETE FROM sync_outbox WHERE "_s + where, valuesThenIds({}, ids));
        mirror(tx, u"UPDATE sync_queue SET status = 'synced', synced_at = ? WHERE "_s + where,
            valuesThenIds({ syncedAt }, ids));
    };
    co_await db.transaction(mark);
}

QCoro::Task<void> SyncOutboxRepository::markFailed(QStringList ids, QString message)
{
    if (ids.isEmpty())
        co_return;
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto mark = [ids, message](Transaction &tx) {
        const QString where = idList(ids.size());
        // created_at is left alone, so a failed row keeps its place and comes ahead of newer
        // changes in the next batch.
        tx.execute(u"UPDATE sync_outbox SET status = 'PENDING', last_error = ? WHERE "_s + where,
            valuesThenIds({ message }, ids));
        mirror(tx, u"UPDATE sync_queue SET status = 'failed', error_message = ? WHERE "_s + where,
            valuesThenIds({ message }, ids));
    };
    co_await db.transaction(mark);
}

QCoro::Task<int> SyncOutboxRepository::recoverInFlight(QString message)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto recover = [message](Transaction &tx) {
        // The identifiers are read before the update, since afterwards these rows look like any
        // other PENDING row and their queue rows could not be picked out.
        const QList<QVariantMap> stranded
            = tx.query(u"SELECT id FROM sync_outbox WHERE status = 'IN_FLIGHT'"_s);
        if (stranded.isEmpty())
            return 0;
        tx.execute(u"UPDATE sync_outbox SET status = 'PENDING', last_error = ? "
                   "WHERE status = 'IN_FLIGHT'"_s,
            { message });
        // Only queue rows still at 'syncing' are changed; one that has reached another state keeps
        // it.
        for (const QVariantMap &row : stranded) {
            mirror(tx,
                u"UPDATE sync_queue SET status = 'failed', error_message = ? "
                "WHERE id = ? AND status = 'syncing'"_s,
                { message, row.value(u"id"_s) });
        }
        // The cast keeps both returns of the lambda the same type, int, which its deduced return
        // type requires.
        return int(stranded.size());
    };
    co_return co_await db.transaction(recover);
}
