#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/bill.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/unit.h"
#include "domain/entities/unit_service.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class BillRepository;
class AgreementRepository;
class UnitRepository;
class UnitOfWork;
class WriteScope;

// Turns agreements and the services of their units into bills (dues) and keeps the status of
// open bills current. It creates bills and changes statuses; it never changes amounts.
class BillingEngine
{
public:
    BillingEngine(BillRepository &bills, AgreementRepository &agreements, UnitRepository &units,
        UnitOfWork &unitOfWork);

    // `monthsAhead` counts the months after the current one: 0 bills the current month only.
    // Each result holds the bills saved by the call, in the order they were written. The
    // agreements are worked through in batches, each one unit of work on the database worker
    // that tests for and writes the missing bills with their sync entries; a failing batch
    // stores none of its bills, and the batches before it stay stored.
    QCoro::Task<QList<Bill>> generateRecurringRentDues(int monthsAhead);
    QCoro::Task<QList<Bill>> generateDuesForSingleAgreement(
        TenancyAgreement agreement, int monthsAhead);
    QCoro::Task<QList<Bill>> generateServiceDuesForAgreement(
        TenancyAgreement agreement, int monthsAhead);
    QCoro::Task<QList<Bill>> generateServiceDuesForUnit(Unit unit);
    // Stores the worked-out status of every open bill whose status changed, as one unit.
    QCoro::Task<void> refreshAllBillStatuses();

    // The one rule that gives a bill its status. Amounts are compared within half a cent.
    static BillStatus calculateBillStatus(const QString &billingPeriod, const QDateTime &dueDate,
        double paidAmount, double totalAmount, BillStatus currentStatus = BillStatus::due);
    // The same rule for a given day, for work that must not read the clock itself.
    static BillStatus statusOn(const QDate &today, const QString &billingPeriod,
        const QDateTime &dueDate, double paidAmount, double totalAmount,
        BillStatus currentStatus = BillStatus::due);

    // Agreements per unit of work when dues are generated.
    static constexpr int kAgreementsPerBatch = 100;

private:
    QCoro::Task<QList<Bill>> _generate(
        QList<TenancyAgreement> agreements, int monthsAhead, bool withRent);
    // Inside a unit of work, with the time read before it.
    static QList<Bill> _monthLoop(WriteScope &scope, BillRepository &bills,
        const TenancyAgreement &agreement, int monthsAhead,
        const std::optional<UnitService> &service, const QDateTime &now);
    static QList<Bill> _serviceDues(WriteScope &scope, BillRepository &bills, UnitRepository &units,
        const TenancyAgreement &agreement, int monthsAhead, const QDateTime &now);
    static Bill _newBill(const TenancyAgreement &agreement,
        const std::optional<UnitService> &service, const QString &period, const QDateTime &dueDate,
        double amount, const QString &notes, const QDateTime &now);

    BillRepository &_bills;
    AgreementRepository &_agreements;
    UnitRepository &_units;
    UnitOfWork &_unitOfWork;
};
