#pragma once

#include "domain/entities/app_settings.h"
#include "features/settings/widgets/settings_section.h"

class AppDropdown;
class AppTextField;
class MoneyField;
class ThemedLabel;

// "Business & Profile Details": the business name, the currency (a preset or a code and symbol
// of one's own, with a live preview) and the billing defaults. It edits a copy of the settings;
// edited() is what a save stores.
class SettingsBusinessSection final : public SettingsSection
{
    Q_OBJECT

public:
    static constexpr auto otherCurrency = "OTHER";

    explicit SettingsBusinessSection(const AppSettings &settings, QWidget *parent = nullptr);

    // `current` with the entries of this section; unreadable numbers store their defaults.
    AppSettings edited(const AppSettings &current) const;

    QString selectedCurrencyCode() const { return _selectedCurrencyCode; }
    // Chooses a value of the currency list as a user would.
    void chooseCurrency(const QString &code);

    AppTextField *businessNameField() const { return _businessNameField; }
    AppDropdown *currencyDropdown() const { return _currencyDropdown; }
    QWidget *customCurrencyRow() const { return _customCurrencyRow; }
    AppTextField *currencyCodeField() const { return _currencyCodeField; }
    AppTextField *currencySymbolField() const { return _currencySymbolField; }
    QString previewText() const;
    AppTextField *dueDayField() const { return _dueDayField; }
    AppTextField *gracePeriodField() const { return _gracePeriodField; }
    MoneyField *lateFeeField() const { return _lateFeeField; }
    QString lateFeePrefix() const;

private:
    void _onCurrencyChosen(const QVariant &value);
    void _refreshCurrencyPreview();

    QString _selectedCurrencyCode;
    AppTextField *_businessNameField = nullptr;
    AppDropdown *_currencyDropdown = nullptr;
    QWidget *_customCurrencyRow = nullptr;
    AppTextField *_currencyCodeField = nullptr;
    AppTextField *_currencySymbolField = nullptr;
    ThemedLabel *_previewLabel = nullptr;
    AppTextField *_dueDayField = nullptr;
    AppTextField *_gracePeriodField = nullptr;
    MoneyField *_lateFeeField = nullptr;
};
