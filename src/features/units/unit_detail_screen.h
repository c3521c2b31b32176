#pragma once

#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "shared/components/pushed_screen.h"

#include <optional>

class AgreementViewModel;
class AppContext;
class IconButton;
class PropertyViewModel;
class TenantViewModel;

// One unit, pushed over the frame from its card: its rent and specifications, the custom
// services attached to it, and its current occupants (the active agreements on it, several at
// once for a shared unit), with their terms. From here the unit and its services are edited, an
// occupant is added, and an occupant's agreement is edited or terminated. It follows every
// reload of the property, agreement and tenant view models; a unit that is no longer loaded
// shows a notice with the way back.
class UnitDetailScreen final : public PushedScreen
{
    Q_OBJECT

public:
    static constexpr int headerBreakpoint = 560;
    static constexpr int narrowBreakpoint = 600;

    static UnitDetailScreen *open(QWidget *context, AppContext &appContext, QString unitId);

    UnitDetailScreen(QWidget *context, AppContext &appContext, QString unitId);

    const QString &unitId() const { return _unitId; }
    std::optional<Unit> shownUnit() const { return _unit; }
    const QList<TenancyAgreement> &occupants() const { return _occupants; }
    bool isNarrow() const { return _narrow; }

    // The confirmation's text for terminating an occupant's agreement.
    static QString terminationMessage(const std::optional<Tenant> &tenant, int occupantCount);
    // "2025-01-05 to 2026-01-04"
    static QString leasePeriod(const TenancyAgreement &agreement);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    QWidget *_buildPage(const Unit &unit);
    QWidget *_buildHeader(const Unit &unit, QWidget *parent);
    QWidget *_buildSpecs(const Unit &unit, QWidget *parent);
    QWidget *_buildServices(const Unit &unit, QWidget *parent);
    QWidget *_serviceRow(const UnitService &service, QWidget *parent);
    QWidget *_buildOccupants(QWidget *parent);
    QWidget *_occupantCard(const TenancyAgreement &agreement, QWidget *parent);
    std::optional<Tenant> _tenantOf(const TenancyAgreement &agreement) const;
    void _editUnit();
    void _openAgreementForm(std::optional<TenancyAgreement> agreement);
    void _terminate(const TenancyAgreement &agreement);

    AppContext &_appContext;
    PropertyViewModel &_properties;
    AgreementViewModel &_agreements;
    TenantViewModel &_tenants;
    QString _unitId;
    std::optional<Unit> _unit;
    std::optional<Property> _property;
    QList<TenancyAgreement> _occupants;
    IconButton *_editButton;
    bool _narrow = false;
    bool _built = false;
};
