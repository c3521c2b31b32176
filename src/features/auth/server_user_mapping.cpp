/*
 * Turns the account server's JSON user into a User, filling what is left out from the registration
 * form or from fixed defaults. fromServer() settles the primary role first, because readRoles()
 * falls back on it, then the role list, the id and the profile. Values are read through
 * isPresent() and jsonText(), so a null counts as missing and a number can stand where text is
 * expected.
 */
#include "features/auth/server_user_mapping.h"

#include "core/network/json_body.h"

#include <stdexcept>

ServerUserMapping::Mapped ServerUserMapping::fromServer(
    const QJsonObject &object, const std::optional<Registered> &registered, const QDateTime &now)
{
    QString roleText = QStringLiteral("owner");
    // The first key with a value wins, and a null is passed over: {"role": null, "type": "Renter"}
    // gives "renter" after lowering the case.
    for (const char *key : { "role", "type", "registration_type" }) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (isPresent(value)) {
            roleText = jsonText(value);
            break;
        }
    }
    roleText = roleText.toLower();
    // Any word other than "renter" maps to owner, while roleText keeps the server's own word:
    // "admin" yields the owner role with the text "admin".
    const UserRole primary
        = roleText == QLatin1String("renter") ? UserRole::renter : UserRole::owner;

    QList<UserRole> roles;
    const QJsonValue rolesValue = object.value(QLatin1String("roles"));
    // A list from the server comes first. The form's roles count only when the key is missing
    // altogether; a "roles" that is null or not an array leaves the list empty for the step below.
    if (rolesValue.isArray())
        roles = readRoles(rolesValue.toArray(), primary);
    else if (registered && !object.contains(QLatin1String("roles")))
        roles = readRoles(QJsonArray::fromStringList(registered->roles), primary);
    // Ensures that a mapped user has at least one role.
    if (roles.isEmpty())
        roles = { primary };

    const auto textOr = [&object](const char *key, const QString &fallback) {
        const QJsonValue value = object.value(QLatin1String(key));
        return isPresent(value) ? jsonText(value) : fallback;
    };

    User user;
    // Only a registration may go without a server id; the current time in milliseconds then takes
    // its place. Elsewhere the object is refused.
    if (const std::optional<QString> id = serverId(object))
        user.id = QStringLiteral("API_") + *id;
    else if (registered)
        user.id = QStringLiteral("API_") + QString::number(now.toMSecsSinceEpoch());
    else
        throw std::invalid_argument("the server's user has no id");
    user.name = textOr("name", registered ? registered->name : QString());
    user.email = textOr("email", registered ? registered->email : QString());
    user.phone = textOr("phone", registered ? registered->phone.value_or(QString()) : QString());
    user.role = primary;
    user.roles = roles;

    // A missing or non-object profile becomes an empty object, so the lookups below find nothing
    // and take their fallbacks.
    const QJsonObject profile = object.value(QLatin1String("profile")).toObject();
    const QJsonValue businessName = profile.value(QLatin1String("business_name"));
    if (isPresent(businessName))
        user.businessName = jsonText(businessName);
    else if (registered)
        user.businessName = registered->businessName;
    else
        user.businessName = QStringLiteral("Property Management");
    const QJsonValue currency = profile.value(QLatin1String("currency"));
    user.currency = isPresent(currency) ? jsonText(currency) : QStringLiteral("INR");

    user.status = QStringLiteral("active");
    user.defaultRentDueDay = 5;
    user.defaultGracePeriodDays = 5;
    user.defaultLateFee = 500;
    user.createdAt = now;
    user.updatedAt = now;
    user.profileImageUrl.reset();
    return { user, roleText };
}

std::optional<QString> ServerUserMapping::serverId(const QJsonObject &object)
{
    const QJsonValue id = object.value(QLatin1String("id"));
    if (!isPresent(id))
        return std::nullopt;
    // An id of spaces only is treated like a missing one.
    const QString text = jsonText(id).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString ServerUserMapping::jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // A whole number is printed as an integer, so an id of 42 becomes "42" and not an exponent
        // form when large. Others get 17 significant digits, enough to restore the same double.
        const double number = value.toDouble();
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(JsonBody::encodeValue(value));
    default:
        return QString();
    }
}

bool ServerUserMapping::isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

QString ServerUserMapping::roleName(UserRole role)
{
    return role == UserRole::renter ? QStringLiteral("renter") : QStringLiteral("owner");
}

QList<UserRole> ServerUserMapping::readRoles(const QJsonArray &list, UserRole primary)
{
    QList<UserRole> roles;
    for (const QJsonValue &item : list) {
        const QString text = jsonText(item);
        const UserRole role = text == QLatin1String("owner") ? UserRole::owner
            : text == QLatin1String("renter")                ? UserRole::renter
                                                             : primary;
        // Checked after mapping, so different words can merge: ["owner", "admin"] with owner as
        // primary gives a single owner.
        if (!roles.contains(role))
            roles << role;
    }
    return roles;
}
