#pragma once

#include "domain/entities/tenant.h"
#include "shared/components/app_card.h"
#include "shared/components/status_badge.h"

#include <functional>
#include <optional>

class QToolButton;

// One row of the tenant list: avatar, name and contact, the assigned unit, the status chip and
// the edit button. From 640 pixels of its own width everything stands on one line; narrower,
// the unit and the edit button go to a second line under a divider.
//
// A list holds thousands of these, so the card paints its avatar, texts, chip and divider itself
// from places worked out per width, as a tree of labels and layouts would place them; only the
// edit button is a widget of its own (focus, tooltip, click).
class TenantCard final : public AppCard
{
    Q_OBJECT

public:
    static constexpr int breakpoint = 640;

    struct Params
    {
        Tenant tenant {};
        // "<unit number> (<property name>)"; none without an active agreement.
        std::optional<QString> assignedUnit {};
        std::function<void()> onOpen {};
        std::function<void()> onEdit {};
    };

    explicit TenantCard(Params params, QWidget *parent = nullptr);

    // Shows another tenant (or the same one changed) in place: no widget is made or laid out.
    void setParams(Params params);

    bool isWide() const { return _wide; }
    const Tenant &tenant() const { return _tenant; }
    // The contact line as the card shows it at its width, in full.
    QString contactText() const { return contactLine(_tenant, _wide); }
    // The unit under "Assigned Unit": "No active unit" without an active agreement.
    QString assignedUnitText() const;
    bool hasAssignedUnit() const { return _assignedUnit.has_value(); }
    QString initial() const { return _initial; }
    QToolButton *editButton() const { return _edit; }
    // "Phone: …" wide, the bare values narrow; the e-mail part only when there is one.
    static QString contactLine(const Tenant &tenant, bool wide);
    // The status chip: green for an active tenant, grey for every other status.
    static StatusBadge::Spec statusChip(TenantStatus status);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Places
    {
        QRect avatar;
        QRect name;
        QRect contact;
        QRect caption;
        QRect unit;
        QRect badge;
        QRect edit;
        QRect divider; // empty when wide
        QString nameShown;
        QString contactShown;
        QString unitShown;
    };
    // The card's height at this width mode for its status chip.
    int _heightFor(bool wide) const;
    void _place();
    void _describe();
    void _paintIcon();

    Tenant _tenant;
    std::optional<QString> _assignedUnit;
    QString _initial;
    StatusBadge::Spec _chip;
    std::function<void()> _onEdit;
    bool _wide = true;
    QToolButton *_edit;
    Places _places;
};
