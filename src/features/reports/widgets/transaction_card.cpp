/*
 * Draws one bill as a card straight onto a view's painter, with no widgets kept per row. faceOf
 * turns a bill into its display texts, rowsFor gives the vertical places, measured once from real
 * labels, and placesFor adds the horizontal places and cuts the long texts to the card's width;
 * paintCard then draws the result. heightFor relies on the same rows and paddings as paintCard, so
 * a change to either must reach both. Fonts and row heights are cached for the whole run, while
 * colours are looked up at each painting so that they follow the theme.
 */
#include "features/reports/widgets/transaction_card.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "shared/components/app_card.h"
#include "shared/components/card_text.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/status_badge.h"
#include "shared/theme/finance_palette.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <array>

namespace {

constexpr int tileSize = 40;
constexpr int tileRadius = 8; // as the finance tiles: a quarter of the tile, at most 8
// The multiplication comes first because this is integer arithmetic: 40 * 55 / 100 is 22, while 55
// / 100 on its own would be 0.
constexpr int tileIcon = tileSize * 55 / 100;
constexpr int headGap = 12; // between the tile, the texts and the badge
constexpr int smallIcon = 16; // the person and calendar icons
constexpr int whoGap = 6; // between the icons and texts of the tenant row
constexpr int amountGap = 16; // between the billed and paid columns
using CardText::drawLine;
using CardText::elided;
constexpr auto textFlags = CardText::flags;
// The index is the column number shared by the captions, weights, fonts, places and amounts, so a
// change of order has to be made in all of them.
const QString captions[3]
    = { QStringLiteral("Billed"), QStringLiteral("Paid"), QStringLiteral("Balance") };
// Used both for the fonts that are drawn and for the labels that measureRows measures, which keeps
// the row heights matched to the text.
constexpr int amountWeights[3] = { 600, 600, 700 };

TextStyle bold(TextStyle style)
{
    // Only raises the weight, so a style that is already heavier than 700 keeps its own.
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
    // Only the balance column looks at owes: red while something is owed, green once it is
    // settled. The colour does not affect the font.
    const QColor colour = column == 0 ? ThemedLabel::colorFor(TextRole::text)
        : column == 1                 ? FinancePalette::green
        : owes                        ? FinancePalette::red
                                      : FinancePalette::green;
    return AppTypography::financialNumber(colour, amountWeights[column], 14);
}

struct TileLook
{
    // Points to a string literal, which lives as long as the program, so copies of this struct
    // need not own it.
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
    // Each type other than rent and electricity shares this look.
    return { "receipt", FinancePalette::serviceBlue, FinancePalette::paleSky };
}

// The width a one-line label asks for with this text.
int labelWidth(const QFont &font, const QString &text)
{
    // The large rectangle is just room to measure in; the width returned is that of the text
    // itself.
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
    // The owes argument changes only the colour, so false serves for all three fonts.
    std::array<QFont, 3> amounts { amountStyle(0, false).font(), amountStyle(1, false).font(),
        amountStyle(2, false).font() };
    // Members are initialised in the order they are declared, so caption has to stay above this
    // line, which measures with it.
    std::array<int, 3> captionWidths { labelWidth(caption, captions[0]),
        labelWidth(caption, captions[1]), labelWidth(caption, captions[2]) };
};

const Fonts &fonts()
{
    // Made at the first call and not at program start, because fonts need the application object
    // to exist.
    static const Fonts made;
    return made;
}

// Where a column of labels, icons and layouts would put the card's parts from its top, worked out
// once (for a plain and a past-due date line) from the heights such labels ask for, as the fonts
// never change at run time. Only the heights and the fixed places count; what depends on the
// width or a text is worked out per card.
struct Lines
{
    QRect tile;
    // Apart from the tile, the rectangles here carry only a top and a height. Their left and width
    // stay 0 until along() fills them in for a card.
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

// Builds throwaway labels with the styles the card draws with and asks them for their heights. As
// these are widgets, it has to run on the GUI thread with the application alive.
Lines measureRows(bool pastDue)
{
    // Inside this function the name hides CardText::elided: here it measures the height of an
    // eliding label, and the sample text matters only as something to measure.
    const auto elided = [](TextStyleFactory style, TextRole role) {
        ThemedLabel label(QStringLiteral("A"), std::move(style), role);
        label.setElide(true);
        return heightOf(label);
    };
    // Wraps a style factory so that the label is measured with the same weight that bold() gives
    // the drawn text.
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
    // One status supplies the height for the rows; the badge's width depends on the bill and is
    // asked for in placesFor.
    const int badge = StatusBadge::sizeFor(StatusBadge::billStatusSpec(BillStatus::paid)).height();

    Lines rows;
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
    // With a head of 40 and a tenant row of 16, that row starts at 50, the divider lies at 50 + 16
    // + 10 = 76 and the amounts start at 76 + 1 + 10 = 87.
    rows.dividerTop = whoTop + who + rowGap;
    // The amounts: each caption over its amount, the columns as high as the highest.
    const int amountsTop = rows.dividerTop + 1 + rowGap;
    int amountsHeight = 0;
    // The highest column must be known before any is laid out, hence two loops; captions and
    // amounts then fill the same height in each column.
    for (int i = 0; i < 3; ++i)
        amountsHeight = qMax(amountsHeight, caption + lineGap + amount[i]);
    for (int i = 0; i < 3; ++i) {
        const auto [captionHeight, amountHeight] = share(amountsHeight, caption, amount[i]);
        rows.captions[i] = QRect(0, amountsTop, 0, captionHeight);
        rows.amounts[i] = QRect(0, amountsTop + captionHeight + lineGap, 0, amountHeight);
    }
    // This is the content alone. heightFor adds the padding and the shadow margins.
    rows.height = amountsTop + amountsHeight;
    return rows;
}

const Lines &rowsFor(bool pastDue)
{
    static const Lines plain = measureRows(false);
    if (!pastDue)
        return plain;
    // Measured when the first past-due bill turns up. It is kept apart from the plain rows because
    // the bold date may ask for another height.
    static const Lines late = measureRows(true);
    return late;
}

QRect along(const QRect &row, int left, int width)
{
    // On a very narrow card the space left for a text can come out negative; it becomes an empty
    // rectangle instead.
    return QRect(left, row.top(), qMax(0, width), row.height());
}

void drawIcon(QPainter &p, const QRect &rect, int size, const QColor &colour, const QString &name)
{
    // Leaves the icon font and colour set on the painter, so whatever is drawn next has to set its
    // own.
    p.setFont(AppIcons::font(size));
    p.setPen(colour);
    p.drawText(rect, Qt::AlignCenter, AppIcons::glyph(name));
}

QMargins paddingFor(bool narrow)
{
    return narrow ? QMargins(12, 12, 12, 12) : QMargins(16, 16, 16, 16);
}

struct Places
{
    QRect tile;
    QRect title;
    QRect place;
    QRect badge;
    QRect person;
    QRect tenant;
    QRect calendar;
    QRect due;
    QRect divider;
    QRect captions[3];
    QRect amounts[3];
    QString titleShown;
    QString placeShown;
    QString tenantShown;
};

// The places a column of labels would give in `inner`: the fixed parts where it put them, the
// texts between them stretched or cut as its rows would.
Places placesFor(const TransactionCardDelegate::Face &face, BillStatus status, const QRect &inner)
{
    // Everything is first placed as if the content started at 0,0 and is moved to its real origin
    // at the end, which keeps the sums below free of offsets.
    const Lines &rows = rowsFor(face.pastDue);
    const int width = inner.width();
    Places places;

    const QSize badge = StatusBadge::sizeFor(StatusBadge::billStatusSpec(status));
    places.tile = rows.tile;
    places.badge = QRect(QPoint(width - badge.width(), rows.badgeTop), badge);
    // QRect::right() is the last pixel inside, hence the + 1: a tile of 40 ends at 39 and the
    // texts start at 39 + 1 + 12 = 52. On a width of 300 with a badge of 60, the badge starts at
    // 240 and the texts get 240 - 12 - 52 = 176.
    const int textsLeft = rows.tile.right() + 1 + headGap;
    const int textsWidth = places.badge.left() - headGap - textsLeft;
    places.title = along(rows.title, textsLeft, textsWidth);
    places.place = along(rows.place, textsLeft, textsWidth);

    const Fonts &font = fonts();
    // This row is laid out from the right: the date takes its full width, the calendar icon sits
    // before it and the tenant gets the rest. On a width of 300 a date of 90 starts at 210, the
    // icon at 188, and the tenant has 188 - 6 - 22 = 160. The date must be measured in the weight
    // it is drawn with.
    const int dueWidth = labelWidth(face.pastDue ? font.lateDue : font.due, face.due);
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
        const int amountWidth = labelWidth(font.amounts[i], face.amounts[i]);
        if (i < 2) {
            places.captions[i] = along(rows.captions[i], left, captionWidth);
            places.amounts[i] = along(rows.amounts[i], left, amountWidth);
            // The next column starts after the wider of the two: a caption of 30 over an amount of
            // 80 puts it 80 + 16 = 96 further right.
            left += qMax(captionWidth, amountWidth) + amountGap;
        } else {
            // Caption and amount each end at the right edge, whatever their widths.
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
    // Cutting waits until the widths are final. Only these three texts are cut; the date and the
    // amounts keep their full length.
    places.titleShown = elided(font.title, face.title, places.title.width());
    places.placeShown = elided(font.place, face.place, places.place.width());
    places.tenantShown = elided(font.tenant, face.tenant, places.tenant.width());
    return places;
}

} // namespace

TransactionCardDelegate::TransactionCardDelegate(const Rows &rows, QObject *parent)
    : CardDelegate(parent)
    , _rows(rows)
{ }

TransactionCardDelegate::Face TransactionCardDelegate::faceOf(const Bill &bill,
    const QString &propertyName, const QString &unitNumber, const QString &tenantName)
{
    Face face;
    // A period containing "Annual" is shown as it is stored; the others go through formatPeriod.
    const QString period = bill.billingPeriod.contains(QStringLiteral("Annual"))
        ? bill.billingPeriod
        : AppDateUtils::formatPeriod(bill.billingPeriod);
    face.title = Enums::label(bill.billingType) + QStringLiteral(" • ") + period;
    face.place = propertyName + QStringLiteral(" (") + unitNumber + u')';
    face.tenant = tenantName;
    face.due = QStringLiteral("Due: ") + AppDateUtils::formatDate(bill.dueDate);
    // Needs both an open balance and a passed due date, so a bill paid in full is not marked
    // however old it is. The bill's status plays no part here.
    face.pastDue = bill.remainingAmount > 0 && AppDateUtils::isPastDue(bill.dueDate);
    face.amounts[0] = CurrencyFormatter::format(bill.totalAmount);
    face.amounts[1] = CurrencyFormatter::format(bill.paidAmount);
    face.amounts[2] = CurrencyFormatter::format(bill.remainingAmount);
    face.owes = bill.remainingAmount > 0;
    return face;
}

QStringList TransactionCardDelegate::readOut(const Row &row)
{
    const Face face = faceOf(row);
    // Uses the full texts of the face, not the ones cut to the card's width, in the order the card
    // shows them: five entries, then one per amount with its caption.
    QStringList out { face.title, face.place,
        StatusBadge::billStatusSpec(row.bill.status).label, face.tenant, face.due };
    for (int i = 0; i < 3; ++i)
        out << captions[i] + u' ' + face.amounts[i];
    return out;
}

void TransactionCardDelegate::setNarrow(bool narrow)
{
    if (narrow == _narrow)
        return;
    _narrow = narrow;
    // The padding goes from 16 to 12 or back, which changes each card's height by 8, so heights
    // worked out before no longer hold.
    invalidate();
}

int TransactionCardDelegate::heightFor(const QModelIndex &index, int) const
{
    const Row *row = _rows.rowAt(index);
    // An index without a row gets the height of a plain card. The width argument is ignored
    // because texts are cut, not wrapped, so the height does not depend on it.
    const bool pastDue = row && faceOf(*row).pastDue;
    const QMargins margins = AppCard::shadowMargins() + paddingFor(_narrow);
    return margins.top() + rowsFor(pastDue).height + margins.bottom();
}

void TransactionCardDelegate::paintCard(
    QPainter &p, const QRect &rect, const QModelIndex &index, const CardState &state) const
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return;
    // The surface goes first, as the rest is painted over it.
    _paintSurface(p, rect, state, false);
    const Face face = faceOf(*row);
    // The same margins that heightFor added are taken off here, so the rows fill exactly the
    // height that was reserved.
    const Places places = placesFor(face, row->bill.status,
        rect.marginsRemoved(AppCard::shadowMargins() + paddingFor(_narrow)));
    const ColorRoles &roles = ThemeController::roles();
    const bool dark = ThemeController::current().isDark();

