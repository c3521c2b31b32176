#include "data/repositories/sqlite_bill_repository.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "data/database/app_database.h"
#include "data/repositories/sql_rows.h"
#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;

namespace {
const QString kTable = u"bills"_s;
}

QCoro::Task<QList<Bill>> SqliteBillRepository::getAllBills(std::optional<QString> tenantId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    if (tenantId) {
        const QVariantList values { *tenantId };
        co_return co_await SqlRows::readAll<Bill>(db,
            u"SELECT * FROM bills WHERE tenant_id = ? "
            "ORDER BY due_date DESC, created_at DESC"_s,
            values);
    }
    co_return co_await SqlRows::readAll<Bill>(
        db, u"SELECT * FROM bills ORDER BY due_date DESC, created_at DESC"_s);
}

QCoro::Task<std::optional<Bill>> SqliteBillRepository::getBillById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(u"SELECT * FROM bills WHERE id = ?"_s, id);
    co_return SqlRows::first<Bill>(rows);
}

QCoro::Task<std::optional<Bill>> SqliteBillRepository::findRecurringBill(
    QString agreementId, BillingType billingType, QString billingPeriod)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(u"SELECT * FROM bills WHERE agreement_id = ? AND "
                                        "billing_type = ? AND billing_period = ? LIMIT 1"_s,
        agreementId, Enums::stored(billingType), billingPeriod);
    co_return SqlRows::first<Bill>(rows);
}

QCoro::Task<std::optional<Bill>> SqliteBillRepository::findRecurringServiceBill(
    QString agreementId, QString serviceId, QString billingPeriod)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(
        u"SELECT * FROM bills WHERE agreement_id = ? AND (service_id = ? OR billing_type = ?) "
        "AND billing_period = ? LIMIT 1"_s,
        agreementId, serviceId, u"svc_"_s + serviceId, billingPeriod);
    co_return SqlRows::first<Bill>(rows);
}

QCoro::Task<void> SqliteBillRepository::saveBill(Bill bill)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantMap row = bill.toMap();
    const bool inserted = co_await SqlRows::saveInPlace(db, kTable, Bill::columns(), row);
    co_await syncQueueRepository.enqueue(
        inserted ? SyncOperation::create : SyncOperation::update, row, bill.id, kTable);
}

QCoro::Task<void> SqliteBillRepository::saveBills(QList<Bill> bills)
{
    if (bills.isEmpty())
        co_return;
    QList<QVariantMap> rows;
    rows.reserve(bills.size());
    for (const Bill &bill : bills)
        rows << bill.toMap();

    // Whether each bill exists is decided inside the transaction, so the batch is all or nothing
    // and no other write can slip in between the check and the write.
    const DatabaseConnection db = co_await AppDatabase::database();
    const QString insertSql = SqlRows::insert(kTable, Bill::columns());
    const QString updateSql = SqlRows::updateById(kTable, Bill::columns());
    const auto writeAll = [rows, insertSql, updateSql](Transaction &tx) {
        for (const QVariantMap &row : rows) {
            const bool exists = !tx.query(u"SELECT id FROM bills WHERE id = ?"_s,
                                       QVariantList { row.value(u"id"_s) })
                                     .isEmpty();
            if (exists)
                tx.execute(updateSql, SqlRows::valuesThenId(row, Bill::columns()));
            else
                tx.execute(insertSql, SqlRows::values(row, Bill::columns()));
        }
    };
    co_await db.transaction(writeAll);

    // The server upserts by identifier, so a create is right for every bill of the batch.
    for (qsizetype i = 0; i < bills.size(); ++i)
        co_await syncQueueRepository.enqueue(
            SyncOperation::create, rows.at(i), bills.at(i).id, kTable);
}

QCoro::Task<void> SqliteBillRepository::updateBillStatus(QString billId, BillStatus status)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QString now = RecordMap::formatDateTime(Platform::clock().now());
    if (status == BillStatus::cancelled || status == BillStatus::waived)
        co_await db.execute(
            u"UPDATE bills SET status = ?, updated_at = ?, remaining_amount = ? WHERE id = ?"_s,
            Enums::stored(status), now, 0.0, billId);
    else
        co_await db.execute(u"UPDATE bills SET status = ?, updated_at = ? WHERE id = ?"_s,
            Enums::stored(status), now, billId);
    const std::optional<Bill> updated = co_await getBillById(billId);
    if (!updated)
        co_return;
    co_await syncQueueRepository.enqueue(SyncOperation::update, updated->toMap(), billId, kTable);
}
