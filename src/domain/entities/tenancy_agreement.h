#pragma once

#include "domain/entities/kept_texts.h"
#include "domain/entities/record_row.h"

#include "core/constants/domain_enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// A lease that lets a unit to a tenant (table "tenancy_agreements"). Its status changes only
// through the agreement repository's status update.
struct TenancyAgreement
{
    QString id {};
    QString tenantId {};
    QString propertyId {};
    std::optional<QString> buildingId {};
    QString unitId {};
    QDateTime startDate {};
    QDateTime endDate {};
    double monthlyRent = 0.0;
    double securityDeposit = 0.0;
    int rentDueDay = 5;
    int gracePeriodDays = 5;
    LateFeeType lateFeeType = LateFeeType::fixed;
    double lateFeeAmount = 500.0;
    double rentIncreasePercent = 5.0;
    int rentIncreaseInterval = 12;
    PaymentFrequency paymentFrequency = PaymentFrequency::monthly;
    DepositStatus depositStatus = DepositStatus::received;
    AgreementStatus status = AgreementStatus::active;
    std::optional<QString> termsText {};
    std::optional<QString> notes {};
    QDateTime createdAt {};
    QDateTime updatedAt {};
    // Enumeration texts that named no value, written back as they were.
    KeptTexts keptTexts {};

    struct Changes
    {
        std::optional<QDateTime> startDate {};
        std::optional<QDateTime> endDate {};
        std::optional<double> monthlyRent {};
        std::optional<double> securityDeposit {};
        std::optional<int> rentDueDay {};
        std::optional<int> gracePeriodDays {};
        std::optional<double> lateFeeAmount {};
        std::optional<QString> termsText {};
        std::optional<QString> notes {};
        std::optional<QDateTime> updatedAt {};
    };

    static TenancyAgreement fromMap(const QVariantMap &map);
    // The same reader over a statement's row (or any RecordRow).
    static TenancyAgreement fromRow(const RecordRow &row);
    QVariantMap toMap() const;
    TenancyAgreement copyWith(const Changes &changes) const;

    static const QStringList &columns();

    // Every field the same (date-times: the same moment).
    bool operator==(const TenancyAgreement &) const = default;
};
