/*
 * Holds the bills and payments in memory, answers questions about them through an index of list
 * positions, and carries out the actions that write bills and payments. An action writes through a
 * repository, the billing engine, the payment service or a unit of work, then awaits
 * loadBillingData, which reads both lists again and swaps them in together with a freshly built
 * index. Two remembered database stamps let a load skip the status refresh or the reads when
 * nothing has moved. Since the index stores positions, it must be replaced or dropped whenever a
 * list is. The coroutines may outlive the view model, so after a wait they check a QPointer or the
 * load run before touching its members.
 */
#include "features/billing/billing_view_model.h"

#include "core/errors/failure.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "core/utils/id_generator.h"
#include "core/utils/release_off_thread.h"
#include "domain/entities/text_limits.h"
#include "domain/repositories/bill_repository.h"
#include "domain/repositories/payment_repository.h"
#include "domain/repositories/unit_of_work.h"
#include "domain/services/billing_engine.h"
#include "domain/services/money_math.h"

#include <QDebug>
#include <QFuture>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A meter does not run backwards: a lower current reading is a typing slip, not 0 units.
const QString kReadingsBackwards
    = QStringLiteral("The current reading cannot be lower than the previous reading.");

// A bill that took money is never overwritten or edited as if it were new.
bool holdsMoney(const Bill &bill)
{
    // Either test is enough: a part payment counts while the status is still open, and a paid
    // status counts whatever amount is recorded.
    return bill.status == BillStatus::paid || MoneyMath::isPositive(bill.paidAmount);
}

// Cancelled and waived bills keep their rows, so sums and lists have to leave them out by status
// rather than rely on the remaining amount being zero.
bool isVoided(BillStatus status)
{
    return status == BillStatus::cancelled || status == BillStatus::waived;
}

// The status is tested as well as the amount because a cancelled or waived bill can still carry a
// remaining amount.
bool awaitsMoney(const Bill &bill)
{
    return bill.status != BillStatus::paid && !isVoided(bill.status)
        && MoneyMath::isPositive(bill.remainingAmount);
}

} // namespace

// The repositories and services are kept as references, so the caller must keep them alive for as
// long as this object and its running actions use them.
BillingViewModel::BillingViewModel(BillRepository &billRepository, BillingEngine &billingEngine,
    PaymentRepository &paymentRepository, PaymentService &paymentService, UnitOfWork &unitOfWork,
    QObject *parent)
    : ViewModel(QStringLiteral("BillingViewModel"), parent)
    , _billRepository(billRepository)
    , _billingEngine(billingEngine)
    , _paymentRepository(paymentRepository)
    , _paymentService(paymentService)
    , _unitOfWork(unitOfWork)
{
    readsTables({ u"bills"_s, u"payments"_s });
    startLoad();
}

// Fills just the fields that belong to the requested part and leaves the others empty; _joined
// puts the three results together. It is static and reads nothing but its arguments, which lets
// the parts run on different threads at once.
BillingViewModel::BillIndex BillingViewModel::_indexBills(
    const QList<Bill> &bills, BillIndexPart part)
{
    BillIndex index;
    switch (part) {
    case BillIndexPart::agreements: {
        // Sums are collected unrounded and rounded once per agreement at the end, so rounding
        // differences do not add up from bill to bill.
        QHash<QString, double> owed;
        for (qsizetype i = 0; i < bills.size(); ++i) {
            const Bill &bill = bills.at(i);
            index.billsOfAgreement[bill.agreementId].append(i);
            // Looking the agreement up creates its entry at 0, so an agreement whose bills are all
            // voided still gets a balance of 0.
            double &sum = owed[bill.agreementId];
            if (!isVoided(bill.status))
                sum += bill.remainingAmount;
        }
        index.balanceOfAgreement.reserve(owed.size());
        for (auto it = owed.cbegin(); it != owed.cend(); ++it)
            index.balanceOfAgreement.insert(it.key(), MoneyMath::roundCents(it.value()));
        break;
    }
    case BillIndexPart::identifiers:
        // A later insert replaces an earlier one. With identifiers A, B, A at positions 0, 1, 2,
        // the loop stores A at 2, B at 1, then A at 0, and position 0 remains.
        index.billById.reserve(bills.size());
        // From the end, so that the first bill of an identifier is the one kept.
        for (qsizetype i = bills.size() - 1; i >= 0; --i)
            index.billById.insert(bills.at(i).id, i);
        break;
    case BillIndexPart::awaiting: {
        // Pointers are sorted instead of whole bills, and they stay valid because the list is not
        // changed here. The copies are made once the order is settled.
        std::vector<const Bill *> awaiting;
        for (const Bill &bill : bills) {
            if (awaitsMoney(bill))
                awaiting.push_back(&bill);
        }
        // Oldest period first, so the month that has waited longest is the one proposed.
        std::stable_sort(awaiting.begin(), awaiting.end(), [](const Bill *a, const Bill *b) {
            // Periods are compared as text, which matches calendar order for the \"yyyy-MM\" form:
            // \"2025-12\" comes before \"2026-01\". The due date decides within a period, and the
            // stable sort keeps list order for full ties.
            if (a->billingPeriod != b->billingPeriod)
                return a->billingPeriod < b->billingPeriod;
            return a->dueDate < b->dueDate;
        });
        index.awaitingPayment.reserve(qsizetype(awaiting.size()));
        for (const Bill *bill : awaiting)
            index.awaitingPayment.append(*bill);
        break;
    }
    }
    return index;
}

