#include "data/repositories/sqlite_agreement_repository.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "data/database/app_database.h"
#include "data/repositories/sql_rows.h"
#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;

namespace {
const QString kTable = u"tenancy_agreements"_s;
}

QCoro::Task<QList<TenancyAgreement>> SqliteAgreementRepository::getAllAgreements(
    std::optional<AgreementStatus> status)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    if (status) {
        const QVariantList values { Enums::stored(*status) };
        co_return co_await SqlRows::readAll<TenancyAgreement>(db,
            u"SELECT * FROM tenancy_agreements WHERE status = ? ORDER BY start_date DESC"_s,
            values);
    }
    co_return co_await SqlRows::readAll<TenancyAgreement>(
        db, u"SELECT * FROM tenancy_agreements ORDER BY start_date DESC"_s);
}

QCoro::Task<std::optional<TenancyAgreement>> SqliteAgreementRepository::getAgreementById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(u"SELECT * FROM tenancy_agreements WHERE id = ?"_s, id);
    co_return SqlRows::first<TenancyAgreement>(rows);
}

QCoro::Task<QList<TenancyAgreement>> SqliteAgreementRepository::getActiveAgreementsForUnit(
    QString unitId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(u"SELECT * FROM tenancy_agreements WHERE unit_id = ? AND "
                                        "status = ? ORDER BY start_date DESC"_s,
        unitId, Enums::stored(AgreementStatus::active));
    co_return SqlRows::records<TenancyAgreement>(rows);
}

QCoro::Task<std::optional<TenancyAgreement>> SqliteAgreementRepository::getActiveAgreementForTenant(
    QString tenantId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows = co_await db.query(
        u"SELECT * FROM tenancy_agreements WHERE tenant_id = ? AND status = ? LIMIT 1"_s, tenantId,
        Enums::stored(AgreementStatus::active));
    co_return SqlRows::first<TenancyAgreement>(rows);
}

QCoro::Task<QList<RentalTerm>> SqliteAgreementRepository::getTermsForAgreement(QString agreementId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto rows
        = co_await db.query(u"SELECT * FROM rental_terms WHERE agreement_id = ?"_s, agreementId);
    co_return SqlRows::records<RentalTerm>(rows);
}

QCoro::Task<void> SqliteAgreementRepository::saveAgreement(TenancyAgreement agreement)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantMap row = agreement.toMap();
    const bool inserted
        = co_await SqlRows::saveInPlace(db, kTable, TenancyAgreement::columns(), row);
    co_await syncQueueRepository.enqueue(
        inserted ? SyncOperation::create : SyncOperation::update, row, agreement.id, kTable);
}

QCoro::Task<void> SqliteAgreementRepository::updateAgreementStatus(
    QString agreementId, AgreementStatus status)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QString now = RecordMap::formatDateTime(Platform::clock().now());
    co_await db.execute(u"UPDATE tenancy_agreements SET status = ?, updated_at = ? WHERE id = ?"_s,
        Enums::stored(status), now, agreementId);
    const std::optional<TenancyAgreement> updated = co_await getAgreementById(agreementId);
    if (!updated)
        co_return;
    co_await syncQueueRepository.enqueue(
        SyncOperation::update, updated->toMap(), agreementId, kTable);
}
