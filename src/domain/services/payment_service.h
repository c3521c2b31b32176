#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/payment.h"

#include <QDateTime>
#include <optional>
#include <qcoro/qcorotask.h>

class PaymentRepository;
class BillRepository;
class AuditRepository;
class UnitOfWork;
class WriteScope;

// Records a payment against a bill: checks it, numbers the receipt, saves the payment, brings
// the bill's amounts and status up to date and logs the act. The bill is read, checked and
// written back in one unit of work with the payment and the audit record, so the three are
// stored together or not at all, and a payment recorded meanwhile is never overwritten.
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

    PaymentService(PaymentRepository &payments, BillRepository &bills, AuditRepository &audit,
        UnitOfWork &unitOfWork);

    // Throws ValidationFailure, NotFoundFailure or BusinessRuleFailure, and then nothing is
    // written; a database error reaches the caller unchanged, and nothing of the payment stays.
    QCoro::Task<Payment> recordPayment(Request request);

    // "REC-", the year and the millisecond clock from its eighth digit on.
    static QString receiptNumber(const QDateTime &now);

private:
    struct Stamp
    {
        QDateTime now;
        QString paymentId;
        QString auditId;
    };
    // Inside the unit of work: the checks on the bill as it is now, and the three writes.
    static Payment _record(WriteScope &scope, PaymentRepository &payments, BillRepository &bills,
        AuditRepository &audit, const Request &request, const Stamp &stamp);

    PaymentRepository &_payments;
    BillRepository &_bills;
    AuditRepository &_audit;
    UnitOfWork &_unitOfWork;
};
