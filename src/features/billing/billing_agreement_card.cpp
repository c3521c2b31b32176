/*
 * Builds one agreement's card in the constructor, from top to bottom: tenant and place beside or
 * above the dues chip and buttons, a divider, the captioned values, then chips for the unit's
 * services if it has any. The balance and the count of unreadable bills feed both the dues chip
 * and the balance line, so the two agree on whether anything is settled. Tenant, property and unit
 * may each be missing, and the texts have fallbacks for that. Clicks run the callbacks given in
 * the Params.
 */
#include "features/billing/billing_agreement_card.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_typography.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "core/utils/lease_calendar.h"
#include "domain/services/money_math.h"
#include "features/billing/widgets/billing_widgets.h"
#include "shared/components/app_button.h"
#include "shared/components/avatar.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_text.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Holds the 22 that the captioned values on this card share; the text overload below ends here
// too, so one change reaches both.
QWidget *captioned(const QString &label, QWidget *value, const char *name)
{
    return BillingWidgets::captioned(label, value, name, 22);
}

// Without a colour the label keeps that of its text role. It goes on to the overload above, chosen
// because it is a widget pointer and not a string.
QWidget *captioned(const QString &label, const QString &value, const char *name,
    std::optional<QColor> color = std::nullopt)
{
    auto *text = new ThemedLabel(value, &AppTypography::labelLarge, TextRole::text);
    if (color)
        text->setCustomColor(*color);
    return captioned(label, text, name);
}

// Pending and unknown share one fill and differ in icon and text colour. Overdue leaves the switch
// for the last return, so a value outside the enum also gets a chip. The caller must put the chip
// in a layout, whose widget then owns it.
TintBox *duesChip(const BillingFigures::DuesChip &chip)
{
    switch (chip.tone) {
    case BillingFigures::DuesChip::Tone::clear:
        return TintBox::chip(
            u"check_circle"_s, chip.text, QColor(0x15, 0x80, 0x3D), QColor(0xDC, 0xFC, 0xE7));
    case BillingFigures::DuesChip::Tone::pending:
        return TintBox::chip(
            u"schedule"_s, chip.text, QColor(0xFF, 0x6F, 0x00), QColor(0xFE, 0xF3, 0xC7));
    case BillingFigures::DuesChip::Tone::unknown:
        return TintBox::chip(
            u"warning"_s, chip.text, QColor(0xB4, 0x53, 0x09), QColor(0xFE, 0xF3, 0xC7));
    case BillingFigures::DuesChip::Tone::overdue:
        break;
    }
    return TintBox::chip(u"error"_s, chip.text, BillingWidgets::owedRed, QColor(0xFE, 0xE2, 0xE2));
}

} // namespace

