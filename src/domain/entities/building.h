#pragma once

#include "domain/entities/record_row.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// A building or block of a property (table "buildings").
struct Building
{
    QString id {};
    QString propertyId {};
    QString name {};
    std::optional<QString> buildingNumber {};
    int totalFloors = 1;
    std::optional<QString> description {};
    std::optional<QString> notes {};
    bool isArchived = false;
    QDateTime createdAt {};
    QDateTime updatedAt {};

    struct Changes
    {
        std::optional<QString> name {};
        std::optional<QString> buildingNumber {};
        std::optional<int> totalFloors {};
        std::optional<QString> description {};
        std::optional<QDateTime> updatedAt {};
    };

    static Building fromMap(const QVariantMap &map);
    // The same reader over a statement's row (or any RecordRow).
    static Building fromRow(const RecordRow &row);
    QVariantMap toMap() const;
    Building copyWith(const Changes &changes) const;

    static const QStringList &columns();

    // Every field the same (date-times: the same moment).
    bool operator==(const Building &) const = default;
};
