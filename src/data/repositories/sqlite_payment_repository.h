#pragma once

#include "domain/repositories/payment_repository.h"
#include "domain/repositories/sync_queue_repository.h"

class SqlitePaymentRepository final : public PaymentRepository
{
public:
    explicit SqlitePaymentRepository(SyncQueueRepository &syncQueueRepository)
        : syncQueueRepository(syncQueueRepository)
    { }

    QCoro::Task<QList<Payment>> getAllPayments(std::optional<QString> tenantId) override;
    QCoro::Task<std::optional<Payment>> getPaymentById(QString id) override;
    QCoro::Task<void> savePayment(Payment payment) override;

    SyncQueueRepository &syncQueueRepository;
};
