/*
 * Draws the cards of the tenant list onto the painter it is given, without widgets for each row.
 * placesFor lays a card out from its size and chip, and both paintCard and parts use the result,
 * so the edit button is hit where it is drawn. heightFor adds up the same heights and gaps on its
 * own, so a change to the vertical layout belongs in both. Fonts and text heights come from one
 * shared Metrics. Rows are looked up by index on each call, and an index without a row paints
 * nothing and has no parts.
 */
#include "features/tenants/tenant_card.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_colors.h"
#include "shared/components/app_card.h"
#include "shared/components/avatar.h"
#include "shared/components/card_text.h"
#include "shared/components/divider.h"
#include "shared/components/icon_button.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr int avatarSize = 44;
constexpr int lineGap = 12; // between the two lines and the divider when narrow
constexpr int topGap = 14; // between the parts of the first line
constexpr int bottomGap = 12; // between the unit and the edit button when narrow
constexpr int beforeChip = 8; // added before the chip when wide
constexpr int nameGap = 3; // between the name and the contact line
constexpr int unitGap = 2; // between "Assigned Unit" and the unit
constexpr int unitMinWide = 200; // the unit's own column when wide
constexpr int unitMaxWide = 260;
using CardText::drawLine;
using CardText::elided;

const QString caption = QStringLiteral("Assigned Unit");
const QString noUnit = QStringLiteral("No active unit");

// Used twice by metrics(): called with an empty colour for its font, and passed as a factory to
// the label that is measured. Painted font and measured height stay in step that way.
TextStyle nameStyle(const QColor &color)
{
    TextStyle style = AppTypography::titleMedium(color);
    style.weight = 700;
    return style;
}

TextStyle unitStyle(const QColor &color)
{
    TextStyle style = AppTypography::bodyMedium(color);
    style.weight = 600;
    return style;
}

// What labels of these styles ask for, measured once: the fonts never change at run time (the
// colours follow the theme and are taken when painting).
struct Metrics
{
    QFont name;
    QFont contact;
    QFont caption;
    QFont unit;
    int nameHeight = 0;
    int contactHeight = 0;
    int captionHeight = 0;
    int captionWidth = 0;
    int unitHeight = 0;
};

// Takes the larger value in each direction: hints of 40x16 and 30x18 give 40x18.
QSize hintOf(const QWidget &label)
{
    return label.sizeHint().expandedTo(label.minimumSizeHint());
}

// The first call creates real labels, so it has to come after the QApplication exists and on the
// GUI thread. Later calls return the same object.
const Metrics &metrics()
{
    static const Metrics made = [] {
        // Hides CardText::elided within this block. One letter is enough here, as only the height
        // of a single line is taken.
        const auto elided = [](TextStyleFactory style) {
            ThemedLabel label(QStringLiteral("A"), std::move(style));
            label.setElide(true);
            return hintOf(label).height();
        };
        const ThemedLabel captionLabel(caption, &AppTypography::labelSmall, TextRole::muted);
        const QSize captionHint = hintOf(captionLabel);
        Metrics m;
        m.name = nameStyle({}).font();
        m.contact = AppTypography::bodySmall({}).font();
        m.caption = AppTypography::labelSmall({}).font();
        m.unit = unitStyle({}).font();
        m.nameHeight = elided(&nameStyle);
        m.contactHeight = elided(&AppTypography::bodySmall);
        m.captionHeight = captionHint.height();
        // The width is kept as well, because the unit column of a wide card is derived from it.
        m.captionWidth = captionHint.width();
        m.unitHeight = elided(&unitStyle);
        return m;
    }();
    return made;
}

const QMargins padding(16, 14, 16, 14);
// Ties three methods together: parts() reports this name, paintCard asks for the button's state by
// it, and activate compares with it.
const QString editPart = QStringLiteral("edit");

// Built anew on each call, so the accent is that of the current theme.
IconButton::Look editLook()
{
    return { .icon = QStringLiteral("edit_outlined"),
        .role = TextRole::custom,
        .color = ThemeController::current().roles.brandAccent };
}

QSize editSize()
{
    return IconButton::sizeFor(editLook());
}

// A part of `size` centred in the height of a line from `top`, as a layout aligns it.
QRect centred(int x, int top, int lineHeight, QSize size)
{
    // An avatar 44 high in a line of 50 from top 10 starts at 13. A part taller than its line
    // would start above it, which is why placesFor makes each line as high as its tallest part.
    return QRect(QPoint(x, top + (lineHeight - size.height()) / 2), size);
}

// Where the card's pieces stand in a card of `size` at the origin: the avatar, the name over the
// contact, the "Assigned Unit" column, the chip and the edit button, each centred in the height
// of its line; the name takes the width the others leave (the unit too on the narrow second
// line).
struct Places
{
    QRect avatar;
    QRect name;
    QRect contact;
    QRect caption;
    QRect unit;
    QRect badge;
    QRect edit;
    QRect divider; // empty when wide
};

