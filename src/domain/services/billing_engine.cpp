/*
 * Bills start from a list of agreements: the public generators fetch or wrap it and pass it to
 * _generate, which works through it in batches. Inside a batch's unit of work, _monthLoop and
 * _serviceDues look up whether a period is already billed, build what is missing with _newBill and
 * save it in the same scope. That lookup makes a repeated run add only the missing bills. statusOn
 * gives new bills their first status and also drives the refresh of stored ones. The clock is read
 * before a unit opens, and the helpers inside work from the time they are handed.
 */
#include "domain/services/billing_engine.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/id_generator.h"
#include "domain/repositories/agreement_repository.h"
#include "domain/repositories/bill_repository.h"
#include "domain/repositories/unit_of_work.h"
#include "domain/repositories/unit_repository.h"
#include "domain/services/money_math.h"

#include <memory>

namespace {
QDate firstOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}
} // namespace

BillingEngine::BillingEngine(BillRepository &bills, AgreementRepository &agreements,
    UnitRepository &units, UnitOfWork &unitOfWork)
    : _bills(bills)
    , _agreements(agreements)
    , _units(units)
    , _unitOfWork(unitOfWork)
{ }

// Reads the clock, so it is for callers outside a unit of work; code inside one passes its own day
// to statusOn.
BillStatus BillingEngine::calculateBillStatus(const QString &billingPeriod,
    const QDateTime &dueDate, double paidAmount, double totalAmount, BillStatus currentStatus)
{
    return statusOn(Platform::clock().now().date(), billingPeriod, dueDate, paidAmount, totalAmount,
        currentStatus);
}

// The first rule that matches wins, so the order of the tests matters. A bill of 1000 with 400
// paid stays partiallyPaid after its due date, because payment is tested before the date.
BillStatus BillingEngine::statusOn(const QDate &today, const QString &billingPeriod,
    const QDateTime &dueDate, double paidAmount, double totalAmount, BillStatus currentStatus)
{
    // These two statuses are final here: neither a payment nor a passing date replaces them.
    if (currentStatus == BillStatus::cancelled || currentStatus == BillStatus::waived)
        return currentStatus;
    // A total of zero never counts as paid; such a bill falls through to the date rules.
    if (MoneyMath::isPositive(totalAmount) && MoneyMath::atLeast(paidAmount, totalAmount))
        return BillStatus::paid;
    if (MoneyMath::isPositive(paidAmount))
        return BillStatus::partiallyPaid;
    // The due day itself still counts as in time: due on the 5th, the bill turns overdue on the
    // 6th.
    if (today > dueDate.date())
        return BillStatus::overdue;
    // Only a numeric year and month can make a bill upcoming. A period such as "2025-Annual" fails
    // the month conversion and ends as due.
    const QStringList parts = billingPeriod.split(u'-');
    if (parts.size() >= 2) {
        bool yearOk = false, monthOk = false;
        const int year = parts[0].toInt(&yearOk);
        const int month = parts[1].toInt(&monthOk);
        if (yearOk && monthOk) {
            // Counted from January, so "2025-03" gives 1 January plus two months, 1 March. A month
            // above 12 rolls into the next year instead of giving an invalid date.
            const QDate first = QDate(year, 1, 1).addMonths(month - 1);
            // Whole months are compared: on 20 March 2025 the period 2025-04 is upcoming, while
            // 2025-03 is due.
            if (first.isValid() && first > firstOfMonth(today))
                return BillStatus::upcoming;
        }
    }
    return BillStatus::due;
}

// Builds the bill in memory only; the caller saves it. Whether a service is given decides the
// billing type, and the one `now` serves both stamps and the status, so they agree.
Bill BillingEngine::_newBill(const TenancyAgreement &agreement,
    const std::optional<UnitService> &service, const QString &period, const QDateTime &dueDate,
    double amount, const QString &notes, const QDateTime &now)
{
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
    // Nothing is paid yet, so the dates decide. A bill made on the 20th for a due day of the 5th
    // of that month starts out overdue.
    bill.status = statusOn(now.date(), period, dueDate, 0, amount);
    bill.notes = notes;
    bill.createdAt = now;
    bill.updatedAt = now;
    return bill;
}

