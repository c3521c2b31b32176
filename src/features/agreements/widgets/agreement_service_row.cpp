/*
 * Shows one service of an agreement as a tickable card: a tick, the name with an interval chip,
 * and charge and interval fields that appear only while the service is ticked. The tick and the
 * interval dropdown write their changes into `_config` and then call `_refresh()`, which brings
 * the name weight, the chip, the details and the card's colours into line with it. The charge text
 * takes another path: it stays in its field until `config()` collects it.
 */
#include "features/agreements/widgets/agreement_service_row.h"

#include "core/constants/enum_meta.h"
#include "core/utils/currency_formatter.h"
#include "shared/components/themed_label.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/money_field.h"
#include "shared/theme/theme_controller.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

TextStyle nameStyle(const QColor &color, bool bold)
{
    TextStyle style = AppTypography::bodyMedium(color);
    style.weight = bold ? 700 : 500;
    return style;
}

} // namespace

// Annual and included-in-rent intervals get tones of their own; every other interval falls back to
// the info tone.
StatusBadge::Spec AgreementServiceRow::intervalChipSpec(ServiceCostingInterval interval)
{
    BadgeTone tone = BadgeTone::info;
    if (interval == ServiceCostingInterval::annual)
        tone = BadgeTone::special;
    else if (interval == ServiceCostingInterval::includedInRent)
        tone = BadgeTone::success;
    const BadgeColors colors = AppColors::badge(tone);
    return { .label = Enums::suffix(interval),
        .backgroundColor = colors.background,
        .foregroundColor = colors.foreground };
}

// The body reads `_config`, since the `config` argument has already been moved from.
AgreementServiceRow::AgreementServiceRow(AgreementServiceConfig config, QWidget *parent)
    : QWidget(parent)
    , _config(std::move(config))
{
    setObjectName(QStringLiteral("agreementServiceRow"));
    setProperty("serviceId", _config.service.id);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    _check = new QCheckBox(this);
    _check->setObjectName(QStringLiteral("serviceRowCheck"));
    _check->setAccessibleName(_config.service.name);
    // Set before `toggled` is connected, so the opening state neither emits `selectionChanged` nor
    // runs `_refresh()` while `_details` is still null.
    _check->setChecked(_config.selected);
    head->addWidget(_check, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameLine = new QHBoxLayout;
    // Kept because `_refresh()` swaps the chip inside this layout.
    _nameLine = nameLine;
    nameLine->setSpacing(8);
    _name = new ThemedLabel(
        _config.service.name, [](const QColor &c) { return nameStyle(c, false); }, TextRole::text,
        this);
    _name->setObjectName(QStringLiteral("serviceRowName"));
    _name->setElide(true);
    nameLine->addWidget(_name, 1);
    _chip = new StatusBadge(intervalChipSpec(_config.interval), this);
    _chip->setObjectName(QStringLiteral("serviceRowChip"));
    nameLine->addWidget(_chip, 0, Qt::AlignVCenter);
    texts->addLayout(nameLine);
    // A description of blanks only counts as none and takes up no line.
    if (_config.service.description && !_config.service.description->trimmed().isEmpty()) {
        auto *description = new ThemedLabel(
            *_config.service.description, &AppTypography::bodySmall, TextRole::muted, this);
        description->setObjectName(QStringLiteral("serviceRowDescription"));
        description->setElide(true);
        texts->addWidget(description);
    }
    head->addLayout(texts, 1);
    column->addLayout(head);

    _details = new QWidget(this);
    _charge = new MoneyField(
        { .label = QStringLiteral("Service Charge (%1)").arg(CurrencyFormatter::currentSymbol()),
            .text = _config.costText,
            .isRequired = true });
    _charge->setObjectName(QStringLiteral("serviceRowCharge"));
    QList<AppDropdown::Item> intervals;
    // Each item carries the enum's integer value, which `onChanged` casts back to the interval.
    for (const ServiceCostingInterval interval : Enums::values<ServiceCostingInterval>())
        intervals.append({ .value = int(interval),
            .text = Enums::label(interval) + QStringLiteral(" (") + Enums::suffix(interval)
                + QLatin1Char(')') });
    _interval = new AppDropdown({ .label = QStringLiteral("Billing Interval"),
        .value = int(_config.interval),
        .items = intervals,
        .onChanged = [this](const QVariant &value) {
            _config.interval = ServiceCostingInterval(value.toInt());
            _refresh();
        } });
    _interval->setObjectName(QStringLiteral("serviceRowInterval"));
    auto *detailsLayout = new QVBoxLayout(_details);
    detailsLayout->setContentsMargins(30, 0, 0, 0);
    detailsLayout->addWidget(new AdaptiveFormRow({ .children = { _charge, _interval } }));
    column->addWidget(_details);

    connect(_check, &QCheckBox::toggled, this, [this](bool checked) {
        _config.selected = checked;
        _refresh();
        // Emitted last, so a listener that calls `config()` already gets the new selection.
        emit selectionChanged(checked);
    });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
    // Needs the name, chip and details to exist, hence the last step of the construction.
    _refresh();
}

// Returns a copy with the charge as it is typed now, unparsed, even when the service is unticked.
AgreementServiceConfig AgreementServiceRow::config() const
{
    AgreementServiceConfig current = _config;
    current.costText = _charge->text();
    return current;
}

// Goes through the checkbox, so a real change also updates `_config` and emits `selectionChanged`;
// setting the state it already has does nothing.
void AgreementServiceRow::setSelected(bool selected)
{
    _check->setChecked(selected);
}

void AgreementServiceRow::_refresh()
{
    const bool bold = _config.selected;
    _name->setTextStyle([bold](const QColor &c) { return nameStyle(c, bold); });
    // A badge is drawn from its spec: another interval puts a new chip in its place.
    const StatusBadge::Spec spec = intervalChipSpec(_config.interval);
    if (spec.label != _chip->spec().label) {
        auto *chip = new StatusBadge(spec, this);
        chip->setObjectName(QStringLiteral("serviceRowChip"));
        // `replaceWidget` hands back the old layout item, which the caller must delete; that does
        // not delete the old chip itself, so it goes separately.
        delete _nameLine->replaceWidget(_chip, chip);
        delete _chip;
        _chip = chip;
    }
    // Hiding leaves the fields' contents alone: a service unticked and ticked again shows the same
    // charge.
    _details->setVisible(_config.selected);
    update();
}

void AgreementServiceRow::paintEvent(QPaintEvent *)
{
    const ThemeData &t = ThemeController::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = _config.selected;
    const QColor border = selected ? t.primary : t.roles.border;
    const QColor fill
        = selected ? AppColors::withAlpha(t.primary, t.isDark() ? 0.10 : 0.05) : t.roles.raisedFill;
    p.setPen(QPen(border, selected ? 1.5 : 1));
    p.setBrush(fill);
    // The inset keeps the outline inside the widget: a 1.5 wide pen reaches 0.75 beyond its path,
    // so a path at 1 has its outer edge at 0.25 rather than being clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
}
