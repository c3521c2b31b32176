/*
 * Accepts only non-null QString values, so Enums::read falls back for others.
 */
#include "core/constants/enum_meta.h"

bool Enums::isText(const QVariant &value)
{
    return !value.isNull() && value.metaType().id() == QMetaType::QString;
}
