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

// Turns agreements and the services of their units into bills (dues) and keeps the status of
// open bills current. It creates bills and changes statuses; it never changes amounts.
class BillingEngine
{
public:
    BillingEngine(BillRepository &bills, AgreementRepository &agreements, UnitRepository &units);

    // `monthsAhead` counts the months after the current one: 0 bills the current month only.
    // Each result holds the bills saved by the call, in the order they were written.
    QCoro::Task<QList<Bill>> generateRecurringRentDues(int monthsAhead);
    QCoro::Task<QList<Bill>> generateDuesForSingleAgreement(
        TenancyAgreement agreement, int monthsAhead);
    QCoro::Task<QList<Bill>> generateServiceDuesForAgreement(
        TenancyAgreement agreement, int monthsAhead);
    QCoro::Task<QList<Bill>> generateServiceDuesForUnit(Unit unit);
    QCoro::Task<void> refreshAllBillStatuses();

    // The one rule that gives a bill its status. Amounts are compared within half a cent.
    static BillStatus calculateBillStatus(const QString &billingPeriod, const QDateTime &dueDate,
        double paidAmount, double totalAmount, BillStatus currentStatus = BillStatus::due);

private:
    struct StatusChange
    {
        QString billId;
        BillStatus status;
    };
    static BillStatus _statusOn(const QDate &today, const QString &billingPeriod,
        const QDateTime &dueDate, double paidAmount, double totalAmount, BillStatus currentStatus);
    static QList<StatusChange> _statusChanges(QList<Bill> bills, QDate today);
    QCoro::Task<QList<Bill>> _monthLoop(
        TenancyAgreement agreement, int monthsAhead, std::optional<UnitService> service);
    static Bill _newBill(const TenancyAgreement &agreement,
        const std::optional<UnitService> &service, const QString &period, const QDateTime &dueDate,
        double amount, const QString &notes);

    BillRepository &_bills;
    AgreementRepository &_agreements;
    UnitRepository &_units;
};
