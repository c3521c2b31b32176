#include "domain/services/billing_engine.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/id_generator.h"
#include "domain/repositories/agreement_repository.h"
#include "domain/repositories/bill_repository.h"
#include "domain/repositories/unit_repository.h"
#include "domain/services/money_math.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {
QDate firstOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}
} // namespace

BillingEngine::BillingEngine(
    BillRepository &bills, AgreementRepository &agreements, UnitRepository &units)
    : _bills(bills)
    , _agreements(agreements)
    , _units(units)
{ }

BillStatus BillingEngine::calculateBillStatus(const QString &billingPeriod,
    const QDateTime &dueDate, double paidAmount, double totalAmount, BillStatus currentStatus)
{
    return _statusOn(Platform::clock().now().date(), billingPeriod, dueDate, paidAmount,
        totalAmount, currentStatus);
}

BillStatus BillingEngine::_statusOn(const QDate &today, const QString &billingPeriod,
    const QDateTime &dueDate, double paidAmount, double totalAmount, BillStatus currentStatus)
{
    if (currentStatus == BillStatus::cancelled || currentStatus == BillStatus::waived)
        return currentStatus;
    if (MoneyMath::isPositive(totalAmount) && MoneyMath::atLeast(paidAmount, totalAmount))
        return BillStatus::paid;
    if (MoneyMath::isPositive(paidAmount))
        return BillStatus::partiallyPaid;
    if (today > dueDate.date())
        return BillStatus::overdue;
    const QStringList parts = billingPeriod.split(u'-');
    if (parts.size() >= 2) {
        bool yearOk = false, monthOk = false;
        const int year = parts[0].toInt(&yearOk);
        const int month = parts[1].toInt(&monthOk);
        if (yearOk && monthOk) {
            const QDate first = QDate(year, 1, 1).addMonths(month - 1);
            if (first.isValid() && first > firstOfMonth(today))
                return BillStatus::upcoming;
        }
    }
    return BillStatus::due;
}

Bill BillingEngine::_newBill(const TenancyAgreement &agreement,
    const std::optional<UnitService> &service, const QString &period, const QDateTime &dueDate,
    double amount, const QString &notes)
{
    const QDateTime now = Platform::clock().now();
    Bill bill;
    bill.id = IdGenerator::bill();
    bill.agreementId = agreement.id;
    bill.tenantId = agreement.tenantId;
    bill.propertyId = agreement.propertyId;
    bill.unitId = agreement.unitId;
    bill.billingType = service ? BillingType::service : BillingType::rent;
    if (service) {
        bill.serviceId = service->serviceId;
        bill.serviceName = service->serviceName;
    }
    bill.billingPeriod = period;
    bill.dueDate = dueDate;
    bill.baseAmount = amount;
    bill.adjustments = 0;
    bill.totalAmount = amount;
    bill.paidAmount = 0;
    bill.remainingAmount = amount;
    bill.status = calculateBillStatus(period, dueDate, 0, amount);
    bill.notes = notes;
    bill.createdAt = now;
    bill.updatedAt = now;
    return bill;
}

QCoro::Task<QList<Bill>> BillingEngine::_monthLoop(
    TenancyAgreement agreement, int monthsAhead, std::optional<UnitService> service)
{
    const QDate today = Platform::clock().now().date();
    const QDate startMonth = firstOfMonth(agreement.startDate.date());
    const QDate endMonthLast = firstOfMonth(agreement.endDate.date()).addMonths(1).addDays(-1);
    const double amount = service ? service->cost : agreement.monthlyRent;
    QList<Bill> made;
    for (int i = 0; i <= monthsAhead; ++i) {
        const QDate month = firstOfMonth(today).addMonths(i);
        const QString period = AppDateUtils::toIsoPeriod(month);
        if (month < startMonth || month > endMonthLast)
            continue;
        // Any bill of the period blocks a new one, cancelled and waived ones too.
        // (No co_await inside ?: — g++ 12 miscompiles it.)
        std::optional<Bill> existing;
        if (service)
            existing = co_await _bills.findRecurringServiceBill(
                agreement.id, service->serviceId, period);
        else
            existing = co_await _bills.findRecurringBill(agreement.id, BillingType::rent, period);
        if (existing)
            continue;
        const QString monthName = AppDateUtils::formatPeriod(period);
        const QString notes = service ? service->serviceName + QStringLiteral(" service charge (")
                + Enums::suffix(ServiceCostingInterval::monthly) + QStringLiteral(") for ")
                + monthName
                                      : QStringLiteral("Auto-generated rent due for ") + monthName;
        const Bill bill = _newBill(agreement, service, period,
            AppDateUtils::calculateDueDate(agreement.rentDueDay, month.month(), month.year()),
            amount, notes);
        co_await _bills.saveBill(bill);
        made.append(bill);
    }
    co_return made;
}

