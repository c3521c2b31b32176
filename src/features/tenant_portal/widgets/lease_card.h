#pragma once

#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/unit.h"

#include <QWidget>
#include <optional>

// The renter's current lease: unit, property and city, monthly rent with its due day, deposit
// and lease period, in white on the blue gradient.
class LeaseCard : public QWidget
{
    Q_OBJECT

public:
    LeaseCard(const TenancyAgreement &agreement, const std::optional<Property> &property,
        const std::optional<Unit> &unit, QWidget *parent = nullptr);

    // "Unit Assigned" when the unit is not known.
    static QString unitText(const std::optional<Unit> &unit);
    // The property's name and city joined by " • ", each empty when the property is not known.
    static QString propertyLine(const std::optional<Property> &property);

protected:
    void paintEvent(QPaintEvent *event) override;
};