// The agreements part is the base and already holds the positions and balances; the other two each
// hand over their one field. Passing the parts in another order would lose the filled fields and
// keep empty ones.
BillingViewModel::BillIndex BillingViewModel::_joined(
    BillIndex agreements, BillIndex identifiers, BillIndex awaiting)
{
    agreements.billById = std::move(identifiers.billById);
    agreements.awaitingPayment = std::move(awaiting.awaitingPayment);
    return agreements;
}

BillingViewModel::PaymentIndex BillingViewModel::_indexPayments(const QList<Payment> &payments)
{
    PaymentIndex index;
    // The number of payments is an upper bound for the number of keys, as a payment names one
    // bill, so the hash need not grow during the loop.
    index.paymentsOfBill.reserve(payments.size());
    for (qsizetype i = 0; i < payments.size(); ++i)
        index.paymentsOfBill[payments.at(i).billId].append(i);
    return index;
}

// Normally returns the index a load has stored. When the cache is empty, for instance after a load
// that read the bills but failed on the payments, the whole index is built here on the calling
// thread. The reference must not be kept across a reload, which replaces the cache.
const BillingViewModel::Lookup &BillingViewModel::_lookup() const
{
    if (!_lookupCache)
        _lookupCache = Lookup { _joined(_indexBills(_bills, BillIndexPart::agreements),
                                    _indexBills(_bills, BillIndexPart::identifiers),
                                    _indexBills(_bills, BillIndexPart::awaiting)),
            _indexPayments(_payments) };
    return *_lookupCache;
}

// Returns copies in list order, which stay usable after a reload. An unknown agreement gives an
// empty list, since the hash lookup falls back to an empty value.
QList<Bill> BillingViewModel::getBillsForAgreement(const QString &agreementId) const
{
    const QList<qsizetype> positions = _lookup().bills.billsOfAgreement.value(agreementId);
    QList<Bill> list;
    list.reserve(positions.size());
    for (qsizetype i : positions)
        list << _bills.at(i);
    return list;
}

// The pointers lead into the storage of _bills, so a caller must not hold them across a co_await
// during which a load could replace the list.
QList<const Bill *> BillingViewModel::billsOfAgreement(const QString &agreementId) const
{
    const QList<qsizetype> positions = _lookup().bills.billsOfAgreement.value(agreementId);
    QList<const Bill *> list;
    list.reserve(positions.size());
    for (qsizetype i : positions)
        list << &_bills.at(i);
    return list;
}

QList<Payment> BillingViewModel::getPaymentsForBill(const QString &billId) const
{
    const QVarLengthArray<qsizetype, 2> positions = _lookup().payments.paymentsOfBill.value(billId);
    QList<Payment> list;
    list.reserve(positions.size());
    for (qsizetype i : positions)
        list << _payments.at(i);
    return list;
}

// An agreement without bills has no entry and owes 0. The amount was already rounded when the
// index was built.
double BillingViewModel::getTotalBalanceForAgreement(const QString &agreementId) const
{
    const QHash<QString, double> &balances = _lookup().bills.balanceOfAgreement;
    const auto found = balances.constFind(agreementId);
    return found == balances.cend() ? 0.0 : *found;
}

QList<Bill> BillingViewModel::billsAwaitingPayment() const
{
    return _lookup().bills.awaitingPayment;
}

