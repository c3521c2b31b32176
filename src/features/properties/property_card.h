#pragma once

#include "domain/entities/property.h"
#include "shared/components/card_delegate.h"
#include "shared/components/card_list_model.h"

#include <functional>

// One property of the property list: its type tile, name and type, address, and how many of its
// units there are and how many are occupied. A click opens the property; its menu ("menu")
// offers Edit and Delete.
class PropertyCardDelegate final : public CardDelegate
{
    Q_OBJECT

public:
    static constexpr int height = 220;

    struct Row
    {
        Property property {};
        int unitCount = 0;
        int occupiedCount = 0;

        QString key() const { return property.id; }
        bool operator==(const Row &) const = default;
    };
    using Rows = CardRows<Row>;

    struct Actions
    {
        std::function<void(const Property &)> open {};
        std::function<void(const Property &)> edit {};
        std::function<void(const Property &)> remove {};
    };

    PropertyCardDelegate(const Rows &rows, Actions actions, QObject *parent = nullptr);

    // The card's name (the property's), then the rest of what it shows.
    static QStringList readOut(const Row &row);
    // "3 Units (1 Occupied)"
    static QString unitsText(int unitCount, int occupiedCount);
    // The icon of the type's tile.
    static QString iconFor(PropertyType type);

    int heightFor(const QModelIndex &index, int width) const override;
    bool uniformHeight() const override { return true; }
    QList<CardPart> parts(const QModelIndex &index, const QSize &size) const override;
    void paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
        const CardState &state) const override;
    void activate(const QModelIndex &index, const QString &part, QWidget *list,
        const QRect &partRect) override;

private:
    const Rows &_rows;
    Actions _actions;
};
