/*
 * Draws each bill as a painted card and turns clicks on its parts into bill actions. A row's bill,
 * payments and shared lease become a Face, the texts to show; _layoutOf measures that Face into
 * rectangles for one width and keeps the result by row. Height, hit areas and painting read the
 * same layout, so they agree as long as they are asked with the same width. Part names such as
 * "edit" tie the pieces together: they choose a button's look, its painted state and the action
 * that activate starts.
 */
#include "features/billing/bill_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "domain/services/money_math.h"
#include "features/billing/bill_actions.h"
#include "features/billing/billing_view_model.h"
#include "features/billing/widgets/billing_widgets.h"
#include "shared/components/app_button.h"
#include "shared/components/card_text.h"
#include "shared/components/divider.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/context/app_context.h"
#include "shared/theme/theme_controller.h"

#include <QMenu>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {


constexpr int tileSize = 40;
constexpr int tileIcon = 22;
constexpr int tileRadius = 10;
constexpr int headGap = 12; // between the tile and the names
constexpr int nameGap = 3; // between the title and the subtitle
constexpr int wideTopGap = 12; // between the header and the actions beside it
constexpr int narrowTopGap = 10; // and under it
constexpr int actionGap = 6; // between the badge and the buttons, and their lines
constexpr int columnGap = 12; // between the top, the divider, the amounts and the strips
constexpr int wideAmountGap = 28;
constexpr int narrowAmountGap = 14;
constexpr int amountLineGap = 10;
constexpr int captionGap = 3; // between an amount's caption and its value
constexpr QMargins stripPadding(12, 8, 12, 8);
constexpr int stripIcon = 18;
constexpr int stripGap = 10; // between a strip's icon and its text
constexpr int stripRadius = 10;
constexpr int wideMeterGap = 12; // between the two meter lines side by side
constexpr int narrowMeterGap = 2; // and one under the other
constexpr auto lineFlags = CardText::flags;

// The colour handed to the typography is a dummy, since just the font is taken; the pen is set
// when painting. Kinds other than 0 and 1 get the label font.
QFont valueFont(int kind)
{
    const QColor any;
    if (kind == 0)
        return AppTypography::financialNumber(any, 700, 15).font();
    if (kind == 1)
        return AppTypography::financialNumber(any, 600, 15).font();
    return AppTypography::labelLarge(any).font();
}

// The fonts of the painted texts, made once: they never change at run time (the colours follow
// the theme).
struct Metrics
{
    QFont subtitle = AppTypography::labelSmall(QColor()).font();
    QFont caption = AppTypography::labelSmall(QColor()).font();
    // Indexed by Fact::font, so a new kind of value needs an entry here as well as a case in
    // valueFont.
    std::array<QFont, 3> values { valueFont(0), valueFont(1), valueFont(2) };
    QFont strip = AppTypography::labelMedium(QColor()).font();
    // Elided labels ask for their font's height, whatever a fallback glyph needs.
    int titleHeight = QFontMetrics(AppTypography::titleSmall(QColor()).font()).height();
    int subtitleHeight = QFontMetrics(subtitle).height();
    int paymentsHeight = QFontMetrics(strip).height();
};

const Metrics &metrics()
{
    // Made on the first call and not at program start, because Qt needs its application object
    // before fonts can be measured.
    static const Metrics made;
    return made;
}

const QMargins padding(16, 16, 16, 16);
// The name under which parts() reports the header and activate() recognises it; both must use the
// same one.
const QString headerPart = u"header"_s;

QMargins marginsOf()
{
    // The card's rectangle includes the room for its shadow, so content starts at the shadow
    // margin plus 16 pixels on each side.
    return AppCard::shadowMargins() + padding;
}

// A caption over its value, as the amounts show them.
struct Fact
{
    QString caption;
    QString value;
    int font = 0; // of the value: 0 bold figure, 1 figure, 2 label
    QColor colour; // invalid: the text colour of the theme
};

