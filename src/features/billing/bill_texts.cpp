/*
 * Builds the wording, icons and colours for bills and payments from the values passed in, and
 * holds nothing between calls. Small helpers feed the larger texts: name() and period() make
 * cardTitle(), reading() fills the meter lines, and rupees() writes the amounts in the messages
 * and payment lines. isLate() and the overdue sentence depend on the current date, so a text built
 * earlier can go stale without the bill changing.
 */
#include "features/billing/bill_texts.h"

#include "core/constants/enum_meta.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "domain/services/money_math.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace BillTexts {

namespace {

// "₹4,500", "₹499.50": the pages write "₹" whatever the setting.
QString rupees(double amount)
{
    return CurrencyFormatter::format(amount, u"₹"_s);
}

} // namespace

QString name(const Bill &bill)
{
    if (bill.serviceName && !bill.serviceName->isEmpty())
        return *bill.serviceName;
    return Enums::label(bill.billingType);
}

QString period(const Bill &bill)
{
    // This test comes first because an annual period has no month for formatPeriod() to write out.
    // It is case-sensitive and matches anywhere in the text.
    if (bill.billingPeriod.contains(u"Annual"_s))
        return bill.billingPeriod;
    return AppDateUtils::formatPeriod(bill.billingPeriod);
}

QString cardTitle(const Bill &bill)
{
    return name(bill) + u" • "_s + period(bill);
}

QString cardSubtitle(const Bill &bill)
{
    // Shorter ids are shown whole, since left() stops at the end of the text. Cut and upper-cased,
    // the result is for reading and cannot serve as a key.
    return u"Bill ID: #"_s + bill.id.left(8).toUpper() + u"  •  Issued: "_s
        + AppDateUtils::formatDate(bill.createdAt);
}

QString referenceId(const QString &billId)
{
    if (billId.size() <= 12)
        return u"#"_s + billId;
    return u"#"_s + billId.left(12) + u"..."_s;
}

bool isLate(const Bill &bill)
{
    return MoneyMath::isPositive(bill.remainingAmount) && AppDateUtils::isPastDue(bill.dueDate);
}

bool offersEdit(const Bill &bill)
{
    // Both tests are needed: a paid status closes the bill to editing even if a remainder is
    // stored, and a zero remainder closes it whatever the status.
    return bill.status != BillStatus::paid && MoneyMath::isPositive(bill.remainingAmount);
}

bool offersPayment(const Bill &bill)
{
    return bill.status != BillStatus::paid && bill.status != BillStatus::cancelled
        && bill.status != BillStatus::waived;
}

bool showsMeter(const Bill &bill)
{
    // The optionals are tested for presence, not value, so a first reading of 0.0 still brings up
    // the meter lines.
    return bill.meterUnitsConsumed || bill.meterPreviousReading || bill.meterCurrentReading
        || bill.billingType == BillingType::electricity || bill.billingType == BillingType::gas;
}

QString reading(const std::optional<double> &value)
{
    return value ? MoneyMath::fixed(*value, 1) : u"-"_s;
}

QString meterRange(const Bill &bill)
{
    return u"Meter: "_s + reading(bill.meterPreviousReading) + u" ➔ "_s
        + reading(bill.meterCurrentReading);
}

QString meterConsumed(const Bill &bill)
{
    const QString rate
        = bill.meterRatePerUnit ? MoneyMath::fixed(*bill.meterRatePerUnit, 2) : u"-"_s;
    return u"Consumed: "_s + reading(bill.meterUnitsConsumed) + u" units @ ₹"_s + rate;
}

std::optional<QString> meterConsumption(const Bill &bill)
{
    if (!bill.meterUnitsConsumed)
        return std::nullopt;
    const QString rate
        = bill.meterRatePerUnit ? MoneyMath::fixed(*bill.meterRatePerUnit, 2) : u"0"_s;
    return MoneyMath::fixed(*bill.meterUnitsConsumed, 1) + u" units @ ₹"_s + rate;
}

std::optional<QString> consumptionCalculation(const Bill &bill)
{
    if (!bill.meterUnitsConsumed || !bill.meterRatePerUnit)
        return std::nullopt;
    const double units = *bill.meterUnitsConsumed;
    const double rate = *bill.meterRatePerUnit;
    // The product uses the stored numbers, not the rounded ones printed beside it: 10.04 units at
    // a rate of 5 read "10.0 units × ₹5.00 = ₹50.20".
    return MoneyMath::fixed(units, 1) + u" units × ₹"_s + MoneyMath::fixed(rate, 2) + u" = ₹"_s
        + MoneyMath::fixed(units * rate, 2);
}

QString meterIcon(BillingType type)
{
    switch (type) {
    case BillingType::electricity:
        return u"bolt"_s;
    case BillingType::gas:
        return u"local_fire_department"_s;
    default:
        return u"speed"_s;
    }
}

