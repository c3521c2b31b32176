/*
 * Builds rental terms from a row map or a statement's row, both through one reader, so defaults
 * cannot differ between the two sources.
 */
#include "domain/entities/rental_term.h"

#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;
using namespace RecordMap;

RentalTerm RentalTerm::fromMap(const QVariantMap &map)
{
    return fromRow(map);
}

RentalTerm RentalTerm::fromRow(const RecordRow &map)
{
    RentalTerm t;
    t.id = requiredText(map, u"id"_s);
    t.agreementId = requiredText(map, u"agreement_id"_s);
    t.title = requiredText(map, u"title"_s);
    t.description = requiredText(map, u"description"_s);
    t.category = optionalText(map, u"category"_s).value_or(u"custom"_s);
    const auto active = flag(map, u"is_active"_s);
    // Missing or null counts as active; otherwise only 1 does, so 0 and 2 both give inactive.
    t.isActive = !active || *active == 1;
    return t;
}