// Bills rent when `service` is empty, otherwise that service. It starts at the current month, so
// earlier unbilled months are not caught up: on 20 March 2025 with `monthsAhead` 2 it tries
// 2025-03, 2025-04 and 2025-05. A negative `monthsAhead` makes nothing.
QList<Bill> BillingEngine::_monthLoop(WriteScope &scope, BillRepository &bills,
    const TenancyAgreement &agreement, int monthsAhead, const std::optional<UnitService> &service,
    const QDateTime &now)
{
    const QDate today = now.date();
    const QDate startMonth = firstOfMonth(agreement.startDate.date());
    // The last day of the end month: an end on 10 June gives 30 June. The first and last months
    // are therefore billed at the full amount, however few days they cover.
    const QDate endMonthLast = firstOfMonth(agreement.endDate.date()).addMonths(1).addDays(-1);
    const double amount = service ? service->cost : agreement.monthlyRent;
    QList<Bill> made;
    for (int i = 0; i <= monthsAhead; ++i) {
        const QDate month = firstOfMonth(today).addMonths(i);
        const QString period = AppDateUtils::toIsoPeriod(month);
        // Skips rather than stops, since an agreement that starts in two months still has to reach
        // its first month.
        if (month < startMonth || month > endMonthLast)
            continue;
        // Any bill of the period blocks a new one, cancelled and waived ones too.
        const bool exists = service
            ? bills.hasRecurringServiceBill(scope, agreement.id, service->serviceId, period)
            : bills.hasRecurringBill(scope, agreement.id, BillingType::rent, period);
        if (exists)
            continue;
        const QString monthName = AppDateUtils::formatPeriod(period);
        const QString notes = service ? service->serviceName + QStringLiteral(" service charge (")
                + Enums::suffix(ServiceCostingInterval::monthly) + QStringLiteral(") for ")
                + monthName
                                      : QStringLiteral("Auto-generated rent due for ") + monthName;
        const Bill bill = _newBill(agreement, service, period,
            AppDateUtils::calculateDueDate(agreement.rentDueDay, month.month(), month.year()),
            amount, notes, now);
        // Saved before the next lookup, which sees it because both run in one unit. The same
        // service listed twice for a unit thus yields one bill per period.
        bills.saveBill(scope, bill);
        made.append(bill);
    }
    return made;
}

// Charges the agreement for the services its unit has now, each according to its own costing
// interval.
QList<Bill> BillingEngine::_serviceDues(WriteScope &scope, BillRepository &bills,
    UnitRepository &units, const TenancyAgreement &agreement, int monthsAhead, const QDateTime &now)
{
    const QList<UnitService> services = units.getServicesForUnit(scope, agreement.unitId);
    QList<Bill> made;
    const QDate today = now.date();
    for (const UnitService &service : services) {
        // Written as a negation so that a NaN cost is skipped along with zero and negative ones.
        if (!(service.cost > 0))
            continue;
        switch (service.costingInterval) {
        case ServiceCostingInterval::monthly:
            made.append(_monthLoop(scope, bills, agreement, monthsAhead, service, now));
            break;
        case ServiceCostingInterval::annual: {
            // One charge per calendar year, whatever the agreement's dates.
            const QString year = QString::number(today.year());
            // The period doubles as the key of the lookup: once "2025-Annual" exists for this
            // agreement and service, later runs in 2025 add nothing. `monthsAhead` plays no part,
            // so the charge for 2026 is made only by a run in 2026.
            const QString period = year + QStringLiteral("-Annual");
            if (bills.hasRecurringServiceBill(scope, agreement.id, service.serviceId, period))
                break;
            // The due date falls in the month of the run that makes the charge, on the agreement's
            // rent due day.
            const Bill bill = _newBill(agreement, service, period,
                AppDateUtils::calculateDueDate(agreement.rentDueDay, today.month(), today.year()),
                service.cost,
                service.serviceName + QStringLiteral(" annual service charge for year ") + year,
                now);
            bills.saveBill(scope, bill);
            made.append(bill);
            break;
        }
        case ServiceCostingInterval::includedInRent:
            break;
        }
    }
    return made;
}