// The texts of a bill's card, in full.
struct Face
{
    BillTexts::TypeLook look;
    QString title;
    QString subtitle;
    StatusBadge::Spec status;
    QList<Fact> facts;
    bool late = false;
    bool meter = false;
    bool electricity = false;
    QString meterIcon;
    QString meterRange;
    QString meterConsumed;
    std::optional<QString> notes;
    std::optional<QString> payments;
};

const BillCardDelegate::Lease &noLease()
{
    // Static, so that the references which parties() and agreement() return stay valid for a row
    // without a lease.
    static const BillCardDelegate::Lease none;
    return none;
}

} // namespace

BillCardDelegate::SharedLease BillCardDelegate::shareLease(Lease lease)
{
    // Rows copy a pointer to this one object instead of each holding the agreement and the
    // parties.
    return SharedLease::create(std::move(lease));
}

const BillingFigures::LeaseParties &BillCardDelegate::Row::parties() const
{
    return (lease ? *lease : noLease()).parties;
}

const TenancyAgreement &BillCardDelegate::Row::agreement() const
{
    return (lease ? *lease : noLease()).agreement;
}

namespace {

Face faceOf(const BillCardDelegate::Row &row)
{
    const Bill &bill = row.bill;
    Face face;
    face.look = BillTexts::typeLook(bill.billingType);
    face.title = BillTexts::cardTitle(bill);
    face.subtitle = BillTexts::cardSubtitle(bill);
    face.status = StatusBadge::billStatusSpec(bill.status);
    // The remaining sum is red while it is above zero and green otherwise: with 100 billed and 60
    // paid the 40 left is red, with 100 paid the 0 is green.
    const bool owed = MoneyMath::isPositive(bill.remainingAmount);
    // Has to be read before the facts are built, as it decides the colour of the due date among
    // them.
    face.late = BillTexts::isLate(bill);
    // This order is both the order on the card and the order in readOut().
    face.facts = {
        { u"Total Bill"_s, CurrencyFormatter::format(bill.totalAmount), 0, QColor() },
        { u"Paid Amount"_s, CurrencyFormatter::format(bill.paidAmount), 1,
            BillingWidgets::settledGreen },
        { u"Remaining Due"_s, CurrencyFormatter::format(bill.remainingAmount), 1,
            owed ? BillingWidgets::owedRed : BillingWidgets::settledGreen },
        { u"Due Date"_s, AppDateUtils::formatDate(bill.dueDate), 2,
            face.late ? BillingWidgets::owedRed : QColor() },
    };
    // Decided apart from the meter strip below: this fact depends on there being a consumption
    // text, the strip on showsMeter().
    if (const std::optional<QString> consumption = BillTexts::meterConsumption(bill))
        face.facts.append({ u"Meter Consumption"_s, *consumption, 2, QColor() });
    face.meter = BillTexts::showsMeter(bill);
    if (face.meter) {
        face.electricity = bill.billingType == BillingType::electricity;
        face.meterIcon = BillTexts::meterIcon(bill.billingType);
        face.meterRange = BillTexts::meterRange(bill);
        face.meterConsumed = BillTexts::meterConsumed(bill);
    }
    // Notes of nothing but spaces or line breaks count as none, so they do not produce an empty
    // strip.
    if (bill.notes && !bill.notes->trimmed().isEmpty())
        face.notes = bill.notes->trimmed();
    if (!row.payments.isEmpty())
        face.payments = BillTexts::paymentsSummary(row.payments);
    return face;
}

struct Button
{
    AppButton::Look look;
    QString tip; // of the icon buttons
};

Button buttonOf(const QString &part)
{
    const auto icon = [](const QString &name, const QString &tip) {
        return Button { { .variant = AppButton::Variant::text, .icon = name, .compact = true }, tip };
    };
    if (part == u"view"_s)
        return icon(u"visibility"_s, u"View Bill Details & Status"_s);
    if (part == u"print"_s)
        return icon(u"print"_s, u"Print Bill / Invoice"_s);
    if (part == u"edit"_s)
        return icon(u"edit"_s, u"Edit Bill & Readings"_s);
    // The one button with a text of its own. Its tip stays empty, which makes parts() use the text
    // as the accessible name.
    if (part == u"pay"_s)
        return { { .variant = AppButton::Variant::filled,
                     .text = u"Record Payment"_s,
                     .icon = u"payment"_s,
                     .compact = true },
            QString() };
    // Reached by "more" and also by a name that no branch above knows, so a new button needs its
    // own branch.
    return icon(u"more_vert"_s, u"More actions"_s);
}

QSize buttonSize(const QString &part)
{
    const AppButton::Look look = buttonOf(part).look;
    // The larger of both sizes in each direction: a look asking for 30 by 36 with a minimum of 32
    // by 32 gets 32 by 36.
    return AppButton::sizeFor(look).expandedTo(AppButton::minimumSizeFor(look));
}

// The notes as their word-wrapped label lays them out and draws them.
constexpr int notesFlags = Qt::AlignLeft | Qt::TextWordWrap;

QFont notesFont()
{
    // A throwaway label is polished so that its font is the one the style gives such a label. This
    // is done once, on first use, and the font is then kept.
    static const QFont font = [] {
        ThemedLabel label(u"A"_s, &AppTypography::bodySmall, TextRole::muted);
        label.setWordWrap(true);
        label.ensurePolished();
        return label.font();
    }();
    return font;
}

int notesHeight(const QString &notes, int width)
{
    // Measured with the font and wrapping flags that paintCard draws with. If the two differed,
    // the last lines could fall outside the strip.
    return QFontMetrics(notesFont()).boundingRect(QRect(0, 0, width, 2000), notesFlags, notes).height();
}

} // namespace

