/*
 * Paints property cards in a list and answers clicks on them. placesFor computes the rectangles
 * from the card's size and from text sizes measured once; painting and the menu button's click
 * area both take them from there, so what is seen and what is clicked stay in step. The row is
 * looked up by index on each call, and an index without a row is ignored. A click on the card
 * itself runs the open action, while the button brings up a menu for editing or deleting.
 */
#include "features/properties/property_card.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_icons.h"
#include "core/theme/brand_colors.h"
#include "shared/components/card_text.h"
#include "shared/components/divider.h"
#include "shared/components/icon_button.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_tile.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/theme/theme_controller.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>

namespace {

// The card as a column of its parts: the head (the tile, the name over the type, the menu
// button), the address under it, and from the bottom the units line over a divider.
const QMargins padding(18, 16, 18, 14);
constexpr int columnGap = 10;
constexpr int headGap = 12; // between the tile, the names and the menu button
constexpr int nameGap = 2;
constexpr int bottomGap = 6; // between the parts of the units line
constexpr int tileSize = 48;
constexpr int tileIcon = 26;
constexpr int glyphSize = 18;
constexpr int addressLines = 2;
// The key by which parts, paintCard and activate mean the same button; a different spelling in one
// of them would break the click or the highlight.
const QString menuPart = QStringLiteral("menu");
// Measured in metrics and drawn in paintCard, so the width set aside fits the text.
const QString viewDetails = QStringLiteral("View Details");

TextStyleFactory nameStyle()
{
    return &AppTypography::titleMedium;
}
// Also the style of the "View Details" text, which is measured with it and drawn in the same font.
TextStyleFactory typeStyle()
{
    return PortfolioWidgets::weighted(&AppTypography::bodySmall, 600);
}
TextStyleFactory unitsStyle()
{
    return PortfolioWidgets::weighted(&AppTypography::bodySmall, 500);
}

// Both the button's size and its painting come from this look, so they must not be given different
// ones. The style sheet hides the arrow Qt would add to a button with a menu.
IconButton::Look menuLook()
{
    return { .icon = QStringLiteral("more_vert"),
        .role = TextRole::muted,
        .menu = true,
        .styleSheet = QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }") };
}

// What the labels of the card ask for, measured once from labels themselves: the fonts never
// change at run time (the colours follow the theme and are taken when painting).
struct Metrics
{
    QFont name;
    QFont type;
    QFont units;
    int nameHeight = 0;
    int typeHeight = 0;
    int unitsHeight = 0;
    int detailsWidth = 0;
    int detailsHeight = 0;
};

// The labels are widgets and need a running QApplication, so they are made on the first call; this
// must not be called while globals are initialised.
const Metrics &metrics()
{
    static const Metrics made = [] {
        Metrics m;
        // One letter will do where only the height is taken. The details label holds its real text
        // because its width is needed too.
        ThemedLabel name(QStringLiteral("A"), nameStyle(), TextRole::text);
        name.setElide(true);
        ThemedLabel type(QStringLiteral("A"), typeStyle(), TextRole::primary);
        ThemedLabel units(QStringLiteral("A"), unitsStyle(), TextRole::muted);
        units.setElide(true);
        ThemedLabel details(viewDetails, typeStyle(), TextRole::primary);
        m.name = name.font();
        m.type = type.font();
        m.units = units.font();
        m.nameHeight = CardText::hintOf(name).height();
        m.typeHeight = CardText::hintOf(type).height();
        m.unitsHeight = CardText::hintOf(units).height();
        const QSize detailsHint = CardText::hintOf(details);
        m.detailsWidth = detailsHint.width();
        m.detailsHeight = detailsHint.height();
        return m;
    }();
    return made;
}

// Where the parts stand in a card of `size` at the origin, as the card's layouts place them.
struct Places
{
    QRect tile;
    QRect name;
    QRect type;
    QRect menu;
    QRect address;
    QRect divider;
    QRect unitsIcon;
    QRect units;
    QRect details;
    QRect chevron;
};

// Works from both ends: the head hangs from the top edge and the units line stands on the bottom
// edge, so extra height goes between the address and the divider.
Places placesFor(const QSize &size)
{
    const Metrics &m = metrics();
    // Shadow and padding are both taken off. Leaving the shadow aside, a card 400 wide has an
    // inner area from x 18 with a width of 364.
    const QRect inner = QRect(QPoint(0, 0), size).marginsRemoved(AppCard::shadowMargins() + padding);
    Places places;
    const QSize menu = IconButton::sizeFor(menuLook());
    const int names = m.nameHeight + nameGap + m.typeHeight;
    // The tallest of the three sets the height, so the address never starts beside the tile or the
    // button.
    const int head = std::max({ tileSize, names, menu.height() });
    places.tile = QRect(inner.left(), inner.top(), tileSize, tileSize);
    // QRect::right() is the last column inside, so 1 is added to get the edge: with the inner area
    // above it is 381 + 1 = 382, and a button 40 wide starts at 342.
    places.menu = QRect(QPoint(inner.right() + 1 - menu.width(), inner.top()), menu);
    const int namesLeft = inner.left() + tileSize + headGap;
    // In that example the names start at 18 + 48 + 12 = 78 and get 342 - 12 - 78 = 252. On a very
    // narrow card the result would turn negative, hence the floor of 0.
    const int namesWidth = qMax(0, places.menu.left() - headGap - namesLeft);
    const auto [nameHeight, typeHeight] = CardText::share(head, nameGap, m.nameHeight, m.typeHeight);
    places.name = QRect(namesLeft, inner.top(), namesWidth, nameHeight);
    places.type = QRect(namesLeft, inner.top() + nameHeight + nameGap, namesWidth, typeHeight);
    // This rectangle reaches down behind the units line. The limit of two lines keeps the text
    // above it, so the card's height must leave room for both.
    places.address = QRect(inner.left(), inner.top() + head + columnGap, inner.width(),
        inner.bottom() + 1 - (inner.top() + head + columnGap));

    const int bottom = std::max({ glyphSize, m.unitsHeight, m.detailsHeight });
    const int bottomTop = inner.bottom() + 1 - bottom;
    const auto centred = [&](int x, int width, int height) {
        return QRect(x, bottomTop + (bottom - height) / 2, width, height);
    };
    // The extra 1 is the divider's own thickness: with the units line at 150 it covers row 139 and
    // leaves the 10 rows from 140 to 149 free.
    places.divider = QRect(inner.left(), bottomTop - columnGap - 1, inner.width(), 1);
    places.unitsIcon = centred(inner.left(), glyphSize, glyphSize);
    places.chevron = centred(inner.right() + 1 - glyphSize, glyphSize, glyphSize);
    // Placed from the right with its full width. The units text gets what remains, so on a narrow
    // card it is the one that is shortened, down to nothing.
    const int detailsLeft = places.chevron.left() - bottomGap - m.detailsWidth;
    places.details = QRect(detailsLeft, bottomTop, m.detailsWidth, bottom);
    const int unitsLeft = places.unitsIcon.right() + 1 + bottomGap;
    places.units = QRect(unitsLeft, bottomTop, qMax(0, detailsLeft - bottomGap - unitsLeft), bottom);
    return places;
}

// Elided text is cut to the width and kept on one line. The colour is looked up on each call, so a
// change of theme shows at the next painting.
void drawLabel(QPainter &p, const QRect &rect, const QFont &font, TextRole role,
    const QString &text, bool elide)
{
    p.setFont(font);
    p.setPen(ThemedLabel::colorFor(role));
    const int flags = int(CardText::flags) | (elide ? int(Qt::TextSingleLine) : 0);
    CardText::drawText(p, rect, flags, elide ? CardText::elided(font, text, rect.width()) : text);
}

} // namespace

