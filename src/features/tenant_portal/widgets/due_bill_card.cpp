#include "features/tenant_portal/widgets/due_bill_card.h"

#include "core/constants/enum_meta.h"
#include "core/utils/app_date_utils.h"
#include "features/tenant_portal/widgets/portal_colors.h"
#include "shared/components/adaptive_layout.h"
#include "shared/components/currency_display.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int tileSize = 44;
constexpr int tileGap = 14;
constexpr int textIndent = tileSize + tileGap;

// The rounded tile behind a bill's icon: blue for rent, amber for every other charge. In the
// dark theme the pale fills would glare, so the icon's own colour tints the tile instead.
class IconTile final : public QWidget
{
public:
    IconTile(bool rent, QWidget *parent)
        : QWidget(parent)
        , _rent(rent)
    {
        setFixedSize(tileSize, tileSize);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto *glyph = new IconGlyph(
            rent ? QStringLiteral("house") : QStringLiteral("bolt"), 24, TextRole::text, this);
        glyph->setObjectName(QStringLiteral("dueIcon"));
        glyph->setColor(rent ? PortalColors::rentIcon() : PortalColors::chargeIcon());
        row->addWidget(glyph, 0, Qt::AlignCenter);
        connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
            qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = ThemeController::current().isDark();
        const QColor fill = dark ? AppColors::withAlpha(
                                _rent ? PortalColors::rentIcon() : PortalColors::chargeIcon(), 0.18)
                                 : (_rent ? PortalColors::rentTile() : PortalColors::chargeTile());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, fill);
    }

private:
    bool _rent;
};

} // namespace

QString DueBillCard::titleFor(const Bill &bill)
{
    return Enums::label(bill.billingType) + QStringLiteral(" • ")
        + AppDateUtils::formatPeriod(bill.billingPeriod);
}

DueBillCard::DueBillCard(const Bill &bill, QWidget *parent)
    : AppCard(parent)
{
    setObjectName(QStringLiteral("dueCard"));
    setProperty("billId", bill.id);

    auto *about = new QWidget(this);
    auto *aboutRow = new QHBoxLayout(about);
    aboutRow->setContentsMargins(0, 0, 0, 0);
    aboutRow->setSpacing(tileGap);
    aboutRow->addWidget(
        new IconTile(bill.billingType == BillingType::rent, about), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title
        = new ThemedLabel(titleFor(bill), &AppTypography::labelLarge, TextRole::text, about);
    title->setObjectName(QStringLiteral("dueTitle"));
    title->setWordWrap(true);
    texts->addWidget(title);
    const bool late = AppDateUtils::isPastDue(bill.dueDate);
    auto *due
        = new ThemedLabel(QStringLiteral("Due Date: ") + AppDateUtils::formatDate(bill.dueDate),
            &AppTypography::bodySmall, TextRole::muted, about);
    due->setObjectName(QStringLiteral("dueDate"));
    if (late)
        due->setCustomColor(PortalColors::owed());
    texts->addWidget(due);
    aboutRow->addLayout(texts, 1);

    auto *balance = new QWidget(this);
    auto *balanceColumn = new QVBoxLayout(balance);
    balanceColumn->setContentsMargins(0, 0, 0, 0);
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

    auto *layout = new AdaptiveLayout;
    layout->setBreakpoint(440);
    layout->setRowSpacing(16);
    layout->setColumnSpacing(12);
    layout->setRowAlignment(Qt::AlignVCenter);
    layout->addWidget(about, 1);
    layout->addWidget(balance, 0, Qt::AlignLeft);
    // Beside the texts the balance reads from the right edge; under them it starts where
    // they start.
    layout->onModeChanged = [caption, amount, balanceColumn, badge](bool isRow) {
        const Qt::Alignment side = isRow ? Qt::AlignRight : Qt::AlignLeft;
        caption->setAlignment(side | Qt::AlignVCenter);
        amount->setAlignment(side | Qt::AlignVCenter);
        balanceColumn->setAlignment(badge, side);
        balanceColumn->setContentsMargins(isRow ? 0 : textIndent, 0, 0, 0);
    };
    layout->onModeChanged(true);
    contentLayout()->addLayout(layout);
}