    // The tile: the pale fill in the light theme, a faint tint of the icon's colour in the dark.
    const TileLook look = tileLook(row->bill.billingType);
    // Saving and restoring keeps the smoothing, the brush and the missing pen from reaching the
    // drawing that follows.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? AppColors::withAlpha(look.colour, 0.18) : look.pale);
    p.drawRoundedRect(QRectF(places.tile), tileRadius, tileRadius);
    p.restore();
    drawIcon(p, places.tile, tileIcon, look.colour, QString::fromLatin1(look.icon));

    const Fonts &font = fonts();
    // The font comes from the cache, but the style is built anew for its colour, which may have
    // changed with the theme.
    drawLine(p, places.title, font.title, titleStyle().color, places.titleShown);
    drawLine(p, places.place, font.place, placeStyle().color, places.placeShown);
    StatusBadge::paint(p, places.badge, StatusBadge::billStatusSpec(row->bill.status));

    drawIcon(p, places.person, smallIcon, roles.mutedText, QStringLiteral("person"));
    drawLine(p, places.tenant, font.tenant, tenantStyle().color, places.tenantShown);
    // The icon and the date share one colour, so both turn red on a past-due bill.
    const QColor due = dueStyle(face.pastDue).color;
    drawIcon(p, places.calendar, smallIcon, due, QStringLiteral("calendar_today"));
    drawLine(p, places.due, face.pastDue ? font.lateDue : font.due, due, face.due);
    Divider::paint(p, places.divider);

    for (int i = 0; i < 3; ++i) {
        drawLine(p, places.captions[i], font.caption, captionStyle().color, captions[i]);
        drawLine(p, places.amounts[i], font.amounts[i], amountStyle(i, face.owes).color,
            face.amounts[i]);
    }
}