PropertyCardDelegate::PropertyCardDelegate(const Rows &rows, Actions actions, QObject *parent)
    : CardDelegate(parent)
    , _rows(rows)
    , _actions(std::move(actions))
{ }

QString PropertyCardDelegate::unitsText(int unitCount, int occupiedCount)
{
    return QStringLiteral("%1 Units (%2 Occupied)").arg(unitCount).arg(occupiedCount);
}

// Only commercial has its own icon; a type added later would get the apartment one.
QString PropertyCardDelegate::iconFor(PropertyType type)
{
    return type == PropertyType::commercial ? QStringLiteral("storefront")
                                            : QStringLiteral("apartment");
}

// The same texts the card shows, from top to bottom, made by the same helpers so that both stay
// alike.
QStringList PropertyCardDelegate::readOut(const Row &row)
{
    return { row.property.name, Enums::label(row.property.type), row.property.fullAddress(),
        unitsText(row.unitCount, row.occupiedCount) };
}

// One height fits every row and width, because the address is limited to two lines and the other
// texts do not wrap.
int PropertyCardDelegate::heightFor(const QModelIndex &, int) const
{
    return height;
}

// The rectangle is relative to the card's own corner. Only the button is listed; activate takes an
// empty part name as the card itself.
QList<CardPart> PropertyCardDelegate::parts(const QModelIndex &index, const QSize &size) const
{
    if (!_rows.rowAt(index))
        return {};
    return { { .name = menuPart,
        .rect = placesFor(size).menu,
        .kind = CardPart::Kind::menu,
        .toolTip = QStringLiteral("More actions"),
        .accessibleName = QStringLiteral("More actions") } };
}

