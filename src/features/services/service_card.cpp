#include "features/services/service_card.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/brand_colors.h"
#include "core/utils/currency_formatter.h"
#include "features/services/service_list_screen.h"
#include "shared/components/app_button.h"
#include "shared/components/card_text.h"
#include "shared/components/icon_button.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_tile.h"
#include "shared/components/line_clamp_label.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>

namespace {

const QColor brandBlue = BrandColors::blue();
const QColor lightBlueTint = QColor::fromRgba(0xFFEEF3FF);
const QColor deleteRed = QColor::fromRgba(0xFFEF4444);

// The card as a column: the head (the tile, the name over the description, the menu button) at
// the top, and from the bottom the units line with its Edit button under the cost line.
const QMargins padding(16, 14, 12, 12);
constexpr int headGap = 12;
constexpr int nameGap = 3;
constexpr int costGap = 8; // between the cost and the chips
constexpr int footerAbove = 10; // between the cost line and the units line
constexpr int footerGap = 6;
constexpr int tileSize = 44;
constexpr int glyphSize = 16;
constexpr int descriptionLines = 2;
const QString menuPart = QStringLiteral("menu");
const QString editPart = QStringLiteral("edit");

StatusBadge::Spec activeChip(bool active)
{
    const BadgeColors colors = AppColors::badge(active ? BadgeTone::success : BadgeTone::muted);
    return { active ? QStringLiteral("Active") : QStringLiteral("Inactive"), colors.background,
        colors.foreground, {} };
}

TextStyle nameStyle(const QColor &color)
{
    TextStyle style = AppTypography::titleMedium(color);
    style.weight = 700;
    return style;
}

TextStyle costStyle(const QColor &color)
{
    return AppTypography::financialNumber(color, 700, 18);
}

IconButton::Look menuLook()
{
    return { .icon = QStringLiteral("more_vert"),
        .role = TextRole::muted,
        .menu = true,
        .styleSheet = QStringLiteral("QToolButton::menu-indicator { image: none; }") };
}

AppButton::Look editLook()
{
    return { .variant = AppButton::Variant::text,
        .text = QStringLiteral("Edit"),
        .icon = QStringLiteral("edit"),
        .compact = true };
}

// What the card's labels ask for, measured once from labels themselves: the fonts never change
// at run time.
struct Metrics
{
    QFont name;
    QFont units;
    QFont cost;
    int nameHeight = 0;
    int unitsHeight = 0;
    int costHeight = 0;
    QMargins descriptionMargins;
};

const Metrics &metrics()
{
    static const Metrics made = [] {
        Metrics m;
        ThemedLabel name(QStringLiteral("A"), &nameStyle, TextRole::text);
        name.setElide(true);
        ThemedLabel units(QStringLiteral("A"), &AppTypography::bodySmall, TextRole::muted);
        units.setElide(true);
        ThemedLabel cost(CurrencyFormatter::format(0), &costStyle, TextRole::text);
        LineClampLabel description(QStringLiteral("A"), descriptionLines, &AppTypography::bodySmall,
            TextRole::muted);
        description.ensurePolished();
        m.name = name.font();
        m.units = units.font();
        cost.ensurePolished();
        m.cost = cost.font();
        m.nameHeight = CardText::hintOf(name).height();
        m.unitsHeight = CardText::hintOf(units).height();
        m.costHeight = CardText::hintOf(cost).height();
        m.descriptionMargins = description.contentsMargins();
        return m;
    }();
    return made;
}

struct Places
{
    QRect tile;
    QRect name;
    QRect description;
    QStringList descriptionLines;
    QRect menu;
    QRect cost;
    QRect interval;
    QRect status;
    QRect unitsIcon;
    QRect units;
    QRect edit;
};

QRect centredIn(int x, int top, int height, const QSize &size)
{
    return QRect(QPoint(x, top + (height - size.height()) / 2), size);
}

Places placesFor(const ServiceCardDelegate::Row &row, const QSize &size)
{
    const Metrics &m = metrics();
    const QRect inner = QRect(QPoint(0, 0), size).marginsRemoved(AppCard::shadowMargins() + padding);
    const CustomService &service = row.service;
    Places places;

    const QSize menu = IconButton::sizeFor(menuLook());
    places.tile = QRect(inner.left(), inner.top(), tileSize, tileSize);
    places.menu = QRect(QPoint(inner.right() + 1 - menu.width(), inner.top()), menu);
    const int textLeft = inner.left() + tileSize + headGap;
    const int textWidth = qMax(0, places.menu.left() - headGap - textLeft);
    places.name = QRect(textLeft, inner.top(), textWidth, m.nameHeight);
    const TextStyle description = AppTypography::bodySmall({});
    const QMargins dm = m.descriptionMargins;
    places.descriptionLines = LineClampLabel::linesOf(ServiceCardDelegate::descriptionOf(service),
        description.font(), textWidth - dm.left() - dm.right(), descriptionLines);
    const int descriptionHeight
        = qCeil(qMax<qsizetype>(1, places.descriptionLines.size()) * description.lineSpacing())
        + dm.top() + dm.bottom();
    places.description = QRect(textLeft, places.name.bottom() + 1 + nameGap, textWidth,
        descriptionHeight)
                             .marginsRemoved(dm);

    // From the bottom: the units line, then the cost line above it.
    const QSize edit = AppButton::sizeFor(editLook());
    const int footer = std::max({ glyphSize, m.unitsHeight, edit.height() });
    const int footerTop = inner.bottom() + 1 - footer;
    places.unitsIcon = centredIn(inner.left(), footerTop, footer, QSize(glyphSize, glyphSize));
    places.edit = centredIn(inner.right() + 1 - edit.width(), footerTop, footer, edit);
    const int unitsLeft = places.unitsIcon.right() + 1 + footerGap;
    places.units = centredIn(unitsLeft, footerTop, footer,
        QSize(qMax(0, places.edit.left() - footerGap - unitsLeft), m.unitsHeight));

    const QString cost = CurrencyFormatter::format(service.cost);
    const QSize costSize(CardText::textSize(m.cost, cost).width(), m.costHeight);
    const QSize interval
        = StatusBadge::sizeFor(ServiceCardDelegate::intervalChip(service.defaultInterval));
    const QSize status = StatusBadge::sizeFor(activeChip(service.isActive));
    const int line = std::max({ costSize.height(), interval.height(), status.height() });
    const int lineTop = footerTop - footerAbove - line;
    places.cost = centredIn(inner.left(), lineTop, line, costSize);
    places.interval = centredIn(places.cost.right() + 1 + costGap, lineTop, line, interval);
    places.status = centredIn(inner.right() + 1 - status.width(), lineTop, line, status);
    return places;
}

} // namespace

