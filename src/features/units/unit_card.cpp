/*
 * Paints a rentable unit as a card in a list and passes activations on to the open or edit action.
 * To paint, the delegate looks up the index's row, lets placesFor() work out rectangles and
 * shortened texts for a card at the origin, and draws them shifted to the card's real position.
 * Line heights come from real labels measured once, so the painted lines take the room that labels
 * would. parts() computes the edit button's rectangle separately from placesFor(), so a change to
 * the padding or the button's position must be made in both.
 */
#include "features/units/unit_card.h"

#include "core/constants/enum_meta.h"
#include "core/utils/currency_formatter.h"
#include "shared/components/card_text.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/icon_button.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/components/status_badge.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>

namespace {

constexpr int rowGap = 6; // between the card's lines
constexpr int headGap = 8; // between the number, the chip and the badge
constexpr int dividerGap = 2; // added below the divider
constexpr int rentGap = 2; // between "Monthly Rent" and the amount
// Vertical centring matters for the rent lines, whose rectangles can be taller than their text.
constexpr auto textFlags = Qt::AlignLeft | Qt::AlignVCenter;

TextStyle numberStyle()
{
    return AppTypography::titleMedium(ThemedLabel::colorFor(TextRole::text));
}
TextStyle propertyStyle()
{
    // weighted() yields a style factory, which is then called with the colour to get the style
    // itself.
    return PortfolioWidgets::weighted(&AppTypography::bodyMedium, 600)(
        ThemedLabel::colorFor(TextRole::primary));
}
TextStyle specStyle()
{
    return AppTypography::bodySmall(ThemedLabel::colorFor(TextRole::muted));
}
TextStyle rentLabelStyle()
{
    return AppTypography::labelMedium(ThemedLabel::colorFor(TextRole::muted));
}
TextStyle rentStyle()
{
    return AppTypography::financialNumber(ThemedLabel::colorFor(TextRole::text), 700, 16);
}

// The heights the card's lines take as labels, measured once: the fonts never change at run time.
struct LineHeights
{
    int number;
    int property;
    int spec;
    int rentLabel;
    int rent;
};

int heightOf(const QWidget &label)
{
    // The minimum hint counts too, since a layout would not make the label shorter than that.
    return qMax(label.sizeHint().height(), label.minimumSizeHint().height());
}

const LineHeights &lineHeights()
{
    // The first call builds widgets, so it must run on the GUI thread once the application object
    // exists. Later calls only read the stored heights. The fonts named here have to match the
    // style functions above, or lines would be painted into rectangles of the wrong height.
    static const LineHeights heights = [] {
        const auto elided = [](TextStyleFactory style) {
            ThemedLabel label(QStringLiteral("A"), std::move(style));
            label.setElide(true);
            return heightOf(label);
        };
        const ThemedLabel rentLabel(QStringLiteral("Monthly Rent"), &AppTypography::labelMedium);
        const CurrencyDisplay rent({ .amount = 0, .fontSize = 16, .fontWeight = 700 });
        return LineHeights { .number = elided(&AppTypography::titleMedium),
            .property = elided(PortfolioWidgets::weighted(&AppTypography::bodyMedium, 600)),
            .spec = elided(&AppTypography::bodySmall),
            .rentLabel = heightOf(rentLabel),
            .rent = heightOf(rent) };
    }();
    return heights;
}

void drawLine(QPainter &p, const QRect &rect, const TextStyle &style, const QString &text)
{
    CardText::drawLine(p, rect, style.font(), style.color, text);
}

QString elided(const TextStyle &style, const QString &text, int width)
{
    return CardText::elided(style.font(), text, width);
}

const QMargins padding(18, 16, 14, 14);
const QString editPart = QStringLiteral("edit");

IconButton::Look editLook()
{
    return { .icon = QStringLiteral("edit"), .role = TextRole::muted };
}

// Where the card's pieces stand in a card of `size` at the origin: the head row, the property
// line and the unit's specs from the top, the rent row from the bottom with the divider above
// it, the free height between, as a column of labels would place them.
struct Places
{
    QRect number;
    QRect beds;
    QRect badge;
    QRect property;
    QRect spec;
    QRect divider;
    QRect rentLabel;
    QRect rent;
    QRect edit;
    QString numberShown;
    QString propertyShown;
    QString specShown;
    QString rentShown;
};

Places placesFor(const UnitCardDelegate::Row &row, const QSize &size)
{
    const LineHeights &line = lineHeights();
    // The shadow is painted inside the card's own rectangle, so its margins come off together with
    // the padding.
    const QRect inner = QRect(QPoint(0, 0), size).marginsRemoved(AppCard::shadowMargins() + padding);
    Places places;

    const QSize badge = StatusBadge::sizeFor(StatusBadge::unitStatusSpec(row.unit.status));
    const QString beds = UnitCardDelegate::bedsText(row.activeAgreements);
    const QSize chip = beds.isEmpty() ? QSize() : Chip::sizeFor(beds);
    const int headHeight = qMax(line.number, qMax(badge.height(), chip.height()));
    // Centres a piece in the head row: in a row 28 high, a badge 22 high starts 3 below the top.
    const auto centred = [&](int x, QSize size) {
        return QRect(QPoint(x, inner.top() + (headHeight - size.height()) / 2), size);
    };
    // The head row is filled from the right. `right` holds the left edge of the last piece placed,
    // so without a chip it stays at the badge and the number gets the chip's room.
    int right = inner.right() + 1 - badge.width();
    places.badge = centred(right, badge);
    if (!beds.isEmpty()) {
        right -= headGap + chip.width();
        places.beds = centred(right, chip);
    }
    // On a very narrow card the width stops at zero instead of turning negative.
    places.number
        = QRect(inner.left(), inner.top(), qMax(0, right - headGap - inner.left()), headHeight);
    places.property
        = QRect(inner.left(), places.number.bottom() + 1 + rowGap, inner.width(), line.property);
    places.spec
        = QRect(inner.left(), places.property.bottom() + 1 + rowGap, inner.width(), line.spec);

    const QSize edit = IconButton::sizeFor(editLook());
    const int rentColumn = line.rentLabel + rentGap + line.rent;
    // The rent column and the edit button stand side by side, so the taller one sets the height of
    // the bottom row.
    const int bottomHeight = qMax(rentColumn, edit.height());
    const int bottomTop = inner.bottom() + 1 - bottomHeight;
    // Height the rent column does not need goes half to each of its lines.
    const int spare = bottomHeight - rentColumn;
    const int rentWidth = qMax(0, inner.width() - edit.width() - rowGap);
    // An odd spare pixel goes to the amount: with 3 spare, the label gets 1 and the amount 2, so
    // the two lines fill the row exactly.
    places.rentLabel = QRect(inner.left(), bottomTop, rentWidth, line.rentLabel + spare / 2);
    places.rent = QRect(inner.left(), places.rentLabel.bottom() + 1 + rentGap, rentWidth,
        line.rent + spare - spare / 2);
    places.edit = QRect(
        QPoint(inner.right() + 1 - edit.width(), bottomTop + bottomHeight - edit.height()), edit);
    // One pixel high, with dividerGap and rowGap, 8 pixels together, left free between it and the
    // bottom row.
    places.divider = QRect(inner.left(), bottomTop - dividerGap - rowGap - 1, inner.width(), 1);

    // Texts are shortened to the widths just set, so this has to follow the rectangles. The rent
    // stays whole here and is clipped when painted.
    places.numberShown = elided(numberStyle(), row.unit.unitNumber, places.number.width());
    places.propertyShown = elided(propertyStyle(), row.propertyName, places.property.width());
    places.specShown = elided(specStyle(), UnitCardDelegate::specLine(row.unit), places.spec.width());
    places.rentShown = CurrencyFormatter::format(row.unit.monthlyRent);
    return places;
}

} // namespace

