#pragma once

#include "domain/repositories/agreement_repository.h"
#include "domain/repositories/audit_repository.h"
#include "domain/repositories/bill_repository.h"
#include "domain/repositories/payment_repository.h"
#include "domain/repositories/unit_repository.h"

#include <QStringList>
#include <stdexcept>

// In-memory repositories for the billing rules. Each write is logged in one shared list so tests
// can see the order of writes; `failOn` names a write that throws instead.
namespace Fakes {

struct WriteLog
{
    QStringList entries;
    QString failOn; // e.g. "saveBill" or "saveBill#2" (the second call)
    QHash<QString, int> calls;

    void write(const QString &what, const QString &id)
    {
        const int n = ++calls[what];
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
        std::stable_sort(result.begin(), result.end(),
            [](const Bill &a, const Bill &b) { return a.dueDate > b.dueDate; });
        co_return result;
    }
    QCoro::Task<std::optional<Bill>> getBillById(QString id) override
    {
        for (const Bill &b : bills) {
            if (b.id == id)
                co_return b;
        }
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<Bill>> findRecurringBill(
        QString agreementId, BillingType type, QString period) override
    {
        for (const Bill &b : bills) {
            if (b.agreementId == agreementId && b.storedBillingType() == Enums::name(type)
                && b.billingPeriod == period)
                co_return b;
        }
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<Bill>> findRecurringServiceBill(
        QString agreementId, QString serviceId, QString period) override
    {
        for (const Bill &b : bills) {
            if (b.agreementId == agreementId
                && (b.serviceId == serviceId
                    || b.storedBillingType() == QStringLiteral("svc_") + serviceId)
                && b.billingPeriod == period)
                co_return b;
        }
        co_return std::nullopt;
    }
    QCoro::Task<void> saveBill(Bill bill) override
    {
        _log.write(QStringLiteral("saveBill"), bill.id);
        for (Bill &b : bills) {
            if (b.id == bill.id) {
                b = bill;
                co_return;
            }
        }
        bills << bill;
    }
    QCoro::Task<void> saveBills(QList<Bill> list) override
    {
        for (const Bill &b : list)
            co_await saveBill(b);
    }
    QCoro::Task<void> updateBillStatus(QString billId, BillStatus status) override
    {
        _log.write(QStringLiteral("updateBillStatus"), billId + u' ' + Enums::name(status));
        for (Bill &b : bills) {
            if (b.id == billId)
                b.status = status;
        }
        co_return;
    }

private:
    WriteLog &_log;
};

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
};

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
};

class PaymentRepo final : public PaymentRepository
{
public:
    explicit PaymentRepo(WriteLog &log)
        : _log(log)
    { }
    QList<Payment> payments;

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
        _log.write(QStringLiteral("savePayment"), payment.id);
        payments << payment;
        co_return;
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
        _log.write(QStringLiteral("recordAudit"), record.id);
        records << record;
        co_return;
    }

private:
    WriteLog &_log;
};

} // namespace Fakes
