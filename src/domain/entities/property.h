#pragma once

#include "domain/entities/kept_texts.h"
#include "domain/entities/record_row.h"

#include "core/constants/domain_enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// One property of the owner (table "properties").
struct Property
{
    QString id {};
    QString ownerId {};
    QString name {};
    PropertyType type = PropertyType::apartment;
    QString address {};
    QString city {};
    QString state {};
    QString pinCode {};
    std::optional<QString> landmark {};
    std::optional<QString> description {};
    std::optional<QString> notes {};
    bool isArchived = false;
    QDateTime createdAt {};
    QDateTime updatedAt {};
    // Enumeration texts that named no value, written back as they were.
    KeptTexts keptTexts {};

    struct Changes
    {
        std::optional<QString> name {};
        std::optional<PropertyType> type {};
        std::optional<QString> address {};
        std::optional<QString> city {};
        std::optional<QString> state {};
        std::optional<QString> pinCode {};
        std::optional<QString> landmark {};
        std::optional<QString> description {};
        std::optional<QDateTime> updatedAt {};
    };

    static Property fromMap(const QVariantMap &map);
    // The same reader over a statement's row (or any RecordRow).
    static Property fromRow(const RecordRow &row);
    QVariantMap toMap() const;
    Property copyWith(const Changes &changes) const;
    QString fullAddress() const;

    // The table's columns in table order.
    static const QStringList &columns();

    // Every field the same (date-times: the same moment).
    bool operator==(const Property &) const = default;
};
