/*
 * Gives billing tests in-memory repositories that keep records in public lists, which a test can
 * fill and inspect directly. Coroutine methods and their WriteScope counterparts share the same
 * helpers in the bill, payment and audit repositories, so both routes behave alike there. Their
 * writes go through one WriteLog, which records the order and can throw at a chosen call. Work
 * copies the lists before running a body and puts them back if it throws. The log and the
 * repositories are held by reference or pointer, so a test must keep them alive as long as their
 * users.
 */
#pragma once

#include "domain/repositories/agreement_repository.h"
#include "domain/repositories/audit_repository.h"
#include "domain/repositories/bill_repository.h"
#include "domain/repositories/payment_repository.h"
#include "domain/repositories/unit_of_work.h"
#include "domain/repositories/unit_repository.h"

#include <QStringList>
#include <stdexcept>

// In-memory repositories for the billing rules. Each write is logged in one shared list so tests
// can see the order of writes; `failOn` names a write that throws instead. The unit of work at
// the end rolls every repository back (and the log's entries) when its body throws.
namespace Fakes {

// The calls counters include writes that failed, and Work does not reset them on rollback. With
// failOn "saveBill#2" the second save throws, and a retry after the rollback starts at call 3 and
// passes.
struct WriteLog
{
    QStringList entries;
    QString failOn; // e.g. "saveBill" or "saveBill#2" (the second call)
    QHash<QString, int> calls;

    void write(const QString &what, const QString &id)
    {
        // A name seen for the first time starts at 0, so the first call has number 1.
        const int n = ++calls[what];
        // Without a "#" part every call of that name fails. The throw comes before the entry is
        // added, so the log lists only writes that went through.
        if (failOn == what || failOn == what + u'#' + QString::number(n))
            throw std::runtime_error("database is locked");
        entries << what + u' ' + id;
    }
};

class BillRepo final : public BillRepository
{
public:
    explicit BillRepo(WriteLog &log)
        : _log(log)
    { }
    QList<Bill> bills;

    QCoro::Task<RecordList<Bill>> getAllBills(std::optional<QString> tenantId) override
    {
        QList<Bill> result;
        for (const Bill &b : bills) {
            if (!tenantId || b.tenantId == *tenantId)
                result << b;
        }
        // Latest due date first. The stable sort keeps bills with the same due date in the order
        // they were stored, so results are repeatable.
        std::stable_sort(result.begin(), result.end(),
            [](const Bill &a, const Bill &b) { return a.dueDate > b.dueDate; });
        co_return result;
    }
    QCoro::Task<std::optional<Bill>> getBillById(QString id) override { co_return byId(id); }
    QCoro::Task<std::optional<Bill>> findRecurringBill(
        QString agreementId, BillingType type, QString period) override
    {
        co_return recurring(agreementId, type, period);
    }
    QCoro::Task<std::optional<Bill>> findRecurringServiceBill(
        QString agreementId, QString serviceId, QString period) override
    {
        co_return recurringService(agreementId, serviceId, period);
    }
    QCoro::Task<void> saveBill(Bill bill) override
    {
        store(bill);
        co_return;
    }
    // The overloads that take a WriteScope return plain values because the body given to Work is
    // an ordinary function and cannot co_await.
    std::optional<Bill> getBillById(WriteScope &, const QString &id) override { return byId(id); }
    bool hasRecurringBill(
        WriteScope &, const QString &agreementId, BillingType type, const QString &period) override
    {
        return recurring(agreementId, type, period).has_value();
    }
    bool hasRecurringServiceBill(WriteScope &, const QString &agreementId, const QString &serviceId,
        const QString &period) override
    {
        return recurringService(agreementId, serviceId, period).has_value();
    }
    void saveBill(WriteScope &, const Bill &bill) override { store(bill); }
    QList<StatusFacts> getStatusFacts(WriteScope &) override
    {
        QList<StatusFacts> facts;
        for (const Bill &b : bills)
            facts << StatusFacts { b.id, b.billingPeriod, b.dueDate, b.paidAmount, b.totalAmount,
                b.status };
        return facts;
    }
    void updateBillStatus(WriteScope &, const QString &billId, BillStatus status) override
    {
        setStatus(billId, status);
    }

