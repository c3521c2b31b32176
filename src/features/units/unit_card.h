#pragma once

#include "domain/entities/unit.h"
#include "shared/components/card_delegate.h"
#include "shared/components/card_list_model.h"

#include <functional>

// One unit of the unit list: its number, a "<n> Beds" chip when several active agreements share
// it, its status, its property, type, floor and furnishing, and its monthly rent. A click opens
// the unit; the edit icon ("edit") opens its form.
class UnitCardDelegate final : public CardDelegate
{
    Q_OBJECT

public:
    static constexpr int height = 210;

    struct Row
    {
        Unit unit {};
        QString propertyName {};
        int activeAgreements = 0;

        QString key() const { return unit.id; }
        bool operator==(const Row &) const = default;
    };
    using Rows = CardRows<Row>;

    struct Actions
    {
        std::function<void(const Unit &)> open {};
        std::function<void(const Unit &)> edit {};
    };

    UnitCardDelegate(const Rows &rows, Actions actions, QObject *parent = nullptr);

    // The card's name (the unit number), then the rest of what it shows.
    static QStringList readOut(const Row &row);
    // "2 BHK • Floor 3 • Semi-Furnished"
    static QString specLine(const Unit &unit);
    // "3 Beds" when the unit is shared by several active agreements, else empty.
    static QString bedsText(int activeAgreements);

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
