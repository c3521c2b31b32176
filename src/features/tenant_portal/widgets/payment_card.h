#pragma once

#include "domain/entities/payment.h"
#include "features/tenant_portal/widgets/portal_row_card.h"

#include <functional>

class AppButton;

// One payment of the history: its receipt number, method and date, the amount, and a
// "Receipt PDF" button when a print action is given.
class PaymentCard : public PortalRowCard
{
    Q_OBJECT

public:
    // Runs when the receipt button is pressed, given that button.
    using PrintAction = std::function<void(AppButton *button)>;

    PaymentCard(const Payment &payment, PrintAction onPrint, QWidget *parent = nullptr);

    // The payment's receipt number, or its identifier when it has none.
    static QString receiptNumberOf(const Payment &payment);
};
