#pragma once

#include "domain/entities/kept_texts.h"
#include "domain/entities/record_row.h"

#include "core/constants/domain_enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// An entry of the service catalogue (table "custom_services").
struct CustomService
{
    QString id {};
    QString name {};
    double cost = 0.0;
    ServiceCostingInterval defaultInterval = ServiceCostingInterval::monthly;
    std::optional<QString> description {};
    bool isActive = true;
    QDateTime createdAt {};
    QDateTime updatedAt {};
    // Enumeration texts that named no value, written back as they were.
    KeptTexts keptTexts {};

    struct Changes
    {
        std::optional<QString> name {};
        std::optional<double> cost {};
        std::optional<ServiceCostingInterval> defaultInterval {};
        std::optional<QString> description {};
        std::optional<bool> isActive {};
        std::optional<QDateTime> updatedAt {};
    };

    static CustomService fromMap(const QVariantMap &map);
    // The same reader over a statement's row (or any RecordRow).
    static CustomService fromRow(const RecordRow &row);
    QVariantMap toMap() const;
    CustomService copyWith(const Changes &changes) const;

    static const QStringList &columns();

    // Every field the same (date-times: the same moment).
    bool operator==(const CustomService &) const = default;
};
