#pragma once

#include "domain/entities/kept_texts.h"
#include "domain/entities/record_row.h"

#include "core/constants/domain_enums.h"
#include "domain/entities/unit_service.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// A rentable unit of a property, optionally in one of its buildings (table "units"). The unit
// services live in their own table; the repository attaches them.
struct Unit
{
    QString id {};
    QString propertyId {};
    std::optional<QString> buildingId {};
    QString unitNumber {};
    int floor = 0;
    UnitType unitType = UnitType::bhk2;
    int bedrooms = 1;
    int bathrooms = 1;
    double areaSqFt = 0.0;
    FurnishingStatus furnishingStatus = FurnishingStatus::unfurnished;
    double monthlyRent = 0.0;
    double securityDeposit = 0.0;
    UnitStatus status = UnitStatus::available;
    std::optional<QString> description {};
    std::optional<QString> notes {};
    QList<UnitService> services {};
    QDateTime createdAt {};
    QDateTime updatedAt {};
    // Enumeration texts that named no value, written back as they were.
    KeptTexts keptTexts {};

    struct Changes
    {
        std::optional<QList<UnitService>> services {};
        std::optional<QString> propertyId {};
        std::optional<QString> buildingId {};
        std::optional<QString> unitNumber {};
        std::optional<int> floor {};
        std::optional<UnitType> unitType {};
        std::optional<int> bedrooms {};
        std::optional<int> bathrooms {};
        std::optional<double> areaSqFt {};
        std::optional<FurnishingStatus> furnishingStatus {};
        std::optional<double> monthlyRent {};
        std::optional<double> securityDeposit {};
        std::optional<UnitStatus> status {};
        std::optional<QString> description {};
        std::optional<QDateTime> updatedAt {};
    };

    static Unit fromMap(const QVariantMap &map);
    // The same reader over a statement's row (or any RecordRow).
    static Unit fromRow(const RecordRow &row);
    // The row of the units table: the services are not part of it.
    QVariantMap toMap() const;
    Unit copyWith(const Changes &changes) const;

    static const QStringList &columns();

    // Every field the same (date-times: the same moment).
    bool operator==(const Unit &) const = default;
};
