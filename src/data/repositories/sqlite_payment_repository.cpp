/*
 * Reads payments newest first and saves them together with the sync queue. Reads open their own
 * connection. A save exists in two forms that share the table description: one starts its own
 * transaction, the other joins a write that is already open.
 */
#include "data/repositories/sqlite_payment_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/queued_writes.h"
#include "data/repositories/sql_rows.h"
#include "data/repositories/sqlite_unit_of_work.h"

using namespace Qt::StringLiterals;

namespace {

const SqlRows::Table &table()
{
    static const SqlRows::Table payments(u"payments"_s, Payment::columns());
    return payments;
}

} // namespace

SqlitePaymentRepository::SqlitePaymentRepository(SqliteSyncQueueRepository &syncQueueRepository)
    : syncQueueRepository(syncQueueRepository)
{ }

QCoro::Task<RecordList<Payment>> SqlitePaymentRepository::getAllPayments(
    std::optional<QString> tenantId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // Without a tenant the filter is dropped altogether; an empty id that is present still
    // filters.
    if (tenantId) {
        const QVariantList values { *tenantId };
        co_return co_await SqlRows::readAll<Payment>(db,
            u"SELECT * FROM payments WHERE tenant_id = ? ORDER BY payment_date DESC, created_at DESC"_s,
            values);
    }
    // Latest payment date first, then latest created; ties in the order they were written.
    co_return co_await SqlRows::readAll<Payment>(
        db, u"SELECT * FROM payments ORDER BY payment_date DESC, created_at DESC, rowid ASC"_s);
}

QCoro::Task<RecordList<Payment>> SqlitePaymentRepository::getRecentPayments(int limit)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // A page at a time from the newest, until enough were found that were not reversed.
    const auto gather = [limit](Transaction &tx) {
        // Reversed payments are skipped after reading, so one query for `limit` rows could come up
        // short. With a limit of 100 and 4 reversed in the first 64, 60 are kept and the next page
        // starts at offset 64. A limit of zero or less reads nothing.
        constexpr int kPage = 64;
        RecordList<Payment> found;
        for (int offset = 0; found.size() < limit; offset += kPage) {
            const QVariantList values { kPage, offset };
            const RecordList<Payment> page = SqlRows::readRecords<Payment>(tx,
                u"SELECT * FROM payments ORDER BY payment_date DESC, created_at DESC "
                "LIMIT ? OFFSET ?"_s,
                values);
            for (const Payment &payment : page) {
                if (!payment.isReversed && found.size() < limit)
                    found.append(payment);
            }
            found.unreadable << page.unreadable;
            // Unreadable rows count towards the page too: 60 read and 4 unreadable make a full
            // page of 64, so the search goes on. Counting only the readable ones would end it
            // early.
            if (page.size() + page.unreadable.size() < kPage)
                break;
        }
        return found;
    };
    co_return co_await db.read(gather);
}

QCoro::Task<std::optional<Payment>> SqlitePaymentRepository::getPaymentById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { id };
    co_return co_await SqlRows::readOne<Payment>(
        db, u"SELECT * FROM payments WHERE id = ?"_s, values);
}

QCoro::Task<void> SqlitePaymentRepository::savePayment(Payment payment)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto save = QueuedWrites::save(syncQueueRepository, table(), payment.toMap());
    co_await db.transaction(save);
}

// Uses the transaction and the time of the caller's scope, so the payment stands or falls with the
// other writes made in that scope.
void SqlitePaymentRepository::savePayment(WriteScope &scope, const Payment &payment)
{
    const SqliteWriteScope &in = SqliteWriteScope::of(scope);
    QueuedWrites::saveIn(in.tx, syncQueueRepository, table(), payment.toMap(), in.now);
}
