#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/payment.h"

#include <QDateTime>
#include <optional>
#include <qcoro/qcorotask.h>

class PaymentRepository;
class BillRepository;
class AuditRepository;

// Records a payment against a bill: checks it, numbers the receipt, saves the payment, brings
// the bill's amounts and status up to date and logs the act.
class PaymentService
{
public:
    struct Request
    {
        QString billId {};
        double amount = 0;
        QDateTime paymentDate {};
        PaymentMethod paymentMethod = PaymentMethod::cash;
        std::optional<QString> referenceNumber {};
        std::optional<QString> notes {};
        QString recordedBy {}; // the signed-in user's identifier
    };

    PaymentService(PaymentRepository &payments, BillRepository &bills, AuditRepository &audit);

    // Throws ValidationFailure, NotFoundFailure or BusinessRuleFailure before anything is
    // written; database errors reach the caller unchanged.
    QCoro::Task<Payment> recordPayment(Request request);

    // "REC-", the year and the millisecond clock from its eighth digit on.
    static QString receiptNumber(const QDateTime &now);

private:
    PaymentRepository &_payments;
    BillRepository &_bills;
    AuditRepository &_audit;
};
