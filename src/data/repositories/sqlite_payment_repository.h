/*
 * Declares payment storage: awaited reads, an awaited save with its own transaction, and a save
 * that joins a caller's WriteScope. Both saves use the borrowed sync queue, which must outlive the
 * repository.
 */
#pragma once

#include "data/repositories/sqlite_sync_queue_repository.h"
#include "domain/repositories/payment_repository.h"

class SqlitePaymentRepository final : public PaymentRepository
{
public:
    explicit SqlitePaymentRepository(SqliteSyncQueueRepository &syncQueueRepository);

    QCoro::Task<RecordList<Payment>> getAllPayments(std::optional<QString> tenantId) override;
    QCoro::Task<RecordList<Payment>> getRecentPayments(int limit) override;
    QCoro::Task<std::optional<Payment>> getPaymentById(QString id) override;
    QCoro::Task<void> savePayment(Payment payment) override;
    void savePayment(WriteScope &scope, const Payment &payment) override;

    SqliteSyncQueueRepository &syncQueueRepository;
};