// Walks the unreadable rows on each call, as they are not part of the index. A row is matched by
// its raw agreement_id column because no Bill could be made from it.
int BillingViewModel::unreadableBillsOf(const QString &agreementId) const
{
    int count = 0;
    for (const UnreadableRow &row : unreadableRows()) {
        if (row.table == u"bills"_s && row.row.value(u"agreement_id"_s).toString() == agreementId)
            ++count;
    }
    return count;
}

// Returns a copy of the first bill with this identifier, or nothing when the lists held now do not
// contain it, even if it has been written since the last load.
std::optional<Bill> BillingViewModel::findBill(const QString &billId) const
{
    const QHash<QString, qsizetype> &byId = _lookup().bills.billById;
    const auto found = byId.constFind(billId);
    if (found == byId.cend())
        return std::nullopt;
    return _bills.at(*found);
}

// \"2026-03\" gives (2026, 3), while \"2026-13\" and \"March\" give nothing. The ok flags are
// needed because toInt returns 0 for text that is no number. Both bill-creating actions use this
// as their check on a period.
std::optional<std::pair<int, int>> BillingViewModel::periodMonth(const QString &period)
{
    const QStringList parts = period.split(u'-');
    if (parts.size() < 2)
        return std::nullopt;
    bool yearOk = false;
    bool monthOk = false;
    const int year = parts.at(0).toInt(&yearOk);
    const int month = parts.at(1).toInt(&monthOk);
    if (!yearOk || !monthOk || year < 1 || year > 9999 || month < 1 || month > 12)
        return std::nullopt;
    return std::make_pair(year, month);
}

// Exchanging empties the members at once, while the old contents are destroyed elsewhere. Both
// stamps must go too: with _listsRead left in place, the next load could find a matching stamp,
// skip the reads and leave the lists empty.
void BillingViewModel::clearLoadedData()
{
    releaseOffThread(std::exchange(_bills, {}));
    releaseOffThread(std::exchange(_payments, {}));
    releaseOffThread(std::exchange(_lookupCache, std::nullopt));
    _statusesRefreshed.reset();
    _listsRead.reset();
}

// The positions in lookup must have been worked out from exactly this bill list and the payments
// now held. Without a lookup the cache is left empty, and the next question builds it.
void BillingViewModel::_storeBills(const RecordList<Bill> &bills, std::optional<Lookup> lookup)
{
    releaseOffThread(std::exchange(_bills, bills));
    releaseOffThread(std::exchange(_lookupCache, std::move(lookup)));
    setUnreadable(u"bills"_s, bills.unreadable);
}

