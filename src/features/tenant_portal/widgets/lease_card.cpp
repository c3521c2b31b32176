/*
 * Shows one tenancy as a white-on-gradient panel: the constructor builds a residence block beside
 * a rent block, a divider and a foot with deposit and period, and paintEvent draws the rounded
 * gradient behind them. Both blocks of text sit in adaptive layouts with the same breakpoint. The
 * content margins and the painted surface are both derived from AppCard's shadow margins, so the
 * two have to change together. The values are read only during construction; repainting needs no
 * lease data.
 */
#include "features/tenant_portal/widgets/lease_card.h"

#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "core/utils/lease_calendar.h"
#include "features/tenant_portal/widgets/portal_colors.h"
#include "shared/components/adaptive_layout.h"
#include "shared/components/app_card.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/themed_label.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Corner radius of the painted surface, in pixels.
constexpr int radius = 16;
// Below this width of the card the rent block goes under the unit.
constexpr int rowBreakpoint = 560;

// White at an opacity from 0 to 1. The card ranks its texts by opacity instead of by hue: 1.0 for
// the unit and the rent, 0.75 for captions, 0.22 for the divider.
QColor white(qreal alpha = 1.0)
{
    QColor c(Qt::white);
    c.setAlphaF(alpha);
    return c;
}

// The white is set as a custom colour on top of the ordinary text role, because the gradient
// behind it is the same in both themes. Wrapping is on by default so that long property names can
// break; a caller that needs a single line turns it off afterwards.
ThemedLabel *whiteLabel(
    const QString &text, TextStyleFactory style, qreal alpha, const QString &name, QWidget *parent)
{
    auto *label = new ThemedLabel(text, std::move(style), TextRole::text, parent);
    label->setCustomColor(white(alpha));
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// Has the shape of a text style factory, so it can be passed to whiteLabel like the AppTypography
// functions. It starts from labelSmall and replaces only the size and the letter spacing.
TextStyle captionStyle(const QColor &c)
{
    TextStyle style = AppTypography::labelSmall(c);
    style.size = 11;
    style.letterSpacing = 1.2;
    return style;
}

TextStyle unitStyle(const QColor &c)
{
    return AppTypography::displayLarge(c);
}

// An icon and a short text on one line of the card's foot.
QWidget *footItem(const QString &icon, const QString &text, const QString &name, QWidget *parent)
{
    auto *item = new QWidget(parent);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *glyph = new IconGlyph(icon, 16, TextRole::text, item);
    glyph->setColor(white(0.85));
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    auto *label = whiteLabel(text, &AppTypography::labelMedium, 0.92, name, item);
    // Undoes the wrapping that whiteLabel turns on, which keeps the text on one line beside its
    // icon.
    label->setWordWrap(false);
    row->addWidget(label, 1);
    return item;
}

} // namespace

QString LeaseCard::unitText(const std::optional<Unit> &unit)
{
    // Only a missing unit gives the fallback; a known unit with an empty number gives an empty
    // text.
    return unit ? unit->unitNumber : QStringLiteral("Unit Assigned");
}

QString LeaseCard::propertyLine(const std::optional<Property> &property)
{
    const QString name = property ? property->name : QString();
    const QString city = property ? property->city : QString();
    return name + QStringLiteral(" • ") + city;
}