QRect innerOf(const QSize &size)
{
    return QRect(QPoint(0, 0), size).marginsRemoved(AppCard::shadowMargins() + padding);
}

// Needs the row's own chip, since the chip's width decides how much is left for the name.
Places placesFor(const StatusBadge::Spec &chip, const QSize &size)
{
    const Metrics &m = metrics();
    const QRect inner = innerOf(size);
    const QSize badge = StatusBadge::sizeFor(chip);
    const QSize edit = editSize();
    const QSize avatar(avatarSize, avatarSize);
    const int nameHeight = m.nameHeight + nameGap + m.contactHeight;
    const int unitHeight = m.captionHeight + unitGap + m.unitHeight;
    Places places;

    const int left = inner.left();
    // QRect::right() is the last column inside the rectangle; one more gives the edge from which
    // widths can be subtracted.
    const int right = inner.right() + 1;
    const int top = inner.top();
    int nameTop = 0;
    int nameWidth = 0;
    int unitLeft = 0;
    int unitTop = 0;
    int unitWidth = 0;
    if (TenantCardDelegate::isWide(size.width())) {
        const int line
            = std::max({ avatarSize, nameHeight, unitHeight, badge.height(), edit.height() });
        // A caption 90 wide gives a column of 200, one of 230 keeps 230, and one of 300 is held at
        // 260.
        unitWidth = std::clamp(m.captionWidth, unitMinWide, unitMaxWide);
        // With 608 inside, a unit column of 200, a chip of 60 and a button of 40, the others take
        // 44 + 200 + 8 + 60 + 40 + 4 * 14 = 408 and the name gets 200. The button then ends
        // exactly at the inner right edge. Too little room gives 0, not a negative width.
        nameWidth = qMax(0,
            inner.width()
                - (avatarSize + unitWidth + beforeChip + badge.width() + edit.width()
                    + 4 * topGap));
        places.avatar = centred(left, top, line, avatar);
        const int nameLeft = left + avatarSize + topGap;
        nameTop = top + (line - nameHeight) / 2;
        unitLeft = nameLeft + nameWidth + topGap;
        unitTop = top + (line - unitHeight) / 2;
        const int badgeLeft = unitLeft + unitWidth + beforeChip + topGap;
        places.badge = centred(badgeLeft, top, line, badge);
        places.edit = centred(badgeLeft + badge.width() + topGap, top, line, edit);
    } else {
        const int first = std::max({ avatarSize, nameHeight, badge.height() });
        const int second = std::max(unitHeight, edit.height());
        places.avatar = centred(left, top, first, avatar);
        nameTop = top + (first - nameHeight) / 2;
        nameWidth = qMax(0, inner.width() - avatarSize - 2 * topGap - badge.width());
        places.badge = centred(right - badge.width(), top, first, badge);
        places.divider = QRect(left, top + first + lineGap, inner.width(), 1);
        // bottom() of a rectangle one pixel high equals its top, so a divider at 70 puts the
        // second line at 70 + 1 + 12 = 83.
        const int secondTop = places.divider.bottom() + 1 + lineGap;
        unitLeft = left;
        unitTop = secondTop + (second - unitHeight) / 2;
        unitWidth = qMax(0, inner.width() - bottomGap - edit.width());
        places.edit = centred(right - edit.width(), secondTop, second, edit);
    }
    const int nameLeft = left + avatarSize + topGap;
    places.name = QRect(nameLeft, nameTop, nameWidth, m.nameHeight);
    places.contact = QRect(nameLeft, nameTop + m.nameHeight + nameGap, nameWidth, m.contactHeight);
    places.caption = QRect(unitLeft, unitTop, unitWidth, m.captionHeight);
    places.unit = QRect(unitLeft, unitTop + m.captionHeight + unitGap, unitWidth, m.unitHeight);
    return places;
}

} // namespace

StatusBadge::Spec TenantCardDelegate::statusChip(TenantStatus status)
{
    const BadgeColors colors
        = AppColors::badge(status == TenantStatus::active ? BadgeTone::success : BadgeTone::muted);
    return { Enums::label(status), colors.background, colors.foreground, {} };
}

// Trimming only decides whether there is an e-mail; the address itself is shown as stored.
QString TenantCardDelegate::contactLine(const Tenant &tenant, bool wide)
{
    const bool withEmail = !tenant.email.trimmed().isEmpty();
    if (wide) {
        QString line = QStringLiteral("Phone: ") + tenant.phone;
        if (withEmail)
            line += QStringLiteral(" \u2022 Email: ") + tenant.email;
        return line;
    }
    if (!withEmail)
        return tenant.phone;
    return tenant.phone + QStringLiteral(" \u2022 ") + tenant.email;
}

