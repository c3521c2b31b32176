#include "features/tenant_portal/widgets/payment_card.h"

#include "core/constants/enum_meta.h"
#include "core/utils/app_date_utils.h"
#include "features/tenant_portal/widgets/portal_colors.h"
#include "shared/components/adaptive_layout.h"
#include "shared/components/app_button.h"
#include "shared/components/currency_display.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int avatarSize = 40;
constexpr int avatarGap = 14;

// A green check in a pale green disc.
class PaidAvatar final : public QWidget
{
public:
    explicit PaidAvatar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(avatarSize, avatarSize);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto *glyph = new IconGlyph(QStringLiteral("check"), 22, TextRole::text, this);
        glyph->setColor(PortalColors::settled());
        row->addWidget(glyph, 0, Qt::AlignCenter);
        connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
            qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withAlpha(
            PortalColors::settled(), ThemeController::current().isDark() ? 0.2 : 0.12));
        p.drawEllipse(rect());
    }
};

} // namespace

QString PaymentCard::receiptNumberOf(const Payment &payment)
{
    return payment.receiptNumber && !payment.receiptNumber->isEmpty() ? *payment.receiptNumber
                                                                      : payment.id;
}

PaymentCard::PaymentCard(const Payment &payment, PrintAction onPrint, QWidget *parent)
    : AppCard(parent)
{
    setObjectName(QStringLiteral("paymentCard"));
    setProperty("paymentId", payment.id);

    auto *about = new QWidget(this);
    auto *aboutRow = new QHBoxLayout(about);
    aboutRow->setContentsMargins(0, 0, 0, 0);
    aboutRow->setSpacing(avatarGap);
    aboutRow->addWidget(new PaidAvatar(about), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *receipt = new ThemedLabel(QStringLiteral("Receipt #: ") + receiptNumberOf(payment),
        &AppTypography::labelLarge, TextRole::text, about);
    receipt->setObjectName(QStringLiteral("paymentReceipt"));
    receipt->setWordWrap(true);
    auto *method = new ThemedLabel(Enums::label(payment.paymentMethod)
            + QStringLiteral(" • Paid on ") + AppDateUtils::formatDate(payment.paymentDate),
        &AppTypography::bodySmall, TextRole::muted, about);
    method->setObjectName(QStringLiteral("paymentMethod"));
    method->setWordWrap(true);
    texts->addWidget(receipt);
    texts->addWidget(method);
    aboutRow->addLayout(texts, 1);

    auto *money = new QWidget(this);
    auto *moneyRow = new QHBoxLayout(money);
    moneyRow->setContentsMargins(0, 0, 0, 0);
    moneyRow->setSpacing(16);
    auto *amount = new CurrencyDisplay({ .amount = payment.amount,
                                           .fontSize = 17,
                                           .fontWeight = 700,
                                           .color = PortalColors::settled() },
        money);
    amount->setObjectName(QStringLiteral("paymentAmount"));
    moneyRow->addWidget(amount, 0, Qt::AlignVCenter);
    if (onPrint) {
        auto *button
            = AppButton::outlined(QStringLiteral("Receipt PDF"), QStringLiteral("download"), money);
        button->setObjectName(QStringLiteral("receiptButton"));
        button->setCompact(true);
        connect(button, &QPushButton::clicked, this, [onPrint, button] { onPrint(button); });
        moneyRow->addWidget(button, 0, Qt::AlignVCenter);
    }

    auto *layout = new AdaptiveLayout;
    layout->setBreakpoint(440);
    layout->setRowSpacing(16);
    layout->setColumnSpacing(12);
    layout->setRowAlignment(Qt::AlignVCenter);
    layout->addWidget(about, 1);
    layout->addWidget(money, 0, Qt::AlignLeft);
    // Under the texts, the amount starts where they start.
    layout->onModeChanged = [moneyRow](bool isRow) {
        moneyRow->setContentsMargins(isRow ? 0 : avatarSize + avatarGap, 0, 0, 0);
    };
    contentLayout()->addLayout(layout);
}
