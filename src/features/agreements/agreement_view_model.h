#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/unit_service.h"
#include "shared/view_models/view_model.h"

#include <QList>
#include <optional>

class AgreementRepository;
class BillingViewModel;
class PropertyViewModel;
class UnitOfWork;
class UnitRepository;

// Every tenancy agreement, newest start first, with the agreement list's status filter. The one
// place where an agreement is created, edited or terminated together with what that means for
// its unit (its status, its services).
class AgreementViewModel final : public ViewModel
{
    Q_OBJECT

public:
    struct NewAgreement
    {
        QString tenantId {};
        QString propertyId {};
        std::optional<QString> buildingId {};
        QString unitId {};
        QDateTime startDate {};
        QDateTime endDate {};
        double monthlyRent = 0.0;
        double securityDeposit = 0.0;
        int rentDueDay = 5;
        int gracePeriodDays = 5;
        double lateFeeAmount = 500.0;
        std::optional<QString> termsText {};
        std::optional<QString> notes {};
        QList<UnitService> services {}; // the unit's services; an empty list keeps the unit's
    };

    // Whom a save with dues brings up to date: the billing data (the agreement's current dues)
    // and the properties (the unit's status and services).
    struct Dependents
    {
        BillingViewModel &billing;
        PropertyViewModel &properties;
    };

    // A stored agreement and, when its dues could not be generated, why, for the user.
    struct SavedWithDues
    {
        TenancyAgreement agreement {};
        std::optional<QString> duesFailure {};
    };

    // An agreement whose row could not be read, as far as the row still tells: whose it is and
    // whether it is active (its stored status, read as statuses are read). Its bills still
    // belong to its tenant and unit.
    struct UnreadableLease
    {
        QString id {};
        QString tenantId {};
        QString propertyId {};
        QString unitId {};
        bool active = false;
    };

    static QString duplicateTenancyMessage();

    // Starts the first load.
    AgreementViewModel(AgreementRepository &agreementRepository, UnitRepository &unitRepository,
        UnitOfWork &unitOfWork, QObject *parent = nullptr);

    const QList<TenancyAgreement> &agreements() const { return _agreements; }
    const std::optional<AgreementStatus> &statusFilter() const { return _statusFilter; }
    QList<TenancyAgreement> filteredAgreements() const;
    // The agreements the list left out because their rows could not be read, in stored order.
    QList<UnreadableLease> unreadableLeases() const;

    // A failed read keeps the previous list.
    QCoro::Task<void> loadAgreements();
    QCoro::Task<void> load() override { return loadAgreements(); }

    void setStatusFilter(std::optional<AgreementStatus> status);

    // Each change below is one unit of work: the agreement, the unit's services and its status
    // are stored together or not at all, and an error reaches the caller unchanged.
    //
    // Refused with a ConflictFailure when the tenant already holds an active agreement on the
    // unit (tested inside the unit, so two quick submissions cannot both pass).
    QCoro::Task<TenancyAgreement> createAgreement(NewAgreement agreement);
    // Saves the agreement and replaces its unit's services (an empty list clears them).
    QCoro::Task<TenancyAgreement> updateAgreement(
        TenancyAgreement agreement, QList<UnitService> services);
    // createAgreement / updateAgreement, then the dues of the agreement's current month, then
    // the reload of the properties and the bills. A failure of the save reaches the caller; a
    // failed due generation does not undo the save and is handed back in duesFailure.
    QCoro::Task<SavedWithDues> createWithDues(NewAgreement agreement, Dependents dependents);
    QCoro::Task<SavedWithDues> updateWithDues(
        TenancyAgreement agreement, QList<UnitService> services, Dependents dependents);
    // The unit becomes available unless another active agreement still lets it.
    QCoro::Task<void> terminateAgreement(QString agreementId, QString unitId);
    // The services of the unit, oldest first; errors rise.
    QCoro::Task<QList<UnitService>> getServicesForAgreement(QString unitId);

protected:
    void clearLoadedData() override { _agreements.clear(); }

private:
    static QCoro::Task<SavedWithDues> _generateDuesAndReload(
        TenancyAgreement agreement, Dependents dependents, QString logPrefix);

    AgreementRepository &_agreementRepository;
    UnitRepository &_unitRepository;
    UnitOfWork &_unitOfWork;
    QList<TenancyAgreement> _agreements;
    std::optional<AgreementStatus> _statusFilter;
};