    std::optional<Bill> byId(const QString &id) const
    {
        for (const Bill &b : bills) {
            if (b.id == id)
                return b;
        }
        return std::nullopt;
    }
    std::optional<Bill> recurring(
        const QString &agreementId, BillingType type, const QString &period) const
    {
        for (const Bill &b : bills) {
            // The type is compared as stored text against the name of the enum value, so a bill
            // stored under another text does not match even if the agreement and period do.
            if (b.agreementId == agreementId && b.storedBillingType() == Enums::name(type)
                && b.billingPeriod == period)
                return b;
        }
        return std::nullopt;
    }
    std::optional<Bill> recurringService(
        const QString &agreementId, const QString &serviceId, const QString &period) const
    {
        for (const Bill &b : bills) {
            // A service bill is found by its serviceId or by its stored type. For service S1, a
            // bill of type "svc_S1" matches even when its serviceId is something else.
            if (b.agreementId == agreementId
                && (b.serviceId == serviceId
                    || b.storedBillingType() == QStringLiteral("svc_") + serviceId)
                && b.billingPeriod == period)
                return b;
        }
        return std::nullopt;
    }
    // Saves by id: a bill with a known id is replaced in its place, a new one goes to the end, so
    // ids stay unique as long as bills are added this way.
    void store(const Bill &bill)
    {
        // Logging comes first because it may throw; the list must not have changed by then.
        _log.write(QStringLiteral("saveBill"), bill.id);
        for (Bill &b : bills) {
            if (b.id == bill.id) {
                b = bill;
                return;
            }
        }
        bills << bill;
    }
    QCoro::Task<void> saveBills(QList<Bill> list) override
    {
        // Each bill is a separate "saveBill" call in the log. If the third of three fails, the
        // first two stay stored, since nothing here undoes them.
        for (const Bill &b : list)
            co_await saveBill(b);
    }
    QCoro::Task<void> updateBillStatus(QString billId, BillStatus status) override
    {
        setStatus(billId, status);
        co_return;
    }
    void setStatus(const QString &billId, BillStatus status)
    {
        // The entry also carries the status name, so a test can see which status was set. An
        // unknown bill id is still logged but changes no bill.
        _log.write(QStringLiteral("updateBillStatus"), billId + u' ' + Enums::name(status));
        for (Bill &b : bills) {
            if (b.id == billId)
                b.status = status;
        }
    }

private:
    WriteLog &_log;
};

// Serves agreements a test has put in the list. Its writes do nothing and are not logged, so
// failOn cannot make them fail and a test cannot see them.
class AgreementRepo final : public AgreementRepository
{
public:
    QList<TenancyAgreement> agreements;

    QCoro::Task<RecordList<TenancyAgreement>> getAllAgreements(
        std::optional<AgreementStatus> status) override
    {
        QList<TenancyAgreement> result;
        for (const auto &a : agreements) {
            if (!status || a.status == *status)
                result << a;
        }
        co_return result;
    }
    QCoro::Task<std::optional<TenancyAgreement>> getAgreementById(QString id) override
    {
        for (const auto &a : agreements) {
            if (a.id == id)
                co_return a;
        }
        co_return std::nullopt;
    }
    QCoro::Task<RecordList<TenancyAgreement>> getActiveAgreementsForUnit(QString unitId) override
    {
        QList<TenancyAgreement> result;
        for (const auto &a : agreements) {
            if (a.unitId == unitId && a.status == AgreementStatus::active)
                result << a;
        }
        co_return result;
    }
    QCoro::Task<std::optional<TenancyAgreement>> getActiveAgreementForTenant(QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<RecordList<RentalTerm>> getTermsForAgreement(QString) override { co_return {}; }
    QCoro::Task<void> saveAgreement(TenancyAgreement) override { co_return; }
    QCoro::Task<void> updateAgreementStatus(QString, AgreementStatus) override { co_return; }
    // Unlike the coroutine version above, this one returns an empty list even when the list holds
    // active agreements for the unit.
    QList<TenancyAgreement> getActiveAgreementsForUnit(WriteScope &, const QString &) override
    {
        return {};
    }
    void saveAgreement(WriteScope &, const TenancyAgreement &) override { }
    void updateAgreementStatus(WriteScope &, const QString &, AgreementStatus) override { }
};

// Only the services per unit are held here; the unit lookups find nothing and the writes have no
// effect. Asking for a unit without services gives an empty list and adds no key to the hash.
class UnitRepo final : public UnitRepository
{
public:
    QHash<QString, QList<UnitService>> services;

