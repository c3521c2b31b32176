/*
 * Keeps a service's tick and costing interval as two plain members and derives the row's look from
 * them. A user's tick, a call from code, a new interval and a theme change all end in _refresh,
 * which brings the child widgets in line and asks for a repaint; paintEvent then draws the frame
 * from the same state. The cost is the exception: it lives only in its text field and is read from
 * there on request.
 */
#include "features/units/widgets/unit_service_row.h"

#include "core/constants/enum_meta.h"
#include "core/utils/currency_formatter.h"
#include "shared/components/divider.h"
#include "shared/components/literal_text.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/theme/theme_controller.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

UnitServiceRow::UnitServiceRow(Config config, QWidget *parent)
    : QWidget(parent)
    , _service(std::move(config.service))
    , _selected(config.selected)
    , _interval(config.interval)
{
    setObjectName(QStringLiteral("unitServiceRow"));
    setAccessibleName(_service.name);
    // The row draws its own rounded box, so Qt must not fill the rectangle first; the corners
    // outside the curve show what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 12);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    _check = new QCheckBox(LiteralText::forButton(_service.name), this);
    _check->setObjectName(QStringLiteral("serviceTick"));
    // Set before the toggled signal is connected further down, because setSelected runs _refresh,
    // which needs widgets not made yet at this point.
    _check->setChecked(_selected);
    _check->setCursor(Qt::PointingHandCursor);
    top->addWidget(_check, 0);
    _tag = new Chip(Enums::suffix(_interval), PortfolioWidgets::intervalColor(_interval), this);
    _tag->setObjectName(QStringLiteral("serviceIntervalTag"));
    top->addWidget(_tag, 0, Qt::AlignVCenter);
    top->addStretch(1);
    column->addLayout(top);
    // A missing or blank description adds no label, so it leaves no empty line in the column.
    if (_service.description && !_service.description->trimmed().isEmpty()) {
        auto *description = new ThemedLabel(
            *_service.description, &AppTypography::bodySmall, TextRole::muted, this);
        description->setObjectName(QStringLiteral("serviceDescription"));
        description->setElide(true);
        // With the width hint ignored, a long description is cut to the room there is instead of
        // forcing the row wider.
        description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        description->setContentsMargins(28, 0, 0, 0);
        column->addWidget(description);
    }

    _details = new QWidget(this);
    auto *details = new QVBoxLayout(_details);
    details->setContentsMargins(0, 2, 0, 0);
    details->setSpacing(10);
    details->addWidget(new Divider(_details));
    // Read once: the label and the prefix keep the symbol that was current when the row was built,
    // as _refresh does not touch them.
    const QString symbol = CurrencyFormatter::currentSymbol();
    auto *prefix = new ThemedLabel(symbol + QLatin1Char(' '),
        PortfolioWidgets::weighted(&AppTypography::bodyMedium, 700), TextRole::text);
    _cost = new AppTextField(
        { .label = QStringLiteral("Service Charge (") + symbol + QLatin1Char(')'),
            .text = config.costText,
            .keyboardType = AppTextField::KeyboardType::decimal,
            .prefixIcon = prefix });
    _cost->setObjectName(QStringLiteral("serviceCost"));
    QList<AppDropdown::Item> intervals;
    for (const ServiceCostingInterval interval : Enums::values<ServiceCostingInterval>())
        intervals << AppDropdown::Item { .value = int(interval),
            .text = Enums::label(interval) + QStringLiteral(" (") + Enums::suffix(interval)
                + QLatin1Char(')') };
    _intervalField = new AppDropdown({ .label = QStringLiteral("Costing Interval"),
        .value = int(_interval),
        .items = intervals,
        .onChanged = [this](const QVariant &value) {
            // An invalid value means no choice, and the last interval stays. Without this check
            // toInt() would give 0, which the cast would turn into an interval nobody picked.
            if (!value.isValid())
                return;
            // The items carry the enum as int, so this cast is right only while both sides use the
            // same numbers.
            _interval = ServiceCostingInterval(value.toInt());
            _refresh();
        } });
    _intervalField->setObjectName(QStringLiteral("serviceInterval"));
    details->addWidget(new AdaptiveFormRow(
        { .children = { _cost, _intervalField }, .flexes = { 4, 6 }, .breakpoint = 400 }));
    _hint = new ThemedLabel(QString(), &AppTypography::bodySmall, TextRole::custom, _details);
    _hint->setObjectName(QStringLiteral("serviceHint"));
    _hint->setWordWrap(true);
    details->addWidget(_hint);
    column->addWidget(_details);

    connect(_check, &QCheckBox::toggled, this, &UnitServiceRow::setSelected);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        &UnitServiceRow::_refresh);
    _refresh();
}

// Serves both the box's signal and callers in code. On an unticked row, setSelected(true) stores
// true and ticks the box; the signal calls back in here, finds the box already equal and
// refreshes, then the outer call refreshes once more. The comparison is what keeps the two from
// disagreeing.
void UnitServiceRow::setSelected(bool selected)
{
    _selected = selected;
    if (_check->isChecked() != selected)
        _check->setChecked(selected);
    _refresh();
}

// The raw text, neither trimmed nor parsed. It is also returned while the row is unticked, since
// the field is then hidden but keeps its content.
QString UnitServiceRow::costText() const
{
    return _cost->text();
}

QString UnitServiceRow::hintFor(ServiceCostingInterval interval)
{
    // No default branch, so compilers that check enum switches can point out a new interval
    // without a hint. A value outside the enum falls through to the empty text.
    switch (interval) {
    case ServiceCostingInterval::includedInRent:
        return QStringLiteral("\u2713 Included in unit rent. No extra due bill will be generated.");
    case ServiceCostingInterval::monthly:
        return QStringLiteral(
            "\u26A1 Monthly due will be created for the active tenant on due date.");
    case ServiceCostingInterval::annual:
        return QStringLiteral(
            "\U0001F4C5 Annual due will be created once a year for the active tenant.");
    }
    return QString();
}

// Safe to repeat, as it sets everything from _selected and _interval and changes neither.
void UnitServiceRow::_refresh()
{
    const QColor color = PortfolioWidgets::intervalColor(_interval);
    _tag->setText(Enums::suffix(_interval), color);
    _hint->setCustomColor(color);
    _hint->setText(hintFor(_interval));
    // Starts from the box's present font, so only the weight changes and family and size stay.
    QFont font = _check->font();
    font.setWeight(_selected ? QFont::Bold : QFont::Normal);
    _check->setFont(font);
    // Hidden details take no room in the layout, so an unticked row shrinks to its heading and
    // description.
    _details->setVisible(_selected);
    update();
}

void UnitServiceRow::paintEvent(QPaintEvent *)
{
    const ThemeData &theme = ThemeController::current();
    const qreal width = _selected ? 2.0 : 1.0;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box moves in by half the pen width to keep the whole
    // line inside the widget. Ticked, a 300 by 80 row has a 2.0 pen and a 298 by 78 box; unticked,
    // a 1.0 pen and 299 by 79.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const QColor accent = theme.roles.brandAccent;
    p.setPen(QPen(_selected ? accent : theme.roles.border, width));
    p.setBrush(
        _selected ? AppColors::withAlpha(accent, theme.isDark() ? 0.10 : 0.04) : theme.card.fill);
    p.drawRoundedRect(box, 12, 12);
}
