/*
 * Declares the tenant record as a plain value, with a companion set of optional edits and
 * conversions to and from database rows. Fields that may be null in the table are std::optional,
 * and the others must be present when a row is read. Edits do not alter a record but return a
 * changed copy.
 */
#pragma once

#include "domain/entities/kept_texts.h"
#include "domain/entities/record_row.h"

#include "core/constants/domain_enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// A tenant (table "tenants").
struct Tenant
{
    QString id {};
    std::optional<QString> userId {};
    QString fullName {};
    QString phone {};
    QString email {};
    std::optional<QDateTime> dateOfBirth {};
    std::optional<QString> permanentAddress {};
    // Also the value of a new tenant whose ID type was never set.
    IdType idType = IdType::aadhar;
    std::optional<QString> idNumber {};
    std::optional<QString> emergencyContactName {};
    std::optional<QString> emergencyContactPhone {};
    std::optional<QString> occupation {};
    TenantStatus status = TenantStatus::active;
    std::optional<QString> notes {};
    // Both times start out invalid, and toMap() refuses an invalid one, so set them before writing
    // a tenant built by hand.
    QDateTime createdAt {};
    QDateTime updatedAt {};
    // Enumeration texts that named no value, written back as they were.
    KeptTexts keptTexts {};

    // One optional per editable field; an empty one leaves the field alone. The id, user id and
    // creation time are absent because an edit keeps them.
    struct Changes
    {
        std::optional<QString> fullName {};
        std::optional<QString> phone {};
        std::optional<QString> email {};
        std::optional<QDateTime> dateOfBirth {};
        std::optional<QString> permanentAddress {};
        std::optional<IdType> idType {};
        std::optional<QString> idNumber {};
        std::optional<QString> emergencyContactName {};
        std::optional<QString> emergencyContactPhone {};
        std::optional<QString> occupation {};
        std::optional<TenantStatus> status {};
        std::optional<QString> notes {};
        std::optional<QDateTime> updatedAt {};
    };

    static Tenant fromMap(const QVariantMap &map);
    // The same reader over a statement's row (or any RecordRow).
    static Tenant fromRow(const RecordRow &row);
    QVariantMap toMap() const;
    Tenant copyWith(const Changes &changes) const;

    static const QStringList &columns();

    // Every field the same (date-times: the same moment).
    bool operator==(const Tenant &) const = default;
};