QCoro::Task<QList<Bill>> BillingEngine::generateDuesForSingleAgreement(
    TenancyAgreement agreement, int monthsAhead)
{
    QList<Bill> made = co_await _monthLoop(agreement, monthsAhead, std::nullopt);
    made.append(co_await generateServiceDuesForAgreement(agreement, monthsAhead));
    co_return made;
}

QCoro::Task<QList<Bill>> BillingEngine::generateServiceDuesForAgreement(
    TenancyAgreement agreement, int monthsAhead)
{
    const QList<UnitService> services = co_await _units.getServicesForUnit(agreement.unitId);
    QList<Bill> made;
    if (services.isEmpty())
        co_return made;
    const QDate today = Platform::clock().now().date();
    for (const UnitService &service : services) {
        if (!(service.cost > 0))
            continue;
        switch (service.costingInterval) {
        case ServiceCostingInterval::monthly:
            made.append(co_await _monthLoop(agreement, monthsAhead, service));
            break;
        case ServiceCostingInterval::annual: {
            // One charge per calendar year, whatever the agreement's dates.
            const QString year = QString::number(today.year());
            const QString period = year + QStringLiteral("-Annual");
            const std::optional<Bill> existing
                = co_await _bills.findRecurringServiceBill(agreement.id, service.serviceId, period);
            if (existing)
                break;
            const Bill bill = _newBill(agreement, service, period,
                AppDateUtils::calculateDueDate(agreement.rentDueDay, today.month(), today.year()),
                service.cost,
                service.serviceName + QStringLiteral(" annual service charge for year ") + year);
            co_await _bills.saveBill(bill);
            made.append(bill);
            break;
        }
        case ServiceCostingInterval::includedInRent:
            break;
        }
    }
    co_return made;
}

QCoro::Task<QList<Bill>> BillingEngine::generateRecurringRentDues(int monthsAhead)
{
    const QList<TenancyAgreement> agreements
        = co_await _agreements.getAllAgreements(AgreementStatus::active);
    QList<Bill> made;
    for (const TenancyAgreement &agreement : agreements)
        made.append(co_await generateDuesForSingleAgreement(agreement, monthsAhead));
    co_return made;
}

QCoro::Task<QList<Bill>> BillingEngine::generateServiceDuesForUnit(Unit unit)
{
    const QList<TenancyAgreement> agreements
        = co_await _agreements.getActiveAgreementsForUnit(unit.id);
    QList<Bill> made;
    for (const TenancyAgreement &agreement : agreements)
        made.append(co_await generateServiceDuesForAgreement(agreement, 0));
    co_return made;
}

QList<BillingEngine::StatusChange> BillingEngine::_statusChanges(QList<Bill> bills, QDate today)
{
    QList<StatusChange> changes;
    for (const Bill &bill : bills) {
        if (bill.status == BillStatus::cancelled || bill.status == BillStatus::waived
            || bill.status == BillStatus::paid)
            continue;
        const BillStatus status = _statusOn(today, bill.billingPeriod, bill.dueDate,
            bill.paidAmount, bill.totalAmount, bill.status);
        if (status != bill.status)
            changes.append({ bill.id, status });
    }
    return changes;
}

QCoro::Task<void> BillingEngine::refreshAllBillStatuses()
{
    QList<Bill> bills = co_await _bills.getAllBills();
    // Working through every bill (and freeing the list) takes long enough on a large portfolio
    // to stall the window: it runs on a pool thread, against the date read here.
    const QDate today = Platform::clock().now().date();
    QFuture<QList<StatusChange>> working
        = QtConcurrent::run(&BillingEngine::_statusChanges, std::move(bills), today);
    const QList<StatusChange> changes = co_await working;
    for (const StatusChange &change : changes)
        co_await _bills.updateBillStatus(change.billId, change.status);
}