// longReceipt changes only the icon of types without a case of their own here. Gas is one of
// these, though meterIcon() does give it a flame.
TypeLook typeLook(BillingType type, bool longReceipt)
{
    switch (type) {
    case BillingType::rent:
        return { u"home_work"_s, QColor(0xEE, 0xF3, 0xFF), QColor(0x3B, 0x66, 0xF5) };
    case BillingType::service:
        return { u"room_service"_s, QColor(0xE0, 0xF2, 0xFE), QColor(0x03, 0x69, 0xA1) };
    case BillingType::electricity:
        return { u"bolt"_s, QColor(0xFE, 0xF3, 0xC7), QColor(0xFF, 0x8F, 0x00) };
    default:
        return { longReceipt ? u"receipt_long"_s : u"receipt"_s, QColor(0xF1, 0xF5, 0xF9),
            QColor(0xFF, 0x8F, 0x00) };
    }
}

QString waiveMessage(const Bill &bill)
{
    // Names the remainder, not the total: with 2000 of 5000 already paid, the message asks about
    // waiving 3000.
    return u"Are you sure you want to waive this charge of "_s + rupees(bill.remainingAmount)
        + u"?\n\nWaiving forgives the balance for the tenant while keeping the record in billing "
          u"history."_s;
}

QString cancelMessage()
{
    return u"Are you sure you want to cancel this bill record?\n\nThis will void the bill and "
           u"remove it from dues. The row is preserved in history for audit purposes (not "
           u"deleted)."_s;
}

QString paymentsSummary(const QList<Payment> &payments)
{
    QStringList parts;
    parts.reserve(payments.size());
    for (const Payment &payment : payments)
        parts << rupees(payment.amount) + u" ("_s + Enums::label(payment.paymentMethod) + u") on "_s
                + AppDateUtils::formatDate(payment.paymentDate);
    // An empty list still gives "0 payment(s) recorded: " with nothing after the colon, so a
    // caller that wants no line at all must check first. Payments keep the order of the list.
    return QString::number(payments.size()) + u" payment(s) recorded: "_s + parts.join(u" • "_s);
}

QString paymentAmountLine(const Payment &payment)
{
    return rupees(payment.amount) + u" via "_s + Enums::label(payment.paymentMethod);
}

QString paymentDateLine(const Payment &payment)
{
    QString line = AppDateUtils::formatDateTime(payment.paymentDate);
    if (payment.referenceNumber && !payment.referenceNumber->isEmpty())
        line += u" • Ref: "_s + *payment.referenceNumber;
    return line;
}

QString statusExplanation(const Bill &bill)
{
    const QString due = AppDateUtils::formatDate(bill.dueDate);
    switch (bill.status) {
    case BillStatus::upcoming:
        return u"Scheduled bill for an upcoming cycle. Due on %1."_s.arg(due);
    case BillStatus::due:
        return u"Active bill awaiting payment on or before %1."_s.arg(due);
    case BillStatus::partiallyPaid:
        // The two-argument arg() fills both places in one pass, so nothing in the first amount can
        // be taken for a placeholder.
        return u"Partial payment of %1 received. %2 is still outstanding."_s.arg(
            rupees(bill.paidAmount), rupees(bill.remainingAmount));
    case BillStatus::paid:
        return u"Full payment of %1 received. No balance remaining."_s.arg(
            rupees(bill.totalAmount));
    case BillStatus::overdue:
        return u"Payment is overdue by %1 day(s). Was due on %2."_s.arg(
            QString::number(AppDateUtils::daysOverdue(bill.dueDate)), due);
    case BillStatus::cancelled:
        return u"This bill was voided/cancelled. The record is preserved for audit trails but "
               u"excluded from dues."_s;
    case BillStatus::waived:
        return u"This charge was forgiven/waived by the landlord. It is excluded from tenant "
               u"dues."_s;
    }
    // Reached only by a value outside the enum. With no default case above, a compiler can warn
    // when a new status lacks its sentence.
    return {};
}

QColor statusBannerColor(BillStatus status, bool dark)
{
    // Alpha is set after fromRgb(), which ignores any alpha in the number and gives an opaque
    // colour. In the dark theme the deep shade is laid on at 0.3, or 0.5 for cancelled, so the
    // surface below shows through; the light fills stay opaque.
    const auto shade = [](QRgb rgb, qreal alpha) {
        QColor color = QColor::fromRgb(rgb);
        color.setAlphaF(float(alpha));
        return color;
    };
    switch (status) {
    case BillStatus::upcoming:
        return dark ? shade(0x4A148C, 0.3) : QColor::fromRgb(0xF3E8FF);
    case BillStatus::due:
        return dark ? shade(0xFF6F00, 0.3) : QColor::fromRgb(0xFEF3C7);
    case BillStatus::partiallyPaid:
        return dark ? shade(0x0D47A1, 0.3) : QColor::fromRgb(0xDBEAFE);
    case BillStatus::paid:
        return dark ? shade(0x1B5E20, 0.3) : QColor::fromRgb(0xDCFCE7);
    case BillStatus::overdue:
        return dark ? shade(0xB71C1C, 0.3) : QColor::fromRgb(0xFEE2E2);
    case BillStatus::cancelled:
        return dark ? shade(0x424242, 0.5) : QColor::fromRgb(0xF1F5F9);
    case BillStatus::waived:
        return dark ? shade(0x004D40, 0.3) : QColor::fromRgb(0xCCFBF1);
    }
    return {};
}

} // namespace BillTexts
