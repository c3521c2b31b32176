#pragma once

#include "domain/entities/unit.h"
#include "shared/components/app_card.h"

#include <functional>

// One unit of the unit list: its number, a "<n> Beds" chip when several active agreements share
// it, its status, its property, type, floor and furnishing, and its monthly rent. A click opens
// the unit; the edit icon opens its form.
class UnitCard final : public AppCard
{
    Q_OBJECT

public:
    static constexpr int height = 210;

    struct Params
    {
        Unit unit {};
        QString propertyName {};
        int activeAgreements = 0;
        std::function<void()> onTap {};
        std::function<void()> onEdit {};
    };

    explicit UnitCard(Params params, QWidget *parent = nullptr);

    const Unit &unit() const { return _unit; }
    // "2 BHK • Floor 3 • Semi-Furnished"
    static QString specLine(const Unit &unit);

private:
    Unit _unit;
};
