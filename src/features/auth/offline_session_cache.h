#pragma once

#include "features/auth/server_user_mapping.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The signed-in user kept in the preferences, so that a session is restored at start-up without
// the server: the active user's id and a JSON copy of the user, written after each sign-in and
// removed at sign-out.
class OfflineSessionCache
{
public:
    static QString userCacheKey();
    static QString activeUserIdKey();

    static QString activeUserId();
    static void setActiveUserId(const QString &userId);
    // The copy of the user; `full` adds the phone, the business name and the currency.
    static void storeUser(const ServerUserMapping::Mapped &mapped, bool full);
    // False when the preferences could not be written.
    static bool clear();

    // The cached user as the session restores it, or none when nothing is cached. Its id is the
    // cached one, else the active user's, else "offline_user". A cache that is not a JSON object
    // throws.
    static std::optional<User> restore(const QDateTime &now);

    static QString cacheText(const ServerUserMapping::Mapped &mapped, bool full);
};
