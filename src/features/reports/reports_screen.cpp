/*
 * Lays out the reports screen and keeps it in step with ReportsViewModel, which holds the
 * selection, the bills and the totals. Everything scrolls in one paged list: its leading widget
 * carries the header, the figures, the filter card and the list heading, and the bill cards
 * follow. A click goes through a public setter to the model, and the model's signals then bring
 * the cards, figures and filter panel up to date, so the widgets keep no results of their own. The
 * list has to exist before the leading part is built, and both before the handlers run, because
 * those use the widgets without null checks. Longer work such as refreshing, exporting and picking
 * dates runs as coroutines started through one helper.
 */
#include "features/reports/reports_screen.h"

#include "core/constants/enum_meta.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "features/billing/billing_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/reports/date_range_dialog.h"
#include "features/reports/report_exports.h"
#include "features/reports/reports_view_model.h"
#include "features/reports/widgets/report_widgets.h"
#include "features/reports/widgets/transaction_card.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/app_header.h"
#include "shared/components/column_grid.h"
#include "shared/components/finance_widgets.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/load_error_state.h"
#include "shared/components/paged_list_view.h"
#include "shared/context/app_context.h"
#include "shared/forms/app_dropdown.h"
#include "shared/theme/finance_palette.h"
#include "shared/theme/theme_controller.h"
#include "shared/view_models/unreadable_notice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace FinanceWidgets;

namespace {

// Gives one decimal and no percent sign, which the callers add: 66.666 becomes "66.7".
QString rateText(double rate)
{
    return QString::number(rate, 'f', 1);
}

// Both limits belong to the better band: 80 is green, 79.9 and 50 are amber, 49.9 is red. The rate
// is tested unrounded, so 79.96 is amber although rateText prints it as "80.0".
QColor rateColour(double rate)
{
    if (rate >= 80)
        return FinancePalette::green;
    if (rate >= 50)
        return FinancePalette::deepAmber;
    return FinancePalette::red;
}

// A tile of the grid: the icon, then the list.
AppDropdown *framed(ColumnGrid *grid, const QString &icon, AppDropdown::Params params)
{
    // The grid owns the box and the box owns the list, so the returned pointer is only for use and
    // must not be deleted by the caller.
    auto *box = new QWidget(grid);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new IconGlyph(icon, 20, TextRole::muted, box), 0, Qt::AlignVCenter);
    auto *dropdown = new AppDropdown(std::move(params), box);
    row->addWidget(dropdown, 1);
    grid->addTile(box);
    return dropdown;
}

// Lists one row for no filter, with an invalid QVariant as its value, then a row for each enum
// value stored as an int. The handlers that read the list and the setters that write it depend on
// both conventions: a value stored as another type would need changes in all three places.
template<typename E> QList<AppDropdown::Item> enumItems(const QString &first)
{
    QList<AppDropdown::Item> items { { QVariant(), first, {} } };
    for (E value : Enums::values<E>())
        items << AppDropdown::Item { QVariant::fromValue(int(value)), Enums::label(value), {} };
    return items;
}

} // namespace

