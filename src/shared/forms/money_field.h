#pragma once

#include "shared/forms/app_text_field.h"

#include <optional>

class ThemedLabel;

// A money amount as typed, with the currency symbol before it. Empty is an error only when
// the field is required; otherwise the text, without grouping commas, must be a number of at
// least 0.
class MoneyField : public AppTextField
{
    Q_OBJECT

public:
    struct Params
    {
        QString label {};
        QString text {};
        bool isRequired = false;
        bool refusesBlank = false; // a blank is refused also without the required marker
        std::optional<QString> currencySymbol {}; // none: the active symbol at the time of making
    };

    explicit MoneyField(Params params, QWidget *parent = nullptr);

    // The field's rule, usable without a field.
    static std::optional<QString> check(const QString &text, const QString &label, bool isRequired);
    // The amount the text stands for ("1,250.50" is 1250.5); none when empty or not a number.
    static std::optional<double> parse(const QString &text);
    std::optional<double> amount() const { return parse(text()); }
    // The text an edit opens with, so that an untouched edit saves the stored amount: a whole
    // number without decimals ("12500"), otherwise two decimals ("499.50"), or as many as the
    // amount needs when two would change it.
    static QString editText(double amount);
    QString currencySymbol() const { return _symbol; }

private:
    QString _symbol;
};
