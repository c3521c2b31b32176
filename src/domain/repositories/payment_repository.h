#pragma once

#include "domain/entities/payment.h"
#include "domain/repositories/record_list.h"
#include "domain/repositories/unit_of_work.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class PaymentRepository
{
public:
    virtual ~PaymentRepository() = default;

    // All payments, or one tenant's; latest payment date first, then latest created.
    virtual QCoro::Task<RecordList<Payment>> getAllPayments(
        std::optional<QString> tenantId = std::nullopt)
        = 0;
    // The first `limit` payments that were not reversed, in the order of getAllPayments.
    virtual QCoro::Task<RecordList<Payment>> getRecentPayments(int limit) = 0;
    virtual QCoro::Task<std::optional<Payment>> getPaymentById(QString id) = 0;
    virtual QCoro::Task<void> savePayment(Payment payment) = 0;

    // The same inside a unit of work (see UnitOfWork).
    virtual void savePayment(WriteScope &scope, const Payment &payment) = 0;
};
