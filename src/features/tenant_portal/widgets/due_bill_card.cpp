/*
 * Builds one card from a bill, once, in the constructor: labels, an amount and a badge are filled
 * from the bill's values and handed to the base class's setRow, which places them. The title, the
 * due date and the balance block are created without a parent because setRow gives them theirs. No
 * copy of the bill is kept apart from its id as a property, so the card does not follow later
 * changes to the bill.
 */
#include "features/tenant_portal/widgets/due_bill_card.h"

#include "core/constants/enum_meta.h"
#include "core/utils/app_date_utils.h"
#include "features/tenant_portal/widgets/portal_colors.h"
#include "shared/components/currency_display.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_tile.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The tile behind a bill's icon: blue for rent, amber for every other charge.
IconTile *dueTile(bool rent)
{
    auto *tile = new IconTile(rent ? QStringLiteral("house") : QStringLiteral("bolt"),
        rent ? PortalColors::rentIcon() : PortalColors::chargeIcon(), 44,
        { .iconSize = 24,
            .radius = 12,
            .paleFill = rent ? PortalColors::rentTile() : PortalColors::chargeTile() });
    tile->glyph()->setObjectName(QStringLiteral("dueIcon"));
    return tile;
}

} // namespace

QString DueBillCard::titleFor(const Bill &bill)
{
    return Enums::label(bill.billingType) + QStringLiteral(" • ")
        + AppDateUtils::formatPeriod(bill.billingPeriod);
}

DueBillCard::DueBillCard(const Bill &bill, QWidget *parent)
    : PortalRowCard(parent)
{
    setObjectName(QStringLiteral("dueCard"));
    setProperty("billId", bill.id);

    auto *title = new ThemedLabel(titleFor(bill), &AppTypography::labelLarge, TextRole::text);
    title->setObjectName(QStringLiteral("dueTitle"));
    auto *due
        = new ThemedLabel(QStringLiteral("Due Date: ") + AppDateUtils::formatDate(bill.dueDate),
            &AppTypography::bodySmall, TextRole::muted);
    due->setObjectName(QStringLiteral("dueDate"));
    // The date is compared once, here, so a card kept open past midnight does not turn red by
    // itself. A date that is not past leaves the label in its muted colour.
    if (AppDateUtils::isPastDue(bill.dueDate))
        due->setCustomColor(PortalColors::owed());

    // setRow asks this block for its layout and sets the margins on it, so the block must have a
    // layout before it is handed over, and margins set here would be overwritten.
    auto *balance = new QWidget;
    auto *balanceColumn = new QVBoxLayout(balance);
    balanceColumn->setSpacing(2);
    auto *caption = new ThemedLabel(
        QStringLiteral("Balance Due"), &AppTypography::labelMedium, TextRole::muted, balance);
    auto *amount = new CurrencyDisplay({ .amount = bill.remainingAmount,
                                           .fontSize = 18,
                                           .fontWeight = 700,
                                           .color = PortalColors::owed() },
        balance);
    amount->setObjectName(QStringLiteral("dueBalance"));
    auto *badge = StatusBadge::fromBillStatus(bill.status, balance);
    badge->setObjectName(QStringLiteral("dueStatus"));
    balanceColumn->addWidget(caption);
    balanceColumn->addWidget(amount);
    balanceColumn->addSpacing(4);
    balanceColumn->addWidget(badge);

    // Beside the texts the balance reads from the right edge.
    setRow({ .mark = dueTile(bill.billingType == BillingType::rent),
               .title = title,
               .line = due,
               .trailing = balance },
        [caption, amount, balanceColumn, badge](bool beside) {
            // Runs once inside setRow with true, then whenever the row changes mode. The caption
            // and the amount shift their text within their own width, while the badge is moved as
            // a layout item and so keeps its own size.
            const Qt::Alignment side = beside ? Qt::AlignRight : Qt::AlignLeft;
            caption->setAlignment(side | Qt::AlignVCenter);
            amount->setAlignment(side | Qt::AlignVCenter);
            balanceColumn->setAlignment(badge, side);
        });
}
