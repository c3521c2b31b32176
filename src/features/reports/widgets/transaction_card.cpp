#include "features/reports/widgets/transaction_card.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "shared/components/card_text.h"
#include "shared/components/currency_display.h"
#include "shared/components/status_badge.h"
#include "shared/theme/finance_palette.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <QVBoxLayout>
#include <array>

namespace {

constexpr int tileSize = 40;
constexpr int tileRadius = 8; // as the finance tiles: a quarter of the tile, at most 8
constexpr int tileIcon = tileSize * 55 / 100;
constexpr int headGap = 12; // between the tile, the texts and the badge
constexpr int smallIcon = 16; // the person and calendar icons
constexpr int whoGap = 6; // between the icons and texts of the tenant row
constexpr int amountGap = 16; // between the billed and paid columns
using CardText::drawLine;
using CardText::elided;
constexpr auto textFlags = CardText::flags;
const QString captions[3]
    = { QStringLiteral("Billed"), QStringLiteral("Paid"), QStringLiteral("Balance") };
constexpr int amountWeights[3] = { 600, 600, 700 };

TextStyle bold(TextStyle style)
{
    style.weight = qMax(style.weight, 700);
    return style;
}
TextStyle titleStyle()
{
    return bold(AppTypography::bodyMedium(ThemedLabel::colorFor(TextRole::text)));
}
TextStyle placeStyle()
{
    return AppTypography::bodySmall(ThemedLabel::colorFor(TextRole::muted));
}
TextStyle tenantStyle()
{
    return AppTypography::bodySmall(ThemedLabel::colorFor(TextRole::text));
}
TextStyle dueStyle(bool pastDue)
{
    return pastDue ? bold(AppTypography::bodySmall(FinancePalette::red))
                   : AppTypography::bodySmall(ThemedLabel::colorFor(TextRole::muted));
}
TextStyle captionStyle()
{
    return AppTypography::labelSmall(ThemedLabel::colorFor(TextRole::muted));
}
TextStyle amountStyle(int column, bool owes)
{
    const QColor colour = column == 0 ? ThemedLabel::colorFor(TextRole::text)
        : column == 1                 ? FinancePalette::green
        : owes                        ? FinancePalette::red
                                      : FinancePalette::green;
    return AppTypography::financialNumber(colour, amountWeights[column], 14);
}

struct TileLook
{
    const char *icon;
    QColor colour;
    QColor pale;
};

TileLook tileLook(BillingType type)
{
    if (type == BillingType::rent)
        return { "home", FinancePalette::blue, FinancePalette::paleBlue };
    if (type == BillingType::electricity)
        return { "bolt", FinancePalette::powerAmber, FinancePalette::paleAmber };
    return { "receipt", FinancePalette::serviceBlue, FinancePalette::paleSky };
}

// The width a one-line label asks for with this text.
int labelWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, 2000, 2000), int(textFlags) | Qt::TextExpandTabs, text)
        .width();
}

// The fonts never change at run time (the colours follow the theme), so they are made once.
struct Fonts
{
    QFont title = titleStyle().font();
    QFont place = placeStyle().font();
    QFont tenant = tenantStyle().font();
    QFont due = dueStyle(false).font();
    QFont lateDue = dueStyle(true).font();
    QFont caption = captionStyle().font();
    std::array<QFont, 3> amounts { amountStyle(0, false).font(), amountStyle(1, false).font(),
        amountStyle(2, false).font() };
    std::array<int, 3> captionWidths { labelWidth(caption, captions[0]),
        labelWidth(caption, captions[1]), labelWidth(caption, captions[2]) };
};

const Fonts &fonts()
{
    static const Fonts made;
    return made;
}

// Where a column of labels, icons and layouts would put the card's parts from its top, worked out
// once (for a plain and a past-due date line) from the heights such labels ask for, as the fonts
// never change at run time. Only the heights and the fixed places count; what depends on the
// width or a text is worked out per card.
struct Rows
{
    QRect tile;
    QRect title;
    QRect place;
    int badgeTop = 0;
    QRect person;
    QRect tenant;
    QRect calendar;
    QRect due;
    int dividerTop = 0;
    std::array<QRect, 3> captions;
    std::array<QRect, 3> amounts;
    int height = 0;
};

constexpr int rowGap = 10; // between the card's rows
constexpr int lineGap = 2; // between a title and its second line, a caption and its amount

int heightOf(const QWidget &label)
{
    return label.sizeHint().height();
}

// How a column shares a height between two lines that may grow.
std::pair<int, int> share(int height, int first, int second)
{
    return CardText::share(height, lineGap, first, second);
}