// Where a card's pieces stand in a card of its width at the origin, as the column of the header
// and actions, the divider, the amounts and the strips would place them.
struct BillCardDelegate::Layout
{
    int height = 0;
    Face face;
    QStringList buttons;
    QRect header; // the tile and the names
    QRect tile;
    QRect title;
    QRect subtitle;
    // The elided texts are kept beside the full ones in the face, so painting does not measure
    // them again.
    QString titleShown;
    QString subtitleShown;
    QRect badge;
    // Runs parallel to buttons: the rectangle at position i belongs to the name at position i.
    QList<QRect> buttonRects;
    QRect divider;
    // Captions and values run parallel to face.facts in the same way.
    QList<QRect> captions;
    QList<QRect> values;
    // The rectangles of a strip stay empty when the face has no such content; painting tests the
    // face, not the rectangle.
    QRect meter;
    QRect meterIcon;
    QRect meterRange;
    QRect meterConsumed;
    QRect notesBox;
    QRect notesIcon;
    QRect notes;
    QRect paymentsBox;
    QRect paymentsIcon;
    QRect payments;
    QString paymentsShown;
};

struct BillCardDelegate::Kept
{
    CardLayouts<Layout> layouts;
};

BillCardDelegate::BillCardDelegate(
    const Rows &rows, AppContext &context, QWidget *page, QObject *parent)
    : CardDelegate(parent)
    , _rows(rows)
    , _context(context)
    , _page(page)
    , _kept(std::make_unique<Kept>())
{
    _kept->layouts.follow(&rows, this);
}

// Defined here, where Kept is complete, because the unique_ptr holding it needs the full type to
// destroy it.
BillCardDelegate::~BillCardDelegate() = default;

void BillCardDelegate::_dropLayouts()
{
    _kept->layouts.clear();
}

void BillCardDelegate::setNarrow(bool narrow)
{
    if (narrow == _narrow)
        return;
    // A kept layout is looked up by row and width alone, though its arrangement depends on this
    // flag too. Changing the flag without invalidating would leave cards in the old arrangement.
    _narrow = narrow;
    invalidate();
}

QStringList BillCardDelegate::readOut(const Row &row)
{
    const Face face = faceOf(row);
    QStringList parts { face.title, face.subtitle, face.status.label };
    for (const Fact &fact : face.facts)
        parts << fact.caption + u' ' + fact.value;
    if (face.meter)
        parts << face.meterRange << face.meterConsumed;
    // Line breaks and runs of spaces in the notes become single spaces, so they read as one
    // sentence.
    if (face.notes)
        parts << face.notes->simplified();
    if (face.payments)
        parts << *face.payments;
    return parts;
}

