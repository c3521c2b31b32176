#pragma once

#include "domain/entities/property.h"
#include "shared/components/app_card.h"

#include <functional>

class QMenu;

// One property of the property list: its type tile, name and type, address, and how many of its
// units there are and how many are occupied. A click opens the property; its menu offers Edit
// and Delete.
class PropertyCard final : public AppCard
{
    Q_OBJECT

public:
    static constexpr int height = 220;

    struct Params
    {
        Property property {};
        int unitCount = 0;
        int occupiedCount = 0;
        std::function<void()> onTap {};
        std::function<void()> onEdit {};
        std::function<void()> onDelete {};
    };

    explicit PropertyCard(Params params, QWidget *parent = nullptr);

    const Property &property() const { return _property; }
    // "3 Units (1 Occupied)"
    static QString unitsText(int unitCount, int occupiedCount);
    // The icon of the type's tile.
    static QString iconFor(PropertyType type);
    QMenu *menu() const { return _menu; }

private:
    Property _property;
    QMenu *_menu;
};
