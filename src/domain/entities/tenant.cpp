/*
 * Maps tenant records to and from table rows and applies partial edits to a copy. Reading goes
 * through fromRow() for both kinds of source, and toMap() is its inverse, with unknown enumeration
 * texts kept on reading and put back on writing. Some columns are named differently from their
 * fields, so the key texts here are the only link between the two.
 */
#include "domain/entities/tenant.h"

#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;
using namespace RecordMap;

Tenant Tenant::fromMap(const QVariantMap &map)
{
    return fromRow(map);
}

Tenant Tenant::fromRow(const RecordRow &map)
{
    Tenant t;
    t.id = requiredText(map, u"id"_s);
    t.userId = optionalText(map, u"user_id"_s);
    t.fullName = requiredText(map, u"full_name"_s);
    t.phone = requiredText(map, u"phone"_s);
    t.email = requiredText(map, u"email"_s);
    // Absent or null leaves the birth date empty, while the two times at the end must be present.
    t.dateOfBirth = optionalDateTime(map, u"date_of_birth"_s);
    // The column is "address", not the field's name; the emergency contact's columns are shortened
    // too, to "emergency_name" and "emergency_phone".
    t.permanentAddress = optionalText(map, u"address"_s);
    // Uses the kept texts of the tenant being built, so an unknown ID type is still there when
    // toMap() runs.
    t.idType = t.keptTexts.read<IdType>(map, u"id_type"_s);
    t.idNumber = optionalText(map, u"id_number"_s);
    t.emergencyContactName = optionalText(map, u"emergency_name"_s);
    t.emergencyContactPhone = optionalText(map, u"emergency_phone"_s);
    t.occupation = optionalText(map, u"occupation"_s);
    t.status = t.keptTexts.read<TenantStatus>(map, u"status"_s);
    t.notes = optionalText(map, u"notes"_s);
    t.createdAt = requiredDateTime(map, u"created_at"_s);
    t.updatedAt = requiredDateTime(map, u"updated_at"_s);
    return t;
}

QVariantMap Tenant::toMap() const
{
    QVariantMap map {
        { u"id"_s, id },
        { u"user_id"_s, textOrNull(userId) },
        { u"full_name"_s, fullName },
        { u"phone"_s, phone },
        { u"email"_s, email },
        { u"date_of_birth"_s, dateTimeOrNull(dateOfBirth) },
        { u"address"_s, textOrNull(permanentAddress) },
        { u"id_type"_s, Enums::stored(idType) },
        { u"id_number"_s, textOrNull(idNumber) },
        { u"emergency_name"_s, textOrNull(emergencyContactName) },
        { u"emergency_phone"_s, textOrNull(emergencyContactPhone) },
        { u"occupation"_s, textOrNull(occupation) },
        { u"status"_s, Enums::stored(status) },
        { u"notes"_s, textOrNull(notes) },
        { u"created_at"_s, formatDateTime(createdAt) },
        { u"updated_at"_s, formatDateTime(updatedAt) },
    };
    // Must follow the filling of the map, where the enumerations have just been stored under the
    // fallback value for any text that was not recognised.
    keptTexts.restore(map);
    return map;
}

Tenant Tenant::copyWith(const Changes &changes) const
{
    Tenant t = *this;
    t.fullName = changes.fullName.value_or(fullName);
    t.phone = changes.phone.value_or(phone);
    t.email = changes.email.value_or(email);
    // Optional fields are assigned only when a change is given. With no change the old value
    // stays, null included, so an edit cannot reset one of them to null.
    if (changes.dateOfBirth)
        t.dateOfBirth = changes.dateOfBirth;
    if (changes.permanentAddress)
        t.permanentAddress = changes.permanentAddress;
    t.idType = changes.idType.value_or(idType);
    if (changes.idNumber)
        t.idNumber = changes.idNumber;
    if (changes.emergencyContactName)
        t.emergencyContactName = changes.emergencyContactName;
    if (changes.emergencyContactPhone)
        t.emergencyContactPhone = changes.emergencyContactPhone;
    if (changes.occupation)
        t.occupation = changes.occupation;
    t.status = changes.status.value_or(status);
    if (changes.notes)
        t.notes = changes.notes;
    // Stays at the old time unless the caller supplies a new one.
    t.updatedAt = changes.updatedAt.value_or(updatedAt);
    return t;
}

const QStringList &Tenant::columns()
{
    // The sixteen keys of toMap() in table order; a new column goes into fromRow(), toMap() and
    // this list.
    static const QStringList list {
        u"id"_s,
        u"user_id"_s,
        u"full_name"_s,
        u"phone"_s,
        u"email"_s,
        u"date_of_birth"_s,
        u"address"_s,
        u"id_type"_s,
        u"id_number"_s,
        u"emergency_name"_s,
        u"emergency_phone"_s,
        u"occupation"_s,
        u"status"_s,
        u"notes"_s,
        u"created_at"_s,
        u"updated_at"_s,
    };
    return list;
}