// Runs in four stages: refresh statuses if needed, read both lists, index them on pool threads,
// store the result. A run that is no longer current gives up after a wait and stores nothing more,
// so an older load cannot overwrite the lists of a newer one.
QCoro::Task<void> BillingViewModel::loadBillingData()
{
    LoadRun run = beginLoad();
    BillingEngine &engine = _billingEngine;
    BillRepository &billRepository = _billRepository;
    PaymentRepository &paymentRepository = _paymentRepository;
    // The time is read once, before any wait. A load that passes midnight is recorded under the
    // day it began, so the next one refreshes the statuses again.
    const QDateTime now = Platform::clock().now();
    const StatusDay today { now.date(), now.offsetFromUtc() };
    try {
        // A status follows the bill's row and the day: when neither changed since the last
        // refresh, every status is still up to date.
        const std::optional<DatabaseStamp> before = co_await billRepository.changeStamp();
        if (!run.isCurrent())
            co_return;
        // Keeps the first stamp when the refresh is skipped. An absent stamp means changes cannot
        // be detected; the test before the reads checks for it explicitly, because two empty
        // optionals compare equal and would wrongly skip them.
        std::optional<DatabaseStamp> stamp = before;
        if (!before || !_statusesRefreshed || _statusesRefreshed->stamp != *before
            || _statusesRefreshed->day != today) {
            co_await engine.refreshAllBillStatuses();
            if (!run.isCurrent())
                co_return;
            // Its own status writes are read below; they start no further load.
            run.readsFromHere();
            // Taken after the refresh, so its own writes count as read.
            stamp = co_await billRepository.changeStamp();
            if (!run.isCurrent())
                co_return;
            // Cleared first so that a missing stamp leaves no record behind, which makes the next
            // load refresh again.
            _statusesRefreshed.reset();
            if (stamp)
                _statusesRefreshed = StatusRefresh { *stamp, today };
        }
        // Nothing was written since both lists were read: they stay as they are, and so does
        // everything the screens worked out from them.
        if (stamp && _listsRead == stamp)
            co_return;
        // Forgotten before reading and set again only at the end. If a read fails or the run is
        // overtaken, the next load cannot mistake half-read lists for current ones.
        _listsRead.reset();
        RecordList<Bill> bills = co_await billRepository.getAllBills();
        if (!run.isCurrent())
            co_return;
        // A list read again over unchanged rows stays the very list held: what was worked out
        // from it stays.
        const bool billsChanged = !(_bills.isSharedWith(bills) || _bills == bills)
            || !bills.unreadable.isEmpty() || unreadableCount(u"bills"_s) > 0;
        // The list already held replaces its equal copy. If just the payments changed, storing it
        // again below keeps the same shared storage.
        if (!billsChanged)
            bills = RecordList<Bill>(_bills);
        RecordList<Payment> payments;
        try {
            payments = co_await paymentRepository.getAllPayments();
        } catch (const std::exception &) {
            // The bills read stay, without the payments.
            if (run.isCurrent() && billsChanged)
                _storeBills(bills, std::nullopt);
            throw;
        }
        if (!run.isCurrent())
            co_return;
        // The sharing test is cheap and spares the element comparison when it succeeds. Unreadable
        // rows count as a change in both directions: if 2 were held and the new read has none,
        // equal lists alone would skip the storing step and leave the old 2 in place.
        const bool paymentsChanged = !(_payments.isSharedWith(payments) || _payments == payments)
            || !payments.unreadable.isEmpty() || unreadableCount(u"payments"_s) > 0;
        if (!paymentsChanged)
            payments = RecordList<Payment>(_payments);
        if (billsChanged || paymentsChanged) {
            // Worked out on pool threads, a part each, from the lists as they will be held:
            // thousands of records, too long for the event loop. Both lists and what was worked
            // out from them are stored together, so no screen sees one without the other.
            const QList<Bill> indexedBills = bills;
            const QList<Payment> indexedPayments = payments;
            // QtConcurrent::run copies its arguments, and a QList copy shares its storage. The
            // tasks therefore read the same records without duplicating them, and keep them alive
            // even if this coroutine ends first.
            QFuture<BillIndex> agreementIndex = QtConcurrent::run(
                &BillingViewModel::_indexBills, indexedBills, BillIndexPart::agreements);
            QFuture<BillIndex> identifierIndex = QtConcurrent::run(
                &BillingViewModel::_indexBills, indexedBills, BillIndexPart::identifiers);
            QFuture<BillIndex> awaitingIndex = QtConcurrent::run(
                &BillingViewModel::_indexBills, indexedBills, BillIndexPart::awaiting);
            QFuture<PaymentIndex> paymentIndex
                = QtConcurrent::run(&BillingViewModel::_indexPayments, indexedPayments);
            // All four tasks were started before this first wait, so they run side by side. The
            // results stay in local variables until the last one arrives, which is why a single
            // check of the run after them is enough.
            BillIndex byAgreement = co_await agreementIndex;
            BillIndex byIdentifier = co_await identifierIndex;
            BillIndex awaiting = co_await awaitingIndex;
            Lookup lookup;
            lookup.bills
                = _joined(std::move(byAgreement), std::move(byIdentifier), std::move(awaiting));
            lookup.payments = co_await paymentIndex;
            if (!run.isCurrent()) {
                releaseOffThread(std::move(lookup));
                co_return;
            }
            // No co_await stands between this exchange and the end of _storeBills, so the event
            // loop cannot run while the payments are new and the index is still the old one.
            releaseOffThread(std::exchange(_payments, payments));
            setUnreadable(u"payments"_s, payments.unreadable);
            _storeBills(bills, std::move(lookup));
        }
        // Read after the stamp was taken: a write in between makes the next load read again.
        _listsRead = stamp;
    } catch (const std::exception &error) {
        // The error stops here, so an action that awaits this reload completes normally even when
        // its write succeeded but the reading afterwards failed.
        run.fail(error);
    }
}

