#pragma once

#include "domain/entities/kept_texts.h"
#include "domain/entities/record_row.h"

#include "core/constants/domain_enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// A payment against one bill (table "payments"). Not edited once made, so no copyWith.
struct Payment
{
    QString id {};
    QString billId {};
    QString agreementId {};
    QString tenantId {};
    double amount = 0.0;
    QDateTime paymentDate {};
    PaymentMethod paymentMethod = PaymentMethod::cash;
    std::optional<QString> referenceNumber {};
    std::optional<QString> receiptNumber {};
    std::optional<QString> notes {};
    bool isReversed = false;
    std::optional<QString> reversalReason {};
    QDateTime createdAt {};
    QDateTime updatedAt {};
    // Enumeration texts that named no value, written back as they were.
    KeptTexts keptTexts {};

    static Payment fromMap(const QVariantMap &map);
    // The same reader over a statement's row (or any RecordRow).
    static Payment fromRow(const RecordRow &row);
    QVariantMap toMap() const;

    static const QStringList &columns();

    // Every field the same (date-times: the same moment).
    bool operator==(const Payment &) const = default;
};
