#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/rental_term.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/repositories/record_list.h"
#include "domain/repositories/unit_of_work.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class AgreementRepository
{
public:
    virtual ~AgreementRepository() = default;

    // All agreements, or those of one status; latest start first.
    virtual QCoro::Task<RecordList<TenancyAgreement>> getAllAgreements(
        std::optional<AgreementStatus> status = std::nullopt)
        = 0;
    virtual QCoro::Task<std::optional<TenancyAgreement>> getAgreementById(QString id) = 0;
    virtual QCoro::Task<RecordList<TenancyAgreement>> getActiveAgreementsForUnit(QString unitId)
        = 0;
    // The tenant's active agreement with the latest start, then the latest created: the same one
    // on every read, however many active rows a sync left behind.
    virtual QCoro::Task<std::optional<TenancyAgreement>> getActiveAgreementForTenant(
        QString tenantId)
        = 0;
    virtual QCoro::Task<RecordList<RentalTerm>> getTermsForAgreement(QString agreementId) = 0;
    virtual QCoro::Task<void> saveAgreement(TenancyAgreement agreement) = 0;
    // The only way an agreement's status changes.
    virtual QCoro::Task<void> updateAgreementStatus(QString agreementId, AgreementStatus status)
        = 0;

    // The same inside a unit of work (see UnitOfWork).
    virtual QList<TenancyAgreement> getActiveAgreementsForUnit(
        WriteScope &scope, const QString &unitId)
        = 0;
    virtual void saveAgreement(WriteScope &scope, const TenancyAgreement &agreement) = 0;
    virtual void updateAgreementStatus(
        WriteScope &scope, const QString &agreementId, AgreementStatus status)
        = 0;
};