// The order matters here: reset the model, make the list, build the leading part that goes into
// it, then connect the model's signals, and last draw the starting state by hand.
ReportsScreen::ReportsScreen(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , _model(context.model<ReportsViewModel>())
{
    setObjectName(QStringLiteral("reportsScreen"));
    UnreadableNotice::watch(this, { &_model.billing() });
    // Done before any connection below, so signals sent by the reset do not reach handlers whose
    // widgets are still null. The list made next already reads the reset selection.
    _model.startOver();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The list holds no bills; it asks for the count and for a card by index through these
    // callbacks. An index is a position in the model's selectedBills(), so the list must be
    // refreshed whenever that list changes. The callbacks capture this, which is sound because the
    // list is a child of the screen.
    _list = new PagedListView(
        {
            .paging = { .pageSize = pageSize, .step = pageSize },
            .itemLabel = QStringLiteral("transactions"),
            .onRetry = [this] { _model.retry(); },
            .count = [this] { return int(_model.selectedBills().size()); },
            .makeCard =
                [this](int i) {
                    return new TransactionCard(_cardParams(_model.selectedBills().at(i)));
                },
            .isCurrent =
                [this](QWidget *card, int i) {
                    // Compares the card with freshly built parameters, which hold the looked-up
                    // names and the narrow flag as well as the bill, so more than the bill's id
                    // can be weighed. A widget of another type gives null from the cast and counts
                    // as out of date.
                    const auto *shown = qobject_cast<TransactionCard *>(card);
                    return shown && shown->shows(_cardParams(_model.selectedBills().at(i)));
                },
            .empty = {
                .icon = QStringLiteral("filter_alt_off"),
                .title = QStringLiteral("No matching transaction records"),
                .message = QStringLiteral("Try adjusting your filters, presets, or date range to "
                                          "view billing records."),
            },
            .spacing = 12,
            // Below the header, figures and filters a window shows two or three cards.
            .firstInView = true,
        },
        this);
    _list->setObjectName(QStringLiteral("reportsList"));
    outer->addWidget(_list);
    // Needs _list, and creates the labels, buttons and lists that the slots connected below use at
    // once.
    _buildLeading();

    // Another page changes how many cards are shown but not the totals, so only the panel with its
    // "Showing" label is updated and the figures are left alone.
    connect(&_list->pager(), &ListPager::changed, this, &ReportsScreen::_updateFilterPanel);
    connect(&_model, &ReportsViewModel::choicesChanged, this, &ReportsScreen::_fillDropdowns);
    connect(&_model, &ReportsViewModel::stateChanged, this, &ReportsScreen::_onStateChanged);
    // New data under the same selection: unlike the selection handler below, this neither resets
    // the pager nor moves the scroll bar, so the reader keeps their place.
    connect(&_model, &ReportsViewModel::dataChanged, this, [this] {
        _list->refresh();
        _showFigures();
    });
    // Back to the first page at the top; cards that still show their bill there stay.
    connect(&_model, &ReportsViewModel::selectionChanged, this, [this] {
        // The pager is reset before the refresh so that the refresh works on the first page, and
        // the figures come last because the panel they update reads the pager's shown count.
        _list->pager().reset();
        _list->refresh();
        _list->verticalScrollBar()->setValue(0);
        _showFigures();
    });

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // The key works only while the focus is on this screen or a widget inside it, so F5 stays free
    // for other parts of the window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this,
        [this] { _startAction(QStringLiteral("Refresh reports"), [this] { return refresh(); }); });
    // The list made its first page when it was made. The property and tenant lists (thousands
    // of names) are filled after the first frame: until they open, they show only their hint.
    // The frame's paint is asked for once the screen is shown, after this, so the filling waits
    // a turn more.
    QTimer::singleShot(
        0, this, [this] { QTimer::singleShot(0, this, &ReportsScreen::_fillDropdowns); });
    // The signals tell only of changes, so what the model already holds is read once here. Without
    // these two calls the figures and the heading would stay empty until the first signal.
    _onStateChanged();
    _showFigures();
}

// Widgets are made in their final parents, top down: with the app's style sheet, every move of
// a built subtree into another parent restyles all of it again.
void ReportsScreen::_buildLeading()
{
    // Handed to the list while still empty, so that everything below is created in its final
    // place.
    _leading = new QWidget();
    _list->setLeadingWidget(_leading);
    auto *column = new QVBoxLayout(_leading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    _buildHeader(column);
    // A lasting holder that keeps the place between header and filters. Only its content is thrown
    // away and rebuilt by _showFigures, so the rest of the column never has to be laid out by hand
    // again.
    _analysisHost = new QWidget(_leading);
    auto *analysisLayout = new QVBoxLayout(_analysisHost);
    analysisLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_analysisHost);
    _buildFilterSection(column);

    auto *heading = new QWidget(_leading);
    auto *headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 4, 0, 0);
    // This title and the label beside it start empty; _updateFilterPanel writes both, as their
    // numbers depend on the selection and the pager.
    _listTitle = strong(QString(), AppTypography::titleMedium, TextRole::text, heading);
    _listTitle->setObjectName(QStringLiteral("listTitle"));
    _showingLabel = new ThemedLabel(QString(), AppTypography::bodySmall, TextRole::muted, heading);
    _showingLabel->setObjectName(QStringLiteral("showingLabel"));
    headingRow->addWidget(_listTitle, 1);
    headingRow->addWidget(_showingLabel);
    column->addWidget(heading);
}

