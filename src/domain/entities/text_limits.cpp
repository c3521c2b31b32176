/*
 * Checks record texts against the length limits, in two ways. The check() functions return a
 * message for a single text, and the require() functions throw for a whole record. Each require()
 * lists its record's limited fields as label, text and limit, and a shared loop stops at the first
 * one that is too long. The order in a list therefore decides which field the user hears about
 * first.
 */
#include "domain/entities/text_limits.h"
#include "core/errors/failure.h"
#include "domain/entities/bill.h"
#include "domain/entities/building.h"
#include "domain/entities/custom_service.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"

#include <initializer_list>

namespace {

// One row of a record's check list. It borrows the text by pointer, so the record must outlive the
// call; a null pointer stands for an absent optional text.
struct Field
{
    const char *label;
    const QString *text;
    int limit;
};

Field field(const char *label, const QString &text, int limit)
{
    return { label, &text, limit };
}

// Chosen for optional fields: an empty one becomes a null pointer, which the loop skips, so absent
// texts pass at any limit.
Field field(const char *label, const std::optional<QString> &text, int limit)
{
    return { label, text ? &*text : nullptr, limit };
}

void requireAll(std::initializer_list<Field> fields)
{
    for (const Field &f : fields) {
        // Lengths are QString sizes, that is UTF-16 units, so an emoji outside the basic plane
        // counts as two. A text exactly at the limit passes: 100 is fine for a name, 101 is not.
        if (f.text && f.text->size() > f.limit) {
            // The arguments fill the lowest marker left, so label, limit and size must keep this
            // order: "City is too long: at most 80 characters (95 entered)."
            throw ValidationFailure(QStringLiteral("%1 is too long: at most %2 characters (%3 "
                                                   "entered).")
                                        .arg(QString::fromUtf8(f.label))
                                        .arg(f.limit)
                                        .arg(f.text->size()));
        }
    }
}

} // namespace

std::optional<QString> TextLimits::check(const QString &text, int limit)
{
    // A limit of zero or less means no limit here, unlike in the loop above, which compares with
    // whatever limit it is given.
    if (limit <= 0 || text.size() <= limit)
        return std::nullopt;
    return QStringLiteral("Too long: at most %1 characters (%2 entered).")
        .arg(limit)
        .arg(text.size());
}

std::optional<QString> TextLimits::check(const std::optional<QString> &text, int limit)
{
    // An absent text has no length to exceed, so it gives no message.
    return text ? check(*text, limit) : std::nullopt;
}

void TextLimits::require(const Property &p)
{
    requireAll({ field("Property name", p.name, name), field("Address", p.address, address),
        field("City", p.city, place), field("State", p.state, place),
        field("PIN code", p.pinCode, code), field("Landmark", p.landmark, place),
        field("Description", p.description, notes), field("Notes", p.notes, notes) });
}

void TextLimits::require(const Building &b)
{
    requireAll(
        { field("Building name", b.name, name), field("Block number", b.buildingNumber, code),
            field("Description", b.description, notes), field("Notes", b.notes, notes) });
}

void TextLimits::require(const Unit &u)
{
    requireAll({ field("Unit number", u.unitNumber, code),
        field("Description", u.description, notes), field("Notes", u.notes, notes) });
}

void TextLimits::require(const Tenant &t)
{
    // The labels are shown to the user as they stand. Phone numbers and e-mail addresses share one
    // limit, and the ID number takes the short one used for codes.
    requireAll({ field("Full name", t.fullName, name), field("Phone number", t.phone, contact),
        field("E-mail address", t.email, contact),
        field("Permanent address", t.permanentAddress, address),
        field("ID number", t.idNumber, code),
        field("Emergency contact name", t.emergencyContactName, name),
        field("Emergency contact phone", t.emergencyContactPhone, contact),
        field("Occupation", t.occupation, place), field("Notes", t.notes, notes) });
}

void TextLimits::require(const TenancyAgreement &a)
{
    requireAll({ field("Terms & conditions", a.termsText, terms), field("Notes", a.notes, notes) });
}

void TextLimits::require(const CustomService &s)
{
    requireAll({ field("Service name", s.name, name), field("Description", s.description, notes) });
}

void TextLimits::require(const Payment &p)
{
    requireAll(
        { field("Reference", p.referenceNumber, reference), field("Notes", p.notes, notes) });
}

void TextLimits::require(const Bill &b)
{
    // Only the notes are checked for a bill.
    requireAll({ field("Notes", b.notes, notes) });
}
