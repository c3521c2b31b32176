#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "shared/components/pushed_screen.h"

#include <QList>
#include <QPointer>
#include <optional>

class AgreementViewModel;
class AppContext;
class BillingViewModel;
class IconButton;
class QScrollArea;
class QVBoxLayout;
class TenantViewModel;
class ThemedLabel;

// The page of one tenant, pushed over the tenant list's window: profile, the active agreement and
// the tenant's bills. It looks the tenant up again whenever the tenant, agreement or billing view
// model changes, so an edit shows at once; a tenant that is gone shows an empty state with the
// way back.
class TenantDetailScreen : public PushedScreen
{
    Q_OBJECT

public:
    static constexpr int compactBreakpoint = 600;

    // Makes the page for `tenantId` over the window of `from` and pushes it.
    static TenantDetailScreen *open(QWidget *from, AppContext &context, QString tenantId);

    TenantDetailScreen(QWidget *from, AppContext &context, QString tenantId);
    ~TenantDetailScreen() override;

    const QString &tenantId() const { return _tenantId; }
    // The shown tenant; none when it is no longer loaded.
    std::optional<Tenant> tenant() const;
    // The tenant's first active agreement in the loaded order (the newest start first).
    static std::optional<TenancyAgreement> activeAgreementOf(
        const QString &tenantId, const AgreementViewModel &agreements);
    // "Due: 05 Mar 2026 • Paid: ₹12500": the paid amount whole and ungrouped.
    static QString billSubtitle(const Bill &bill);
    bool isCompact() const { return _compact; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    void _updateTitleBar(const std::optional<Tenant> &tenant);
    QWidget *_buildMissing();
    QWidget *_buildProfile(const Tenant &tenant);
    QWidget *_buildAgreement(const std::optional<TenancyAgreement> &agreement);
    QWidget *_buildBills(const QList<Bill> &bills);
    QWidget *_buildBillRow(const Bill &bill);
    void _queueRebuild();
    void _edit(const Tenant &tenant);

    AppContext &_context;
    TenantViewModel &_tenants;
    AgreementViewModel &_agreements;
    BillingViewModel &_billing;
    QString _tenantId;
    QPointer<IconButton> _editButton;
    QScrollArea *_scroll;
    QPointer<QWidget> _content;
    bool _compact = false;
    bool _rebuildQueued = false;
};