// The interval's colour as the unit screens show it: the theme's contrast-safe amber and green.
StatusBadge::Spec ServiceCardDelegate::intervalChip(ServiceCostingInterval interval)
{
    const QColor color = PortfolioWidgets::intervalColor(interval);
    return { Enums::suffix(interval), AppColors::withAlpha(color, 0.12), color, {} };
}

ServiceCardDelegate::ServiceCardDelegate(const Rows &rows, Actions actions, QObject *parent)
    : CardDelegate(parent)
    , _rows(rows)
    , _actions(std::move(actions))
{ }

QString ServiceCardDelegate::unitsText(int unitCount)
{
    if (unitCount > 0)
        return QStringLiteral("Assigned to %1 unit(s)").arg(unitCount);
    return QStringLiteral("Not assigned to units");
}

QString ServiceCardDelegate::descriptionOf(const CustomService &service)
{
    const bool described = service.description && !service.description->trimmed().isEmpty();
    return described ? *service.description : QStringLiteral("No specific details provided");
}

QStringList ServiceCardDelegate::descriptionLines(const Row &row, int width)
{
    const QMargins shadow = AppCard::shadowMargins();
    return placesFor(row, QSize(width, surfaceHeight + shadow.top() + shadow.bottom()))
        .descriptionLines;
}

QStringList ServiceCardDelegate::readOut(const Row &row)
{
    const CustomService &service = row.service;
    return { service.name, descriptionOf(service),
        CurrencyFormatter::format(service.cost) + u' ' + Enums::suffix(service.defaultInterval),
        activeChip(service.isActive).label, unitsText(row.unitCount) };
}

int ServiceCardDelegate::heightFor(const QModelIndex &, int) const
{
    const QMargins shadow = AppCard::shadowMargins();
    return surfaceHeight + shadow.top() + shadow.bottom();
}