LeaseCard::LeaseCard(const TenancyAgreement &agreement, const std::optional<Property> &property,
    const std::optional<Unit> &unit, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("leaseCard"));
    auto *column = new QVBoxLayout(this);
    // The surface lines up with the cards below it, which keep room for their shadows.
    column->setContentsMargins(AppCard::shadowMargins() + QMargins(24, 22, 24, 20));
    column->setSpacing(16);

    auto *residence = new QWidget(this);
    auto *residenceColumn = new QVBoxLayout(residence);
    residenceColumn->setContentsMargins(0, 0, 0, 0);
    residenceColumn->setSpacing(4);
    residenceColumn->addWidget(whiteLabel(QStringLiteral("CURRENT LEASED RESIDENCE"), &captionStyle,
        0.75, QStringLiteral("leaseCaption"), residence));
    residenceColumn->addWidget(
        whiteLabel(unitText(unit), &unitStyle, 1.0, QStringLiteral("leaseUnit"), residence));
    residenceColumn->addWidget(whiteLabel(propertyLine(property), &AppTypography::bodyMedium, 0.85,
        QStringLiteral("leaseProperty"), residence));

    auto *rent = new QWidget(this);
    auto *rentColumn = new QVBoxLayout(rent);
    rentColumn->setContentsMargins(0, 0, 0, 0);
    rentColumn->setSpacing(2);
    auto *rentCaption = whiteLabel(QStringLiteral("Monthly Rent"), &AppTypography::labelMedium,
        0.75, QStringLiteral("leaseRentCaption"), rent);
    auto *amount = new CurrencyDisplay(
        { .amount = agreement.monthlyRent, .fontSize = 28, .fontWeight = 700, .color = white() },
        rent);
    amount->setObjectName(QStringLiteral("leaseRent"));
    auto *dueDay = whiteLabel(
        QStringLiteral("Due on %1 of month").arg(LeaseCalendar::dayOrdinal(agreement.rentDueDay)),
        &AppTypography::bodySmall, 0.8, QStringLiteral("leaseDueDay"), rent);
    rentColumn->addWidget(rentCaption);
    rentColumn->addWidget(amount);
    rentColumn->addWidget(dueDay);

    // Created without a parent: addLayout below hands it to the column. The residence has stretch
    // 1 and takes the spare width, while the rent block has stretch 0 and keeps its natural width.
    auto *top = new AdaptiveLayout;
    top->setBreakpoint(rowBreakpoint);
    top->setRowSpacing(24);
    top->setColumnSpacing(16);
    top->setRowAlignment(Qt::AlignVCenter);
    top->addWidget(residence, 1);
    top->addWidget(rent, 0, Qt::AlignLeft);
    // The rent block reads from the right edge beside the unit, from the left under it.
    top->onModeChanged = [rentCaption, amount, dueDay](bool isRow) {
        const Qt::Alignment side = isRow ? Qt::AlignRight : Qt::AlignLeft;
        // The labels are of different classes, and a braced list needs one element type, hence the
        // casts to their common base QLabel.
        for (QLabel *label : { static_cast<QLabel *>(rentCaption), static_cast<QLabel *>(amount),
                 static_cast<QLabel *>(dueDay) })
            label->setAlignment(side | Qt::AlignVCenter);
    };
    // Aligns the labels for the row mode at once, so they are right even before the layout reports
    // a mode itself.
    top->onModeChanged(true);
    column->addLayout(top);

    auto *line = new Divider(this);
    line->setColor(white(0.22));
    column->addWidget(line);

    const QString deposit = QStringLiteral("Deposit: ")
        + CurrencyFormatter::format(agreement.securityDeposit, QStringLiteral("₹"));
    const QString period = QStringLiteral("Lease: ") + AppDateUtils::formatDate(agreement.startDate)
        + QStringLiteral(" to ") + AppDateUtils::formatDate(agreement.endDate);
    // Shares the breakpoint of the top block, so that both go from row to column at the same
    // width.
    auto *foot = new AdaptiveLayout;
    foot->setBreakpoint(rowBreakpoint);
    foot->setRowSpacing(24);
    foot->setColumnSpacing(8);
    foot->addWidget(
        footItem(QStringLiteral("shield"), deposit, QStringLiteral("leaseDeposit"), this), 0);
    foot->addWidget(
        footItem(QStringLiteral("event"), period, QStringLiteral("leasePeriod"), this), 0);
    column->addLayout(foot);
}

void LeaseCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Takes off the same shadow margins that the constructor added to the content margins. What
    // remains between surface and content is 24 at the sides, 22 above and 20 below; using other
    // margins here would shift the text against the gradient.
    const QRect surface = rect().marginsRemoved(AppCard::shadowMargins());
    // Runs diagonally, from the top left corner of the surface to the bottom right one, and is
    // rebuilt at each paint, so it follows the card's size.
    QLinearGradient gradient(surface.topLeft(), surface.bottomRight());
    gradient.setColorAt(0, PortalColors::leaseTop());
    gradient.setColorAt(1, PortalColors::leaseBottom());
    QPainterPath path;
    path.addRoundedRect(QRectF(surface), radius, radius);
    // Fills without an outline. The child labels are painted after their parent, so they appear on
    // top of the gradient.
    p.fillPath(path, gradient);
}
