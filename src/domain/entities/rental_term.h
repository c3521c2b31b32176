#pragma once

#include <QString>
#include <QVariantMap>

// A titled clause of an agreement (table "rental_terms"); it only arrives through the sync pull.
struct RentalTerm
{
    QString id {};
    QString agreementId {};
    QString title {};
    QString description {};
    QString category = QStringLiteral("custom");
    bool isActive = true;

    static RentalTerm fromMap(const QVariantMap &map);
};
