#pragma once

#include <QString>

// Identifiers of new records: an upper-case prefix, "_" and 12 random lower-case hex digits.
class IdGenerator
{
public:
    IdGenerator() = delete;

    // Without a prefix (or with an empty one) the 12 digits alone.
    static QString generate(const QString &prefix = QString());

    static QString property() { return generate(QStringLiteral("PROP")); }
    static QString building() { return generate(QStringLiteral("BLDG")); }
    static QString unit() { return generate(QStringLiteral("UNIT")); }
    static QString unitService() { return generate(QStringLiteral("USVC")); }
    static QString service() { return generate(QStringLiteral("SVC")); }
    static QString tenant() { return generate(QStringLiteral("TNT")); }
    static QString user() { return generate(QStringLiteral("USR")); }
    static QString agreement() { return generate(QStringLiteral("AGR")); }
    static QString bill() { return generate(QStringLiteral("BILL")); }
    static QString payment() { return generate(QStringLiteral("PAY")); }
    static QString audit() { return generate(QStringLiteral("AUD")); }
};
