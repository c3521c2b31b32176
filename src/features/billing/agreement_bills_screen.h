#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/tenancy_agreement.h"
#include "features/billing/bill_card.h"
#include "features/billing/billing_figures.h"
#include "shared/components/pushed_screen.h"

#include <QVariant>
#include <optional>
#include <qcoro/qcorotask.h>

class AgreementViewModel;
class AppButton;
class AppContext;
class AppDropdown;
class AppTextField;
class BillingViewModel;
class CardListView;
class PropertyViewModel;
class QVBoxLayout;
class TenantViewModel;
class TileGrid;
class ThemedLabel;

// The page of one tenancy agreement: the lease card with its terms and figures, and the
// agreement's bills as cards, searchable, filterable by type and status, a page at a time.
// Pushed over the window of the billing desk (or of the agreement details, which stay beneath it).
class AgreementBillsScreen final : public PushedScreen
{
    Q_OBJECT

public:
    static constexpr int pageSize = 12;
    static constexpr int compactWidth = 650;

    AgreementBillsScreen(QWidget *from, AppContext &context, TenancyAgreement agreement);
    ~AgreementBillsScreen() override;

    // Pushes the page over the window of `from` and completes once it is gone: true when the
    // user went back, false when it went otherwise (its window or `from` went away).
    static QCoro::Task<bool> open(QWidget *from, AppContext &context, TenancyAgreement agreement);

    // The agreement as loaded now, else the one the page was opened for.
    TenancyAgreement currentAgreement() const;
    const TenancyAgreement &openingAgreement() const { return _agreement; }
    BillingFigures::LeaseParties parties() const;
    QList<Bill> agreementBills() const;
    const QList<Bill> &filteredBills() const { return _filtered; }
    BillingFigures::LeaseFigures figures() const;

    QString searchQuery() const { return _searchQuery; }
    std::optional<BillingType> typeFilter() const { return _typeFilter; }
    std::optional<BillStatus> statusFilter() const { return _statusFilter; }
    bool isPrintingStatement() const { return _isPrintingStatement; }
    bool isCompact() const { return _compact; }

    CardListView *list() const { return _list; }
    const BillCardDelegate::Rows &rows() const { return *_rows; }
    AppTextField *searchField() const { return _search; }
    AppDropdown *typeField() const { return _typeField; }
    AppDropdown *statusField() const { return _statusField; }

    // Statement of the current agreement over all its bills; refused without tenant, property
    // and unit.
    void printStatement();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _buildTitleActions();
    QWidget *_buildFilters(QWidget *parent);
    void _rebuild();
    void _rebuildLeaseCard();
    void _renewLeaseFigures();
    void _updateTitle();
    QWidget *_buildLeaseCard();
    void _showBills();
    void _readParties();
    void _changeFilter(const std::function<void()> &store);
    void _run(const QString &name, std::function<QCoro::Task<void>(AgreementBillsScreen *)> action);

    AppContext &_context;
    BillingViewModel &_billing;
    AgreementViewModel &_agreements;
    PropertyViewModel &_properties;
    TenantViewModel &_tenants;
    TenancyAgreement _agreement;

    QString _searchQuery;
    std::optional<BillingType> _typeFilter;
    std::optional<BillStatus> _statusFilter;
    bool _isPrintingStatement = false;
    bool _compact = false;
    QList<Bill> _filtered;
    // The lease's tenant, property and unit as the page shows them: read once per rebuild, as
    // the title, the lease card and every bill card share them.
    BillingFigures::LeaseParties _cardParties;
    // The same with the opening agreement, held once for every bill card; made again only when
    // either changes.
    BillCardDelegate::SharedLease _cardLease;
    // What the lease card shows but the sums: a notification that changes other agreements' bills
    // leaves the card as it is.
    struct LeaseShown
    {
        TenancyAgreement agreement;
        BillingFigures::LeaseParties parties;
        bool printing = false;
        bool operator==(const LeaseShown &) const = default;
    };
    LeaseShown _leaseShownNow() const;
    std::optional<LeaseShown> _leaseShown;

    QVBoxLayout *_leaseHolder = nullptr;
    QWidget *_leaseCard = nullptr;
    TileGrid *_leaseFigures = nullptr; // in _leaseCard
    BillingFigures::LeaseFigures _leaseSums; // what _leaseFigures shows
    ThemedLabel *_heading = nullptr;
    QWidget *_filterBar = nullptr;
    AppTextField *_search = nullptr;
    AppDropdown *_typeField = nullptr;
    AppDropdown *_statusField = nullptr;
    BillCardDelegate::Rows *_rows = nullptr;
    BillCardDelegate *_cards = nullptr;
    CardListView *_list = nullptr;
};
