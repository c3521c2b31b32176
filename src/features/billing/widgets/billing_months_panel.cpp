#include "features/billing/widgets/billing_months_panel.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "domain/services/money_math.h"
#include "features/billing/widgets/month_tile.h"
#include "shared/components/app_button.h"
#include "shared/components/flow_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QStringList kMonthNames { QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
    QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"),
    QStringLiteral("Aug"), QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"),
    QStringLiteral("Dec") };

QString shortPeriod(const QString &period)
{
    const QStringList parts = period.split(u'-');
    const int month = parts.value(1).toInt();
    if (month < 1 || month > 12)
        return period;
    return kMonthNames.at(month - 1) + u' ' + parts.first();
}

AppButton *chip(const QString &text, const QString &name)
{
    auto *button = AppButton::outlined(text);
    button->setObjectName(name);
    button->setCompact(true);
    button->setAutoDefault(false);
    return button;
}

AppButton *yearButton(const QString &icon, const QString &name, const QString &tip)
{
    auto *button = AppButton::textButton(QString(), icon);
    button->setObjectName(name);
    button->setCompact(true);
    button->setAutoDefault(false);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}
} // namespace

BillingMonthsPanel::BillingMonthsPanel(int year, QSet<QString> selected, QWidget *parent)
    : TintBox(TextRole::muted, parent)
    , _year(year)
    , _selected(std::move(selected))
{
    setObjectName(QStringLiteral("billingMonthsPanel"));
    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    auto *title = new ThemedLabel(
        QStringLiteral("Billing Months"), &AppTypography::titleSmall, TextRole::text, this);
    header->addWidget(title, 1);
    _previousYear = yearButton(QStringLiteral("chevron_left"), QStringLiteral("monthsPreviousYear"),
        QStringLiteral("Previous Year"));
    _yearLabel = new ThemedLabel(QString(), &AppTypography::titleSmall, TextRole::text, this);
    _yearLabel->setObjectName(QStringLiteral("monthsShownYear"));
    _yearLabel->setAlignment(Qt::AlignCenter);
    _yearLabel->setMinimumWidth(44);
    _nextYear = yearButton(QStringLiteral("chevron_right"), QStringLiteral("monthsNextYear"),
        QStringLiteral("Next Year"));
    header->addWidget(_previousYear);
    header->addWidget(_yearLabel);
    header->addWidget(_nextYear);
    contentLayout()->addLayout(header);

    auto *chips = new QWidget(this);
    auto *chipFlow = new FlowLayout(chips, 8, 8);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    _allMonths = ::chip(QStringLiteral("All 12 Months"), QStringLiteral("monthsAll"));
    _remainingMonths = ::chip(QStringLiteral("Remaining Months"), QStringLiteral("monthsRemaining"));
    _clearYear = ::chip(QStringLiteral("Clear Year"), QStringLiteral("monthsClearYear"));
    chipFlow->addWidget(_allMonths);
    chipFlow->addWidget(_remainingMonths);
    chipFlow->addWidget(_clearYear);
    contentLayout()->addWidget(chips);

    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    for (int month = 1; month <= 12; ++month) {
        auto *tile = new MonthTile(kMonthNames.at(month - 1), this);
        tile->setObjectName(QStringLiteral("monthTile%1").arg(month));
        grid->addWidget(tile, (month - 1) / 4, (month - 1) % 4);
        connect(tile, &QAbstractButton::clicked, this, [this, month] {
            togglePeriod(periodOf(_year, month));
            emit tileToggled();
        });
        _tiles << tile;
    }
    contentLayout()->addLayout(grid);

    _summaryBox = new TintBox(TextRole::primary, this);
    _summary = new ThemedLabel(QString(), &AppTypography::labelMedium, TextRole::primary, this);
    _summary->setObjectName(QStringLiteral("monthsSummary"));
    _summary->setWordWrap(true);
    _summaryBox->contentLayout()->setContentsMargins(12, 8, 12, 8);
    _summaryBox->contentLayout()->addWidget(_summary);
    contentLayout()->addWidget(_summaryBox);
    _emptyNote
        = new ThemedLabel(QStringLiteral("Please select at least one month to generate bills."),
            &AppTypography::labelMedium, TextRole::error, this);
    _emptyNote->setObjectName(QStringLiteral("monthsEmptyNote"));
    _emptyNote->setWordWrap(true);
    contentLayout()->addWidget(_emptyNote);

    connect(_previousYear, &QPushButton::clicked, this, [this] { setShownYear(_year - 1); });
    connect(_nextYear, &QPushButton::clicked, this, [this] { setShownYear(_year + 1); });
    connect(_allMonths, &QPushButton::clicked, this, [this] { _addPeriods(1); });
    connect(_remainingMonths, &QPushButton::clicked, this, [this] {
        const QDate today = Platform::clock().now().date();
        _addPeriods(_year == today.year() ? today.month() : 1);
    });
    connect(_clearYear, &QPushButton::clicked, this, [this] { _clearShownYear(); });
    _refresh();
}

