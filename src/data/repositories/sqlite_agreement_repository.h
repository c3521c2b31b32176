/*
 * Declares the SQLite store for agreements, whose operations come in two forms: coroutines that
 * open their own read or transaction, and overloads that take a WriteScope and work inside it.
 * Both forms send their changes to the one sync queue the constructor receives.
 */
#pragma once

#include "data/repositories/sqlite_sync_queue_repository.h"
#include "domain/repositories/agreement_repository.h"

class SqliteAgreementRepository final : public AgreementRepository
{
public:
    explicit SqliteAgreementRepository(SqliteSyncQueueRepository &syncQueueRepository)
        : syncQueueRepository(syncQueueRepository)
    { }

    QCoro::Task<RecordList<TenancyAgreement>> getAllAgreements(
        std::optional<AgreementStatus> status) override;
    QCoro::Task<std::optional<TenancyAgreement>> getAgreementById(QString id) override;
    QCoro::Task<RecordList<TenancyAgreement>> getActiveAgreementsForUnit(QString unitId) override;
    QCoro::Task<std::optional<TenancyAgreement>> getActiveAgreementForTenant(
        QString tenantId) override;
    QCoro::Task<RecordList<RentalTerm>> getTermsForAgreement(QString agreementId) override;
    QCoro::Task<void> saveAgreement(TenancyAgreement agreement) override;
    QCoro::Task<void> updateAgreementStatus(QString agreementId, AgreementStatus status) override;

    /* These overloads return when the work is done instead of suspending, so several calls can be
       combined in one scope. */
    QList<TenancyAgreement> getActiveAgreementsForUnit(
        WriteScope &scope, const QString &unitId) override;
    void saveAgreement(WriteScope &scope, const TenancyAgreement &agreement) override;
    void updateAgreementStatus(
        WriteScope &scope, const QString &agreementId, AgreementStatus status) override;

    /* Held by reference and not owned; it must outlive this repository and the jobs that captured
       it. */
    SqliteSyncQueueRepository &syncQueueRepository;

private:
    /* Static, so a job can call it with just the queue and needs no pointer to the repository. */
    static void _updateStatus(Transaction &tx, const SqliteSyncQueueRepository &queue,
        const QString &agreementId, AgreementStatus status, const QDateTime &now);
};
