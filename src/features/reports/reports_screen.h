#pragma once

#include "domain/entities/bill.h"
#include "domain/services/report_engine.h"
#include "features/reports/report_selection.h"
#include "features/reports/widgets/transaction_card.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AppButton;
class AppContext;
class AppDropdown;
class ColumnGrid;
class FilterChip;
class CardListView;
class QToolButton;
class QVBoxLayout;
class ReportsViewModel;
class ThemedLabel;

// The owner's reports: bills chosen by a due-date range and four filters, their totals, the
// collection rate and a breakdown by kind of charge, the bills as cards a page at a time, and
// the PDF report and CSV of the same selection; it shows what ReportsViewModel holds, which it
// sets back to its starting range when the screen is made.
class ReportsScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 20;
    static constexpr int narrowWidth = 650;

    explicit ReportsScreen(AppContext &context, QWidget *parent = nullptr);

    const ReportSelection &selection() const;
    const QList<Bill> &selectedBills() const;
    const ReportTotals &totals() const;
    ReportEngine::FinancialReportInput exportInput() const;

    // What the chips, the range picker, the lists and Reset do.
    void applyPreset(const QString &key);
    void applyCustomRange(const QDate &start, const QDate &end);
    void setPropertyFilter(std::optional<QString> id);
    void setTenantFilter(std::optional<QString> id);
    void setBillingTypeFilter(std::optional<BillingType> type);
    void setStatusFilter(std::optional<BillStatus> status);
    void resetFilters();
    QCoro::Task<void> pickCustomDateRange();
    // The refresh button and F5: billing data, then properties and tenants.
    QCoro::Task<void> refresh();

    bool isNarrow() const;
    bool filtersExpanded() const { return _filtersExpanded; }
    void setFiltersExpanded(bool expanded);
    CardListView *list() const { return _list; }
    const TransactionCardDelegate::Rows &rows() const { return *_rows; }
    // "Custom Range", or the picked range's dates.
    QString rangeChipText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _buildLeading();
    void _buildHeader(QVBoxLayout *column);
    void _buildFilterSection(QVBoxLayout *column);
    void _buildAnalysisSection();
    void _showRows();
    void _onStateChanged();
    void _showFigures();
    void _updateFilterPanel();
    void _updateWidthTexts();
    void _fillDropdowns();
    void _startAction(const QString &name, std::function<QCoro::Task<void>()> work);

    ReportsViewModel &_model;
    bool _filtersExpanded = false;

    TransactionCardDelegate::Rows *_rows = nullptr;
    TransactionCardDelegate *_cards = nullptr;
    CardListView *_list = nullptr;
    QWidget *_leading = nullptr;
    class PageHeader *_header = nullptr;
    AppButton *_csvButton = nullptr;
    AppButton *_pdfButton = nullptr;
    AppButton *_refreshButton = nullptr;
    QWidget *_analysisHost = nullptr;
    ThemedLabel *_countLabel = nullptr;
    AppButton *_resetButton = nullptr;
    QToolButton *_expandButton = nullptr;
    QList<std::pair<QString, FilterChip *>> _dateChips;
    FilterChip *_rangeChip = nullptr;
    QWidget *_dropdownBox = nullptr;
    AppDropdown *_propertyField = nullptr;
    AppDropdown *_tenantField = nullptr;
    AppDropdown *_typeField = nullptr;
    AppDropdown *_statusField = nullptr;
    ThemedLabel *_listTitle = nullptr;
    ThemedLabel *_showingLabel = nullptr;
    bool _fillingDropdowns = false;
};
