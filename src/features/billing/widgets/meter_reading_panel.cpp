/*
 * Builds a two-row form of number fields and derives the results from their current text on
 * demand. The fields are the only store of the entries: calculation() and readings() parse them
 * anew at each call, so no cached result can go stale. A user's edit first refreshes the
 * consumption line, if there is one, and then emits `edited`.
 */
#include "features/billing/widgets/meter_reading_panel.h"

#include "shared/components/icon_glyph.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
AppTextField *numberField(
    const QString &label, const QString &text, const std::function<void()> &onEdit)
{
    // `onEdit` is captured by copy because the caller's function object ends with the constructor
    // while the field lives on.
    auto *field = new AppTextField({ .label = label,
        .hint = QStringLiteral("0"),
        .text = text,
        .keyboardType = AppTextField::KeyboardType::decimal,
        .onChanged = [onEdit](const QString &) { onEdit(); } });
    return field;
}
} // namespace

MeterReadingPanel::MeterReadingPanel(Params params, QWidget *parent)
    : TintBox(TextRole::primary, parent)
{
    setObjectName(QStringLiteral("meterReadingPanel"));
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    _icon = new IconGlyph(params.icon, 20, TextRole::primary, this);
    _title = new ThemedLabel(params.title, &AppTypography::titleSmall, TextRole::text, this);
    _title->setWordWrap(true);
    heading->addWidget(_icon, 0, Qt::AlignVCenter);
    heading->addWidget(_title, 1);
    contentLayout()->addLayout(heading);

    // The line is refreshed before the signal goes out, so a listener that reads consumptionLine()
    // gets the text for the new entries.
    const auto onEdit = [this] {
        _refreshLine();
        emit edited();
    };
    _previous = numberField(params.previousLabel, params.previous, onEdit);
    _previous->setObjectName(QStringLiteral("meterPrevious"));
    _current = numberField(params.currentLabel, params.current, onEdit);
    _current->setObjectName(QStringLiteral("meterCurrent"));
    _rate = numberField(QStringLiteral("Rate / Unit (₹)"), params.rate, onEdit);
    _rate->setObjectName(QStringLiteral("meterRate"));
    // The fixed charge has no entry in Params and starts at "0" in every panel.
    _fixedCharge = numberField(QStringLiteral("Fixed Charge (₹)"), QStringLiteral("0"), onEdit);
    _fixedCharge->setObjectName(QStringLiteral("meterFixedCharge"));
    contentLayout()->addWidget(new AdaptiveFormRow({ .children = { _previous, _current } }, this));
    contentLayout()->addWidget(new AdaptiveFormRow({ .children = { _rate, _fixedCharge } }, this));
    // Without this option `_line` stays null; _refreshLine() and consumptionLine() both test for
    // that.
    if (params.showsConsumption) {
        _line = new ThemedLabel(QString(), &AppTypography::labelMedium, TextRole::primary, this);
        _line->setObjectName(QStringLiteral("meterConsumption"));
        _line->setWordWrap(true);
        contentLayout()->addWidget(_line);
        _refreshLine();
    }
}

void MeterReadingPanel::setHeading(const QString &title, const QString &icon)
{
    _title->setText(title);
    _icon->setName(icon);
}

QString MeterReadingPanel::title() const
{
    return _title->text();
}

QString MeterReadingPanel::iconName() const
{
    return _icon->name();
}

// Refreshes the line itself instead of relying on the field's change callback to do so.
void MeterReadingPanel::setRate(const QString &rate)
{
    _rate->setText(rate);
    _refreshLine();
}

QString MeterReadingPanel::consumptionLine() const
{
    return _line ? _line->text() : QString();
}

MeterCalculation MeterReadingPanel::calculation() const
{
    return MeterCalculation::read(
        _previous->text(), _current->text(), _rate->text(), _fixedCharge->text());
}

// Leaves out the fixed charge, which only calculation() takes into account.
MeterReadings MeterReadingPanel::readings() const
{
    return MeterCalculation::readings(_previous->text(), _current->text(), _rate->text());
}

void MeterReadingPanel::_refreshLine()
{
    if (_line)
        _line->setText(calculation().consumptionLine());
}