void PropertyCardDelegate::paintCard(
    QPainter &p, const QRect &rect, const QModelIndex &index, const CardState &state) const
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return;
    // Drawn before the translation because it takes the rectangle in the painter's outer
    // coordinates; the places further down start at the card's corner.
    _paintSurface(p, rect, state, true);
    const Places places = placesFor(rect.size());
    const Metrics &m = metrics();
    p.save();
    p.translate(rect.topLeft());
    // The corner radius follows the tile: 48 * 0.25 = 12.
    IconTile::paint(p, places.tile, iconFor(row->property.type), BrandColors::blue(),
        { .iconSize = tileIcon,
            .shape = IconTile::Shape::rounded,
            .radius = tileSize * 0.25,
            .darkAlpha = 0.20 });
    drawLabel(p, places.name, m.name, TextRole::text, row->property.name, true);
    drawLabel(p, places.type, m.type, TextRole::primary, Enums::label(row->property.type), false);
    // One style both breaks the lines and paints them; with two different fonts the breaks would
    // not fit the width.
    const TextStyle address = AppTypography::bodySmall(ThemedLabel::colorFor(TextRole::muted));
    ClampedText::paintLines(p, places.address,
        ClampedText::linesOf(row->property.fullAddress(), address.font(), addressLines,
            places.address.width()),
        address);
    Divider::paint(p, places.divider);
    IconGlyph::paint(p, places.unitsIcon, QStringLiteral("meeting_room"), glyphSize,
        ThemedLabel::colorFor(TextRole::muted), true);
    drawLabel(p, places.units, m.units, TextRole::muted,
        unitsText(row->unitCount, row->occupiedCount), true);
    drawLabel(p, places.details, m.type, TextRole::primary, viewDetails, false);
    IconGlyph::paint(p, places.chevron, QStringLiteral("chevron_right"), glyphSize,
        ThemedLabel::colorFor(TextRole::primary), true);
    IconButton::paint(p, places.menu, menuLook(), _partState<IconButton::State>(state, menuPart),
        _backdrop(state));
    // Undoes the translation, font and pen, which would otherwise carry over into whatever is
    // painted next.
    p.restore();
}

void PropertyCardDelegate::activate(
    const QModelIndex &index, const QString &part, QWidget *list, const QRect &partRect)
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return;
    // A copy: the action may change the list.
    const Property property = row->property;
    if (part.isEmpty()) {
        // Each action may be left unset, in which case the click has no effect.
        if (_actions.open)
            _actions.open(property);
        return;
    }
    if (part != menuPart)
        return;
    // Made anew for each click, so icons and colours come from the theme in force at that moment.
    auto *menu = new QMenu(list);
    menu->setObjectName(QStringLiteral("propertyMenu"));
    const ColorRoles &roles = ThemeController::roles();
    QAction *edit = menu->addAction(
        AppIcons::icon(QStringLiteral("edit"), roles.text, 18), QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("propertyEdit"));
    QAction *remove = menu->addAction(
        AppIcons::icon(QStringLiteral("delete_outline"), roles.error, 18), QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("propertyDelete"));
    // The default item's look is the one a style sheet can colour on its own.
    menu->setDefaultAction(remove);
    menu->setStyleSheet(QStringLiteral("QMenu::item:default { color: %1; }").arg(roles.error.name()));
    // The handlers capture the property by value, not the row pointer, because the list may have
    // changed by the time an entry is picked.
    connect(edit, &QAction::triggered, this, [this, property] {
        if (_actions.edit)
            _actions.edit(property);
    });
    connect(remove, &QAction::triggered, this, [this, property] {
        if (_actions.remove)
            _actions.remove(property);
    });
    _popUp(menu, list, partRect, index);
}