bool ServiceCardDelegate::isTappable(const QModelIndex &) const
{
    return false;
}

QList<CardPart> ServiceCardDelegate::parts(const QModelIndex &index, const QSize &size) const
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return {};
    const Places places = placesFor(*row, size);
    return { { .name = menuPart,
                 .rect = places.menu,
                 .kind = CardPart::Kind::menu,
                 .toolTip = QStringLiteral("More actions"),
                 .accessibleName = QStringLiteral("Service actions") },
        { .name = editPart, .rect = places.edit, .accessibleName = QStringLiteral("Edit") } };
}

void ServiceCardDelegate::paintCard(
    QPainter &p, const QRect &rect, const QModelIndex &index, const CardState &state) const
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return;
    _paintSurface(p, rect, state, false);
    const CustomService &service = row->service;
    const Places places = placesFor(*row, rect.size());
    const Metrics &m = metrics();
    const QColor muted = ThemedLabel::colorFor(TextRole::muted);
    p.save();
    p.translate(rect.topLeft());
    IconTile::paint(p, places.tile, ServiceListScreen::_getServiceIcon(service.name),
        service.isActive ? brandBlue : muted,
        { .paleFill = service.isActive ? lightBlueTint : QColor() });
    CardText::drawLine(p, places.name, m.name, ThemedLabel::colorFor(TextRole::text),
        CardText::elided(m.name, service.name, places.name.width()));
    LineClampLabel::paintLines(
        p, places.description, places.descriptionLines, AppTypography::bodySmall(muted));
    p.setFont(m.cost);
    p.setPen(ThemedLabel::colorFor(TextRole::text));
    CardText::drawText(
        p, places.cost, int(CardText::flags), CurrencyFormatter::format(service.cost));
    StatusBadge::paint(
        p, places.interval, ServiceCardDelegate::intervalChip(service.defaultInterval));
    StatusBadge::paint(p, places.status, activeChip(service.isActive));
    IconGlyph::paint(p, places.unitsIcon, QStringLiteral("meeting_room"), glyphSize, muted, true);
    CardText::drawLine(p, places.units, m.units, muted,
        CardText::elided(m.units, unitsText(row->unitCount), places.units.width()));
    const std::optional<QColor> backdrop = _backdrop(state);
    IconButton::paint(
        p, places.menu, menuLook(), _partState<IconButton::State>(state, menuPart), backdrop);
    AppButton::paint(
        p, places.edit, editLook(), _partState<AppButton::State>(state, editPart), backdrop);
    p.restore();
}

void ServiceCardDelegate::activate(
    const QModelIndex &index, const QString &part, QWidget *list, const QRect &partRect)
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return;
    // A copy: the action may change the list.
    const CustomService service = row->service;
    if (part == editPart) {
        if (_actions.edit)
            _actions.edit(service);
        return;
    }
    if (part != menuPart)
        return;
    auto *menu = new QMenu(list);
    menu->setObjectName(QStringLiteral("serviceCardMenu"));
    const QColor iconColor = ThemedLabel::colorFor(TextRole::muted);
    const bool active = service.isActive;
    QAction *edit
        = menu->addAction(AppIcons::icon(QStringLiteral("edit"), iconColor), QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("editService"));
    QAction *toggle = menu->addAction(
        AppIcons::icon(
            active ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), iconColor),
        active ? QStringLiteral("Deactivate") : QStringLiteral("Activate"));
    toggle->setObjectName(QStringLiteral("toggleService"));
    QAction *remove = menu->addAction(
        AppIcons::icon(QStringLiteral("delete_outline"), deleteRed), QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("deleteService"));
    // The menu's default entry is drawn in red: the destructive one.
    menu->setDefaultAction(remove);
    menu->setStyleSheet(QStringLiteral("QMenu::item:default { color: %1; }").arg(deleteRed.name()));
    connect(edit, &QAction::triggered, this, [this, service] {
        if (_actions.edit)
            _actions.edit(service);
    });
    connect(toggle, &QAction::triggered, this, [this, service] {
        if (_actions.toggle)
            _actions.toggle(service);
    });
    connect(remove, &QAction::triggered, this, [this, service] {
        if (_actions.remove)
            _actions.remove(service);
    });
    _popUp(menu, list, partRect, index);
}