// The values are the names that _run() branches on and that activate() looks up icons by. Editing
// depends on the bill, while waiving and cancelling are listed for every bill.
QList<BillCardDelegate::MenuEntry> BillCardDelegate::menuEntries(const Bill &bill)
{
    QList<MenuEntry> entries { { u"view"_s, u"View Details"_s } };
    if (BillTexts::offersEdit(bill))
        entries.append({ u"edit"_s, u"Edit Bill / Readings"_s });
    entries.append({ u"waive"_s, u"Waive Charge"_s });
    entries.append({ u"cancel"_s, u"Cancel Bill"_s });
    return entries;
}

// "View" and "Print" always, "Edit" while the bill can be edited, "Record Payment" while it takes
// payments, and the menu; in that order for the keyboard too.
QStringList BillCardDelegate::buttonsOf(const Bill &bill)
{
    QStringList buttons { u"view"_s, u"print"_s };
    if (BillTexts::offersEdit(bill))
        buttons << u"edit"_s;
    if (BillTexts::offersPayment(bill))
        buttons << u"pay"_s;
    buttons << u"more"_s;
    return buttons;
}

BillCardDelegate::Layout BillCardDelegate::_layoutOf(int rowIndex, int width) const
{
    // The lambda builds a layout when none is kept for this row and width. It starts at the card's
    // origin, and y moves down past each block as it is placed, so the blocks must be built in the
    // order they are shown.
    return _kept->layouts.get(rowIndex, width, [&] {
        const Row &row = _rows.row(rowIndex);
        const Metrics &m = metrics();
        const bool narrow = _narrow;
        Layout places;
        places.face = faceOf(row);
        places.buttons = buttonsOf(row.bill);
        const Face &face = places.face;
        const QMargins margins = marginsOf();
        const int inner = qMax(0, width - margins.left() - margins.right());
        const int left = margins.left();
        int y = margins.top();

        // The sizes that do not depend on the width.
        const QSize badge = StatusBadge::sizeFor(face.status);
        // actionsWidth is what badge and buttons need on one line, widestAction the least width at
        // which none is cut. A badge of 80 and two buttons of 32 give 80 + 38 + 38 = 156 and 80.
        int actionsWidth = badge.width();
        int widestAction = badge.width();
        QList<QRect> actions { QRect(QPoint(), badge) };
        for (const QString &button : std::as_const(places.buttons)) {
            const QSize size = buttonSize(button);
            actions << QRect(QPoint(), size);
            actionsWidth += actionGap + size.width();
            widestAction = qMax(widestAction, size.width());
        }

        // The header (the tile and the names) and the badge with the buttons: beside it, as wide
        // as they ask while the header keeps the tile; narrow, under it and wrapping.
        const int names = m.titleHeight + nameGap + m.subtitleHeight;
        // The tile sets the least height: names of 20 + 3 + 14 = 37 still give a header of 40.
        const int headerHeight = qMax(tileSize, names);
        const int least = tileSize + headGap;
        int rowHeight = 0;
        if (narrow) {
            places.header = QRect(left, y, inner, headerHeight);
            // flow() moves the rectangles to their places and returns the height they take, which
            // is why its result is added to the row's height.
            const int actionsTop = y + headerHeight + narrowTopGap;
            rowHeight = headerHeight + narrowTopGap
                + FlowLayout::flow(actions, left, actionsTop, inner, actionGap, actionGap);
        } else {
            // Room is what is left beside a header shrunk to tile and gap, 52 pixels. With 600
            // inside and actions of 300, room is 536, so the actions get 300 and the header 288.
            // With 300 inside, room is 236: the actions wrap within it and the header keeps 52.
            const int room = inner - wideTopGap - least;
            const int shownWidth = qMax(widestAction, room >= actionsWidth ? actionsWidth : room);
            const int headerWidth = qMax(least, inner - wideTopGap - shownWidth);
            const int actionsLeft = left + headerWidth + wideTopGap;
            rowHeight = qMax(headerHeight,
                FlowLayout::flow(
                    actions, actionsLeft, y, shownWidth, actionGap, actionGap, Qt::AlignRight));
            // The header takes the full row height, so its click area also reaches down beside
            // actions that wrapped onto more lines.
            places.header = QRect(left, y, headerWidth, rowHeight);
        }
        // The badge went in first, so taking it off leaves the button rectangles in step with
        // places.buttons.
        places.badge = actions.takeFirst();
        places.buttonRects = actions;
        places.tile = QRect(places.header.topLeft(), QSize(tileSize, tileSize));
        const int namesWidth = qMax(0, places.header.width() - least);
        // The names are given the header's whole height to share, which is more than they ask for
        // when wrapped actions have made the row higher.
        const auto [titleHeight, subtitleHeight]
            = CardText::share(places.header.height(), nameGap, m.titleHeight, m.subtitleHeight);
        places.title = QRect(places.header.left() + least, places.header.top(), namesWidth, titleHeight);
        places.subtitle = QRect(places.header.left() + least,
            places.header.top() + titleHeight + nameGap, namesWidth, subtitleHeight);
        const QFont title = AppTypography::titleSmall(QColor()).font();
        places.titleShown = CardText::elided(title, face.title, places.title.width());
        places.subtitleShown = CardText::elided(m.subtitle, face.subtitle, places.subtitle.width());
        y += rowHeight + columnGap;
        places.divider = QRect(left, y, inner, 1);
        y += 1 + columnGap;

        // The amounts: each caption over its value, wrapping.
        QList<QSize> captions;
        QList<QSize> values;
        QList<QRect> facts;
        for (const Fact &fact : face.facts) {
            const QSize caption = CardText::textSize(m.caption, fact.caption);
            const QSize value = CardText::textSize(m.values[fact.font], fact.value);
            captions << caption;
            values << value;
            // Each amount flows as one box, as wide as the wider of its two texts, so a value does
            // not part from its caption: a caption of 60 over a value of 85 takes 85.
            facts << QRect(0, 0, qMax(caption.width(), value.width()),
                caption.height() + captionGap + value.height());
        }
        y += FlowLayout::flow(
            facts, left, y, inner, narrow ? narrowAmountGap : wideAmountGap, amountLineGap);
        // Splits each placed box back into caption and value. Both get the full box width and thus
        // start at the same left edge.
        for (int i = 0; i < facts.size(); ++i) {
            const QRect &box = facts[i];
            const int captionHeight = captions[i].height();
            places.captions << QRect(box.left(), box.top(), box.width(), captionHeight);
            places.values << QRect(
                box.left(), box.top() + captionHeight + captionGap, box.width(), values[i].height());
        }

        // The strips: a tinted box with an icon before its text.
        const int textLeft = stripPadding.left() + stripIcon + stripGap;
        // Icon and padding take 12 + 18 + 10 on the left and 12 on the right, so a strip 600 wide
        // leaves 548 for text. The limit at zero covers very narrow cards.
        const int textWidth = qMax(0, inner - textLeft - stripPadding.right());
        // The gap is added before the box, so a strip that is left out leaves no empty space.
        // Content of 18 makes a box of 34 and moves y on by 46.
        const auto strip = [&](int content) {
            y += columnGap;
            const QRect box(left, y, inner, stripPadding.top() + content + stripPadding.bottom());
            y += box.height();
            return box;
        };
        if (face.meter) {
            const QSize range = CardText::textSize(m.strip, face.meterRange);
            const QSize consumed = CardText::textSize(m.strip, face.meterConsumed);
            // Narrow cards stack the two texts: two lines of 16 need 16 + 2 + 16 = 34, which puts
            // the icon 8 pixels down to centre it. Side by side they need 16, and the icon's 18
            // sets the height.
            const int texts = narrow ? range.height() + narrowMeterGap + consumed.height()
                                     : qMax(range.height(), consumed.height());
            const int content = qMax(stripIcon, texts);
            places.meter = strip(content);
            const QPoint at = places.meter.topLeft();
            places.meterIcon = QRect(at.x() + stripPadding.left(),
                at.y() + stripPadding.top() + (content - stripIcon) / 2, stripIcon, stripIcon);
            if (narrow) {
                places.meterRange = QRect(
                    at.x() + textLeft, at.y() + stripPadding.top(), textWidth, range.height());
                places.meterConsumed = QRect(at.x() + textLeft,
                    at.y() + stripPadding.top() + range.height() + narrowMeterGap, textWidth,
                    consumed.height());
            } else {
                places.meterRange = QRect(
                    at.x() + textLeft, at.y() + stripPadding.top(), range.width(), content);
                // The consumption gets what the range leaves over: of 548, a range of 200 and the
                // gap of 12 leave 336. It becomes zero and not negative when the range fills the
                // line.
                places.meterConsumed
                    = QRect(at.x() + textLeft + range.width() + wideMeterGap,
                        at.y() + stripPadding.top(),
                        qMax(0, textWidth - range.width() - wideMeterGap), content);
            }
        }
        if (face.notes) {
            const int content = qMax(stripIcon, notesHeight(*face.notes, textWidth));
            places.notesBox = strip(content);
            // The icon stays at the top, beside the first line, since notes can wrap over many
            // lines; the other strips centre theirs.
            places.notesIcon = QRect(places.notesBox.left() + stripPadding.left(),
                places.notesBox.top() + stripPadding.top(), stripIcon, stripIcon);
            places.notes = QRect(places.notesBox.left() + textLeft,
                places.notesBox.top() + stripPadding.top(), textWidth, content);
        }
        if (face.payments) {
            // The summary is one elided line, so the font's height is enough and the text need not
            // be measured for it.
            const int content = qMax(stripIcon, m.paymentsHeight);
            places.paymentsBox = strip(content);
            const int top = places.paymentsBox.top() + stripPadding.top();
            places.paymentsIcon = QRect(places.paymentsBox.left() + stripPadding.left(),
                top + (content - stripIcon) / 2, stripIcon, stripIcon);
            places.payments = QRect(places.paymentsBox.left() + textLeft, top, textWidth, content);
            places.paymentsShown = CardText::elided(m.strip, *face.payments, places.payments.width());
        }
        // The bottom margin includes the shadow's room, so this is the full height the list has to
        // give the card.
        places.height = y + margins.bottom();
        return places;
    });
}