UnitCardDelegate::UnitCardDelegate(const Rows &rows, Actions actions, QObject *parent)
    : CardDelegate(parent)
    , _rows(rows)
    , _actions(std::move(actions))
{ }

// Uses the full texts, not the shortened ones on the card. The beds entry is left out when there
// is none, so the positions of later entries vary.
QStringList UnitCardDelegate::readOut(const Row &row)
{
    QStringList parts { row.unit.unitNumber };
    if (const QString beds = bedsText(row.activeAgreements); !beds.isEmpty())
        parts << beds;
    parts << row.propertyName << specLine(row.unit)
          << QStringLiteral("Monthly Rent ") + CurrencyFormatter::format(row.unit.monthlyRent)
          << StatusBadge::unitStatusSpec(row.unit.status).label;
    return parts;
}

// Empty for zero or one active agreement, which leaves out the chip; two give "2 Beds".
QString UnitCardDelegate::bedsText(int activeAgreements)
{
    return activeAgreements > 1 ? QStringLiteral("%1 Beds").arg(activeAgreements) : QString();
}

QString UnitCardDelegate::specLine(const Unit &unit)
{
    return Enums::label(unit.unitType) + QStringLiteral(" \u2022 Floor ")
        + QString::number(unit.floor) + QStringLiteral(" \u2022 ")
        + Enums::label(unit.furnishingStatus);
}

