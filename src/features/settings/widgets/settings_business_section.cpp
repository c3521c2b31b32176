/*
 * Builds the card for the business name, the currency and the billing defaults, and turns its
 * fields back into settings. The constructor fills the fields from the given settings. After that
 * a currency choice goes through _onCurrencyChosen(), which copies a preset into the code and
 * symbol fields, and _refreshCurrencyPreview(), which shows what those two fields hold. The
 * fields, not the list, feed the preview, the late fee prefix and edited(), while
 * _selectedCurrencyCode decides whether they are visible. The given settings are not changed: a
 * caller gets the entries by asking edited() for a copy.
 */
#include "features/settings/widgets/settings_business_section.h"

#include "core/constants/currency_preset.h"
#include "domain/entities/text_limits.h"
#include "features/settings/widgets/settings_field_rules.h"
#include "shared/components/app_card.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Handed to the label by address, so it must keep the form of a function from a colour to a style.
TextStyle previewStyle(const QColor &color)
{
    TextStyle style = AppTypography::labelMedium(color);
    style.weight = 600;
    return style;
}

} // namespace

SettingsBusinessSection::SettingsBusinessSection(const AppSettings &settings, QWidget *parent)
    : SettingsSection(
        QStringLiteral("Business & Profile Details"), SettingsSection::makeCard(), parent)
{
    setObjectName(QStringLiteral("businessSection"));
    // Starts as "OTHER" and stays so when no preset has the stored code, which opens the custom
    // row with that code in it.
    _selectedCurrencyCode = QString::fromLatin1(otherCurrency);
    for (const CurrencyPreset &preset : currencyPresets()) {
        if (preset.code.toUpper() == settings.currencyCode.toUpper()) {
            // Takes the preset's own spelling, since _onCurrencyChosen() and the "OTHER" test
            // compare with case, unlike this search.
            _selectedCurrencyCode = preset.code;
            break;
        }
    }
    AppCard *card = this->card();
    QVBoxLayout *form = card->contentLayout();

    _businessNameField = new AppTextField(
        {
            .label = QStringLiteral("Property Management / Business Name"),
            .hint = QStringLiteral("e.g. Zelmar Property Management"),
            .text = settings.businessName,
            .maxLength = TextLimits::name,
        },
        card);
    _businessNameField->setObjectName(QStringLiteral("businessNameField"));
    form->addWidget(_businessNameField);

    QList<AppDropdown::Item> items;
    for (const CurrencyPreset &preset : currencyPresets())
        items.append({ .value = preset.code, .text = preset.label() });
    _currencyDropdown = new AppDropdown(
        {
            .label = QStringLiteral("System Currency (Source of Truth)"),
            .value = _selectedCurrencyCode,
            .items = items,
            .onChanged = [this](const QVariant &value) { _onCurrencyChosen(value); },
        },
        card);
    _currencyDropdown->setObjectName(QStringLiteral("currencyDropdown"));
    form->addWidget(_currencyDropdown);

    // Ignores the text it is passed and rereads both fields, so one callback serves the code and
    // the symbol alike.
    auto follow = [this](const QString &) { _refreshCurrencyPreview(); };
    const QString codeLabel = QStringLiteral("Custom Currency Code (ISO)");
    const QString symbolLabel = QStringLiteral("Custom Currency Symbol");
    _currencyCodeField = new AppTextField({
        .label = codeLabel,
        .hint = QStringLiteral("e.g. CHF, NZD, ZAR"),
        .text = settings.currencyCode,
        .validator = SettingsFieldRules::required(codeLabel),
        .onChanged = follow,
        .isRequired = true,
    });
    _currencyCodeField->setObjectName(QStringLiteral("currencyCodeField"));
    _currencySymbolField = new AppTextField({
        .label = symbolLabel,
        .hint = QStringLiteral("e.g. CHF, R, kr"),
        .text = settings.currencySymbol,
        .validator = SettingsFieldRules::required(symbolLabel),
        .onChanged = follow,
        .isRequired = true,
    });
    _currencySymbolField->setObjectName(QStringLiteral("currencySymbolField"));
    _customCurrencyRow = new AdaptiveFormRow(
        { .children = { _currencyCodeField, _currencySymbolField }, .breakpoint = 480 }, card);
    _customCurrencyRow->setObjectName(QStringLiteral("customCurrencyRow"));
    form->addWidget(_customCurrencyRow);

    auto *preview
        = new TintBox(TintBox::tinted(TextRole::success,
                          { .fill = 0.08, .darkFill = 0.14, .border = 0.30, .darkBorder = 0.30 }),
            10, card);
    auto *previewRow = new QHBoxLayout(preview);
    previewRow->setContentsMargins(12, 10, 12, 10);
    previewRow->setSpacing(8);
    previewRow->addWidget(new IconGlyph(QStringLiteral("verified"), 18, TextRole::success, preview),
        0, Qt::AlignVCenter);
    // Created empty; _refreshCurrencyPreview() writes the text at the end of the constructor and
    // after each currency change.
    _previewLabel = new ThemedLabel(QString(), &previewStyle, TextRole::text, preview);
    _previewLabel->setObjectName(QStringLiteral("currencyPreview"));
    _previewLabel->setWordWrap(true);
    previewRow->addWidget(_previewLabel, 1);
    form->addWidget(preview);

    _dueDayField = new AppTextField({
        .label = QStringLiteral("Default Rent Due Day (1-31)"),
        .hint = QStringLiteral("5"),
        .text = QString::number(settings.defaultRentDueDay),
        .validator = SettingsFieldRules::wholeNumberWithin(QStringLiteral("Due day"), 1, 31),
        .keyboardType = AppTextField::KeyboardType::number,
    });
    _dueDayField->setObjectName(QStringLiteral("dueDayField"));
    // With no maximum only a negative number is refused: 0 and 90 pass, -1 does not.
    _gracePeriodField = new AppTextField({
        .label = QStringLiteral("Default Grace Period (Days)"),
        .hint = QStringLiteral("5"),
        .text = QString::number(settings.defaultGracePeriodDays),
        .validator
        = SettingsFieldRules::wholeNumberWithin(QStringLiteral("Grace period"), 0, std::nullopt),
        .keyboardType = AppTextField::KeyboardType::number,
    });
    _gracePeriodField->setObjectName(QStringLiteral("gracePeriodField"));
    form->addWidget(new AdaptiveFormRow(
        { .children = { _dueDayField, _gracePeriodField }, .breakpoint = 480 }, card));

    // The fee is shown in whole units, rounded half away from zero: 499.5 appears as 500. The
    // symbol given here is just the first one; later ones are written into the prefix label.
    _lateFeeField = new MoneyField(
        {
            .label = QStringLiteral("Default Late Payment Fee"),
            .text = QString::number(std::llround(settings.defaultLateFee)),
            .isRequired = true,
            .currencySymbol = settings.currencySymbol.trimmed(),
        },
        card);
    _lateFeeField->setObjectName(QStringLiteral("lateFeeField"));
    form->addWidget(_lateFeeField);

    // Has to come last: it writes to the custom row, the preview label and the late fee prefix,
    // which must exist by then. It also hides the custom row when a preset is selected.
    _refreshCurrencyPreview();
}