int BillCardDelegate::heightFor(const QModelIndex &index, int width) const
{
    // Has to come before _layoutOf, which reads the row by number without checking that it exists.
    if (!_rows.rowAt(index))
        return 0;
    return _layoutOf(index.row(), width).height;
}

bool BillCardDelegate::showsLate(const QModelIndex &index) const
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return false;
    // A kept layout already holds the answer, whatever width it was made for. Without one, the
    // face is built and no card is measured.
    const Layout *kept = _kept->layouts.kept(index.row());
    return kept ? kept->face.late : faceOf(*row).late;
}

bool BillCardDelegate::isTappable(const QModelIndex &) const
{
    // The card as a whole takes no click; the header is a part of its own that opens the details.
    return false;
}

QList<CardPart> BillCardDelegate::parts(const QModelIndex &index, const QSize &size) const
{
    if (!_rows.rowAt(index))
        return {};
    const Layout places = _layoutOf(index.row(), size.width());
    QList<CardPart> parts { { .name = headerPart,
        .rect = places.header,
        .kind = CardPart::Kind::area,
        .accessibleName = u"View Bill Details & Status"_s } };
    // Bounded by both lists, since names and rectangles are paired by position. The names given
    // here are what activate() receives and what the painted button state is looked up by.
    for (qsizetype i = 0; i < places.buttons.size() && i < places.buttonRects.size(); ++i) {
        const QString &name = places.buttons.at(i);
        const Button button = buttonOf(name);
        parts.append({ .name = name,
            .rect = places.buttonRects.at(i),
            .kind = name == u"more"_s ? CardPart::Kind::menu : CardPart::Kind::button,
            .toolTip = button.tip,
            .accessibleName = button.tip.isEmpty() ? button.look.text : button.tip });
    }
    return parts;
}

