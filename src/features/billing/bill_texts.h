#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// How a bill reads on the bill cards and in the bill detail: titles, periods, the meter lines,
// the confirmations, the status explanation and which actions a bill offers. Pure functions of
// the bill (and of the clock for lateness), so every screen says the same.
namespace BillTexts {

// The name a bill goes by: its service's name, else its billing type's label.
QString name(const Bill &bill);
// An annual period ("2026-Annual") as stored, else the month's name and year.
QString period(const Bill &bill);
// "Rent • March 2026".
QString cardTitle(const Bill &bill);
// "Bill ID: #ABCD1234  •  Issued: 02 Jan 2026".
QString cardSubtitle(const Bill &bill);
// "#" and the id when it has at most 12 characters, else its first 12 and "...".
QString referenceId(const QString &billId);

// Something is still owed and the due date lies before today.
bool isLate(const Bill &bill);
// Edit is offered while the bill is not paid and something remains.
bool offersEdit(const Bill &bill);
// A payment can be recorded unless the bill is paid, cancelled or waived.
bool offersPayment(const Bill &bill);

// Readings or a metered type (electricity, gas) show the meter lines.
bool showsMeter(const Bill &bill);
// A reading with one decimal, or "-".
QString reading(const std::optional<double> &value);
// "Meter: 100.0 ➔ 150.0".
QString meterRange(const Bill &bill);
// "Consumed: 50.0 units @ ₹8.50" ("-" for what is missing).
QString meterConsumed(const Bill &bill);
// "50.0 units @ ₹8.50" (rate "0" when missing); none without units consumed.
std::optional<QString> meterConsumption(const Bill &bill);
// "50.0 units × ₹8.50 = ₹425.00"; none unless both units and rate are set.
std::optional<QString> consumptionCalculation(const Bill &bill);
// A bolt for electricity, a flame for gas, a speedometer otherwise.
QString meterIcon(BillingType type);

// The icon tile of a bill: icon name, tile tint and icon colour.
struct TypeLook
{
    QString icon;
    QColor tint;
    QColor color;
};
TypeLook typeLook(BillingType type, bool longReceipt = false);

QString waiveMessage(const Bill &bill);
QString cancelMessage();

// "2 payment(s) recorded: ₹5000 (UPI) on 05 Mar 2026 • ₹1000 (Cash) on 01 Mar 2026".
QString paymentsSummary(const QList<Payment> &payments);
// "₹5000 via UPI".
QString paymentAmountLine(const Payment &payment);
// "05 Mar 2026, 10:00 AM • Ref: UTR123" (no reference part without one).
QString paymentDateLine(const Payment &payment);

// The sentence under the detail's status banner.
QString statusExplanation(const Bill &bill);
// The banner's fill for a status in the light or dark theme.
QColor statusBannerColor(BillStatus status, bool dark);

} // namespace BillTexts