// onViewBills is copied into the base, not moved, because the View Bills button below uses it
// again; a click on the card and one on that button thus run the same action.
BillingAgreementCard::BillingAgreementCard(Params params, QWidget *parent)
    : AppCard({ .onTap = params.onViewBills }, parent)
    , _agreement(params.agreement)
{
    setObjectName(u"billingAgreementCard"_s);
    // The object name is the same on each card; this property tells which agreement a card stands
    // for.
    setProperty("agreementId", _agreement.id);
    // Refers into params, which ends with the constructor, so no click handler may capture it.
    const BillingFigures::LeaseParties &found = params.parties;
    QVBoxLayout *column = contentLayout();
    column->setSpacing(12);

    auto *top = new QWidget;
    auto *topLayout
        = new QBoxLayout(params.compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(12);

    auto *who = new QHBoxLayout;
    who->setSpacing(12);
    who->addWidget(
        new Avatar(found.tenant ? found.tenant->fullName : QString(), 44), 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto *name = new ThemedLabel(found.tenant ? found.tenant->fullName : u"Unknown Tenant"_s,
        &AppTypography::titleSmall, TextRole::text);
    name->setObjectName(u"agreementTenantName"_s);
    nameRow->addWidget(name);
    nameRow->addWidget(StatusBadge::fromAgreementStatus(_agreement.status));
    nameRow->addStretch(1);
    lines->addLayout(nameRow);
    const QString phone
        = found.tenant && !found.tenant->phone.isEmpty() ? found.tenant->phone : u"-"_s;
    auto *placeRow = new QHBoxLayout;
    placeRow->setSpacing(8);
    // A missing unit or property leaves its side of the dot empty: unit A-101 without a property
    // reads "A-101 • ".
    auto *place = new ThemedLabel((found.unit ? found.unit->unitNumber : QString()) + u" • "_s
            + (found.property ? found.property->name : QString()),
        &AppTypography::bodySmall, TextRole::muted);
    place->setObjectName(u"agreementPlace"_s);
    place->setElide(true);
    // As wide as its text while there is room, elided only when the card is narrow.
    place->setSizePolicy(QSizePolicy::Preferred, place->sizePolicy().verticalPolicy());
    placeRow->addWidget(place);
    placeRow->addWidget(new ThemedLabel(u"|"_s, &AppTypography::bodySmall, TextRole::muted));
    auto *phoneText = new IconText(u"phone"_s, phone, &AppTypography::bodySmall, TextRole::muted);
    phoneText->setObjectName(u"agreementPhone"_s);
    placeRow->addWidget(phoneText);
    placeRow->addStretch(1);
    lines->addLayout(placeRow);
    who->addLayout(lines, 1);
    topLayout->addLayout(who, 1);

    auto *side = new QWidget;
    auto *sideFlow = new FlowLayout(side, 8, 8);
    sideFlow->setAlignment(params.compact ? Qt::AlignLeft : Qt::AlignRight);
    TintBox *chip
        = duesChip(BillingFigures::duesChip(params.bills, params.balance, params.unreadableBills));
    chip->setObjectName(u"duesChip"_s);
    sideFlow->addWidget(chip);
    // The outer lambda may capture by reference since it runs only inside the constructor. The
    // click handler outlives it and so copies the action; with the card as context, it is
    // disconnected when the card goes. Calling an empty std::function would throw, so the check
    // lets a button with an unset callback do nothing.
    const auto button = [&](AppButton *b, const char *objectName, std::function<void()> action) {
        b->setObjectName(QString::fromLatin1(objectName));
        b->setCompact(true);
        connect(b, &QPushButton::clicked, this, [action] {
            if (action)
                action();
        });
        sideFlow->addWidget(b);
    };
    button(AppButton::outlined(u"Details"_s, u"visibility"_s), "agreementDetailsButton",
        params.onDetails);
    button(
        AppButton::outlined(u"Edit / Services"_s, u"edit"_s), "agreementEditButton", params.onEdit);
    button(AppButton::outlined(u"Generate Bills"_s, u"autorenew"_s), "agreementGenerateButton",
        params.onGenerate);
    button(AppButton::filled(u"View Bills"_s, u"receipt_long"_s), "agreementViewBillsButton",
        params.onViewBills);
    // In a row, stretch 1 here and on the tenant block shares the spare width between them;
    // stacked, 0 leaves the spare height to the tenant block.
    topLayout->addWidget(side, params.compact ? 0 : 1);
    column->addWidget(top);

    column->addWidget(new Divider);

    auto *values = new QWidget;
    values->setObjectName(u"agreementValues"_s);
    auto *flow = new FlowLayout(values, 10, 10);
    flow->setAlignment(Qt::AlignLeft);
    flow->addWidget(captioned(u"Monthly Rent"_s,
        new CurrencyDisplay(
            { .amount = _agreement.monthlyRent, .fontSize = 14, .fontWeight = 700 }),
        "agreementRent"));
    flow->addWidget(captioned(u"Due Day"_s,
        LeaseCalendar::dayOrdinal(_agreement.rentDueDay) + u" of month"_s, "agreementDueDay"));
    flow->addWidget(captioned(u"Lease Validity"_s,
        AppDateUtils::formatDate(_agreement.startDate) + u" - "_s
            + AppDateUtils::formatDate(_agreement.endDate),
        "agreementValidity"));
    flow->addWidget(captioned(u"Total Bills"_s,
        QString::number(params.bills.size()) + u" generated"_s, "agreementTotalBills"));
    // Bills that could not be read owe what nobody knows: never a settled green.
    const QColor balanceColour = MoneyMath::isPositive(params.balance) ? BillingWidgets::owedRed
        : params.unreadableBills > 0                                   ? QColor(0xB4, 0x53, 0x09)
                                     : BillingWidgets::settledGreen;
    // A positive balance is red even with unreadable bills. A balance of 0 with 2 unreadable ones
    // turns amber and reads as the zero amount followed by " + 2 unread bills".
    flow->addWidget(captioned(u"Outstanding Balance"_s,
        BillingFigures::balanceText(params.balance, params.unreadableBills), "agreementBalance",
        balanceColour));
    column->addWidget(values);

    // The unit is tested before its services are read, as it may be absent. With no services the
    // row is left out, so the column gets no empty gap at its end.
    if (found.unit && !found.unit->services.isEmpty()) {
        auto *chips = new QWidget;
        chips->setObjectName(u"agreementServiceChips"_s);
        auto *chipFlow = new FlowLayout(chips, 8, 8);
        chipFlow->setAlignment(Qt::AlignLeft);
        for (const UnitService &service : found.unit->services) {
            chipFlow->addWidget(TintBox::chip(u"room_service"_s,
                service.serviceName + u": "_s + CurrencyFormatter::format(service.cost) + u" ("_s
                    + Enums::suffix(service.costingInterval) + u")"_s,
                QColor(0x03, 0x69, 0xA1), QColor(0xE0, 0xF2, 0xFE)));
        }
        column->addWidget(chips);
    }
}
