/*
 * Reads an account from a map of loosely typed values and writes it back in one fixed form. The
 * main role is settled first, then the role list, which falls back on it, so a user that was read
 * has at least one role. toMap stores the main role under both "role" and "type", and the list as
 * JSON text that readRoles accepts again. The role questions look at the main role and the list
 * together.
 */
#include "domain/entities/user.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "domain/entities/record_format_error.h"
#include "domain/entities/record_map.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;
using namespace RecordMap;

namespace {

QString anyText(const QVariantMap &map, const QString &key)
{
    // A missing key gives a null variant, so it reads as an empty text just like a stored null; a
    // number such as 42 becomes "42".
    const QVariant value = map.value(key);
    return value.isNull() ? QString() : value.toString();
}

UserRole roleOrPrimary(const QString &text, UserRole primary)
{
    return Enums::parse<UserRole>(text).value_or(primary);
}

QList<UserRole> rolesFromList(const QVariantList &list, UserRole primary)
{
    QList<UserRole> roles;
    // An entry that names no role becomes the main role instead of being dropped, so the result is
    // as long as the list given.
    for (const QVariant &entry : list)
        roles << roleOrPrimary(entry.isNull() ? QString() : entry.toString(), primary);
    return roles;
}

// Accepts a real list, a JSON array as text, or names parted by commas. An empty result means no
// usable list was found, and fromMap then puts the main role in.
QList<UserRole> readRoles(const QVariant &value, UserRole primary)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return rolesFromList(value.toList(), primary);
    if (!isText(value) || value.toString().isEmpty())
        return {};
    const QString text = value.toString();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Plain names are not valid JSON and go on to the comma split below. Text that parses but is
    // no array, such as an object, ends here and is not cut at its commas.
    if (error.error == QJsonParseError::NoError) {
        if (json.isArray())
            return rolesFromList(json.array().toVariantList(), primary);
        return {};
    }
    QList<UserRole> roles;
    for (const QString &piece : text.split(u',')) {
        const QString trimmed = piece.trimmed();
        // Blank pieces are skipped: "a, ,b" gives two entries, not three.
        if (!trimmed.isEmpty())
            roles << roleOrPrimary(trimmed, primary);
    }
    return roles;
}

QString strictOptionalText(const QVariantMap &map, const QString &key, const QString &fallback)
{
    return optionalText(map, key).value_or(fallback);
}

QDateTime lenientDateTime(const QVariantMap &map, const QString &key)
{
    // Without a readable date the current time is taken, so reading such a row twice can give two
    // different times.
    return parseDateTimeValue(map.value(key)).value_or(Platform::clock().now());
}

} // namespace

User User::fromMap(const QVariantMap &map)
{
    User u;
    u.id = anyText(map, u"id"_s);
    u.name = anyText(map, u"name"_s);
    u.email = anyText(map, u"email"_s);
    u.phone = anyText(map, u"phone"_s);

    // The first key with a value decides, even when its text names no role: an unknown "role"
    // gives owner, and "type" is not asked.
    for (const QString &key : { u"role"_s, u"type"_s, u"registration_type"_s }) {
        const QVariant source = map.value(key);
        if (!source.isNull()) {
            u.role = Enums::parse<UserRole>(source.toString()).value_or(UserRole::owner);
            break;
        }
    }
    // Needs u.role already set, since unknown entries take that value.
    u.roles = readRoles(map.value(u"roles"_s), u.role);
    if (u.roles.isEmpty())
        u.roles = { u.role };

    u.status = strictOptionalText(map, u"status"_s, u"active"_s);
    u.profileImageUrl = optionalText(map, u"profile_image_url"_s);
    u.businessName = optionalText(map, u"business_name"_s);
    u.currency = strictOptionalText(map, u"currency"_s, u"INR"_s);
    u.defaultRentDueDay = integer(map, u"default_rent_due_day"_s, 5);
    u.defaultGracePeriodDays = integer(map, u"default_grace_period"_s, 5);
    u.defaultLateFee = real(map, u"default_late_fee"_s, 500.0);
    u.createdAt = lenientDateTime(map, u"created_at"_s);
    u.updatedAt = lenientDateTime(map, u"updated_at"_s);
    return u;
}

QVariantMap User::toMap() const
{
    QJsonArray roleNames;
    for (UserRole r : roles)
        roleNames.append(Enums::stored(r));
    // A user built in code may have no list; its main role is written then, the same list fromMap
    // would fill in.
    if (roleNames.isEmpty())
        roleNames.append(Enums::stored(role));
    return {
        { u"id"_s, id },
        { u"name"_s, name },
        { u"email"_s, email },
        { u"phone"_s, phone },
        { u"role"_s, Enums::stored(role) },
        { u"roles"_s, QString::fromUtf8(QJsonDocument(roleNames).toJson(QJsonDocument::Compact)) },
        { u"type"_s, Enums::stored(role) },
        { u"status"_s, status },
        { u"profile_image_url"_s, textOrNull(profileImageUrl) },
        { u"business_name"_s, textOrNull(businessName) },
        { u"currency"_s, currency },
        { u"default_rent_due_day"_s, integerValue(defaultRentDueDay) },
        { u"default_grace_period"_s, integerValue(defaultGracePeriodDays) },
        { u"default_late_fee"_s, defaultLateFee },
        { u"created_at"_s, formatDateTime(createdAt) },
        { u"updated_at"_s, formatDateTime(updatedAt) },
    };
}

User User::copyWith(const Changes &changes) const
{
    User u = *this;
    // Each unset field keeps its value. The update time does not move by itself: a caller that
    // wants it changed has to pass it.
    u.name = changes.name.value_or(name);
    u.email = changes.email.value_or(email);
    u.phone = changes.phone.value_or(phone);
    u.updatedAt = changes.updatedAt.value_or(updatedAt);
    return u;
}

bool User::isOwner() const
{
    // Both are tested because nothing keeps the main role inside the list: main role owner with a
    // list of only renter is possible.
    return roles.contains(UserRole::owner) || role == UserRole::owner;
}

bool User::isRenter() const
{
    return roles.contains(UserRole::renter) || role == UserRole::renter;
}

bool User::hasMultipleRoles() const
{
    // The second test catches a one-entry list that differs from the main role: owner with a list
    // of only renter counts as having both.
    return roles.size() > 1 || (isOwner() && isRenter());
}

const QStringList &User::columns()
{
    // Built on the first call and kept, so the returned reference stays valid. The names are the
    // keys toMap writes.
    static const QStringList list {
        u"id"_s,
        u"name"_s,
        u"email"_s,
        u"phone"_s,
        u"role"_s,
        u"roles"_s,
        u"type"_s,
        u"status"_s,
        u"profile_image_url"_s,
        u"business_name"_s,
        u"currency"_s,
        u"default_rent_due_day"_s,
        u"default_grace_period"_s,
        u"default_late_fee"_s,
        u"created_at"_s,
        u"updated_at"_s,
    };
    return list;
}
