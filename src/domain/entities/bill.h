#pragma once

#include "domain/entities/kept_texts.h"
#include "domain/entities/record_row.h"

#include "core/constants/domain_enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// One charge under an agreement for a billing period (table "bills"). The record keeps the
// amounts it is given; the rules between them belong to the billing engine and payments.
struct Bill
{
    QString id {};
    QString agreementId {};
    QString tenantId {};
    QString propertyId {};
    QString unitId {};
    BillingType billingType = BillingType::rent;
    std::optional<QString> serviceId {};
    std::optional<QString> serviceName {};
    QString billingPeriod {};
    QDateTime dueDate {};
    double baseAmount = 0.0;
    double adjustments = 0.0;
    double totalAmount = 0.0;
    double paidAmount = 0.0;
    double remainingAmount = 0.0;
    BillStatus status = BillStatus::due;
    std::optional<double> meterPreviousReading {};
    std::optional<double> meterCurrentReading {};
    std::optional<double> meterUnitsConsumed {};
    std::optional<double> meterRatePerUnit {};
    std::optional<QString> notes {};
    QDateTime createdAt {};
    QDateTime updatedAt {};
    // The billing type and status texts that named no value, written back as they were.
    KeptTexts keptTexts {};

    // Every caller gives status, remainingAmount and updatedAt.
    struct Changes
    {
        std::optional<BillStatus> status {};
        std::optional<double> remainingAmount {};
        std::optional<QDateTime> updatedAt {};
        std::optional<double> baseAmount {};
        std::optional<double> adjustments {};
        std::optional<double> totalAmount {};
        std::optional<double> paidAmount {};
        std::optional<QDateTime> dueDate {};
        std::optional<double> meterPreviousReading {};
        std::optional<double> meterCurrentReading {};
        std::optional<double> meterUnitsConsumed {};
        std::optional<double> meterRatePerUnit {};
        std::optional<QString> notes {};
    };

    static Bill fromMap(const QVariantMap &map);
    // The same reader over a statement's row (or any RecordRow).
    static Bill fromRow(const RecordRow &row);
    QVariantMap toMap() const;
    Bill copyWith(const Changes &changes) const;

    // The stored billing type: "svc_" and the service for a service bill, else the type's name.
    QString storedBillingType() const;

    // Lenient: trimmed, any case, "canceled", anything with "partial"; otherwise due.
    static BillStatus parseBillStatus(const QVariant &value);
    // The stored status named no status and reads as due.
    bool hasUnknownStatus() const { return keptTexts.has(QStringLiteral("status")); }

    static const QStringList &columns();

    // Every field the same (date-times: the same moment).
    bool operator==(const Bill &) const = default;
};

// Its members hold no pointers into themselves, so lists move bills by copying bytes: growing a
// list of thousands of bills (a dues run) then costs no per-bill work on the event loop.
Q_DECLARE_TYPEINFO(Bill, Q_RELOCATABLE_TYPE);
