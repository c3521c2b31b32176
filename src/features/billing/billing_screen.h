#pragma once

#include "domain/entities/tenancy_agreement.h"
#include "features/billing/billing_figures.h"
#include "features/billing/billing_agreement_card.h"

#include <QWidget>

class AgreementViewModel;
class AppButton;
class AppContext;
class AppTextField;
class BillingViewModel;
class PageHeader;
class QBoxLayout;
class CardListView;
class PropertyViewModel;
class TenantViewModel;
class ThemedLabel;
class TileGrid;

// The billing desk: the money position in four figures, the active agreements with their dues
// (searchable, 12 at a time), and the start of every billing action.
class BillingScreen final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 12;
    static constexpr int compactWidth = 650;

    explicit BillingScreen(AppContext &context, QWidget *parent = nullptr);
    ~BillingScreen() override;

    QList<TenancyAgreement> activeAgreements() const;
    const QList<TenancyAgreement> &filteredAgreements() const { return _filtered; }
    BillingFigures::DeskFigures figures() const;
    QString searchText() const { return _searchText; }
    bool isCompact() const { return _compact; }

    CardListView *list() const { return _list; }
    const BillingAgreementCardDelegate::Rows &rows() const { return *_rows; }
    AppTextField *searchField() const { return _search; }
    TileGrid *figureGrid() const { return _figures; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildHeaderActions();
    QWidget *_buildSearchRow();
    void _rebuild();
    void _applySearch(const QString &text);
    void _refilter();
    void _updateFigures(bool remake);
    void _updateEmptyState();
    void _applyCompact();
    void _showCards();
    void _openBills(const TenancyAgreement &agreement);

    AppContext &_context;
    AgreementViewModel &_agreements;
    BillingViewModel &_billing;
    PropertyViewModel &_properties;
    TenantViewModel &_tenants;

    QString _searchText;
    QList<TenancyAgreement> _active;
    QList<TenancyAgreement> _filtered;
    bool _compact = false;
    bool _emptyForSearch = false;
    std::optional<BillingFigures::DeskFigures> _shownFigures;
    QList<QVariant> _tileKeys; // what each figure tile shows

    PageHeader *_header = nullptr;
    QList<AppButton *> _headerButtons;
    TileGrid *_figures = nullptr;
    AppTextField *_search = nullptr;
    AppButton *_clear = nullptr;
    ThemedLabel *_count = nullptr;
    QBoxLayout *_searchRow = nullptr;
    BillingAgreementCardDelegate::Rows *_rows = nullptr;
    BillingAgreementCardDelegate *_cards = nullptr;
    CardListView *_list = nullptr;
};
