#pragma once

#include "domain/entities/tenancy_agreement.h"
#include "features/agreements/agreement_card.h"

#include <QList>
#include <QWidget>

class AgreementViewModel;
class AppContext;
class AppDropdown;
class CardListView;
class PropertyViewModel;
class TenantViewModel;

// The owner's tenancy agreements ("/agreements"), fifteen at a time and newest start first,
// with the status filter and the way to a new agreement, to each agreement's sheet, its edit
// and its termination.
class AgreementListScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 15;
    static constexpr int compactBreakpoint = 600;

    explicit AgreementListScreen(AppContext &context, QWidget *parent = nullptr);
    ~AgreementListScreen() override;

    CardListView *list() const { return _list; }
    const AgreementCardDelegate::Rows &rows() const { return *_rows; }
    const AgreementCardDelegate &cards() const { return *_cards; }
    AppDropdown *statusFilter() const { return _statusFilter; }
    // The agreements the list holds (shown or further down), in order.
    QList<TenancyAgreement> shownAgreements() const;

    // Back to the first page, before each change of the filter.
    void _resetPagination();
    // Asks, then terminates the agreement and reloads the units.
    void _terminate(const TenancyAgreement &agreement);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _refresh();
    void _chooseStatus(const QVariant &choice);
    void _openNew();
    void _openDetail(const TenancyAgreement &agreement);
    void _openEdit(const TenancyAgreement &agreement);
    void _applyMargins();

    AppContext &_context;
    AgreementViewModel &_agreements;
    PropertyViewModel &_properties;
    TenantViewModel &_tenants;
    AgreementCardDelegate::Rows *_rows = nullptr;
    AgreementCardDelegate *_cards = nullptr;
    CardListView *_list = nullptr;
    AppDropdown *_statusFilter = nullptr;
    bool _resetOnRefresh = false;
    int _margin = -1;
};
