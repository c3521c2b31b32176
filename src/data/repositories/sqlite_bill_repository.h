/*
 * Declares bill storage in two forms: coroutine methods that the caller awaits, and plain ones
 * that take a WriteScope and do their work before returning, inside a write the caller already has
 * open. The coroutines take their arguments by value, because a reference could dangle once the
 * task is suspended. The WriteScope forms can take references, since they do not suspend.
 */
#pragma once

#include "data/repositories/sqlite_sync_queue_repository.h"
#include "domain/repositories/bill_repository.h"

class SqliteBillRepository final : public BillRepository
{
public:
    explicit SqliteBillRepository(SqliteSyncQueueRepository &syncQueueRepository);

    QCoro::Task<RecordList<Bill>> getAllBills(std::optional<QString> tenantId) override;
    QCoro::Task<BillOverview> getBillOverview() override;
    QCoro::Task<std::optional<DatabaseStamp>> changeStamp() override;
    QCoro::Task<std::optional<Bill>> getBillById(QString id) override;
    QCoro::Task<std::optional<Bill>> findRecurringBill(
        QString agreementId, BillingType billingType, QString billingPeriod) override;
    QCoro::Task<std::optional<Bill>> findRecurringServiceBill(
        QString agreementId, QString serviceId, QString billingPeriod) override;
    QCoro::Task<void> saveBill(Bill bill) override;
    QCoro::Task<void> saveBills(QList<Bill> bills) override;
    QCoro::Task<void> updateBillStatus(QString billId, BillStatus status) override;

    std::optional<Bill> getBillById(WriteScope &scope, const QString &id) override;
    bool hasRecurringBill(WriteScope &scope, const QString &agreementId, BillingType billingType,
        const QString &billingPeriod) override;
    bool hasRecurringServiceBill(WriteScope &scope, const QString &agreementId,
        const QString &serviceId, const QString &billingPeriod) override;
    void saveBill(WriteScope &scope, const Bill &bill) override;
    QList<StatusFacts> getStatusFacts(WriteScope &scope) override;
    void updateBillStatus(WriteScope &scope, const QString &billId, BillStatus status) override;
    void updateBillStatuses(WriteScope &scope, const QList<StatusChange> &changes) override;

private:
    static void _writeStatus(
        Transaction &tx, const QString &billId, BillStatus status, const QString &stamp);
    /* Static, so it cannot reach the member below and gets the queue as an argument. `now` is
       passed in too, which lets several changes in one transaction carry the same time. */
    static void _updateStatus(Transaction &tx, const SqliteSyncQueueRepository &queue,
        const QString &billId, BillStatus status, const QDateTime &now);

    /* Borrowed, not owned: the queue must outlive this repository and its unfinished tasks. */
    SqliteSyncQueueRepository &syncQueueRepository;
};