    QCoro::Task<RecordList<Unit>> getAllUnits() override { co_return {}; }
    QCoro::Task<std::optional<Unit>> getUnitById(QString) override { co_return std::nullopt; }
    QCoro::Task<RecordList<UnitService>> getServicesForUnit(QString unitId) override
    {
        co_return services.value(unitId);
    }
    QCoro::Task<void> saveUnit(Unit) override { co_return; }
    QCoro::Task<void> saveUnitServices(QString, QList<UnitService>) override { co_return; }
    QCoro::Task<void> updateUnitStatus(QString, UnitStatus) override { co_return; }
    QList<UnitService> getServicesForUnit(WriteScope &, const QString &unitId) override
    {
        return services.value(unitId);
    }
    void saveUnitServices(WriteScope &, const QString &, const QList<UnitService> &) override { }
    void updateUnitStatus(WriteScope &, const QString &, UnitStatus) override { }
};

class PaymentRepo final : public PaymentRepository
{
public:
    explicit PaymentRepo(WriteLog &log)
        : _log(log)
    { }
    QList<Payment> payments;

    // The filter argument is ignored, so payments of every tenant come back in the order they were
    // saved.
    QCoro::Task<RecordList<Payment>> getAllPayments(std::optional<QString>) override
    {
        const QList<Payment> copy = payments;
        co_return copy;
    }
    QCoro::Task<std::optional<Payment>> getPaymentById(QString id) override
    {
        for (const auto &p : payments) {
            if (p.id == id)
                co_return p;
        }
        co_return std::nullopt;
    }
    QCoro::Task<void> savePayment(Payment payment) override
    {
        store(payment);
        co_return;
    }
    void savePayment(WriteScope &, const Payment &payment) override { store(payment); }
    // Appends without looking at the id, unlike the bill store: saving one payment twice leaves
    // two records, which lets a test notice a double write.
    void store(const Payment &payment)
    {
        _log.write(QStringLiteral("savePayment"), payment.id);
        payments << payment;
    }

private:
    WriteLog &_log;
};

class AuditRepo final : public AuditRepository
{
public:
    explicit AuditRepo(WriteLog &log)
        : _log(log)
    { }
    QList<AuditRecord> records;

    QCoro::Task<void> recordAudit(AuditRecord record) override
    {
        store(record);
        co_return;
    }
    void recordAudit(WriteScope &, const AuditRecord &record) override { store(record); }
    // Audit records are only ever added, one per call, after the log has accepted the write.
    void store(const AuditRecord &record)
    {
        _log.write(QStringLiteral("recordAudit"), record.id);
        records << record;
    }

private:
    WriteLog &_log;
};

// Runs the body at once; when it throws, the bills, payments, audit records and the log's
// entries are put back as they were, as a rolled-back transaction leaves the tables.
class Work final : public UnitOfWork
{
public:
    // The payment and audit repositories may be left out. One that is not passed is not rolled
    // back, so what a failed body wrote to it would remain.
    Work(
        WriteLog &log, BillRepo *bills, PaymentRepo *payments = nullptr, AuditRepo *audit = nullptr)
        : _log(log)
        , _bills(bills)
        , _payments(payments)
        , _audit(audit)
    { }
    // Counts each started run, including those whose body threw.
    int runs = 0;

protected:
    QCoro::Task<void> _run(std::function<void(WriteScope &)> work) override
    {
        ++runs;
        // The copies must be taken before the body runs. Qt lists share their data until one side
        // changes, so they cost little when the body writes nothing.
        const QStringList entries = _log.entries;
        const QList<Bill> bills = _bills ? _bills->bills : QList<Bill>();
        const QList<Payment> payments = _payments ? _payments->payments : QList<Payment>();
        const QList<AuditRecord> records = _audit ? _audit->records : QList<AuditRecord>();
        Scope scope;
        try {
            work(scope);
        } catch (...) {
            // Only the entries go back; the call counters and failOn keep their values. Agreements
            // and units need no copy, since their write methods change nothing.
            _log.entries = entries;
            if (_bills)
                _bills->bills = bills;
            if (_payments)
                _payments->payments = payments;
            if (_audit)
                _audit->records = records;
            // The error is passed on after the lists are restored, so whoever awaits the task and
            // catches it already sees the old state.
            throw;
        }
        co_return;
    }

private:
    // Adds nothing to WriteScope; it only lets Work create an object to hand to the body, which
    // the repositories here accept and ignore.
    class Scope final : public WriteScope
    {
    };
    WriteLog &_log;
    BillRepo *_bills;
    PaymentRepo *_payments;
    AuditRepo *_audit;
};

} // namespace Fakes
