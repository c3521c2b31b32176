#pragma once

#include "domain/entities/tenant.h"
#include "shared/components/app_card.h"
#include "shared/components/status_badge.h"

#include <functional>
#include <optional>

class AppButton;
class QBoxLayout;
class QToolButton;
class Avatar;
class ThemedLabel;

// One row of the tenant list: avatar, name and contact, the assigned unit, the status chip and
// the edit button. From 640 pixels of its own width everything stands on one line; narrower,
// the unit and the edit button go to a second line under a divider.
class TenantCard : public AppCard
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

    bool isWide() const { return _wide; }
    const Tenant &tenant() const { return _tenant; }
    QString contactText() const;
    // "Phone: …" wide, the bare values narrow; the e-mail part only when there is one.
    static QString contactLine(const Tenant &tenant, bool wide);
    // The status chip: green for an active tenant, grey for every other status.
    static StatusBadge::Spec statusChip(TenantStatus status);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _arrange(bool wide);

    Tenant _tenant;
    bool _wide = true;
    bool _arranged = false;
    QBoxLayout *_top;
    QBoxLayout *_bottom;
    QWidget *_divider;
    QWidget *_nameBlock;
    QWidget *_unitBlock;
    ThemedLabel *_contact;
    StatusBadge *_status;
    QToolButton *_edit;
};
