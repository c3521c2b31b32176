#include "features/dashboard/owner_dashboard_screen.h"

#include "core/constants/enum_meta.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/theme/app_typography.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "features/billing/billing_view_model.h"
#include "features/billing/generate_dues_dialog.h"
#include "features/dashboard/dashboard_view_model.h"
#include "features/dashboard/financial_trends_chart.h"
#include "features/payments/record_payment_dialog.h"
#include "shared/actions/ui_action.h"
#include "shared/components/adaptive_layout.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/app_header.h"
#include "shared/components/column_grid.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/finance_widgets.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_tile.h"
#include "shared/components/stat_card.h"
#include "shared/components/status_badge.h"
#include "shared/context/app_context.h"
#include "shared/theme/finance_palette.h"
#include "shared/view_models/unreadable_notice.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

using namespace FinanceWidgets;

namespace {

constexpr int kOverdueRows = 4;

QString count(int n)
{
    return QString::number(n);
}

QString percent(double value)
{
    return QString::number(std::llround(value));
}

// A card with a heading and a body that is rebuilt on each change.
AppCard *listCard(const QString &objectName, QWidget *headingRow, QWidget **host)
{
    auto *card = new AppCard();
    card->setObjectName(objectName);
    card->contentLayout()->setSpacing(12);
    card->contentLayout()->addWidget(headingRow);
    *host = new QWidget(card);
    auto *layout = new QVBoxLayout(*host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    card->contentLayout()->addWidget(*host);
    card->contentLayout()->addStretch(1);
    return card;
}

QWidget *centredText(const QString &text, const QString &icon = {}, const QColor &color = {})
{
    auto *box = new QWidget();
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 20, 8, 20);
    layout->setSpacing(8);
    if (!icon.isEmpty()) {
        auto *glyph = new IconGlyph(icon, 36, TextRole::custom, box);
        glyph->setColor(color);
        layout->addWidget(glyph, 0, Qt::AlignHCenter);
    }
    auto *label = new ThemedLabel(text, AppTypography::bodyMedium, TextRole::muted, box);
    label->setObjectName(QStringLiteral("emptyText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return box;
}

// One line of a list card: a leading tile, two lines of text and what stands at the right.
QWidget *listRow(QWidget *leading, QWidget *title, QWidget *subtitle, QWidget *trailing)
{
    auto *row = new QWidget();
    row->setObjectName(QStringLiteral("listRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(12);
    if (leading)
        layout->addWidget(leading, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    layout->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

ThemedLabel *elided(ThemedLabel *label)
{
    label->setElide(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

OwnerDashboardScreen::OwnerDashboardScreen(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _model(context.model<DashboardViewModel>())
{
    setObjectName(QStringLiteral("ownerDashboardScreen"));
    UnreadableNotice::watch(this, { &_model });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("dashboardScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(_scroll);

    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    _column = new QVBoxLayout(page);
    _column->setSpacing(20);
    _scroll->setWidget(page);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &OwnerDashboardScreen::_startRefresh);

    const auto hostIn = [page](QWidget **host) {
        *host = new QWidget(page);
        auto *layout = new QVBoxLayout(*host);
        layout->setContentsMargins(0, 0, 0, 0);
        return *host;
    };
    _column->addWidget(hostIn(&_moneyHost));
    _column->addWidget(hostIn(&_portfolioHost));
    _column->addStretch(1);

    connect(&_model, &ViewModel::changed, this, &OwnerDashboardScreen::_rebuild);
    resizeEvent(nullptr);
    // The parts follow one per turn of the event loop, each from the figures of its turn: made
    // in one go, the page held the loop for two frames and more (the faces of a first page load
    // as it is laid out). What a part shows is what the view model held when this began.
    _shown = _snapshot();
    QTimer::singleShot(0, this, &OwnerDashboardScreen::_buildNextPart);
}

void OwnerDashboardScreen::finishBuilding()
{
    _holdLastPart = false;
    while (_partsBuilt < kParts)
        _buildPart();
}

void OwnerDashboardScreen::buildForFirstFrame()
{
    _holdLastPart = true;
    while (_partsBuilt < kParts - 1)
        _buildPart();
}

void OwnerDashboardScreen::_buildNextPart()
{
    if (_partsBuilt >= kParts || (_holdLastPart && _partsBuilt == kParts - 1))
        return;
    _buildPart();
    if (_partsBuilt < kParts)
        QTimer::singleShot(0, this, &OwnerDashboardScreen::_buildNextPart);
}

void OwnerDashboardScreen::_buildActions()
{
    _actions = new QWidget(_scroll->widget());
    _actions->hide();
    auto *flow = new FlowLayout(_actions, 10, 8);
    _refreshButton = AppButton::textButton(QStringLiteral("Refresh"), QStringLiteral("refresh"));
    _refreshButton->setObjectName(QStringLiteral("refreshButton"));
    _refreshButton->setToolTip(QStringLiteral("Reload the dashboard (F5)"));
    _refreshButton->setEnabled(!_refreshing);
    auto *generate
        = AppButton::outlined(QStringLiteral("Generate Dues"), QStringLiteral("autorenew"));
    generate->setObjectName(QStringLiteral("generateDuesButton"));
    auto *record = AppButton::filled(QStringLiteral("Record Payment"), QStringLiteral("payment"));
    record->setObjectName(QStringLiteral("recordPaymentButton"));
    flow->addWidget(_refreshButton);
    flow->addWidget(generate);
    flow->addWidget(record);
    connect(_refreshButton, &QPushButton::clicked, this, &OwnerDashboardScreen::_startRefresh);
    connect(generate, &QPushButton::clicked, this, [this] {
        UiAction::run(this,
            [this](UiAction::Guard) -> QCoro::Task<void> {
                co_await GenerateDuesDialog::show(this, _context);
            },
            { .name = QStringLiteral("Generate dues") });
    });
    connect(record, &QPushButton::clicked, this, [this] { _recordPayment(std::nullopt); });
}

void OwnerDashboardScreen::_buildHeading()
{
    _actions->show();
    _column->insertWidget(0,
        new PageHeader(
            {
                .title = QStringLiteral("Overview Dashboard"),
                .subtitle = QStringLiteral("Real-time financial collection, unit occupancy, and "
                                           "overdue balance tracking"),
                .action = _actions,
            },
            _scroll->widget()));
}

void OwnerDashboardScreen::_buildPart()
{
    QWidget *page = _scroll->widget();
    // Rows go above the closing stretch.
    const auto addRow = [this](QWidget *row) { _column->insertWidget(_column->count() - 1, row); };
    switch (_partsBuilt) {
    case 0:
        _buildActions();
        break;
    case 1:
        _buildHeading();
        break;
    case 2:
        _refill(_moneyHost, _moneyTiles());
        break;
    case 3:
        _refill(_portfolioHost, _portfolioTiles());
        break;
    case 4: {
        auto *trendRow = new QWidget(page);
        trendRow->setObjectName(QStringLiteral("trendRow"));
        auto *trendLayout = new AdaptiveLayout(trendRow);
        trendLayout->setBreakpoint(1001);
        trendLayout->setColumnSpacing(20);
        trendLayout->setRowSpacing(20);
        trendLayout->addWidget(_chartCard(), 3);
        AppCard *overdue = listCard(QStringLiteral("overdueCard"), new QWidget(), &_overdueHost);
        trendLayout->addWidget(overdue, 2);
        _chart->setData(_model.monthlyFinancialTrends());
        _refill(_overdueHost, _overdueList());
        addRow(trendRow);
        break;
    }
    case 5: {
        auto *listRowBox = new QWidget(page);
        listRowBox->setObjectName(QStringLiteral("listsRow"));
        auto *listLayout = new AdaptiveLayout(listRowBox);
        listLayout->setBreakpoint(901);
        listLayout->setColumnSpacing(20);
        listLayout->setRowSpacing(20);
        listLayout->addWidget(listCard(QStringLiteral("recentPaymentsCard"),
                                  heading(QStringLiteral("history"), FinancePalette::blue,
                                      QStringLiteral("Recent Payments")),
                                  &_paymentsHost),
            1);
        listLayout->addWidget(listCard(QStringLiteral("upcomingDuesCard"),
                                  heading(QStringLiteral("calendar_today"), FinancePalette::blue,
                                      QStringLiteral("Upcoming & Current Dues")),
                                  &_duesHost),
            1);
        _refill(_paymentsHost, _paymentsList());
        _refill(_duesHost, _duesList());
        addRow(listRowBox);
        break;
    }
    }
    ++_partsBuilt;
}

std::pair<int, qreal> OwnerDashboardScreen::tileShape(int width)
{
    if (width > 900)
        return { 4, 1.4 };
    if (width > 550)
        return { 2, 1.5 };
    if (width > 380)
        return { 1, 2.5 };
    return { 1, 2.1 };
}

void OwnerDashboardScreen::resizeEvent(QResizeEvent *event)
{
    if (event)
        QWidget::resizeEvent(event);
    const int margin = pageMargin(window() ? window()->width() : width());
    _column->setContentsMargins(margin, margin, margin, margin);
}

void OwnerDashboardScreen::_refill(QWidget *host, QWidget *content)
{
    QLayout *layout = host->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the tree at once, so nothing finds it; freed once the event loop runs.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    content->setParent(host);
    layout->addWidget(content);
}

void OwnerDashboardScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        _rebuild();
}

OwnerDashboardScreen::Shown OwnerDashboardScreen::_snapshot() const
{
    return { _model.billSums(), _model.overdueBills(), _model.upcomingBills(),
        _model.recentPayments(), _model.units(), _model.tenants(), _model.properties(),
        Platform::clock().today(), _model.unreadableCount(QStringLiteral("bills")) };
}

void OwnerDashboardScreen::_rebuild()
{
    // Each part is made again only when what it shows is no longer the very list it was made
    // from; the lists name tenants and units. A part still to come is made from what is held
    // when its turn comes.
    const std::optional<Shown> before = std::exchange(_shown, _snapshot());
    const Shown &now = *_shown;
    const auto kept = [&before, &now](const auto member) {
        return before && ((*before).*member).isSharedWith(now.*member);
    };
    const bool names = kept(&Shown::units) && kept(&Shown::tenants);
    const auto month = [](const QDate &day) { return std::pair(day.year(), day.month()); };
    const bool sums = kept(&Shown::billSums) && month(before->day) == month(now.day);
    const bool overdue = kept(&Shown::overdue) && before->unreadableBills == now.unreadableBills
        && before->day == now.day;
    if (_partsBuilt > 2 && (!sums || !overdue))
        _refill(_moneyHost, _moneyTiles());
    if (_partsBuilt > 3 && (!names || !kept(&Shown::properties)))
        _refill(_portfolioHost, _portfolioTiles());
    if (_partsBuilt > 4 && !sums)
        _chart->setData(_model.monthlyFinancialTrends());
    if (_partsBuilt > 4 && (!overdue || !names))
        _refill(_overdueHost, _overdueList());
    if (_partsBuilt > 5 && (!kept(&Shown::payments) || !names))
        _refill(_paymentsHost, _paymentsList());
    if (_partsBuilt > 5 && (!kept(&Shown::upcoming) || !names))
        _refill(_duesHost, _duesList());
}

QWidget *OwnerDashboardScreen::_moneyTiles()
{
    auto *grid = new ColumnGrid([](int width) {
        const auto [columns, ratio] = tileShape(width);
        return ColumnGrid::Shape { columns, ratio };
    });
    grid->setObjectName(QStringLiteral("moneyTiles"));
    const double expected = _model.thisMonthExpectedRent();
    const double collected = _model.thisMonthCollectedRent();
    const QString rate = expected > 0 ? percent(collected / expected * 100) : QStringLiteral("0");
    const int overdueCount = int(_model.overdueBills().size());
    const QString month
        = AppDateUtils::formatPeriod(AppDateUtils::toIsoPeriod(Platform::clock().now()));
    // Each sum is over the bills that could be read: one that could not may belong in any.
    const int unreadable = _model.unreadableCount(QStringLiteral("bills"));
    const auto unless = [unreadable](const QString &subtitle) {
        if (unreadable <= 0)
            return subtitle;
        return subtitle
            + QStringLiteral(" (excludes %1 unreadable bill%2)")
                  .arg(unreadable)
                  .arg(unreadable == 1 ? QString() : QStringLiteral("s"));
    };
    const StatCard::Params tiles[] = {
        { QStringLiteral("This Month Expected"), CurrencyFormatter::format(expected),
            unless(QStringLiteral("Rent dues for ") + month),
            QStringLiteral("account_balance_wallet"), FinancePalette::blue },
        { QStringLiteral("This Month Collected"), CurrencyFormatter::format(collected),
            unless(rate + QStringLiteral("% collection rate")), QStringLiteral("check_circle"),
            FinancePalette::green },
        { QStringLiteral("Outstanding Dues"),
            CurrencyFormatter::format(_model.totalOutstandingAmount()),
            unless(QStringLiteral("Pending payment across all units")), QStringLiteral("timelapse"),
            FinancePalette::amber },
        { QStringLiteral("Overdue Amount"), CurrencyFormatter::format(_model.totalOverdueAmount()),
            unless(count(overdueCount) + QStringLiteral(" past due invoice(s)")),
            QStringLiteral("error"), FinancePalette::red },
    };
    for (const StatCard::Params &params : tiles)
        grid->addTile(new StatCard(params));
    return grid;
}

QWidget *OwnerDashboardScreen::_portfolioTiles()
{
    auto *grid = new ColumnGrid([](int width) {
        const auto [columns, ratio] = tileShape(width);
        return ColumnGrid::Shape { columns, ratio };
    });
    grid->setObjectName(QStringLiteral("portfolioTiles"));
    const StatCard::Params tiles[] = {
        { QStringLiteral("Properties"), count(_model.totalProperties()),
            QStringLiteral("Active real estates"), QStringLiteral("apartment"),
            FinancePalette::sky },
        { QStringLiteral("Total Units"), count(_model.totalUnits()),
            count(_model.vacantUnits()) + QStringLiteral(" vacant • ")
                + count(_model.maintenanceUnits()) + QStringLiteral(" in maintenance"),
            QStringLiteral("door_front"), FinancePalette::serviceBlue },
        { QStringLiteral("Occupancy Rate"), percent(_model.occupancyRate()) + u'%',
            count(_model.occupiedUnits()) + QStringLiteral(" of ") + count(_model.totalUnits())
                + QStringLiteral(" occupied"),
            QStringLiteral("pie_chart"), FinancePalette::green },
        { QStringLiteral("Active Tenants"), count(_model.activeTenants()),
            QStringLiteral("Registered tenant profiles"), QStringLiteral("people"),
            FinancePalette::blue },
    };
    for (const StatCard::Params &params : tiles)
        grid->addTile(new StatCard(params));
    return grid;
}

QWidget *OwnerDashboardScreen::_chartCard()
{
    auto *card = new AppCard();
    card->setObjectName(QStringLiteral("trendsCard"));
    card->contentLayout()->setSpacing(14);
    auto *top = new QWidget(card);
    auto *topLayout = new AdaptiveLayout(top);
    topLayout->setBreakpoint(460);
    topLayout->setRowSpacing(8);
    topLayout->setRowAlignment(Qt::AlignVCenter);
    topLayout->addWidget(
        strong(QStringLiteral("Rent Collection Trends"), AppTypography::titleMedium), 1);
    auto *legend = new QWidget(top);
    legend->setObjectName(QStringLiteral("chartLegend"));
    auto *legendLayout = new QHBoxLayout(legend);
    legendLayout->setContentsMargins(0, 0, 0, 0);
    legendLayout->setSpacing(14);
    const std::pair<QColor, QString> entries[] = {
        { FinancePalette::blue, QStringLiteral("Expected Rent") },
        { FinancePalette::green, QStringLiteral("Collected Rent") },
    };
    for (const auto &[colour, text] : entries) {
        auto *swatch = iconTile(QString(), colour, colour, 12, false, legend);
        legendLayout->addWidget(swatch);
        legendLayout->addWidget(new ThemedLabel(text, AppTypography::labelMedium, TextRole::muted));
    }
    topLayout->addWidget(legend, 0, Qt::AlignLeft);
    card->contentLayout()->addWidget(top);
    _chart = new FinancialTrendsChart({}, card);
    card->contentLayout()->addWidget(_chart);
    return card;
}

QString OwnerDashboardScreen::_tenantName(const QString &tenantId) const
{
    const std::optional<Tenant> tenant = _model.getTenant(tenantId);
    return tenant ? tenant->fullName : tenantId;
}

QString OwnerDashboardScreen::_unitNumber(const QString &unitId) const
{
    const std::optional<Unit> unit = _model.getUnit(unitId);
    return unit ? unit->unitNumber : QString();
}

QWidget *OwnerDashboardScreen::_overdueList()
{
    const QList<Bill> &overdue = _model.overdueBills();
    auto *box = new QWidget();
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *head = new QWidget(box);
    auto *headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 8);
    headLayout->setSpacing(8);
    auto *warning = new IconGlyph(QStringLiteral("warning"), 20, TextRole::custom, head);
    warning->setColor(FinancePalette::red);
    headLayout->addWidget(warning);
    headLayout->addWidget(
        strong(QStringLiteral("Overdue Invoices"), AppTypography::titleMedium), 1);
    auto *badge = new StatusBadge({ count(int(overdue.size())) + QStringLiteral(" Action Needed"),
                                      FinancePalette::paleRed, FinancePalette::red, {} },
        head);
    badge->setObjectName(QStringLiteral("actionNeededLabel"));
    headLayout->addWidget(badge);
    layout->addWidget(head);

    // Bills that could not be read may be overdue: then nobody is said to be up to date.
    const int unreadable = _model.unreadableCount(QStringLiteral("bills"));
    if (overdue.isEmpty() && unreadable > 0) {
        layout->addWidget(centredText(
            QStringLiteral("No overdue invoices among the bills that could be read (%1 could not "
                           "be read).")
                .arg(unreadable),
            QStringLiteral("warning"), FinancePalette::red));
        return box;
    }
    if (overdue.isEmpty()) {
        layout->addWidget(
            centredText(QStringLiteral("No overdue invoices! All tenants are up to date."),
                QStringLiteral("check_circle"), FinancePalette::green));
        return box;
    }
    for (int i = 0; i < qMin<int>(kOverdueRows, int(overdue.size())); ++i) {
        const Bill bill = overdue.at(i);
        if (i > 0)
            layout->addWidget(new Divider);
        auto *trailing = new QWidget();
        auto *trailingLayout = new QHBoxLayout(trailing);
        trailingLayout->setContentsMargins(0, 0, 0, 0);
        trailingLayout->setSpacing(4);
        trailingLayout->addWidget(new CurrencyDisplay({ .amount = bill.remainingAmount,
            .fontSize = 15,
            .fontWeight = 700,
            .color = FinancePalette::red }));
        QToolButton *collect = iconButton(QStringLiteral("collectPaymentButton"),
            QStringLiteral("payment"), QStringLiteral("Collect Payment"), FinancePalette::blue);
        connect(collect, &QToolButton::clicked, this, [this, bill] { _recordPayment(bill); });
        trailingLayout->addWidget(collect);
        layout->addWidget(
            listRow(nullptr, elided(strong(_tenantName(bill.tenantId), AppTypography::bodyMedium)),
                elided(coloured(_unitNumber(bill.unitId) + QStringLiteral(" • ")
                        + count(AppDateUtils::daysOverdue(bill.dueDate))
                        + QStringLiteral(" days overdue"),
                    AppTypography::bodySmall, FinancePalette::red)),
                trailing));
    }
    return box;
}

QWidget *OwnerDashboardScreen::_paymentsList()
{
    const QList<Payment> payments = _model.recentPayments();
    if (payments.isEmpty())
        return centredText(QStringLiteral("No payments recorded yet."));
    auto *box = new QWidget();
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < payments.size(); ++i) {
        const Payment &payment = payments.at(i);
        if (i > 0)
            layout->addWidget(new Divider);
        layout->addWidget(listRow(iconTile(QStringLiteral("check"), FinancePalette::green,
                                      FinancePalette::paleGreen, 36, true),
            elided(strong(_tenantName(payment.tenantId), AppTypography::bodyMedium)),
            elided(new ThemedLabel(Enums::label(payment.paymentMethod) + QStringLiteral(" • ")
                    + AppDateUtils::formatDate(payment.paymentDate),
                AppTypography::bodySmall, TextRole::muted)),
            new CurrencyDisplay({ .amount = payment.amount,
                .fontSize = 15,
                .fontWeight = 700,
                .color = FinancePalette::green })));
    }
    return box;
}

QWidget *OwnerDashboardScreen::_duesList()
{
    const QList<Bill> bills = _model.upcomingBills();
    if (bills.isEmpty())
        return centredText(QStringLiteral("No upcoming bills scheduled."));
    auto *box = new QWidget();
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < bills.size(); ++i) {
        const Bill &bill = bills.at(i);
        if (i > 0)
            layout->addWidget(new Divider);
        auto *trailing = new QWidget();
        auto *trailingLayout = new QVBoxLayout(trailing);
        trailingLayout->setContentsMargins(0, 0, 0, 0);
        trailingLayout->setSpacing(4);
        trailingLayout->addWidget(
            new CurrencyDisplay(
                { .amount = bill.remainingAmount, .fontSize = 15, .fontWeight = 700 }),
            0, Qt::AlignRight);
        trailingLayout->addWidget(StatusBadge::fromBillStatus(bill.status), 0, Qt::AlignRight);
        const bool rent = bill.billingType == BillingType::rent;
        layout->addWidget(listRow(iconTile(rent ? QStringLiteral("home") : QStringLiteral("bolt"),
                                      FinancePalette::blue, FinancePalette::paleBlue, 36, true),
            elided(strong(
                Enums::label(bill.billingType) + QStringLiteral(" • ") + _tenantName(bill.tenantId),
                AppTypography::bodyMedium)),
            elided(new ThemedLabel(_unitNumber(bill.unitId) + QStringLiteral(" • Due ")
                    + AppDateUtils::formatDate(bill.dueDate),
                AppTypography::bodySmall, TextRole::muted)),
            trailing));
    }
    return box;
}

void OwnerDashboardScreen::_recordPayment(std::optional<Bill> bill)
{
    UiAction::run(this,
        [this, bill](UiAction::Guard) -> QCoro::Task<void> {
            co_await RecordPaymentDialog::show(this, _context, bill);
        },
        { .name = QStringLiteral("Record payment") });
}

void OwnerDashboardScreen::_setRefreshing(bool refreshing)
{
    _refreshing = refreshing;
    if (_refreshButton)
        _refreshButton->setEnabled(!refreshing);
}

void OwnerDashboardScreen::_startRefresh()
{
    if (_refreshing)
        return;
    UiAction::run(this, [this](UiAction::Guard) -> QCoro::Task<void> { co_await refresh(); },
        { .name = QStringLiteral("Refresh dashboard"),
            .busy = [this](bool busy) { _setRefreshing(busy); } });
}

QCoro::Task<void> OwnerDashboardScreen::refresh()
{
    QPointer<OwnerDashboardScreen> self(this);
    DashboardViewModel &dashboard = _model;
    AppContext &context = _context;
    co_await dashboard.refreshDashboard();
    if (!self || !context.canMake<BillingViewModel>())
        co_return;
    co_await context.model<BillingViewModel>().loadBillingData();
}
