#pragma once

#include "core/constants/domain_enums.h"
#include "core/database/connection/database_stamp.h"
#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/unit.h"
#include "domain/services/payment_service.h"
#include "shared/view_models/view_model.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVarLengthArray>
#include <optional>

class BillRepository;
class BillingEngine;
class PaymentRepository;
class UnitOfWork;
class WriteScope;

// Meter values a bill carries; each may be absent.
struct MeterReadings
{
    std::optional<double> previous {};
    std::optional<double> current {};
    std::optional<double> unitsConsumed {};
    std::optional<double> ratePerUnit {};
};

// Every bill and payment of the open database, the questions screens ask about them, and every
// action that changes them. Each action reloads both lists and notifies before it completes.
//
// Requests are named values; build one on its own line, then await the action:
//
//     BillingViewModel::UtilityBill bill { .agreement = a, .billingPeriod = u"2026-03"_s, ... };
//     const Bill saved = co_await billing.createUtilityBill(std::move(bill));
class BillingViewModel final : public ViewModel
{
    Q_OBJECT

public:
    // One bill per period for one agreement (createBillsForMultiplePeriods).
    struct PeriodBills
    {
        TenancyAgreement agreement {};
        QStringList periods {}; // "yyyy-MM"
        BillingType billingType = BillingType::rent;
        int dueDay = 1;
        double amount = 0;
        std::optional<QDateTime> customDueDate {}; // used only with exactly one period
        MeterReadings meter {};
        std::optional<QString> notes {};
    };

    // The one bill of an agreement for a type and a period (createUtilityBill).
    struct UtilityBill
    {
        TenancyAgreement agreement {};
        QString billingPeriod {};
        BillingType billingType = BillingType::electricity;
        QDateTime dueDate {};
        double amount = 0;
        MeterReadings meter {};
        std::optional<QString> notes {};
    };

    // An edit of an open bill (updateBillDetails). An absent reading or rate keeps the stored
    // one; absent notes keep the stored notes. Units consumed are worked out here.
    struct BillDetails
    {
        QString billId {};
        double baseAmount = 0;
        double adjustments = 0;
        QDateTime dueDate {};
        BillStatus status = BillStatus::due;
        std::optional<double> meterPreviousReading {};
        std::optional<double> meterCurrentReading {};
        std::optional<double> meterRatePerUnit {};
        std::optional<QString> notes {};
    };

    // Starts loadBillingData at once.
    BillingViewModel(BillRepository &billRepository, BillingEngine &billingEngine,
        PaymentRepository &paymentRepository, PaymentService &paymentService,
        UnitOfWork &unitOfWork, QObject *parent = nullptr);

    // Latest due date first, then latest created.
    const QList<Bill> &bills() const { return _bills; }
    // Latest payment date first, then latest created.
    const QList<Payment> &payments() const { return _payments; }

    QList<Bill> getBillsForAgreement(const QString &agreementId) const;
    // The same bills without copying them, for a pass over every agreement; valid until the
    // bills are read again.
    QList<const Bill *> billsOfAgreement(const QString &agreementId) const;
    QList<Payment> getPaymentsForBill(const QString &billId) const;
    // What the agreement still owes: cancelled and waived bills never count.
    double getTotalBalanceForAgreement(const QString &agreementId) const;
    std::optional<Bill> findBill(const QString &billId) const;
    // The bills that still await money (neither paid, cancelled nor waived, something remaining),
    // oldest period first, then earliest due; bills that tie stay in list order. Worked out with
    // the lists, off the event loop, as the record-payment dialog offers thousands of them.
    QList<Bill> billsAwaitingPayment() const;
    // The stored bills of the agreement that could not be read and are not in bills().
    int unreadableBillsOf(const QString &agreementId) const;

    // Brings open bills' statuses up to date, then reads both lists. Errors are swallowed (the
    // lists read so far stay; lastError() holds the sentence). Where the repository can tell
    // that nothing was written since (see BillRepository::changeStamp), the refresh is skipped
    // on the same day, and the reads too: the lists are then the very ones held before.
    QCoro::Task<void> loadBillingData();
    QCoro::Task<void> load() override { return loadBillingData(); }

    QCoro::Task<void> cancelBill(QString billId);
    QCoro::Task<void> waiveBill(QString billId);