// The same for every row and width, which works because long texts are shortened and not wrapped.
int UnitCardDelegate::heightFor(const QModelIndex &, int) const
{
    return height;
}

QList<CardPart> UnitCardDelegate::parts(const QModelIndex &index, const QSize &size) const
{
    // An index without a row has no parts, just as paintCard() draws nothing for it.
    if (!_rows.rowAt(index))
        return {};
    // At the bottom right, as placesFor() puts it.
    const QSize edit = IconButton::sizeFor(editLook());
    const QRect inner = QRect(QPoint(0, 0), size).marginsRemoved(AppCard::shadowMargins() + padding);
    // bottomRight() is the last pixel inside, hence the added one: if that pixel is at x 199 and
    // the button is 36 wide, it spans 164 to 199.
    const QRect rect(inner.bottomRight() + QPoint(1, 1) - QPoint(edit.width(), edit.height()), edit);
    return { { .name = editPart,
        .rect = rect,
        .toolTip = QStringLiteral("Edit Unit"),
        .accessibleName = QStringLiteral("Edit Unit") } };
}

void UnitCardDelegate::paintCard(
    QPainter &p, const QRect &rect, const QModelIndex &index, const CardState &state) const
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return;
    // Painted before the shift, because it takes the card's rectangle in the painter's own
    // coordinates.
    _paintSurface(p, rect, state, true);
    const Places places = placesFor(*row, rect.size());
    p.save();
    // Every rectangle in `places` is relative to the card's top left corner.
    p.translate(rect.topLeft());
    drawLine(p, places.number, numberStyle(), places.numberShown);
    if (!places.beds.isEmpty())
        Chip::paint(p, places.beds, bedsText(row->activeAgreements),
            ThemeController::roles().brandAccent);
    StatusBadge::paint(p, places.badge, StatusBadge::unitStatusSpec(row->unit.status));
    drawLine(p, places.property, propertyStyle(), places.propertyShown);
    drawLine(p, places.spec, specStyle(), places.specShown);
    Divider::paint(p, places.divider);
    // The two rent lines are cut at their width, as labels would be.
    p.save();
    // Set after the shift, so the clip is in card coordinates too. The inner save and restore lift
    // it again before the edit button, which lies outside it.
    p.setClipRect(places.rentLabel.united(places.rent));
    const TextStyle label = rentLabelStyle();
    p.setFont(label.font());
    p.setPen(label.color);
    CardText::drawText(p, places.rentLabel, int(textFlags), QStringLiteral("Monthly Rent"));
    const TextStyle amount = rentStyle();
    p.setFont(amount.font());
    p.setPen(amount.color);
    CardText::drawText(p, places.rent, int(textFlags), places.rentShown);
    p.restore();
    IconButton::paint(p, places.edit, editLook(), _partState<IconButton::State>(state, editPart),
        _backdrop(state));
    p.restore();
}

void UnitCardDelegate::activate(const QModelIndex &index, const QString &part, QWidget *, const QRect &)
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return;
    // A copy: the action may change the list.
    const Unit unit = row->unit;
    // An empty part name stands for the card itself. A part with another name than the edit
    // button's does nothing, and an action that was not set is skipped.
    if (part.isEmpty()) {
        if (_actions.open)
            _actions.open(unit);
    } else if (part == editPart) {
        if (_actions.edit)
            _actions.edit(unit);
    }
}