// With `withRent` false only service charges are made. The list is taken by value because the
// coroutine still needs it after suspending.
QCoro::Task<QList<Bill>> BillingEngine::_generate(
    QList<TenancyAgreement> agreements, int monthsAhead, bool withRent)
{
    // Local references let the work capture the repositories themselves instead of `this`.
    BillRepository &bills = _bills;
    UnitRepository &units = _units;
    // The bills made are gathered where they are made, after each unit's last write: moving
    // thousands of bills between lists on the event loop would stall it.
    const auto made = std::make_shared<QList<Bill>>();
    // 250 agreements run as batches of 100, 100 and 50; an empty list opens no unit and gives an
    // empty result.
    for (qsizetype start = 0; start < agreements.size(); start += kAgreementsPerBatch) {
        const QList<TenancyAgreement> batch = agreements.mid(start, kAgreementsPerBatch);
        // Each batch is one unit on the worker: the lookups, the bills and their sync entries.
        // The time is read here, for the bills' stamps and statuses.
        const QDateTime now = Platform::clock().now();
        const auto work = [&bills, &units, batch, monthsAhead, withRent, now, made](
                              WriteScope &scope) {
            // Gathered per batch and handed over only after the last write, so a batch that throws
            // midway adds none of its bills to `made`.
            QList<Bill> written;
            for (const TenancyAgreement &agreement : batch) {
                if (withRent)
                    written.append(
                        _monthLoop(scope, bills, agreement, monthsAhead, std::nullopt, now));
                written.append(_serviceDues(scope, bills, units, agreement, monthsAhead, now));
            }
            made->append(std::move(written));
        };
        // Batches run one after another, so `made` has one writer at a time. An error leaves the
        // coroutine here, and the remaining batches are not started.
        co_await _unitOfWork.run(work);
    }
    QList<Bill> all = std::move(*made);
    co_return all;
}

QCoro::Task<QList<Bill>> BillingEngine::generateDuesForSingleAgreement(
    TenancyAgreement agreement, int monthsAhead)
{
    const QList<TenancyAgreement> one { agreement };
    co_return co_await _generate(one, monthsAhead, true);
}

QCoro::Task<QList<Bill>> BillingEngine::generateServiceDuesForAgreement(
    TenancyAgreement agreement, int monthsAhead)
{
    const QList<TenancyAgreement> one { agreement };
    co_return co_await _generate(one, monthsAhead, false);
}

QCoro::Task<QList<Bill>> BillingEngine::generateRecurringRentDues(int monthsAhead)
{
    const QList<TenancyAgreement> agreements
        = co_await _agreements.getAllAgreements(AgreementStatus::active);
    co_return co_await _generate(agreements, monthsAhead, true);
}

// Covers the current month only and makes no rent bills; each active agreement of the unit is
// charged separately.
QCoro::Task<QList<Bill>> BillingEngine::generateServiceDuesForUnit(Unit unit)
{
    const QList<TenancyAgreement> agreements
        = co_await _agreements.getActiveAgreementsForUnit(unit.id);
    co_return co_await _generate(agreements, 0, false);
}

QCoro::Task<void> BillingEngine::refreshAllBillStatuses()
{
    // One unit on the worker: the facts of every bill are read there and each status that
    // changed is stored with its sync entry, all or none; the event loop waits for nothing.
    const QDate today = Platform::clock().now().date();
    BillRepository &bills = _bills;
    const auto refresh = [&bills, today](WriteScope &scope) {
        QList<BillRepository::StatusChange> changes;
        for (const BillRepository::StatusFacts &bill : bills.getStatusFacts(scope)) {
            // A status this build does not know is left as stored, not replaced by one worked
            // out from its fallback.
            if (bill.status == BillStatus::cancelled || bill.status == BillStatus::waived
                || bill.status == BillStatus::paid || bill.unknownStatus)
                continue;
            // Worked out from the stored amounts and the day captured above, so all bills are
            // judged against the same date even if midnight passes.
            const BillStatus status = statusOn(today, bill.billingPeriod, bill.dueDate,
                bill.paidAmount, bill.totalAmount, bill.status);
            if (status != bill.status)
                changes.append({ .billId = bill.id, .status = status });
        }
        // Only differing statuses are passed on, in one call; the list is empty when nothing
        // changed.
        bills.updateBillStatuses(scope, changes);
    };
    co_await _unitOfWork.run(refresh);
}