// A failed write throws to the caller before the reload. The guard is needed because the view
// model may be destroyed while the write is pending.
QCoro::Task<void> BillingViewModel::cancelBill(QString billId)
{
    QPointer<BillingViewModel> self(this);
    BillRepository &repository = _billRepository;
    co_await repository.updateBillStatus(billId, BillStatus::cancelled);
    if (self)
        co_await self->loadBillingData();
}

// Works like cancelBill with another status. The next index leaves the bill out of the agreement's
// balance by that status, whatever remaining amount it carries.
QCoro::Task<void> BillingViewModel::waiveBill(QString billId)
{
    QPointer<BillingViewModel> self(this);
    BillRepository &repository = _billRepository;
    co_await repository.updateBillStatus(billId, BillStatus::waived);
    if (self)
        co_await self->loadBillingData();
}

QCoro::Task<int> BillingViewModel::generateUpcomingDues(int monthsAhead)
{
    return _generate(std::nullopt, monthsAhead);
}

QCoro::Task<int> BillingViewModel::generateDuesForAgreement(
    TenancyAgreement agreement, int monthsAhead)
{
    return _generate(std::move(agreement), monthsAhead);
}

// Without an agreement the engine makes the recurring rent dues in general; with one it handles
// that agreement alone. An engine error skips the reload and reaches the caller.
QCoro::Task<int> BillingViewModel::_generate(
    std::optional<TenancyAgreement> agreement, int monthsAhead)
{
    QPointer<BillingViewModel> self(this);
    BillingEngine &engine = _billingEngine;
    // Busy until the reload below takes over; a failure of the engine ends it on the way out.
    LoadRun run = beginLoad();
    QList<Bill> made;
    if (agreement)
        made = co_await engine.generateDuesForSingleAgreement(*agreement, monthsAhead);
    else
        made = co_await engine.generateRecurringRentDues(monthsAhead);
    // Counted before the list is moved away, since a moved-from list can no longer be relied on
    // for its size.
    const int count = int(made.size());
    releaseOffThread(std::move(made));
    if (self)
        co_await self->loadBillingData();
    co_return count;
}

// Unlike the other generating actions, this one logs an engine error and answers 0 instead of
// passing it on. The lists are read again only when at least one bill was made.
QCoro::Task<int> BillingViewModel::generateServiceDuesForUnit(Unit unit)
{
    QPointer<BillingViewModel> self(this);
    BillingEngine &engine = _billingEngine;
    int count = 0;
    bool failed = false;
    try {
        const QList<Bill> made = co_await engine.generateServiceDuesForUnit(unit);
        count = int(made.size());
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral(
            "[BillingViewModel] Service dues of unit %1 failed: %2")
                                  .arg(unit.id, QString::fromUtf8(error.what()));
        failed = true;
    }
    if (!self)
        co_return count;
    if (failed) {
        // This path does no reload, which would otherwise bring the notification, so listeners are
        // told here.
        self->notifyChanged();
        co_return 0;
    }
    if (count > 0)
        co_await self->loadBillingData();
    co_return count;
}

QCoro::Task<Payment> BillingViewModel::recordPayment(PaymentService::Request request)
{
    // A throwaway payment carries just the two free texts, so that their limits are checked before
    // the service is called. A text that is refused throws here and no payment is attempted. It is
    // filled before the request is moved away below.
    Payment typed;
    typed.referenceNumber = request.referenceNumber;
    typed.notes = request.notes;
    TextLimits::require(typed);
    QPointer<BillingViewModel> self(this);
    PaymentService &service = _paymentService;
    const Payment payment = co_await service.recordPayment(std::move(request));
    if (self)
        co_await self->loadBillingData();
    co_return payment;
}

// Builds a bill with nothing paid: an amount of 1200.50 becomes base, total and remaining amount
// alike, with adjustments and paid amount at 0. Callers must first rule out an existing bill that
// holds money, or its paid amount would be reset. Units consumed are taken as given, not derived
// from the readings.
Bill BillingViewModel::_periodBill(const TenancyAgreement &agreement, const QString &period,
    BillingType billingType, const QDateTime &dueDate, double amount, const MeterReadings &meter,
    const std::optional<QString> &notes, const std::optional<Bill> &existing, const QDateTime &now)
{
    const double total = MoneyMath::roundCents(amount);
    Bill bill;
    // Reusing the identifier makes the save replace the stored bill, and the creation time is
    // carried over with it. A period without a bill gets a new identifier.
    bill.id = existing ? existing->id : IdGenerator::bill();
    bill.agreementId = agreement.id;
    bill.tenantId = agreement.tenantId;
    bill.propertyId = agreement.propertyId;
    bill.unitId = agreement.unitId;
    bill.billingType = billingType;
    bill.billingPeriod = period;
    bill.dueDate = dueDate;
    bill.baseAmount = total;
    bill.adjustments = 0;
    bill.totalAmount = total;
    bill.paidAmount = 0;
    bill.remainingAmount = total;
    bill.status = BillingEngine::calculateBillStatus(period, dueDate, 0, total);
    bill.meterPreviousReading = meter.previous;
    bill.meterCurrentReading = meter.current;
    bill.meterUnitsConsumed = meter.unitsConsumed;
    bill.meterRatePerUnit = meter.ratePerUnit;
    bill.notes = notes;
    bill.createdAt = existing ? existing->createdAt : now;
    bill.updatedAt = now;
    return bill;
}