    // The number of bills made; an error reaches the caller with isLoading cleared.
    QCoro::Task<int> generateUpcomingDues(int monthsAhead);
    QCoro::Task<int> generateDuesForAgreement(TenancyAgreement agreement, int monthsAhead);
    // The current month's service dues of the unit's active agreements; 0 after any error.
    QCoro::Task<int> generateServiceDuesForUnit(Unit unit);

    // The payment service's refusals reach the caller unchanged, without a reload.
    QCoro::Task<Payment> recordPayment(PaymentService::Request request);

    // Writes one bill per period, overwriting the period's open bill of that type in place;
    // skips periods whose bill holds money and periods that name no real month. The number of
    // bills written.
    QCoro::Task<int> createBillsForMultiplePeriods(PeriodBills request);
    // Creates or overwrites the period's bill; refuses a bill that holds money and a period that
    // names no real month.
    QCoro::Task<Bill> createUtilityBill(UtilityBill request);
    // Refuses a missing bill, a paid or settled one, and a total below what was collected. The
    // bill is read and written back in one unit of work.
    QCoro::Task<void> updateBillDetails(BillDetails details);

    // The (year, month) of a "yyyy-MM" period, when it names a real month.
    static std::optional<std::pair<int, int>> periodMonth(const QString &period);
    // The refusal of a current reading below the previous one; none when either is unknown.
    static std::optional<QString> checkReadings(
        std::optional<double> previous, std::optional<double> current);

protected:
    void clearLoadedData() override;

private:
    QCoro::Task<int> _generate(std::optional<TenancyAgreement> agreement, int monthsAhead);
    static Bill _periodBill(const TenancyAgreement &agreement, const QString &period,
        BillingType billingType, const QDateTime &dueDate, double amount,
        const MeterReadings &meter, const std::optional<QString> &notes,
        const std::optional<Bill> &existing, const QDateTime &now);
    // The bill as the edit leaves it, or the refusal of a paid bill or of a total below what
    // was collected.
    static Bill _edited(const Bill &bill, const BillDetails &details, const QDateTime &now);

    BillRepository &_billRepository;
    BillingEngine &_billingEngine;
    PaymentRepository &_paymentRepository;
    PaymentService &_paymentService;
    UnitOfWork &_unitOfWork;
    QList<Bill> _bills;
    QList<Payment> _payments;

    // Where each agreement's bills and each bill's payments stand in the lists, and what each
    // agreement owes. Made on pool threads once a load has read both lists (the billing desk
    // asks about every agreement, and a scan of every bill per question grows with the square of
    // the portfolio); made here at the first question when the lists changed otherwise.
    struct BillIndex
    {
        QHash<QString, QList<qsizetype>> billsOfAgreement; // positions in _bills, in list order
        QHash<QString, double> balanceOfAgreement; // summed in list order, then rounded
        QHash<QString, qsizetype> billById; // the first bill of each identifier
        QList<Bill> awaitingPayment; // billsAwaitingPayment()
    };
    struct PaymentIndex
    {
        // Positions in _payments, in list order; most bills have one or two.
        QHash<QString, QVarLengthArray<qsizetype, 2>> paymentsOfBill;
    };
    struct Lookup
    {
        BillIndex bills;
        PaymentIndex payments;
    };
    // The bill index is worked out in three parts, each on a thread of its own.
    enum class BillIndexPart { agreements, identifiers, awaiting };
    static BillIndex _indexBills(const QList<Bill> &bills, BillIndexPart part);
    static BillIndex _joined(BillIndex agreements, BillIndex identifiers, BillIndex awaiting);
    static PaymentIndex _indexPayments(const QList<Payment> &payments);
    const Lookup &_lookup() const;
    // Replaces the bills (and the rows they left out) and what was worked out from the lists.
    void _storeBills(const RecordList<Bill> &bills, std::optional<Lookup> lookup);
    // Dropped whenever _bills or _payments change.
    mutable std::optional<Lookup> _lookupCache;

    // The local day (and its offset from UTC) a status is worked out for.
    struct StatusDay
    {
        QDate date;
        int utcOffset = 0;
        bool operator==(const StatusDay &) const = default;
    };
    struct StatusRefresh
    {
        DatabaseStamp stamp;
        StatusDay day;
    };
    // Where the database stood after the last status refresh, and for which day it ran.
    std::optional<StatusRefresh> _statusesRefreshed;
    // Where it stood when both lists were last read.
    std::optional<DatabaseStamp> _listsRead;
};
