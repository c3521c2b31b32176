#pragma once

#include "shared/components/themed_label.h"

#include <optional>

// A money amount in the active currency, formatted when the control is made.
class CurrencyDisplay : public ThemedLabel
{
    Q_OBJECT

public:
    struct Params
    {
        double amount = 0;
        qreal fontSize = 16;
        int fontWeight = 600;
        std::optional<QColor> color {}; // none: the text role
    };

    explicit CurrencyDisplay(const Params &params, QWidget *parent = nullptr);

    double amount() const { return _amount; }

private:
    double _amount;
};