// Collects all bills first and saves them in one call. Periods that cannot be billed are passed
// over silently, so the returned count may be lower than the number of periods asked for.
QCoro::Task<int> BillingViewModel::createBillsForMultiplePeriods(PeriodBills request)
{
    QPointer<BillingViewModel> self(this);
    BillRepository &repository = _billRepository;
    LoadRun run = beginLoad();
    const QDateTime now = Platform::clock().now();
    // One custom date cannot suit several months, so with more than one period the due date is
    // worked out from dueDay for each month. The count is taken from the list as given, before any
    // period is skipped.
    const bool onePeriod = request.periods.size() == 1;
    QList<Bill> built;
    // Nothing is saved until the loop is over, so the repository could not report a bill built a
    // moment ago. If \"2026-04\" were listed twice with no stored bill, two bills with different
    // identifiers would be made without this set.
    QSet<QString> seen;
    for (const QString &period : request.periods) {
        // No bill with an impossible due date is stored.
        const std::optional<std::pair<int, int>> month = periodMonth(period);
        if (!month || seen.contains(period))
            continue;
        seen.insert(period);
        QDateTime dueDate;
        if (onePeriod && request.customDueDate)
            dueDate = *request.customDueDate;
        else
            dueDate = AppDateUtils::calculateDueDate(request.dueDay, month->second, month->first);
        const std::optional<Bill> existing = co_await repository.findRecurringBill(
            request.agreement.id, request.billingType, period);
        if (existing && holdsMoney(*existing))
            continue;
        built << _periodBill(request.agreement, period, request.billingType, dueDate,
            request.amount, request.meter, request.notes, existing, now);
    }
    // Every bill is checked before the save, so one text over its limit stops the whole batch with
    // nothing written.
    for (const Bill &bill : built)
        TextLimits::require(bill);
    if (!built.isEmpty())
        co_await repository.saveBills(built);
    const int count = int(built.size());
    if (self)
        co_await self->loadBillingData();
    co_return count;
}

// Equal readings pass, as no consumption is valid: 150 to 150 is accepted, 150 to 140 is refused.
std::optional<QString> BillingViewModel::checkReadings(
    std::optional<double> previous, std::optional<double> current)
{
    if (previous && current && *current < *previous)
        return kReadingsBackwards;
    return std::nullopt;
}

// The period and readings are checked before the first wait, so a refused request never reaches
// the repository.
QCoro::Task<Bill> BillingViewModel::createUtilityBill(UtilityBill request)
{
    if (!periodMonth(request.billingPeriod))
        throw ValidationFailure(QStringLiteral("Please select a valid billing period."));
    if (const std::optional<QString> refusal
        = checkReadings(request.meter.previous, request.meter.current))
        throw ValidationFailure(*refusal);
    QPointer<BillingViewModel> self(this);
    BillRepository &repository = _billRepository;
    const QDateTime now = Platform::clock().now();
    const std::optional<Bill> existing = co_await repository.findRecurringBill(
        request.agreement.id, request.billingType, request.billingPeriod);
    // A single bill was asked for, so the caller gets an error here, where
    // createBillsForMultiplePeriods would just skip the period.
    if (existing && holdsMoney(*existing))
        throw BusinessRuleFailure(
            QStringLiteral("A paid or partially paid bill already exists for ")
            + AppDateUtils::formatPeriod(request.billingPeriod)
            + QStringLiteral(". Modifying paid bills is restricted."));
    const Bill bill = _periodBill(request.agreement, request.billingPeriod, request.billingType,
        request.dueDate, request.amount, request.meter, request.notes, existing, now);
    TextLimits::require(bill);
    co_await repository.saveBill(bill);
    if (self)
        co_await self->loadBillingData();
    co_return bill;
}

