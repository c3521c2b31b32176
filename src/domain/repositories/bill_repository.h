#pragma once

#include "core/constants/domain_enums.h"
#include "core/database/connection/database_stamp.h"
#include "domain/entities/bill.h"
#include "domain/repositories/bill_overview.h"
#include "domain/repositories/record_list.h"
#include "domain/repositories/unit_of_work.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class BillRepository
{
public:
    // What a bill's status is worked out from.
    struct StatusFacts
    {
        QString id {};
        QString billingPeriod {};
        QDateTime dueDate {};
        double paidAmount = 0;
        double totalAmount = 0;
        BillStatus status = BillStatus::due;
        // The stored status names no status (status holds the fallback): nothing to work from.
        bool unknownStatus = false;
    };
    // A bill's new status, as a status refresh stores it.
    struct StatusChange
    {
        QString billId {};
        BillStatus status = BillStatus::due;
    };

    virtual ~BillRepository() = default;

    // All bills, or one tenant's; latest due date first, then latest created.
    virtual QCoro::Task<RecordList<Bill>> getAllBills(
        std::optional<QString> tenantId = std::nullopt)
        = 0;
    // The dashboard's summary of all bills (see BillOverview), gathered where they are read.
    virtual QCoro::Task<BillOverview> getBillOverview() = 0;
    // Where the database that holds the bills (and the payments and every other record) stands
    // now: a list read when it stood at this stamp is still current while it stays the same.
    // None when that cannot be told; a caller then reads again.
    virtual QCoro::Task<std::optional<DatabaseStamp>> changeStamp() { co_return std::nullopt; }
    virtual QCoro::Task<std::optional<Bill>> getBillById(QString id) = 0;
    virtual QCoro::Task<std::optional<Bill>> findRecurringBill(
        QString agreementId, BillingType billingType, QString billingPeriod)
        = 0;
    virtual QCoro::Task<std::optional<Bill>> findRecurringServiceBill(
        QString agreementId, QString serviceId, QString billingPeriod)
        = 0;
    virtual QCoro::Task<void> saveBill(Bill bill) = 0;
    // One transaction for the whole list; each bill is then queued as a create.
    virtual QCoro::Task<void> saveBills(QList<Bill> bills) = 0;
    // Cancelled and waived also clear the remaining amount. Tests no rule.
    virtual QCoro::Task<void> updateBillStatus(QString billId, BillStatus status) = 0;

    // The same inside a unit of work (see UnitOfWork), which commits or drops them together.
    virtual std::optional<Bill> getBillById(WriteScope &scope, const QString &id) = 0;
    // Whether findRecurringBill or findRecurringServiceBill would find a bill.
    virtual bool hasRecurringBill(WriteScope &scope, const QString &agreementId,
        BillingType billingType, const QString &billingPeriod)
        = 0;
    virtual bool hasRecurringServiceBill(WriteScope &scope, const QString &agreementId,
        const QString &serviceId, const QString &billingPeriod)
        = 0;
    virtual void saveBill(WriteScope &scope, const Bill &bill) = 0;
    // Every bill's status facts, in the order of getAllBills; a row that does not read as a
    // bill is left out.
    virtual QList<StatusFacts> getStatusFacts(WriteScope &scope) = 0;
    virtual void updateBillStatus(WriteScope &scope, const QString &billId, BillStatus status) = 0;
    // Each change stored and queued as updateBillStatus stores it, in the order given.
    virtual void updateBillStatuses(WriteScope &scope, const QList<StatusChange> &changes)
    {
        for (const StatusChange &change : changes)
            updateBillStatus(scope, change.billId, change.status);
    }
};