void BillCardDelegate::paintCard(
    QPainter &p, const QRect &rect, const QModelIndex &index, const CardState &state) const
{
    if (!_rows.rowAt(index))
        return;
    // The surface is drawn in the list's coordinates and so comes before the painter is moved;
    // everything after it uses the layout's coordinates, which start at the card's corner.
    _paintSurface(p, rect, state, false);
    const Layout places = _layoutOf(index.row(), rect.width());
    const Face &face = places.face;
    const Metrics &m = metrics();
    const ThemeData &theme = ThemeController::current();
    p.save();
    p.translate(rect.topLeft());

    // The tile: the type's icon on its tint.
    TintBox::paint(p, places.tile, { .fill = face.look.tint }, tileRadius);
    // Centres the icon: (40 - 22) / 2 leaves 9 pixels on each side.
    const int iconInset = (tileSize - tileIcon) / 2;
    IconGlyph::paint(p, places.tile.adjusted(iconInset, iconInset, -iconInset, -iconInset),
        face.look.icon, tileIcon, face.look.color, true);
    CardText::drawLine(p, places.title, AppTypography::titleSmall(QColor()).font(),
        ThemedLabel::colorFor(TextRole::text), places.titleShown);
    CardText::drawLine(
        p, places.subtitle, m.subtitle, ThemedLabel::colorFor(TextRole::muted), places.subtitleShown);
    StatusBadge::paint(p, places.badge, face.status);
    const std::optional<QColor> backdrop = _backdrop(state);
    for (qsizetype i = 0; i < places.buttons.size() && i < places.buttonRects.size(); ++i) {
        const QString &name = places.buttons.at(i);
        AppButton::paint(p, places.buttonRects.at(i), buttonOf(name).look,
            _partState<AppButton::State>(state, name), backdrop);
    }
    Divider::paint(p, places.divider);

    const QColor caption = ThemedLabel::colorFor(TextRole::muted);
    const QColor text = ThemedLabel::colorFor(TextRole::text);
    for (int i = 0; i < places.captions.size(); ++i) {
        const Fact &fact = face.facts[i];
        p.setFont(m.caption);
        p.setPen(caption);
        CardText::drawText(p, places.captions[i], int(lineFlags), fact.caption);
        p.setFont(m.values[fact.font]);
        // An invalid colour stands for the theme's text colour, filled in while painting, so a
        // change of theme shows without a new layout.
        p.setPen(fact.colour.isValid() ? fact.colour : text);
        CardText::drawText(p, places.values[i], int(lineFlags), fact.value);
    }

    if (face.meter) {
        // Amber marks electricity; the other bills that show a meter are blue.
        const QColor tone = face.electricity ? BillingWidgets::meterAmber : BillingWidgets::brandBlue;
        TintBox::paint(p, places.meter,
            { .fill = AppColors::withAlpha(tone, 0.08), .border = AppColors::withAlpha(tone, 0.3) },
            stripRadius);
        IconGlyph::paint(p, places.meterIcon, face.meterIcon, stripIcon, tone, true);
        p.setFont(m.strip);
        p.setPen(text);
        CardText::drawText(p, places.meterRange, int(lineFlags), face.meterRange);
        CardText::drawText(p, places.meterConsumed, int(lineFlags), face.meterConsumed);
    }
    if (face.notes) {
        TintBox::paint(p, places.notesBox,
            { .fill = AppColors::withAlpha(theme.roles.mutedText, 0.08) }, stripRadius);
        IconGlyph::paint(p, places.notesIcon, u"notes"_s, stripIcon, caption, true);
        p.setFont(notesFont());
        p.setPen(caption);
        // Wraps as notesHeight() measured. The rectangle is at least as high as the icon, so a
        // single line of 14 is centred in 18 and starts 2 pixels down.
        p.drawText(places.notes, notesFlags | Qt::AlignVCenter | Qt::TextForceLeftToRight,
            *face.notes);
    }
    if (face.payments) {
        TintBox::paint(p, places.paymentsBox,
            { .fill = AppColors::withAlpha(BillingWidgets::settledGreen, 0.08) }, stripRadius);
        IconGlyph::paint(
            p, places.paymentsIcon, u"history"_s, stripIcon, BillingWidgets::settledGreen, true);
        p.setFont(m.strip);
        p.setPen(text);
        CardText::drawText(
            p, places.payments, int(lineFlags) | Qt::TextSingleLine, places.paymentsShown);
    }
    // The painter goes on to be used for other cards, so the shift, pen and font set here must not
    // remain.
    p.restore();
}

