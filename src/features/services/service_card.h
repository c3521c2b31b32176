#pragma once

#include "domain/entities/custom_service.h"
#include "shared/components/card_delegate.h"
#include "shared/components/card_list_model.h"
#include "shared/components/status_badge.h"

#include <functional>

// One catalogue service: its icon, name and description with the card menu ("menu": Edit,
// Deactivate or Activate, Delete), the cost with the interval and status chips, and how many
// units use it with its Edit button ("edit"). A click on the card itself does nothing.
class ServiceCardDelegate final : public CardDelegate
{
    Q_OBJECT

public:
    static constexpr int surfaceHeight = 180;

    struct Row
    {
        CustomService service {};
        int unitCount = 0;

        QString key() const { return service.id; }
        bool operator==(const Row &) const = default;
    };
    using Rows = CardRows<Row>;

    struct Actions
    {
        std::function<void(const CustomService &)> edit {};
        std::function<void(const CustomService &)> toggle {};
        std::function<void(const CustomService &)> remove {};
    };

    ServiceCardDelegate(const Rows &rows, Actions actions, QObject *parent = nullptr);

    // The card's name (the service's), then the rest of what it shows.
    static QStringList readOut(const Row &row);
    static QString unitsText(int unitCount);
    // The description as the card shows it: a stand-in when there is none.
    static QString descriptionOf(const CustomService &service);
    // The description's lines as a card of `width` (with the room for its shadow) shows them:
    // two at most, the last cut with an ellipsis.
    static QStringList descriptionLines(const Row &row, int width);
    // The chip of the service's costing interval, in the colours the unit screens give it in the
    // theme in force.
    static StatusBadge::Spec intervalChip(ServiceCostingInterval interval);

    int heightFor(const QModelIndex &index, int width) const override;
    bool uniformHeight() const override { return true; }
    bool isTappable(const QModelIndex &index) const override;
    QList<CardPart> parts(const QModelIndex &index, const QSize &size) const override;
    void paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
        const CardState &state) const override;
    void activate(const QModelIndex &index, const QString &part, QWidget *list,
        const QRect &partRect) override;

private:
    const Rows &_rows;
    Actions _actions;
};
