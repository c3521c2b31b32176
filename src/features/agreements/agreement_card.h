#pragma once

#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "shared/components/app_card.h"

#include <functional>
#include <optional>

class AppButton;
class QBoxLayout;
class QVBoxLayout;
class FlowLayout;

// One row of the agreement list: who rents what, the status with the row's actions, the money
// terms and dates, the unit's services and the start of the terms. From `breakpoint` pixels of
// its own width (and room for the actions) the badge and buttons stand at the end of the head
// line; narrower, they wrap on a line of their own under it.
class AgreementCard : public AppCard
{
    Q_OBJECT

public:
    static constexpr int breakpoint = 600;

    struct Params
    {
        TenancyAgreement agreement {};
        std::optional<Tenant> tenant {};
        std::optional<Property> property {};
        std::optional<Unit> unit {};
        std::function<void()> onOpen {}; // a tap on the card and "View / Print"
        std::function<void()> onEdit {}; // "Edit / Services", active agreements only
        std::function<void()> onTerminate {}; // "Terminate Lease", active agreements only
    };

    explicit AgreementCard(Params params, QWidget *parent = nullptr);

    const TenancyAgreement &agreement() const { return _agreement; }
    bool isWide() const { return _wide; }

    // A small grey caption above a value.
    static QWidget *_infoColumn(const QString &caption, QWidget *value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildHead(const Params &params);
    QWidget *_buildActions(const Params &params);
    QWidget *_buildFacts();
    QWidget *_buildServiceChips(const Unit &unit);
    QWidget *_buildTerms(const QString &terms);
    void _arrange(bool wide);

    TenancyAgreement _agreement;
    QBoxLayout *_headRow = nullptr;
    QVBoxLayout *_headColumn = nullptr;
    QWidget *_actions = nullptr;
    FlowLayout *_factsLayout = nullptr;
    bool _wide = true;
    bool _arranged = false;
};