Rows measureRows(bool pastDue)
{
    const auto elided = [](TextStyleFactory style, TextRole role) {
        ThemedLabel label(QStringLiteral("A"), std::move(style), role);
        label.setElide(true);
        return heightOf(label);
    };
    const auto boldly = [](TextStyleFactory style) {
        return [style = std::move(style)](const QColor &c) { return bold(style(c)); };
    };
    const int title = elided(boldly(&AppTypography::bodyMedium), TextRole::text);
    const int place = elided(&AppTypography::bodySmall, TextRole::muted);
    const int tenant = elided(&AppTypography::bodySmall, TextRole::text);
    const int due = heightOf(ThemedLabel(QStringLiteral("Due: 01 Jan 2026"),
        pastDue ? TextStyleFactory(boldly(&AppTypography::bodySmall))
                : TextStyleFactory(&AppTypography::bodySmall),
        TextRole::muted));
    const int caption
        = heightOf(ThemedLabel(captions[0], &AppTypography::labelSmall, TextRole::muted));
    std::array<int, 3> amount {};
    for (int i = 0; i < 3; ++i)
        amount[i] = heightOf(
            CurrencyDisplay({ .amount = 0, .fontSize = 14, .fontWeight = amountWeights[i] }));
    const int badge = StatusBadge::sizeFor(StatusBadge::billStatusSpec(BillStatus::paid)).height();

    Rows rows;
    // The tile, the two text lines and the badge from the top of the first row.
    const int head = qMax(qMax(tileSize, title + lineGap + place), badge);
    const auto [titleHeight, placeHeight] = share(head, title, place);
    rows.tile = QRect(0, 0, tileSize, tileSize);
    rows.title = QRect(0, 0, 0, titleHeight);
    rows.place = QRect(0, titleHeight + lineGap, 0, placeHeight);
    rows.badgeTop = 0;
    // The tenant row: its icons and texts span its height.
    const int whoTop = head + rowGap;
    const int who = qMax(qMax(smallIcon, tenant), due);
    rows.person = rows.tenant = rows.calendar = rows.due = QRect(0, whoTop, 0, who);
    rows.dividerTop = whoTop + who + rowGap;
    // The amounts: each caption over its amount, the columns as high as the highest.
    const int amountsTop = rows.dividerTop + 1 + rowGap;
    int amountsHeight = 0;
    for (int i = 0; i < 3; ++i)
        amountsHeight = qMax(amountsHeight, caption + lineGap + amount[i]);
    for (int i = 0; i < 3; ++i) {
        const auto [captionHeight, amountHeight] = share(amountsHeight, caption, amount[i]);
        rows.captions[i] = QRect(0, amountsTop, 0, captionHeight);
        rows.amounts[i] = QRect(0, amountsTop + captionHeight + lineGap, 0, amountHeight);
    }
    rows.height = amountsTop + amountsHeight;
    return rows;
}

const Rows &rowsFor(bool pastDue)
{
    static const Rows plain = measureRows(false);
    if (!pastDue)
        return plain;
    static const Rows late = measureRows(true);
    return late;
}

QRect along(const QRect &row, int left, int width)
{
    return QRect(left, row.top(), qMax(0, width), row.height());
}

void drawIcon(QPainter &p, const QRect &rect, int size, const QColor &colour, const QString &name)
{
    p.setFont(AppIcons::font(size));
    p.setPen(colour);
    p.drawText(rect, Qt::AlignCenter, AppIcons::glyph(name));
}

} // namespace

TransactionCard::TransactionCard(const Params &params, QWidget *parent)
    : AppCard(
        { .padding = params.narrow ? QMargins(12, 12, 12, 12) : QMargins(16, 16, 16, 16) }, parent)
    , _face(_faceOf(params))
{
    setObjectName(QStringLiteral("transactionCard"));
    setProperty("billId", _face.billId);
    setAccessibleName(_face.title);
    QStringList description { _face.place, StatusBadge::billStatusSpec(_face.status).label,
        _face.tenant, _face.due };
    for (int i = 0; i < 3; ++i)
        description << captions[i] + u' ' + _face.amounts[i];
    setAccessibleDescription(description.join(QStringLiteral(", ")));
    const QMargins margins = contentLayout()->contentsMargins();
    setFixedHeight(margins.top() + rowsFor(_face.pastDue).height + margins.bottom());
}

TransactionCard::Face TransactionCard::_faceOf(const Params &params)
{
    const Bill &bill = params.bill;
    Face face;
    face.billId = bill.id;
    face.type = bill.billingType;
    face.status = bill.status;
    const QString period = bill.billingPeriod.contains(QStringLiteral("Annual"))
        ? bill.billingPeriod
        : AppDateUtils::formatPeriod(bill.billingPeriod);
    face.title = Enums::label(bill.billingType) + QStringLiteral(" • ") + period;
    face.place = params.propertyName + QStringLiteral(" (") + params.unitNumber + u')';
    face.tenant = params.tenantName;
    face.due = QStringLiteral("Due: ") + AppDateUtils::formatDate(bill.dueDate);
    face.pastDue = bill.remainingAmount > 0 && AppDateUtils::isPastDue(bill.dueDate);
    face.amounts[0] = CurrencyFormatter::format(bill.totalAmount);
    face.amounts[1] = CurrencyFormatter::format(bill.paidAmount);
    face.amounts[2] = CurrencyFormatter::format(bill.remainingAmount);
    face.owes = bill.remainingAmount > 0;
    face.narrow = params.narrow;
    return face;
}