// Replaces six values of `current` and leaves the rest to it. The numbers are read without a range
// check, so a due day of 45 would come back as 45; the validators of the fields hold the ranges
// and should have passed before the result is stored.
AppSettings SettingsBusinessSection::edited(const AppSettings &current) const
{
    // Grouping commas go before parsing, so "1,500" is read as 1500. Text that yields no amount
    // stores 500.
    QString lateFee = _lateFeeField->text();
    lateFee.remove(QLatin1Char(','));
    return current.copyWith({
        .businessName = _businessNameField->text().trimmed(),
        .currencyCode = _currencyCodeField->text().trimmed().toUpper(),
        .currencySymbol = _currencySymbolField->text().trimmed(),
        .defaultGracePeriodDays = SettingsFieldRules::wholeNumberOr(_gracePeriodField->text(), 5),
        .defaultLateFee = MoneyField::parse(lateFee).value_or(500.0),
        .defaultRentDueDay = SettingsFieldRules::wholeNumberOr(_dueDayField->text(), 5),
    });
}

QString SettingsBusinessSection::previewText() const
{
    return _previewLabel->text();
}

// Empty when the field has no prefix or the prefix is not a QLabel.
QString SettingsBusinessSection::lateFeePrefix() const
{
    const auto *label = qobject_cast<const QLabel *>(_lateFeeField->prefixWidget());
    return label ? label->text() : QString();
}

// Calls the handler itself instead of relying on the list to report the change. Handling the same
// code twice does no harm, as the second run writes the same values again.
void SettingsBusinessSection::chooseCurrency(const QString &code)
{
    _currencyDropdown->setValue(code);
    _onCurrencyChosen(code);
}

void SettingsBusinessSection::_onCurrencyChosen(const QVariant &value)
{
    // An empty choice keeps the previous selection and the fields as they are.
    if (!value.isValid() || value.toString().isEmpty())
        return;
    _selectedCurrencyCode = value.toString();
    // Choosing "OTHER" leaves both fields alone, so the user starts from the code and symbol that
    // were active before.
    if (_selectedCurrencyCode != QLatin1String(otherCurrency)) {
        for (const CurrencyPreset &preset : currencyPresets()) {
            if (preset.code == _selectedCurrencyCode) {
                // Filled even though the row is about to be hidden, because edited() and the
                // preview read the currency from these fields.
                _currencyCodeField->setText(preset.code);
                _currencySymbolField->setText(preset.symbol);
                break;
            }
        }
    }
    _refreshCurrencyPreview();
}

// Brings what depends on the currency in line with the fields. It changes neither the selection
// nor the field texts, so it may run after each keystroke.
void SettingsBusinessSection::_refreshCurrencyPreview()
{
    _customCurrencyRow->setVisible(_selectedCurrencyCode == QLatin1String(otherCurrency));
    const QString code = _currencyCodeField->text().trimmed();
    const QString symbol = _currencySymbolField->text().trimmed();
    // The amount is a fixed sample. With code "CHF" and symbol "Fr" the label reads "Active
    // Currency: CHF (Fr) • Live Preview: Fr25,000 / mo".
    _previewLabel->setText(QStringLiteral("Active Currency: ") + code + QStringLiteral(" (")
        + symbol + QStringLiteral(") \u2022 Live Preview: ") + symbol
        + QStringLiteral("25,000 / mo"));
    // Keeps the symbol before the late fee equal to the one in the preview; without a label as
    // prefix there is nothing to update.
    if (auto *label = qobject_cast<QLabel *>(_lateFeeField->prefixWidget()))
        label->setText(symbol);
}