// The three buttons are kept as members because their state changes later: _onStateChanged
// switches the refresh button, _updateFilterPanel the export buttons, and _updateWidthTexts
// shortens the export texts.
void ReportsScreen::_buildHeader(QVBoxLayout *column)
{
    auto *actions = new QWidget();
    auto *flow = new FlowLayout(actions, 10, 8);
    _refreshButton
        = AppButton::textButton(QStringLiteral("Refresh"), QStringLiteral("refresh"), actions);
    _refreshButton->setObjectName(QStringLiteral("refreshButton"));
    _refreshButton->setToolTip(QStringLiteral("Reload bills, properties and tenants (F5)"));
    _csvButton
        = AppButton::outlined(QStringLiteral("Export CSV"), QStringLiteral("table_chart"), actions);
    _csvButton->setObjectName(QStringLiteral("exportCsvButton"));
    _pdfButton = AppButton::filled(
        QStringLiteral("Print / PDF Report"), QStringLiteral("picture_as_pdf"), actions);
    _pdfButton->setObjectName(QStringLiteral("exportPdfButton"));
    flow->addWidget(_refreshButton);
    flow->addWidget(_csvButton);
    flow->addWidget(_pdfButton);
    connect(_refreshButton, &QPushButton::clicked, this,
        [this] { _startAction(QStringLiteral("Refresh reports"), [this] { return refresh(); }); });
    connect(_csvButton, &QPushButton::clicked, this, [this] {
        // The input is taken at the click and captured by value. The export therefore describes
        // the selection as it was then, even if a filter changes while it is still running.
        const ReportEngine::FinancialReportInput input = exportInput();
        _startAction(
            QStringLiteral("Export CSV"), [input] { return ReportExports::exportCsv(input); });
    });
    connect(_pdfButton, &QPushButton::clicked, this, [this] {
        // Captured by value at the click, for the same reason as in the CSV export.
        const ReportEngine::FinancialReportInput input = exportInput();
        _startAction(QStringLiteral("Export PDF report"),
            [input] { return ReportExports::exportPdfReport(input); });
    });
    _header = new PageHeader(
        {
            .title = QStringLiteral("Reports & Analytics"),
            .subtitle = QStringLiteral("Comprehensive financial reporting, performance analytics, "
                                       "CSV & PDF statements"),
            .action = actions,
        },
        _leading);
    column->addWidget(_header);
}

// Common way in for the buttons, F5 and the range chip, which turns a coroutine into a named UI
// action. The inner lambda is itself a coroutine: its captured work lives in the lambda object,
// not in the coroutine frame, so that object has to last until the task ends.
void ReportsScreen::_startAction(const QString &name, std::function<QCoro::Task<void>()> work)
{
    UiAction::run(this,
        [work = std::move(work)](UiAction::Guard) -> QCoro::Task<void> { co_await work(); },
        { .name = name });
}