QString BillingMonthsPanel::periodOf(int year, int month)
{
    return AppDateUtils::toIsoPeriod(QDate(year, month, 1));
}

QString BillingMonthsPanel::summary(QStringList periods)
{
    if (periods.isEmpty())
        return QStringLiteral("None");
    std::sort(periods.begin(), periods.end());
    if (periods.size() <= 3) {
        QStringList named;
        for (const QString &period : periods)
            named << shortPeriod(period);
        return named.join(QStringLiteral(", "));
    }
    return QStringLiteral("%1 months (%2 – %3)")
        .arg(periods.size())
        .arg(shortPeriod(periods.first()), shortPeriod(periods.last()));
}

void BillingMonthsPanel::setBilledTest(BilledTest billed)
{
    _billed = std::move(billed);
    refreshMarks();
}

void BillingMonthsPanel::refreshMarks()
{
    _refresh();
}

void BillingMonthsPanel::setAmountPerBill(std::optional<double> amount)
{
    _amount = amount;
    _refresh();
}

void BillingMonthsPanel::setShownYear(int year)
{
    _year = year;
    _refresh();
    emit shownYearChanged(year);
}

QStringList BillingMonthsPanel::selectedPeriods() const
{
    QStringList periods(_selected.cbegin(), _selected.cend());
    std::sort(periods.begin(), periods.end());
    return periods;
}

void BillingMonthsPanel::togglePeriod(const QString &period)
{
    if (!_selected.remove(period))
        _selected.insert(period);
    _refresh();
    emit selectionChanged();
}

void BillingMonthsPanel::_addPeriods(int fromMonth)
{
    for (int month = fromMonth; month <= 12; ++month)
        _selected.insert(periodOf(_year, month));
    _refresh();
    emit selectionChanged();
}

void BillingMonthsPanel::_clearShownYear()
{
    for (int month = 1; month <= 12; ++month)
        _selected.remove(periodOf(_year, month));
    _refresh();
    emit selectionChanged();
}

QString BillingMonthsPanel::summaryText() const
{
    return _selected.isEmpty() ? _emptyNote->text() : _summary->text();
}

void BillingMonthsPanel::_refresh()
{
    _yearLabel->setText(QString::number(_year));
    for (int month = 1; month <= 12; ++month) {
        const QString period = periodOf(_year, month);
        _tiles.at(month - 1)->setState(_selected.contains(period), _billed && _billed(period));
    }
    const qsizetype count = _selected.size();
    _summaryBox->setVisible(count > 0);
    _emptyNote->setVisible(count == 0);
    if (count == 0)
        return;
    QString total;
    if (_amount && MoneyMath::isPositive(*_amount)) {
        const double sum = MoneyMath::roundCents(*_amount * double(count));
        total = QStringLiteral(" • Total: ") + CurrencyFormatter::format(sum, QStringLiteral("₹ "));
    }
    _summary->setText(QStringLiteral("%1 month(s) selected: %2%3")
                          .arg(count)
                          .arg(summary(selectedPeriods()), total));
}