void BillCardDelegate::activate(
    const QModelIndex &index, const QString &part, QWidget *list, const QRect &partRect)
{
    const Row *found = _rows.rowAt(index);
    if (!found)
        return;
    // A copy: the action may change the list.
    const Row row = *found;
    if (part == headerPart || part == u"view"_s) {
        _run(row, u"view"_s);
    } else if (part == u"print"_s) {
        // Printing is not an entry that _run() knows, so it goes its own way.
        _printInvoice(row);
    } else if (part == u"edit"_s && BillTexts::offersEdit(row.bill)) {
        // Whether the bill can be edited or paid is asked again from the row as it is now. If it
        // no longer can, the click falls through the remaining branches and does nothing.
        _run(row, u"edit"_s);
    } else if (part == u"pay"_s && BillTexts::offersPayment(row.bill)) {
        BillActions::recordPayment(_page, _context, row.bill);
    } else if (part == u"more"_s) {
        auto *menu = new QMenu(list);
        menu->setObjectName(u"billMenu"_s);
        const QColor muted = ThemeController::roles().mutedText;
        // Keyed by the values of menuEntries(); an entry missing here would be given an empty icon
        // name.
        static const QHash<QString, QString> icons { { u"view"_s, u"visibility"_s },
            { u"edit"_s, u"edit"_s }, { u"waive"_s, u"money_off"_s },
            { u"cancel"_s, u"cancel"_s } };
        for (const MenuEntry &entry : menuEntries(row.bill)) {
            const bool red = entry.value == u"cancel"_s;
            QAction *action = menu->addAction(
                AppIcons::icon(icons.value(entry.value), red ? BillingWidgets::owedRed : muted),
                entry.text);
            action->setObjectName(entry.value);
            action->setData(entry.value);
            const QString value = entry.value;
            // The row is captured by copy because an entry is chosen after this function may have
            // returned, when the list may hold other rows. With the delegate as context object,
            // the connection ends when the delegate is destroyed.
            connect(action, &QAction::triggered, this, [this, row, value] { _run(row, value); });
        }
        _popUp(menu, list, partRect, index);
    }
}

void BillCardDelegate::_run(const Row &row, const QString &entry)
{
    // Without a page there is no owner for a dialog, so nothing starts. An entry name that no
    // branch knows is ignored too.
    QWidget *page = _page;
    if (!page)
        return;
    if (entry == u"view"_s)
        BillActions::openDetails(page, _context, row.agreement(), row.bill);
    else if (entry == u"edit"_s)
        BillActions::edit(page, _context, row.bill);
    else if (entry == u"waive"_s)
        BillActions::waive(page, _context, row.bill);
    else if (entry == u"cancel"_s)
        BillActions::cancel(page, _context, row.bill);
}

void BillCardDelegate::_printInvoice(const Row &row)
{
    if (!_page)
        return;
    // The payments as they stand now, not as the card was laid out.
    QList<Payment> payments = _context.model<BillingViewModel>().getPaymentsForBill(row.bill.id);
    // The bill and the lease's parties come from the row, unlike the payments; an incomplete lease
    // is refused with this message.
    BillActions::printInvoice(_page, row.bill, std::move(payments), row.parties(),
        u"Lease details missing for printing invoice."_s);
}