// Builds the card once and wires it. What is visible, selected or counted is left to
// _updateFilterPanel, so a new control that depends on the selection needs a line there too.
void ReportsScreen::_buildFilterSection(QVBoxLayout *outer)
{
    auto *card = new AppCard(_leading);
    outer->addWidget(card);
    card->setObjectName(QStringLiteral("filterCard"));
    QVBoxLayout *column = card->contentLayout();
    column->setSpacing(14);

    auto *head = new QWidget(card);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(8);
    auto *icon = new IconGlyph(QStringLiteral("filter_list"), 20, TextRole::custom, head);
    icon->setColor(FinancePalette::blue);
    headRow->addWidget(icon);
    headRow->addWidget(strong(
        QStringLiteral("Filter Criteria"), AppTypography::titleMedium, TextRole::text, head));
    _countLabel = coloured(QString(), AppTypography::labelSmall, FinancePalette::blue, head);
    _countLabel->setObjectName(QStringLiteral("activeFilterCount"));
    const QColor tint = FinancePalette::blue;
    _countLabel->setStyleSheet(
        QStringLiteral("background: rgba(%1,%2,%3,0.14); border-radius: 9px; padding: 1px 8px;")
            .arg(tint.red())
            .arg(tint.green())
            .arg(tint.blue()));
    headRow->addWidget(_countLabel);
    headRow->addStretch(1);
    _resetButton
        = AppButton::textButton(QStringLiteral("Reset"), QStringLiteral("restart_alt"), head);
    _resetButton->setObjectName(QStringLiteral("resetFiltersButton"));
    _resetButton->setCompact(true);
    connect(_resetButton, &QPushButton::clicked, this, &ReportsScreen::resetFilters);
    headRow->addWidget(_resetButton);
    _expandButton = iconButton(QStringLiteral("expandFiltersButton"), QStringLiteral("expand_more"),
        QStringLiteral("Expand Filters"), FinancePalette::blue, head);
    connect(_expandButton, &QToolButton::clicked, this,
        [this] { setFiltersExpanded(!_filtersExpanded); });
    headRow->addWidget(_expandButton);
    column->addWidget(head);

    auto *chipScroll = new QScrollArea(card);
    chipScroll->setObjectName(QStringLiteral("dateChips"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    // The chips make a single row of fixed height, so there is nothing to scroll vertically; on a
    // narrow screen the row scrolls sideways instead of wrapping or squeezing the chips.
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setWidgetResizable(true);
    chipScroll->viewport()->setAutoFillBackground(false);
    chipScroll->setFixedHeight(44);
    // Created in the viewport, where setWidget would put it anyway, so the finished row is not
    // moved to another parent.
    auto *chips = new QWidget(chipScroll->viewport());
    chips->setAutoFillBackground(false);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 2, 0, 2);
    chipRow->setSpacing(8);
    // The key is what the model stores as the preset, the text is only for display. The custom
    // range is not in this table because its chip opens a dialog and changes its own text.
    const std::pair<QString, QString> presets[] = {
        { ReportSelection::last3months, QStringLiteral("Last 3 Months") },
        { ReportSelection::thisMonth, QStringLiteral("This Month") },
        { ReportSelection::thisYear, QStringLiteral("This Year") },
        { ReportSelection::all, QStringLiteral("All Time") },
    };
    for (const auto &[key, text] : presets) {
        auto *chip = new FilterChip(text, {}, chips);
        chip->setObjectName(QStringLiteral("dateChip_") + key);
        // The key is captured by value, since the array it comes from is gone when this function
        // returns.
        connect(chip, &QAbstractButton::clicked, this, [this, key] { applyPreset(key); });
        chipRow->addWidget(chip);
        // Keeps key and chip together so that _updateFilterPanel can mark the chip whose key
        // equals the current preset.
        _dateChips << std::make_pair(key, chip);
    }
    _rangeChip
        = new FilterChip(QStringLiteral("Custom Range"), QStringLiteral("date_range"), chips);
    _rangeChip->setObjectName(QStringLiteral("customRangeChip"));
    connect(_rangeChip, &QAbstractButton::clicked, this, [this] {
        _startAction(QStringLiteral("Pick date range"), [this] { return pickCustomDateRange(); });
    });
    chipRow->addWidget(_rangeChip);
    chipRow->addStretch(1);
    chipScroll->setWidget(chips);
    column->addWidget(chipScroll);

    auto *grid = new ColumnGrid(
        [](int width) {
            // A width of 650 gives four columns, 649 gives two. The width tested is the one passed
            // to this function, whereas isNarrow measures the whole window, so the two can differ
            // for the same window.
            return ColumnGrid::Shape { width >= narrowWidth ? 4 : 2, 0 };
        },
        12, card);
    column->addWidget(grid);
    _dropdownBox = grid;
    // The property and tenant lists start with a hint and no rows, and are filled by
    // _fillDropdowns. The type and status lists come from fixed enums, so they are complete from
    // the start.
    _propertyField
        = framed(grid, QStringLiteral("apartment"), { .hint = QStringLiteral("All Properties") });
    _propertyField->setObjectName(QStringLiteral("propertyFilter"));
    _tenantField
        = framed(grid, QStringLiteral("person"), { .hint = QStringLiteral("All Tenants") });
    _tenantField->setObjectName(QStringLiteral("tenantFilter"));
    _typeField = framed(grid, QStringLiteral("category"),
        { .items = enumItems<BillingType>(QStringLiteral("All Types")),
            .hint = QStringLiteral("All Types") });
    _typeField->setObjectName(QStringLiteral("typeFilter"));
    _statusField = framed(grid, QStringLiteral("flag"),
        { .items = enumItems<BillStatus>(QStringLiteral("All Statuses")),
            .hint = QStringLiteral("All Statuses") });
    _statusField->setObjectName(QStringLiteral("statusFilter"));

    // A choice in a list resets the paging, then filters.
    connect(_propertyField->comboBox(), qOverload<int>(&QComboBox::activated), this, [this] {
        // Qt sends activated only for a choice by the user, so the setter can write the value back
        // into the list without calling this handler again. The "All" row has an invalid value,
        // which becomes nullopt, meaning no filter.
        const QVariant v = _propertyField->value();
        setPropertyFilter(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    connect(_tenantField->comboBox(), qOverload<int>(&QComboBox::activated), this, [this] {
        const QVariant v = _tenantField->value();
        setTenantFilter(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    connect(_typeField->comboBox(), qOverload<int>(&QComboBox::activated), this, [this] {
        // The rows carry the enum as an int, so it is cast back here. Validity is checked first
        // because toInt() on the "All" row would give 0, which could be taken for a real type.
        const QVariant v = _typeField->value();
        setBillingTypeFilter(
            v.isValid() ? std::optional<BillingType>(BillingType(v.toInt())) : std::nullopt);
    });
    connect(_statusField->comboBox(), qOverload<int>(&QComboBox::activated), this, [this] {
        // Same int convention and same validity check as for the type.
        const QVariant v = _statusField->value();
        setStatusFilter(
            v.isValid() ? std::optional<BillStatus>(BillStatus(v.toInt())) : std::nullopt);
    });
}

// Runs after the first frame and again when the model's choices change. Each list is replaced
// whole, then the model's current filter is put back, so new rows do not lose the user's choice.
void ReportsScreen::_fillDropdowns()
{
    _fillingDropdowns = true;
    const ReportSelection &selection = _model.selection();
    QList<AppDropdown::Item> properties { { QVariant(), QStringLiteral("All Properties"), {} } };
    for (const ReportsViewModel::Choice &p : _model.propertyChoices())
        properties << AppDropdown::Item { p.id, p.name, {} };
    _propertyField->setItems(properties);
    // The value is set after the rows, as it has to be found among them. It is read from the model
    // and not from the old list, so a filter set before the first filling shows up here as well.
    _propertyField->setValue(selection.propertyId ? QVariant(*selection.propertyId) : QVariant());
    QList<AppDropdown::Item> tenants { { QVariant(), QStringLiteral("All Tenants"), {} } };
    for (const ReportsViewModel::Choice &t : _model.tenantChoices())
        tenants << AppDropdown::Item { t.id, t.name, {} };
    _tenantField->setItems(tenants);
    _tenantField->setValue(selection.tenantId ? QVariant(*selection.tenantId) : QVariant());
    _fillingDropdowns = false;
}

// Reads all load flags afresh on each change, so it can be called at any time, as the constructor
// does. A first load and a later reload are passed on separately, which lets the list tell an
// empty start from cards that are being renewed.
void ReportsScreen::_onStateChanged()
{
    _list->setLoading(_model.isFirstLoad());
    _list->setReloading(_model.isLoading());
    _list->setLoadError(_model.loadError());
    _refreshButton->setEnabled(!_model.isRefreshing());
}

const ReportSelection &ReportsScreen::selection() const
{
    return _model.selection();
}

// A reference to the model's own list, not a copy: a later filter or reload can change it, so copy
// what must last, above all across a co_await.
const QList<Bill> &ReportsScreen::selectedBills() const
{
    return _model.selectedBills();
}

const ReportTotals &ReportsScreen::totals() const
{
    return _model.totals();
}

// No chip is touched here. The chips are marked from the model's preset in _updateFilterPanel once
// selectionChanged arrives, so a click and a call from code take the same path.
void ReportsScreen::applyPreset(const QString &key)
{
    _model.applyPreset(key);
}

void ReportsScreen::applyCustomRange(const QDate &start, const QDate &end)
{
    _model.applyCustomRange(start, end);
}

void ReportsScreen::setPropertyFilter(std::optional<QString> id)
{
    // The list is updated first because the next line moves the id away, after which it must not
    // be read. Writing it here also keeps the list right when the filter is set from code and not
    // by a choice in it.
    _propertyField->setValue(id ? QVariant(*id) : QVariant());
    _model.setPropertyFilter(std::move(id));
}

void ReportsScreen::setTenantFilter(std::optional<QString> id)
{
    _tenantField->setValue(id ? QVariant(*id) : QVariant());
    _model.setTenantFilter(std::move(id));
}

void ReportsScreen::setBillingTypeFilter(std::optional<BillingType> type)
{
    // Converted to int because enumItems stores ints; the enum itself would not have the same type
    // as the rows' values.
    _typeField->setValue(type ? QVariant(int(*type)) : QVariant());
    _model.setBillingTypeFilter(type);
}

void ReportsScreen::setStatusFilter(std::optional<BillStatus> status)
{
    _statusField->setValue(status ? QVariant(int(*status)) : QVariant());
    _model.setStatusFilter(status);
}

// The lists are set by hand because selectionChanged does not update them; an invalid value picks
// the "All" row. The chips, the range text and the count follow from the model's signal.
void ReportsScreen::resetFilters()
{
    _propertyField->setValue(QVariant());
    _tenantField->setValue(QVariant());
    _typeField->setValue(QVariant());
    _statusField->setValue(QVariant());
    _model.resetFilters();
}

// Offers the current range, or a default one, and applies the answer. The selection reference and
// the members are used only before the dialog is awaited; afterwards the screen may no longer
// exist.
QCoro::Task<void> ReportsScreen::pickCustomDateRange()
{
    QPointer<ReportsScreen> self(this);
    const QDateTime moment = Platform::clock().now();
    const ReportSelection &selection = _model.selection();
    DateRangeDialog::Options options;
    options.firstDate = QDate(2020, 1, 1);
    // The upper limit is 1 January two years ahead: on any day in 2025 it is 1 January 2027.
    options.lastDate = QDate(moment.date().year() + 2, 1, 1);
    if (selection.startDate && selection.endDate) {
        options.start = selection.startDate->date();
        options.end = selection.endDate->date();
    } else {
        const QDate today = moment.date();
        // From the first of last month to today: on 15 March this gives 1 February to 15 March,
        // and on 10 January it starts on 1 December of the year before. Going to day 1 before
        // stepping back avoids the shortening of days 29 to 31 in shorter months.
        options.start = QDate(today.year(), today.month(), 1).addMonths(-1);
        options.end = today;
    }
    const std::optional<DateRangeDialog::Range> range
        = co_await DateRangeDialog::show(this, options);
    // The pointer is null if the screen was destroyed while the dialog was open, so it is tested
    // before any member is used. An empty range leaves the selection as it was.
    if (!self || !range)
        co_return;
    self->applyCustomRange(range->first, range->second);
}

// Nothing of the screen is touched after the wait, so the task may outlive it. The QPointer given
// to the model turns null by itself when the screen is destroyed.
QCoro::Task<void> ReportsScreen::refresh()
{
    ReportsViewModel &model = _model;
    const QPointer<QObject> requester(this);
    co_await model.refresh(requester);
}

// Measures the window, not the screen: a 600 wide screen in a 900 wide window is not narrow.
// Exactly 650 counts as wide. A screen without a parent is its own window.
bool ReportsScreen::isNarrow() const
{
    return (window() ? window()->width() : width()) < narrowWidth;
}

// The flag is kept at any width but has an effect only on a narrow window, so the choice is still
// there when a widened window is made narrow again.
void ReportsScreen::setFiltersExpanded(bool expanded)
{
    _filtersExpanded = expanded;
    _updateFilterPanel();
}

QString ReportsScreen::rangeChipText() const
{
    const ReportSelection &selection = _model.selection();
    // The preset is tested as well as the dates, because a selection with dates may come from
    // another preset, whose range belongs to its own chip and not to this one.
    if (selection.datePreset == ReportSelection::custom && selection.startDate && selection.endDate)
        return AppDateUtils::formatDate(*selection.startDate) + QStringLiteral(" - ")
            + AppDateUtils::formatDate(*selection.endDate);
    return QStringLiteral("Custom Range");
}

ReportEngine::FinancialReportInput ReportsScreen::exportInput() const
{
    return _model.exportInput();
}

// Both updates depend on isNarrow, which may change with any resize. The figures are not rebuilt,
// as their grid chooses its columns by width itself.
void ReportsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _updateWidthTexts();
    _updateFilterPanel();
}

void ReportsScreen::_updateWidthTexts()
{
    const bool narrow = isNarrow();
    // The header may have no subtitle label, so it is checked before use.
    if (_header->subtitleLabel())
        _header->subtitleLabel()->setVisible(!narrow);
    _csvButton->setText(narrow ? QStringLiteral("CSV") : QStringLiteral("Export CSV"));
    _pdfButton->setText(
        narrow ? QStringLiteral("PDF Report") : QStringLiteral("Print / PDF Report"));
    // The margin goes on the layout of the scrolled content, while the screen's own layout keeps
    // none. The content or its layout may be missing, and then nothing is set.
    const int margin = narrow ? 12 : 20;
    if (QWidget *content = _list->widget(); content && content->layout())
        content->layout()->setContentsMargins(margin, margin, margin, margin);
}

// Throws the old figures away and builds new ones, so no tile, note or chip from earlier totals
// can stay behind. The panel is updated too, since its counts come from the same selection.
void ReportsScreen::_showFigures()
{
    QLayout *layout = _analysisHost->layout();
    // takeAt(0) shifts the rest down and returns null when the layout is empty, which ends the
    // loop. It also hands the item to the caller, and deleting an item does not delete its widget,
    // hence the two separate clean-ups.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the tree at once, so nothing finds it; freed once the event loop runs.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    _buildAnalysisSection();
    _updateFilterPanel();
}

// Sets every state from the model, the pager and the window width without looking at what was
// shown before, so it may be called in any order and as often as needed.
void ReportsScreen::_updateFilterPanel()
{
    const ReportSelection &selection = _model.selection();
    const int active = selection.activeFilterCount();
    _countLabel->setText(QString::number(active));
    _countLabel->setVisible(active > 0);
    _resetButton->setVisible(active > 0);
    const bool narrow = isNarrow();
    _expandButton->setVisible(narrow);
    _expandButton->setIcon(AppIcons::icon(
        _filtersExpanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
        FinancePalette::blue, 20));
    const QString tip
        = _filtersExpanded ? QStringLiteral("Collapse Filters") : QStringLiteral("Expand Filters");
    _expandButton->setToolTip(tip);
    _expandButton->setAccessibleName(tip);
    // On a wide window the lists are always shown; on a narrow one only while expanded. Hiding
    // them does not clear their filters, and the count in the head still tells that some are
    // active.
    _dropdownBox->setVisible(!narrow || _filtersExpanded);
    // With a custom range no key here matches, so all four chips are cleared and only the range
    // chip is marked.
    for (const auto &[key, chip] : _dateChips)
        chip->setSelected(selection.datePreset == key);
    _rangeChip->setText(rangeChipText());
    _rangeChip->setSelected(selection.datePreset == ReportSelection::custom);

    const int selected = int(_model.selectedBills().size());
    // With 45 bills selected and 20 cards shown, the title reads "Filtered Transactions (45)" and
    // the label "Showing 20 of 45 records". With none selected the label is hidden and both
    // exports are switched off.
    const int shown = _list->pager().shownCount();
    _listTitle->setText(QStringLiteral("Filtered Transactions (%1)").arg(selected));
    _showingLabel->setText(QStringLiteral("Showing %1 of %2 records").arg(shown).arg(selected));
    _showingLabel->setVisible(selected > 0);
    _csvButton->setEnabled(selected > 0);
    _pdfButton->setEnabled(selected > 0);
}

// Adds a new section to the holder without removing an old one, so it must be called through
// _showFigures, which empties the holder first.
void ReportsScreen::_buildAnalysisSection()
{
    auto *section = new QWidget(_analysisHost);
    _analysisHost->layout()->addWidget(section);
    section->setObjectName(QStringLiteral("analysisSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    const ReportTotals &t = _model.totals();
    auto *kpis = new ColumnGrid(
        [](int width) {
            return ColumnGrid::Shape { width >= narrowWidth ? 4 : 2, 0 };
        },
        12, section);
    column->addWidget(kpis);
    kpis->setObjectName(QStringLiteral("kpiCards"));
    // Only an amount above zero counts as owed. Zero gives the green "verified" tile; the icon,
    // the colour and the last flag all follow this one test.
    const bool owes = t.totalOutstanding > 0;
    const KpiCard::Params cards[] = {
        { QStringLiteral("Total Billed"), CurrencyFormatter::format(t.totalBilled),
            QStringLiteral("receipt"), FinancePalette::blue, false },
        { QStringLiteral("Total Collected"), CurrencyFormatter::format(t.totalCollected),
            QStringLiteral("check_circle"), FinancePalette::green, false },
        { QStringLiteral("Outstanding Due"), CurrencyFormatter::format(t.totalOutstanding),
            owes ? QStringLiteral("warning") : QStringLiteral("verified"),
            owes ? FinancePalette::red : FinancePalette::green, owes },
        { QStringLiteral("Collection Rate"), rateText(t.collectionRate) + u'%',
            QStringLiteral("insights"), rateColour(t.collectionRate), false },
    };
    for (const KpiCard::Params &params : cards)
        kpis->addTile(new KpiCard(params, kpis));
    // The totals are over the bills that could be read: one that could not may belong in any.
    if (const int unreadable = _model.billing().unreadableCount(QStringLiteral("bills"));
        unreadable > 0) {
        // One unreadable bill gives "The totals exclude 1 bill that could not be read.", three
        // give "3 bills". With none the note is not created at all.
        auto *note
            = coloured(QStringLiteral("The totals exclude %1 that could not be read.")
                           .arg(unreadable == 1 ? QStringLiteral("1 bill")
                                                : QStringLiteral("%1 bills").arg(unreadable)),
                AppTypography::labelMedium, FinancePalette::red, section);
        note->setObjectName(QStringLiteral("unreadableTotalsNote"));
        column->addWidget(note);
    }

    auto *card = new AppCard(section);
    column->addWidget(card);
    card->setObjectName(QStringLiteral("breakdownCard"));
    card->contentLayout()->setSpacing(12);
    auto *head = new QWidget(card);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(8);
    auto *icon = new IconGlyph(QStringLiteral("analytics"), 20, TextRole::custom, head);
    icon->setColor(FinancePalette::blue);
    headRow->addWidget(icon);
    auto *title = strong(QStringLiteral("Collection Efficiency & Breakdown"),
        AppTypography::titleSmall, TextRole::text, head);
    title->setElide(true);
    // An ignored width lets the title shrink below its natural size and be elided, so on a narrow
    // card the rate beside it keeps its room.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headRow->addWidget(title, 1);
    // Only two colours here: green from 80 up, otherwise blue, even where the tile above and the
    // bar below turn red.
    auto *rate = coloured(rateText(t.collectionRate) + QStringLiteral("% Collected"),
        AppTypography::labelLarge,
        t.collectionRate >= 80 ? FinancePalette::green : FinancePalette::blue, head);
    rate->setObjectName(QStringLiteral("collectedRate"));
    headRow->addWidget(rate);
    card->contentLayout()->addWidget(head);
    // Uses the limits of rateColour, 80 and 50, but another amber. The limits are written out in
    // both places and in the rate label above, so change them together.
    const QColor barColour = t.collectionRate >= 80 ? FinancePalette::green
        : t.collectionRate >= 50                    ? FinancePalette::barAmber
                                                    : FinancePalette::red;
    auto *bar = new RateBar(t.collectedShare(), barColour, card);
    bar->setObjectName(QStringLiteral("collectionBar"));
    card->contentLayout()->addWidget(bar);
    auto *chips = new QWidget(card);
    chips->setObjectName(QStringLiteral("breakdownChips"));
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setAlignment(Qt::AlignLeft);
    // Rent is passed with always set and is shown even at zero, so the row is never empty. The
    // others appear only above zero: with power at 0 there is no Power chip. Capturing by
    // reference is fine because the lambda is used only within this function.
    const auto chip = [&](const QString &name, double sum, const QColor &dot, bool always) {
        if (always || sum > 0)
            flow->addWidget(new CategoryChip(
                name + QStringLiteral(": ") + CurrencyFormatter::format(sum), dot, chips));
    };
    chip(QStringLiteral("Rent"), t.rent, FinancePalette::indigo, true);
    chip(QStringLiteral("Power"), t.power, FinancePalette::deepAmber, false);
    chip(QStringLiteral("Water"), t.water, FinancePalette::cyan, false);
    chip(QStringLiteral("Services"), t.services, FinancePalette::serviceBlue, false);
    card->contentLayout()->addWidget(chips);
}

// Builds the parameters both for new cards and for checking existing ones, so the two cannot drift
// apart: anything added here is taken into account in both.
TransactionCard::Params ReportsScreen::_cardParams(const Bill &bill) const
{
    const QHash<QString, Property> &propertiesById = _model.propertiesById();
    const QHash<QString, Unit> &unitsById = _model.unitsById();
    const QHash<QString, Tenant> &tenantsById = _model.tenantsById();
    // A bill may name a property, unit or tenant that is not in the maps. constFind then returns
    // the end iterator and adds nothing; the property and unit stay blank, while the tenant falls
    // back to the id so that the card still says whose bill it is.
    const auto property = propertiesById.constFind(bill.propertyId);
    const auto unit = unitsById.constFind(bill.unitId);
    const auto tenant = tenantsById.constFind(bill.tenantId);
    return {
        .bill = bill,
        .propertyName = property != propertiesById.cend() ? property->name : QString(),
        .unitNumber = unit != unitsById.cend() ? unit->unitNumber : QString(),
        .tenantName = tenant != tenantsById.cend() ? tenant->fullName : bill.tenantId,
        .narrow = isNarrow(),
    };
}
