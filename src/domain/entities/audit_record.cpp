/*
 * Converts an audit record to a map of column values and names the columns of its table; there is
 * no conversion back, as the records are only written.
 */
#include "domain/entities/audit_record.h"

#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;
using namespace RecordMap;

QVariantMap AuditRecord::toMap() const
{
    return {
        { u"id"_s, id },
        { u"user_id"_s, userId },
        { u"action"_s, Enums::stored(action) },
        { u"entity_name"_s, entityName },
        { u"entity_id"_s, entityId },
        { u"old_value"_s, textOrNull(oldValue) },
        { u"new_value"_s, textOrNull(newValue) },
        { u"description"_s, description },
        { u"timestamp"_s, formatDateTime(timestamp) },
    };
}

const QStringList &AuditRecord::columns()
{
    // Has to name the same columns as the keys of toMap, so a column added to one belongs in the
    // other too.
    static const QStringList list { u"id"_s, u"user_id"_s, u"action"_s, u"entity_name"_s,
        u"entity_id"_s, u"old_value"_s, u"new_value"_s, u"description"_s, u"timestamp"_s };
    return list;
}