bool TransactionCard::shows(const Params &params) const
{
    return _faceOf(params) == _face;
}

void TransactionCard::resizeEvent(QResizeEvent *event)
{
    AppCard::resizeEvent(event);
    _place();
}

// The places the column of labels would give at this width: the fixed parts where it put them,
// the texts between them stretched or cut as its rows would.
void TransactionCard::_place()
{
    const Rows &rows = rowsFor(_face.pastDue);
    const QRect inner = rect().marginsRemoved(contentLayout()->contentsMargins());
    const int width = inner.width();
    Places places;

    const QSize badge = StatusBadge::sizeFor(StatusBadge::billStatusSpec(_face.status));
    places.tile = rows.tile;
    places.badge = QRect(QPoint(width - badge.width(), rows.badgeTop), badge);
    const int textsLeft = rows.tile.right() + 1 + headGap;
    const int textsWidth = places.badge.left() - headGap - textsLeft;
    places.title = along(rows.title, textsLeft, textsWidth);
    places.place = along(rows.place, textsLeft, textsWidth);

    const Fonts &font = fonts();
    const int dueWidth = labelWidth(_face.pastDue ? font.lateDue : font.due, _face.due);
    places.due = along(rows.due, width - dueWidth, dueWidth);
    places.calendar = along(rows.calendar, places.due.left() - whoGap - smallIcon, smallIcon);
    places.person = along(rows.person, 0, smallIcon);
    const int tenantLeft = places.person.right() + 1 + whoGap;
    places.tenant = along(rows.tenant, tenantLeft, places.calendar.left() - whoGap - tenantLeft);
    places.divider = QRect(0, rows.dividerTop, width, 1);

    // Billed and paid from the left, the balance at the right, each caption over its amount.
    int left = 0;
    for (int i = 0; i < 3; ++i) {
        const int captionWidth = font.captionWidths[i];
        const int amountWidth = labelWidth(font.amounts[i], _face.amounts[i]);
        if (i < 2) {
            places.captions[i] = along(rows.captions[i], left, captionWidth);
            places.amounts[i] = along(rows.amounts[i], left, amountWidth);
            left += qMax(captionWidth, amountWidth) + amountGap;
        } else {
            places.captions[i] = along(rows.captions[i], width - captionWidth, captionWidth);
            places.amounts[i] = along(rows.amounts[i], width - amountWidth, amountWidth);
        }
    }

    const QPoint origin = inner.topLeft();
    for (QRect *r : { &places.tile, &places.title, &places.place, &places.badge, &places.person,
             &places.tenant, &places.calendar, &places.due, &places.divider })
        r->translate(origin);
    for (int i = 0; i < 3; ++i) {
        places.captions[i].translate(origin);
        places.amounts[i].translate(origin);
    }
    places.titleShown = elided(font.title, _face.title, places.title.width());
    places.placeShown = elided(font.place, _face.place, places.place.width());
    places.tenantShown = elided(font.tenant, _face.tenant, places.tenant.width());
    _places = places;
}

void TransactionCard::paintEvent(QPaintEvent *event)
{
    AppCard::paintEvent(event);
    QPainter p(this);
    const ColorRoles &roles = ThemeController::roles();
    const bool dark = ThemeController::current().isDark();

    // The tile: the pale fill in the light theme, a faint tint of the icon's colour in the dark.
    const TileLook look = tileLook(_face.type);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? AppColors::withAlpha(look.colour, 0.18) : look.pale);
    p.drawRoundedRect(QRectF(_places.tile), tileRadius, tileRadius);
    p.restore();
    drawIcon(p, _places.tile, tileIcon, look.colour, QString::fromLatin1(look.icon));

    const Fonts &font = fonts();
    drawLine(p, _places.title, font.title, titleStyle().color, _places.titleShown);
    drawLine(p, _places.place, font.place, placeStyle().color, _places.placeShown);
    StatusBadge::paint(p, _places.badge, StatusBadge::billStatusSpec(_face.status));

    drawIcon(p, _places.person, smallIcon, roles.mutedText, QStringLiteral("person"));
    drawLine(p, _places.tenant, font.tenant, tenantStyle().color, _places.tenantShown);
    const QColor due = dueStyle(_face.pastDue).color;
    drawIcon(p, _places.calendar, smallIcon, due, QStringLiteral("calendar_today"));
    drawLine(p, _places.due, _face.pastDue ? font.lateDue : font.due, due, _face.due);
    p.fillRect(_places.divider, ThemeController::current().divider);

    for (int i = 0; i < 3; ++i) {
        drawLine(p, _places.captions[i], font.caption, captionStyle().color, captions[i]);
        drawLine(p, _places.amounts[i], font.amounts[i], amountStyle(i, _face.owes).color,
            _face.amounts[i]);
    }
}