// The edit captures the repository, the details and the time but not the view model, and _edited
// is static, so the unit of work does not depend on this object still existing.
QCoro::Task<void> BillingViewModel::updateBillDetails(BillDetails details)
{
    QPointer<BillingViewModel> self(this);
    BillRepository &repository = _billRepository;
    const QDateTime now = Platform::clock().now();
    // The bill is read, checked and written back in one unit: a payment recorded meanwhile is
    // never overwritten by the amounts this edit read.
    const auto edit = [&repository, details, now](WriteScope &scope) {
        // Read through the same scope as the save below. A missing bill, a refused edit or a text
        // over its limit throws before anything is saved.
        const std::optional<Bill> found = repository.getBillById(scope, details.billId);
        if (!found)
            throw NotFoundFailure(QStringLiteral("Bill not found."));
        const Bill edited = _edited(*found, details, now);
        TextLimits::require(edited);
        repository.saveBill(scope, edited);
    };
    co_await _unitOfWork.run(edit);
    if (self)
        co_await self->loadBillingData();
}

// Works out the new bill without touching storage and throws when the edit is not allowed. The
// base amount comes from the details as entered; it is not recalculated from units and rate.
Bill BillingViewModel::_edited(const Bill &bill, const BillDetails &details, const QDateTime &now)
{
    // The second test also turns away a bill with nothing remaining, whatever its status. A bill
    // waived through this edit is stored with 0 remaining and so cannot be edited again.
    if (bill.status == BillStatus::paid || !MoneyMath::isPositive(bill.remainingAmount))
        throw BusinessRuleFailure(QStringLiteral("Paid bills cannot be edited. Paid transactions "
                                                 "are locked for financial audit integrity."));

    const std::optional<double> previous
        = details.meterPreviousReading ? details.meterPreviousReading : bill.meterPreviousReading;
    const std::optional<double> current
        = details.meterCurrentReading ? details.meterCurrentReading : bill.meterCurrentReading;
    const std::optional<double> rate
        = details.meterRatePerUnit ? details.meterRatePerUnit : bill.meterRatePerUnit;
    // Checked only when the edit brings a reading, using the stored value for the other one.
    // Changing just a date or an amount is not refused because of readings stored earlier.
    if (details.meterPreviousReading || details.meterCurrentReading) {
        if (const std::optional<QString> refusal = checkReadings(previous, current))
            throw ValidationFailure(*refusal);
    }
    // Stored units stay unless both readings are known: 120 and 150 give 30. The floor of 0
    // matters when the check above was skipped and the stored readings run backwards.
    std::optional<double> units = bill.meterUnitsConsumed;
    if (previous && current)
        units = std::max(0.0, *current - *previous);

    const double base = MoneyMath::roundCents(details.baseAmount);
    // Adjustments may be negative. With base 1000, adjustments -100 and 400 already paid, the
    // total is 900 and 500 remains. With base 300 the total would be 200, below the 400 collected,
    // and the edit is refused.
    const double adjustments = MoneyMath::roundCents(details.adjustments);
    const double total = MoneyMath::roundCents(base + adjustments);
    if (!MoneyMath::atLeast(total, bill.paidAmount))
        throw ValidationFailure(
            QStringLiteral("Total billed amount cannot be less than already collected payments (")
            + CurrencyFormatter::format(bill.paidAmount, QStringLiteral("₹"))
            + QStringLiteral(")."));
    // A forgiven or voided bill never counts as owed.
    const double remaining = isVoided(details.status)
        ? 0.0
        : std::max(0.0, MoneyMath::roundCents(total - bill.paidAmount));

    // Designated initializers must follow the declaration order of the fields, so a new field has
    // to be inserted at its matching place. The paid amount is not among them, as an edit does not
    // change what was collected.
    return bill.copyWith({
        .status = details.status,
        .remainingAmount = remaining,
        .updatedAt = now,
        .baseAmount = base,
        .adjustments = adjustments,
        .totalAmount = total,
        .dueDate = details.dueDate,
        .meterPreviousReading = previous,
        .meterCurrentReading = current,
        .meterUnitsConsumed = units,
        .meterRatePerUnit = rate,
        .notes = details.notes,
    });
}
