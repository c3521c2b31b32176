#pragma once

#include "domain/entities/tenant.h"
#include "features/tenants/tenant_card.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class AdaptiveLayout;
class AgreementViewModel;
class AppContext;
class AppDropdown;
class AppTextField;
class CardListView;
class PropertyViewModel;
class TenantViewModel;

// The owner's tenants ("/tenants"), fifteen at a time: search by name, phone and e-mail, the
// status filter, each tenant's assigned unit, and the way to the tenant's page and form.
class TenantListScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 15;
    static constexpr int filterBreakpoint = 560;
    static constexpr int compactBreakpoint = 600;

    explicit TenantListScreen(AppContext &context, QWidget *parent = nullptr);
    ~TenantListScreen() override;

    // For each tenant with an active agreement, "<unit number> (<property name>)" of it (the
    // newest by start; the unit's identifier when the unit is not loaded).
    static QHash<QString, QString> assignedUnits(
        const AgreementViewModel &agreements, const PropertyViewModel &properties);

    CardListView *list() const { return _list; }
    const TenantCardDelegate::Rows &rows() const { return *_rows; }
    bool filtersSideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildFilters(QWidget *parent);
    void _refresh();
    // Stores a search or filter change, then starts again at the first page.
    void _changeFilter(const std::function<void()> &change);
    void _updateLayoutForWidth();
    void _openAdd();
    void _openEdit(const Tenant &tenant);
    void _openDetail(const QString &tenantId);

    AppContext &_context;
    TenantViewModel &_tenants;
    AgreementViewModel &_agreements;
    PropertyViewModel &_properties;
    TenantCardDelegate::Rows *_rows = nullptr;
    CardListView *_list = nullptr;
    QWidget *_filterBar = nullptr;
    AdaptiveLayout *_filterLayout = nullptr;
    AppTextField *_search = nullptr;
    AppDropdown *_statusFilter = nullptr;
    bool _resetOnRefresh = false;
};
