#pragma once

#include "domain/entities/tenant.h"
#include "shared/components/card_delegate.h"
#include "shared/components/card_list_model.h"
#include "shared/components/status_badge.h"

#include <functional>
#include <optional>

// One row of the tenant list: avatar, name and contact, the assigned unit, the status chip and
// the edit button ("edit"). From 640 pixels of the card's own width everything stands on one
// line; narrower, the unit and the edit button go to a second line under a divider. A click
// opens the tenant.
class TenantCardDelegate final : public CardDelegate
{
    Q_OBJECT

public:
    static constexpr int breakpoint = 640;

    struct Row
    {
        Tenant tenant {};
        // "<unit number> (<property name>)"; none without an active agreement.
        std::optional<QString> assignedUnit {};

        QString key() const { return tenant.id; }
        bool operator==(const Row &) const = default;
    };
    using Rows = CardRows<Row>;

    struct Actions
    {
        std::function<void(const Tenant &)> open {};
        std::function<void(const Tenant &)> edit {};
    };

    TenantCardDelegate(const Rows &rows, Actions actions, QObject *parent = nullptr);

    // The card's name (the tenant's), then the rest of what it shows.
    static QStringList readOut(const Row &row);
    // Whether a card of `width` (with the room for its shadow) stands on one line.
    static bool isWide(int width);
    // The unit under "Assigned Unit": "No active unit" without an active agreement.
    static QString assignedUnitText(const Row &row);
    // "Phone: …" wide, the bare values narrow; the e-mail part only when there is one.
    static QString contactLine(const Tenant &tenant, bool wide);
    // The status chip: green for an active tenant, grey for every other status.
    static StatusBadge::Spec statusChip(TenantStatus status);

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
