#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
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
    // The lists a result was worked out from, held here: while a list shares its data with the
    // one held, it is the same list (any change to it would have detached it).
    struct ListsSeen
    {
        QList<TenancyAgreement> agreements {};
        QList<Bill> bills {};
        QList<Payment> payments {};
        QList<Tenant> tenants {};
        QList<Property> properties {};
        QList<Unit> units {};
        bool sameAs(const ListsSeen &other) const;
    };
    ListsSeen _listsNow() const;
    // The desk figures with what they were worked out from: the lists, what could not be read,
    // the day, and the span of time over which no owed bill falls overdue.
    struct FiguresSeen
    {
        ListsSeen lists {};
        QStringList unreadableActive {};
        int unreadableBills = 0;
        QDate day {};
        QDateTime from {};
        std::optional<QDateTime> until {};
        BillingFigures::DeskFigures figures {};
    };
    std::optional<FiguresSeen> _figuresSeen;
    BillingFigures::DeskFigures _deskFigures();
    // What the shown rows were made from; unchanged inputs leave the rows as they are.
    struct RowsSeen
    {
        ListsSeen lists {};
        QStringList unreadableBills {}; // the agreement of each bill that could not be read
        QList<TenancyAgreement> filtered {};
    };
    std::optional<RowsSeen> _rowsSeen;
    QStringList _unreadableBillAgreements() const;
    // The agreements _active was taken from.
    QList<TenancyAgreement> _activeFrom;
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
