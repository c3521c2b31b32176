#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/user.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <optional>

// The account server's user object as this application's user: the primary role and the list of
// roles, the "API_" identifier, the profile fields and the defaults a new user starts with.
class ServerUserMapping
{
public:
    // What the registration form gave, for what a registration reply leaves out.
    struct Registered
    {
        QString name;
        QString email;
        std::optional<QString> phone;
        std::optional<QString> businessName;
        QStringList roles;
    };

    struct Mapped
    {
        User user;
        // The primary role as the server wrote it, in small letters ("owner" when none).
        QString roleText;
    };

    // Throws std::invalid_argument for an object without a server id outside a registration.
    static Mapped fromServer(const QJsonObject &object, const std::optional<Registered> &registered,
        const QDateTime &now);

    // The server's own identifier of the user; absent when the object has none (or an empty one),
    // which must never become a shared fallback identity.
    static std::optional<QString> serverId(const QJsonObject &object);

    // A JSON value as text: strings as they are, whole numbers without a fraction.
    static QString jsonText(const QJsonValue &value);
    static bool isPresent(const QJsonValue &value);
    static QString roleName(UserRole role);
    // Each entry naming a role becomes that role, any other the primary role; a role is listed
    // once.
    static QList<UserRole> readRoles(const QJsonArray &list, UserRole primary);
};
