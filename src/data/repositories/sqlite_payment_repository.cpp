#include "data/repositories/sqlite_payment_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/sql_rows.h"

using namespace Qt::StringLiterals;

namespace {
const QString kTable = u"payments"_s;
}

QCoro::Task<QList<Payment>> SqlitePaymentRepository::getAllPayments(std::optional<QString> tenantId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    if (tenantId) {
        const QVariantList values { *tenantId };
        co_return co_await SqlRows::readAll<Payment>(db,
            u"SELECT * FROM payments WHERE tenant_id = ? ORDER BY payment_date DESC, created_at DESC"_s,
            values);
    }
    co_return co_await SqlRows::readAll<Payment>(
        db, u"SELECT * FROM payments ORDER BY payment_date DESC, created_at DESC"_s);
}

QCoro::Task<std::optional<Payment>> SqlitePaymentRepository::getPaymentById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(u"SELECT * FROM payments WHERE id = ?"_s, id);
    co_return SqlRows::first<Payment>(rows);
}

QCoro::Task<void> SqlitePaymentRepository::savePayment(Payment payment)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantMap row = payment.toMap();
    const bool inserted = co_await SqlRows::saveInPlace(db, kTable, Payment::columns(), row);
    co_await syncQueueRepository.enqueue(
        inserted ? SyncOperation::create : SyncOperation::update, row, payment.id, kTable);
}