// The rows are kept by reference and have to outlive the delegate. Either action may be left
// empty.
TenantCardDelegate::TenantCardDelegate(const Rows &rows, Actions actions, QObject *parent)
    : CardDelegate(parent)
    , _rows(rows)
    , _actions(std::move(actions))
{ }

// Takes the wide contact line whatever the card's width, so phone and e-mail are named in the
// text.
QStringList TenantCardDelegate::readOut(const Row &row)
{
    return { row.tenant.fullName, contactLine(row.tenant, true),
        caption + u' ' + assignedUnitText(row), statusChip(row.tenant.status).label };
}

// Only the shadow's room is taken off, not the padding: a card of exactly 640 counts as wide and
// has 640 - 32 = 608 for its content.
bool TenantCardDelegate::isWide(int width)
{
    return width - AppCard::shadowMargins().left() - AppCard::shadowMargins().right()
        >= breakpoint;
}

QString TenantCardDelegate::assignedUnitText(const Row &row)
{
    return row.assignedUnit.value_or(noUnit);
}

// Leaves the index aside, in keeping with uniformHeight(): at one width all rows are equally high,
// and the active chip is measured for all of them. Narrow lines of 44 and 36 give 44 + 12 + 1 + 12
// + 36 = 105 before the margins.
int TenantCardDelegate::heightFor(const QModelIndex &, int width) const
{
    const Metrics &m = metrics();
    const QMargins margins = AppCard::shadowMargins() + padding;
    const int edit = editSize().height();
    const int badge = StatusBadge::sizeFor(statusChip(TenantStatus::active)).height();
    const int name = m.nameHeight + nameGap + m.contactHeight;
    const int unit = m.captionHeight + unitGap + m.unitHeight;
    int inner = 0;
    if (isWide(width))
        inner = std::max({ avatarSize, name, unit, badge, edit });
    else
        inner
            = std::max({ avatarSize, name, badge }) + lineGap + 1 + lineGap + std::max(unit, edit);
    return margins.top() + inner + margins.bottom();
}

QList<CardPart> TenantCardDelegate::parts(const QModelIndex &index, const QSize &size) const
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return {};
    return { { .name = editPart,
        .rect = placesFor(statusChip(row->tenant.status), size).edit,
        .toolTip = QStringLiteral("Edit Tenant"),
        .accessibleName = QStringLiteral("Edit Tenant") } };
}

void TenantCardDelegate::paintCard(
    QPainter &p, const QRect &rect, const QModelIndex &index, const CardState &state) const
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return;
    // The surface takes the card's rectangle as given, so it comes before the translation; the
    // pieces are placed from the origin and come after it.
    _paintSurface(p, rect, state, true);
    const StatusBadge::Spec chip = statusChip(row->tenant.status);
    const Places places = placesFor(chip, rect.size());
    const Metrics &m = metrics();
    const bool wide = isWide(rect.width());
    p.save();
    p.translate(rect.topLeft());
    Avatar::paint(p, places.avatar, Avatar::initialFor(row->tenant.fullName));
    drawLine(p, places.name, m.name, ThemedLabel::colorFor(TextRole::text),
        elided(m.name, row->tenant.fullName, places.name.width()));
    drawLine(p, places.contact, m.contact, ThemedLabel::colorFor(TextRole::muted),
        elided(m.contact, contactLine(row->tenant, wide), places.contact.width()));
    // The caption is cut at its width, as its label would be.
    p.save();
    // The inner save and restore confine this clip to the caption. Left in place, it would cut
    // away the unit, the chip and the button painted next.
    p.setClipRect(places.caption);
    drawLine(p, places.caption, m.caption, ThemedLabel::colorFor(TextRole::muted), caption);
    p.restore();
    drawLine(p, places.unit, m.unit,
        ThemedLabel::colorFor(row->assignedUnit ? TextRole::accent : TextRole::muted),
        elided(m.unit, assignedUnitText(*row), places.unit.width()));
    StatusBadge::paint(p, places.badge, chip);
    if (!places.divider.isEmpty())
        Divider::paint(p, places.divider);
    IconButton::paint(p, places.edit, editLook(), _partState<IconButton::State>(state, editPart),
        _backdrop(state));
    p.restore();
}

// An empty part means the card itself, which opens the tenant. A name other than the edit part
// does nothing.
void TenantCardDelegate::activate(
    const QModelIndex &index, const QString &part, QWidget *, const QRect &)
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return;
    // A copy: the action may change the list.
    const Tenant tenant = row->tenant;
    if (part.isEmpty()) {
        if (_actions.open)
            _actions.open(tenant);
    } else if (part == editPart) {
        if (_actions.edit)
            _actions.edit(tenant);
    }
}
