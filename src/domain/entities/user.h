#pragma once

#include "core/constants/domain_enums.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// An account: the signed-in owner or renter, or the renter account made for a tenant
// (table "users", never synchronised). Its reader is lenient: it accepts what older rows and
// the server put there.
struct User
{
    QString id {};
    QString name {};
    QString email {};
    QString phone {};
    UserRole role = UserRole::owner;
    QList<UserRole> roles {};
    QString status = QStringLiteral("active");
    std::optional<QString> profileImageUrl {};
    std::optional<QString> businessName {};
    QString currency = QStringLiteral("INR");
    int defaultRentDueDay = 5;
    int defaultGracePeriodDays = 5;
    double defaultLateFee = 500.0;
    QDateTime createdAt {};
    QDateTime updatedAt {};

    // The tenant form keeps the renter account's contact data in step with the tenant.
    struct Changes
    {
        std::optional<QString> name {};
        std::optional<QString> email {};
        std::optional<QString> phone {};
        std::optional<QDateTime> updatedAt {};
    };

    static User fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    User copyWith(const Changes &changes) const;

    bool isOwner() const;
    bool isRenter() const;
    bool hasMultipleRoles() const;

    static const QStringList &columns();
};
