/*
 * Checks a request, then hands one function to the unit of work, which reads the bill, tests the
 * payment against it and saves payment, bill and audit record through the same write scope. Time
 * and identifiers are fixed before that function runs and passed in with the request. A failed
 * check leaves by exception before the first save.
 */
#include "domain/services/payment_service.h"

#include "core/errors/failure.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/id_generator.h"
#include "domain/entities/audit_record.h"
#include "domain/entities/bill.h"
#include "domain/repositories/audit_repository.h"
#include "domain/repositories/bill_repository.h"
#include "domain/repositories/payment_repository.h"
#include "domain/services/billing_engine.h"
#include "domain/services/money_math.h"

PaymentService::PaymentService(PaymentRepository &payments, BillRepository &bills,
    AuditRepository &audit, UnitOfWork &unitOfWork)
    : _payments(payments)
    , _bills(bills)
    , _audit(audit)
    , _unitOfWork(unitOfWork)
{ }

QString PaymentService::receiptNumber(const QDateTime &now)
{
    // Seven leading digits of the milliseconds are dropped: 1741012345678 in the year 2025 gives
    // "REC-2025-345678".
    return QStringLiteral("REC-%1-%2")
        .arg(now.date().year(), 4, 10, QLatin1Char('0'))
        .arg(QString::number(now.toMSecsSinceEpoch()).mid(7));
}

QCoro::Task<Payment> PaymentService::recordPayment(Request request)
{
    // Less than half a cent is no payment at all.
    if (!MoneyMath::isPositive(request.amount))
        throw ValidationFailure(QStringLiteral("Payment amount must be greater than zero."));

    // Read here, on the event loop: the unit of work runs on the database worker.
    const Stamp stamp { Platform::clock().now(), IdGenerator::payment(), IdGenerator::audit() };
    // Local references let the lambda capture the repositories without capturing this. The request
    // and the stamp are captured by value, so the worker has its own copies.
    PaymentRepository &payments = _payments;
    BillRepository &bills = _bills;
    AuditRepository &audit = _audit;
    const auto record = [&payments, &bills, &audit, request, stamp](WriteScope &scope) {
        return _record(scope, payments, bills, audit, request, stamp);
    };
    // The lambda is a local of this coroutine and so stays alive until the awaited work ends.
    const Payment payment = co_await _unitOfWork.run(record);
    co_return payment;
}

Payment PaymentService::_record(WriteScope &scope, PaymentRepository &payments,
    BillRepository &bills, AuditRepository &audit, const Request &request, const Stamp &stamp)
{
    // Read through the write scope, so the checks below judge the bill as it stands in this unit
    // of work and not a copy the caller saw earlier.
    const std::optional<Bill> found = bills.getBillById(scope, request.billId);
    if (!found)
        throw NotFoundFailure(QStringLiteral("Bill not found."));
    const Bill &bill = *found;
    if (bill.status == BillStatus::cancelled || bill.status == BillStatus::waived)
        throw BusinessRuleFailure(
            QStringLiteral("Cannot record payment for a cancelled or waived bill."));

    // The difference is rounded to cents before the test, so binary noise cannot tip it over the
    // limit. With 1000 remaining, 1001 is accepted and 1000 of it applied, while 1001.01 is
    // refused.
    const double remaining = bill.remainingAmount;
    if (MoneyMath::roundCents(request.amount - remaining) > 1.0)
        throw ValidationFailure(
            QStringLiteral("Payment amount (%1) cannot exceed the remaining balance (%2).")
                .arg(MoneyMath::shortest(request.amount), MoneyMath::shortest(remaining)));
    // An excess of up to 1 is dropped: the bill is settled, not overpaid.
    const double applied
        = MoneyMath::roundCents(request.amount > remaining ? remaining : request.amount);
    // Nothing would be applied: storing a zero payment with a receipt would record nothing.
    if (!MoneyMath::isPositive(applied))
        throw BusinessRuleFailure(QStringLiteral("This bill has no remaining balance."));

    // One moment serves the receipt number, both payment timestamps, the bill's update time and
    // status, and the audit record, so they agree.
    const QDateTime &now = stamp.now;
    Payment payment;
    payment.id = stamp.paymentId;
    payment.billId = bill.id;
    payment.agreementId = bill.agreementId;
    payment.tenantId = bill.tenantId;
    // The capped amount, not the requested one, so the stored payment matches what is added to the
    // bill.
    payment.amount = applied;
    payment.paymentDate = request.paymentDate;
    payment.paymentMethod = request.paymentMethod;
    payment.referenceNumber = request.referenceNumber;
    payment.receiptNumber = receiptNumber(now);
    payment.notes = request.notes;
    payment.isReversed = false;
    payment.createdAt = now;
    payment.updatedAt = now;
    // The first of the three writes; all checks on the bill have passed by now.
    payments.savePayment(scope, payment);

    // Rounded to cents and kept between 0 and the bill's total. For a total of 1000 with 400 paid
    // and 600 remaining, a request of 600.50 applies 600, so paid becomes 1000 and left 0.
    const double paid
        = qBound(0.0, MoneyMath::roundCents(bill.paidAmount + applied), bill.totalAmount);
    double left = MoneyMath::roundCents(bill.totalAmount - paid);
    if (left < MoneyMath::tolerance)
        left = 0;
    // The status follows from the new paid amount and today's date, so it must be worked out after
    // paid.
    const BillStatus status = BillingEngine::statusOn(
        now.date(), bill.billingPeriod, bill.dueDate, paid, bill.totalAmount);
    // Designated initialisers have to stay in the order in which the fields are declared, so a new
    // one cannot go just anywhere in this list.
    const Bill updated = bill.copyWith(
        { .status = status, .remainingAmount = left, .updatedAt = now, .paidAmount = paid });
    bills.saveBill(scope, updated);

    AuditRecord record;
    record.id = stamp.auditId;
    record.userId = request.recordedBy;
    record.action = AuditAction::create;
    record.entityName = QStringLiteral("Payment");
    record.entityId = payment.id;
    record.description = QStringLiteral("Recorded payment of ₹")
        + MoneyMath::shortest(request.amount) + QStringLiteral(" for bill ") + bill.billingPeriod
        + QStringLiteral(" (") + Enums::label(bill.billingType) + u')';
    record.timestamp = now;
    // Written in the same scope as the payment, so a failure here also undoes the two saves before
    // it.
    audit.recordAudit(scope, record);
    return payment;
}
