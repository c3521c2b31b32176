#include "core/utils/id_generator.h"

#include <QUuid>

QString IdGenerator::generate(const QString &prefix)
{
    // The first 12 hex digits of a version-4 UUID come before its version digit: all random.
    const QString digits = QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
    if (prefix.isEmpty())
        return digits;
    return prefix.toUpper() + QLatin1Char('_') + digits;
}
