/*
 * Builds one card from a payment: a check mark, the receipt and method lines, and a trailing block
 * with the amount and, if the caller supplied an action, a button. The parts go to the base
 * class's setRow, which places them. The card does no printing itself; a click only passes the
 * button to the caller's action.
 */
#include "features/tenant_portal/widgets/payment_card.h"

#include "core/constants/enum_meta.h"
#include "core/utils/app_date_utils.h"
#include "features/tenant_portal/widgets/portal_colors.h"
#include "shared/components/app_button.h"
#include "shared/components/avatar.h"
#include "shared/components/currency_display.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

QString PaymentCard::receiptNumberOf(const Payment &payment)
{
    // A missing number and an empty one both fall back: with id "p7", either gives "p7". The text
    // is not trimmed, so a number made of spaces counts as given.
    return payment.receiptNumber && !payment.receiptNumber->isEmpty() ? *payment.receiptNumber
                                                                      : payment.id;
}

PaymentCard::PaymentCard(const Payment &payment, PrintAction onPrint, QWidget *parent)
    : PortalRowCard(parent)
{
    setObjectName(QStringLiteral("paymentCard"));
    setProperty("paymentId", payment.id);

    auto *receipt = new ThemedLabel(QStringLiteral("Receipt #: ") + receiptNumberOf(payment),
        &AppTypography::labelLarge, TextRole::text);
    receipt->setObjectName(QStringLiteral("paymentReceipt"));
    auto *method = new ThemedLabel(Enums::label(payment.paymentMethod)
            + QStringLiteral(" • Paid on ") + AppDateUtils::formatDate(payment.paymentDate),
        &AppTypography::bodySmall, TextRole::muted);
    method->setObjectName(QStringLiteral("paymentMethod"));

    auto *money = new QWidget;
    auto *moneyRow = new QHBoxLayout(money);
    moneyRow->setSpacing(16);
    auto *amount = new CurrencyDisplay({ .amount = payment.amount,
                                           .fontSize = 17,
                                           .fontWeight = 700,
                                           .color = PortalColors::settled() },
        money);
    amount->setObjectName(QStringLiteral("paymentAmount"));
    moneyRow->addWidget(amount, 0, Qt::AlignVCenter);
    // An empty std::function tests as false, so a caller passes an empty action to get a card
    // without the button.
    if (onPrint) {
        auto *button
            = AppButton::outlined(QStringLiteral("Receipt PDF"), QStringLiteral("download"), money);
        button->setObjectName(QStringLiteral("receiptButton"));
        button->setCompact(true);
        // The action is captured by copy and so lives as long as the connection. With the card as
        // context, the connection ends when the card is destroyed.
        connect(button, &QPushButton::clicked, this, [onPrint, button] { onPrint(button); });
        moneyRow->addWidget(button, 0, Qt::AlignVCenter);
    }
    setRow({ .mark = Avatar::withIcon(QStringLiteral("check"), PortalColors::settled(), 40, 22),
        .title = receipt,
        .line = method,
        .trailing = money });
}
