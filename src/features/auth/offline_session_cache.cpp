/*
 * Keeps the last signed-in user as JSON text in the preferences, next to the active user id, so
 * that a session can start without the server. cacheText and restore are two halves of one format:
 * a key changed in one must change in the other. Writes that fail throw a Failure, which undoes a
 * sign-in in progress, while clear reports failure through its result.
 */
#include "features/auth/offline_session_cache.h"

#include "core/errors/failure.h"
#include "core/network/json_body.h"
#include "core/network/token_store.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"

#include <QJsonDocument>
#include <stdexcept>

namespace {

Preferences &preferences()
{
    return Platform::preferences();
}

} // namespace

QString OfflineSessionCache::userCacheKey()
{
    return QStringLiteral("auth_user_cache");
}

QString OfflineSessionCache::activeUserIdKey()
{
    return QStringLiteral("active_user_id");
}

QString OfflineSessionCache::activeUserId()
{
    return preferences().getString(activeUserIdKey()).value_or(QString());
}

void OfflineSessionCache::setActiveUserId(const QString &userId)
{
    if (!preferences().setString(activeUserIdKey(), userId))
        throw Failure(TokenStore::unwritableMessage());
}

void OfflineSessionCache::storeUser(const ServerUserMapping::Mapped &mapped, bool full)
{
    if (!preferences().setString(userCacheKey(), cacheText(mapped, full)))
        throw Failure(TokenStore::unwritableMessage());
}

bool OfflineSessionCache::clear()
{
    // Removed in separate statements so that a failure on the first key does not skip the second.
    const bool user = preferences().remove(userCacheKey());
    const bool active = preferences().remove(activeUserIdKey());
    return user && active;
}

// The short form omits phone, business_name and currency. A user restored from it gets an empty
// phone, "Property Management" and "INR" instead.
QString OfflineSessionCache::cacheText(const ServerUserMapping::Mapped &mapped, bool full)
{
    const User &user = mapped.user;
    QJsonArray roles;
    for (UserRole role : user.roles)
        roles.append(ServerUserMapping::roleName(role));
    QList<JsonBody::Member> members { { QStringLiteral("id"), user.id },
        { QStringLiteral("name"), user.name }, { QStringLiteral("email"), user.email } };
    if (full)
        members.append({ QStringLiteral("phone"), user.phone });
    members.append({ QStringLiteral("role"), mapped.roleText });
    members.append({ QStringLiteral("roles"), roles });
    if (full) {
        members.append({ QStringLiteral("business_name"),
            user.businessName ? QJsonValue(*user.businessName) : QJsonValue() });
        members.append({ QStringLiteral("currency"), user.currency });
    }
    return QString::fromUtf8(JsonBody::orderedObject(members).encode());
}

std::optional<User> OfflineSessionCache::restore(const QDateTime &now)
{
    const QString cached = preferences().getString(userCacheKey()).value_or(QString());
    // No cache is an ordinary case and gives nullopt. Text that is not a JSON object throws, and
    // checkAuthStatus catches that and goes on to the token.
    if (cached.isEmpty())
        return std::nullopt;
    const QString activeId = activeUserId();
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(cached.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("the cached user is not a JSON object");
    const QJsonObject object = document.object();
    const auto textOr = [&object](const char *key, const QString &fallback) {
        const QJsonValue value = object.value(QLatin1String(key));
        return ServerUserMapping::isPresent(value) ? ServerUserMapping::jsonText(value) : fallback;
    };
    // Case is ignored and anything but "renter" counts as owner: "Renter" gives renter, "tenant"
    // gives owner.
    const UserRole primary
        = textOr("role", QStringLiteral("owner")).toLower() == QLatin1String("renter")
        ? UserRole::renter
        : UserRole::owner;
    QList<UserRole> roles;
    if (object.value(QLatin1String("roles")).isArray())
        roles
            = ServerUserMapping::readRoles(object.value(QLatin1String("roles")).toArray(), primary);
    // Keeps the role list from being empty, so the user holds at least the primary role.
    if (roles.isEmpty())
        roles = { primary };

    User user;
    // The id chooses which database is opened, so it must not be missing: the cached id comes
    // first, then the stored active id, then a fixed name.
    user.id = textOr("id", activeId.isEmpty() ? QStringLiteral("offline_user") : activeId);
    user.name = textOr("name", QStringLiteral("User"));
    user.email = textOr("email", QString());
    user.phone = textOr("phone", QString());
    user.role = primary;
    user.roles = roles;
    user.businessName = textOr("business_name", QStringLiteral("Property Management"));
    user.currency = textOr("currency", QStringLiteral("INR"));
    // Status and times are not part of the cache. Both times are the moment of restoring, not when
    // the account was made.
    user.status = QStringLiteral("active");
    user.createdAt = now;
    user.updatedAt = now;
    return user;
}
