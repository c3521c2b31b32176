#include "features/billing/bill_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/utils/app_date_utils.h"
#include "domain/services/money_math.h"
#include "features/billing/bill_actions.h"
#include "features/billing/bill_texts.h"
#include "features/billing/billing_view_model.h"
#include "features/billing/widgets/billing_widgets.h"
#include "shared/components/app_button.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/context/app_context.h"
#include "shared/theme/theme_controller.h"

#include <QBoxLayout>
#include <QMenu>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {

// A part of the card that opens something when clicked.
class TapArea final : public QWidget
{
public:
    explicit TapArea(std::function<void()> onTap)
        : _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

AppButton *iconButton(const QString &icon, const QString &tip, const char *name)
{
    auto *button = AppButton::textButton(QString(), icon);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setObjectName(QString::fromLatin1(name));
    button->setCompact(true);
    return button;
}

} // namespace

BillCard::BillCard(AppContext &context, Params params, QWidget *parent)
    : AppCard(parent)
    , _context(context)
    , _params(std::move(params))
{
    setObjectName(u"billCard"_s);
    setProperty("billId", _params.bill.id);
    QVBoxLayout *content = contentLayout();
    content->setSpacing(12);

    auto *top = new QWidget;
    auto *topLayout
        = new QBoxLayout(_params.narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(_params.narrow ? 10 : 12);
    topLayout->addWidget(_buildHeader(), 1);
    topLayout->addWidget(_buildActions(), 0);
    content->addWidget(top);

    content->addWidget(new Divider);
    content->addWidget(_buildAmounts());
    if (BillTexts::showsMeter(_params.bill))
        content->addWidget(_buildMeterStrip());
    if (_params.bill.notes && !_params.bill.notes->trimmed().isEmpty())
        content->addWidget(_buildNotes());
    if (!_params.payments.isEmpty())
        content->addWidget(_buildPayments());
}

QList<BillCard::MenuEntry> BillCard::menuEntries(const Bill &bill)
{
    QList<MenuEntry> entries { { u"view"_s, u"View Details"_s } };
    if (BillTexts::offersEdit(bill))
        entries.append({ u"edit"_s, u"Edit Bill / Readings"_s });
    entries.append({ u"waive"_s, u"Waive Charge"_s });
    entries.append({ u"cancel"_s, u"Cancel Bill"_s });
    return entries;
}

void BillCard::runMenuEntry(const QString &value)
{
    QWidget *page = _params.page;
    const Bill bill = _params.bill;
    if (value == u"view"_s)
        BillActions::openDetails(page, _context, _params.agreement, bill);
    else if (value == u"edit"_s)
        BillActions::edit(page, _context, bill);
    else if (value == u"waive"_s)
        BillActions::waive(page, _context, bill);
    else if (value == u"cancel"_s)
        BillActions::cancel(page, _context, bill);
}

QWidget *BillCard::_buildHeader()
{
    auto *header = new TapArea([this] { runMenuEntry(u"view"_s); });
    header->setObjectName(u"billCardHeader"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const BillTexts::TypeLook look = BillTexts::typeLook(_params.bill.billingType);
    auto *tile = new TintBox([tint = look.tint] { return TintBox::Colors { .fill = tint }; }, 10);
    tile->setObjectName(u"billTypeTile"_s);
    tile->contentLayout()->setContentsMargins(9, 9, 9, 9);
    auto *glyph = new IconGlyph(look.icon, 22);
    glyph->setObjectName(u"billTypeIcon"_s);
    glyph->setColor(look.color);
    tile->contentLayout()->addWidget(glyph);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *title = new ThemedLabel(
        BillTexts::cardTitle(_params.bill), &AppTypography::titleSmall, TextRole::text);
    title->setObjectName(u"billCardTitle"_s);
    title->setElide(true);
    auto *subtitle = new ThemedLabel(
        BillTexts::cardSubtitle(_params.bill), &AppTypography::labelSmall, TextRole::muted);
    subtitle->setObjectName(u"billCardSubtitle"_s);
    subtitle->setElide(true);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    return header;
}

QWidget *BillCard::_buildActions()
{
    auto *box = new QWidget;
    box->setObjectName(u"billCardActions"_s);
    auto *flow = new FlowLayout(box, 6, 6);
    flow->setAlignment(_params.narrow ? Qt::AlignLeft : Qt::AlignRight);
    flow->addWidget(StatusBadge::fromBillStatus(_params.bill.status));

    auto *view = iconButton(u"visibility"_s, u"View Bill Details & Status"_s, "billViewButton");
    connect(view, &QPushButton::clicked, this, [this] { runMenuEntry(u"view"_s); });
    flow->addWidget(view);
    auto *print = iconButton(u"print"_s, u"Print Bill / Invoice"_s, "billPrintButton");
    connect(print, &QPushButton::clicked, this, &BillCard::_printInvoice);
    flow->addWidget(print);
    if (BillTexts::offersEdit(_params.bill)) {
        auto *edit = iconButton(u"edit"_s, u"Edit Bill & Readings"_s, "billEditButton");
        connect(edit, &QPushButton::clicked, this, [this] { runMenuEntry(u"edit"_s); });
        flow->addWidget(edit);
    }
    if (BillTexts::offersPayment(_params.bill)) {
        auto *pay = AppButton::filled(u"Record Payment"_s, u"payment"_s);
        pay->setObjectName(u"billPayButton"_s);
        pay->setCompact(true);
        connect(pay, &QPushButton::clicked, this,
            [this] { BillActions::recordPayment(_params.page, _context, _params.bill); });
        flow->addWidget(pay);
    }
    auto *more = iconButton(u"more_vert"_s, u"More actions"_s, "billMenuButton");
    connect(more, &QPushButton::clicked, this, [this, more] { _openMenu(more); });
    flow->addWidget(more);
    return box;
}

QWidget *BillCard::_buildAmounts()
{
    const Bill &bill = _params.bill;
    auto *box = new QWidget;
    box->setObjectName(u"billAmounts"_s);
    const int gap = _params.narrow ? 14 : 28;
    auto *flow = new FlowLayout(box, gap, 10);
    flow->setAlignment(Qt::AlignLeft);
    flow->addWidget(BillingWidgets::captioned(u"Total Bill"_s,
        new CurrencyDisplay({ .amount = bill.totalAmount, .fontSize = 15, .fontWeight = 700 }),
        "billTotal"));
    flow->addWidget(BillingWidgets::captioned(u"Paid Amount"_s,
        new CurrencyDisplay(
            { .amount = bill.paidAmount, .fontSize = 15, .color = BillingWidgets::settledGreen }),
        "billPaid"));
    const bool owed = MoneyMath::isPositive(bill.remainingAmount);
    flow->addWidget(BillingWidgets::captioned(u"Remaining Due"_s,
        new CurrencyDisplay({ .amount = bill.remainingAmount,
            .fontSize = 15,
            .color = owed ? BillingWidgets::owedRed : BillingWidgets::settledGreen }),
        "billRemaining"));
    auto *due = new ThemedLabel(
        AppDateUtils::formatDate(bill.dueDate), &AppTypography::labelLarge, TextRole::text);
    if (BillTexts::isLate(bill))
        due->setCustomColor(BillingWidgets::owedRed);
    flow->addWidget(BillingWidgets::captioned(u"Due Date"_s, due, "billDueDate"));
    if (const std::optional<QString> consumption = BillTexts::meterConsumption(bill)) {
        flow->addWidget(BillingWidgets::captioned(u"Meter Consumption"_s,
            new ThemedLabel(*consumption, &AppTypography::labelLarge, TextRole::text),
            "billMeterConsumption"));
    }
    return box;
}

QWidget *BillCard::_buildMeterStrip()
{
    const Bill &bill = _params.bill;
    const bool electricity = bill.billingType == BillingType::electricity;
    auto *strip = new TintBox(
        [electricity] {
            const QColor tone
                = electricity ? BillingWidgets::meterAmber : BillingWidgets::brandBlue;
            return TintBox::Colors { .fill = AppColors::withAlpha(tone, 0.08),
                .border = AppColors::withAlpha(tone, 0.3) };
        },
        10);
    strip->setObjectName(u"billMeterStrip"_s);
    strip->contentLayout()->setContentsMargins(12, 8, 12, 8);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *icon = new IconGlyph(BillTexts::meterIcon(bill.billingType), 18);
    icon->setColor(electricity ? BillingWidgets::meterAmber : BillingWidgets::brandBlue);
    row->addWidget(icon);
    auto *range
        = new ThemedLabel(BillTexts::meterRange(bill), &AppTypography::labelMedium, TextRole::text);
    range->setObjectName(u"billMeterRange"_s);
    auto *consumed = new ThemedLabel(
        BillTexts::meterConsumed(bill), &AppTypography::labelMedium, TextRole::text);
    consumed->setObjectName(u"billMeterConsumed"_s);
    // Side by side when there is room, one under the other on a narrow window.
    auto *texts
        = new QBoxLayout(_params.narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    texts->setSpacing(_params.narrow ? 2 : 12);
    texts->addWidget(range);
    texts->addWidget(consumed, 1);
    row->addLayout(texts, 1);
    strip->contentLayout()->addLayout(row);
    return strip;
}

QWidget *BillCard::_buildNotes()
{
    auto *strip = new TintBox(
        [] {
            const QColor tone = ThemeController::roles().mutedText;
            return TintBox::Colors { .fill = AppColors::withAlpha(tone, 0.08) };
        },
        10);
    strip->setObjectName(u"billNotesStrip"_s);
    strip->contentLayout()->setContentsMargins(12, 8, 12, 8);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new IconGlyph(u"notes"_s, 18, TextRole::muted), 0, Qt::AlignTop);
    auto *notes = new ThemedLabel(
        _params.bill.notes->trimmed(), &AppTypography::bodySmall, TextRole::muted);
    notes->setObjectName(u"billNotes"_s);
    notes->setWordWrap(true);
    row->addWidget(notes, 1);
    strip->contentLayout()->addLayout(row);
    return strip;
}

QWidget *BillCard::_buildPayments()
{
    auto *strip = new TintBox(
        [] {
            return TintBox::Colors { .fill
                = AppColors::withAlpha(BillingWidgets::settledGreen, 0.08) };
        },
        10);
    strip->setObjectName(u"billPaymentsStrip"_s);
    strip->contentLayout()->setContentsMargins(12, 8, 12, 8);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *icon = new IconGlyph(u"history"_s, 18);
    icon->setColor(BillingWidgets::settledGreen);
    row->addWidget(icon);
    auto *text = new ThemedLabel(
        BillTexts::paymentsSummary(_params.payments), &AppTypography::labelMedium, TextRole::text);
    text->setObjectName(u"billPaymentsSummary"_s);
    text->setElide(true);
    row->addWidget(text, 1);
    strip->contentLayout()->addLayout(row);
    return strip;
}

void BillCard::_openMenu(AppButton *from)
{
    delete _menu;
    _menu = new QMenu(this);
    _menu->setObjectName(u"billMenu"_s);
    const QColor muted = ThemeController::roles().mutedText;
    static const QHash<QString, QString> icons { { u"view"_s, u"visibility"_s },
        { u"edit"_s, u"edit"_s }, { u"waive"_s, u"money_off"_s }, { u"cancel"_s, u"cancel"_s } };
    for (const MenuEntry &entry : menuEntries(_params.bill)) {
        const bool red = entry.value == u"cancel"_s;
        QAction *action = _menu->addAction(
            AppIcons::icon(icons.value(entry.value), red ? BillingWidgets::owedRed : muted),
            entry.text);
        action->setObjectName(entry.value);
        action->setData(entry.value);
        const QString value = entry.value;
        connect(action, &QAction::triggered, this, [this, value] { runMenuEntry(value); });
    }
    _menu->popup(from->mapToGlobal(QPoint(0, from->height())));
}

void BillCard::_printInvoice()
{
    // The payments as they stand now, not as the card was made.
    QList<Payment> payments
        = _context.model<BillingViewModel>().getPaymentsForBill(_params.bill.id);
    BillActions::printInvoice(_params.page, _params.bill, std::move(payments), _params.parties,
        u"Lease details missing for printing invoice."_s);
}
