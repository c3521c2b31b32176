#pragma once

#include "domain/entities/record_row.h"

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
    // The same reader over a statement's row (or any RecordRow).
    static RentalTerm fromRow(const RecordRow &row);
};
