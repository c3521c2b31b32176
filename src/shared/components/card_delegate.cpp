/*
 * Connects Qt's item-delegate calls to cards: paint() turns the style option into a CardState for
 * paintCard(), and sizeHint() asks heightFor(), both of which subclasses supply. Shared helpers
 * draw a card's surface, tell the colour beneath its parts and open menus bound to a row.
 */
#include "shared/components/card_delegate.h"

#include "shared/components/menu_placement.h"
#include "shared/theme/theme_controller.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

CardDelegate::CardDelegate(QObject *parent)
    : QAbstractItemDelegate(parent)
{
    // Button sizes and colours follow the theme.
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        &CardDelegate::invalidate);
}

bool CardDelegate::isTappable(const QModelIndex &) const
{
    return true;
}

void CardDelegate::invalidate()
{
    // Dropped before the signal, so that a list measuring again inside its slot does not get the
    // old layouts.
    _dropLayouts();
    emit invalidated();
}

void CardDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Only the flags of the card as a whole come from the option. Ripple and part fields keep
    // their defaults, so a card painted this way shows no ripple and no hovered button.
    CardState state;
    state.hovered = option.state & QStyle::State_MouseOver;
    state.focused = option.state & QStyle::State_HasFocus;
    state.pressed = option.state & QStyle::State_Sunken;
    state.active = option.state & QStyle::State_Active;
    paintCard(*painter, option.rect, index, state);
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return { option.rect.width(), heightFor(index, option.rect.width()) };
}

QRect CardDelegate::_paintSurface(
    QPainter &painter, const QRect &rect, const CardState &state, bool tappable, int radius)
{
    // `rect` includes the room for the shadow. The ripple's centre is relative to that rect, so it
    // is moved by its corner: (40, 20) in a card at (0, 300) is painted at (40, 320).
    const QRect surface = rect.marginsRemoved(AppCard::shadowMargins());
    AppCard::paintSurface(painter, surface,
        { .radius = radius,
            .tappable = tappable,
            .hovered = state.hovered,
            .focused = state.focused,
            .pressed = state.pressed && tappable,
            .ripple = state.ripple,
            .rippleCenter = state.rippleCenter + QPointF(rect.topLeft()),
            .rippleProgress = state.rippleProgress });
    return surface;
}

std::optional<QColor> CardDelegate::_backdrop(const CardState &state)
{
    // Hover and focus still count as a plain fill.
    if (state.ripple || state.pressed)
        return std::nullopt;
    return ThemeController::current().card.fill;
}

void CardDelegate::_popUp(
    QMenu *menu, QWidget *list, const QRect &partRect, const QModelIndex &index)
{
    // A scroll area's parts are placed in its viewport; any other widget serves as its own.
    auto *area = qobject_cast<QAbstractScrollArea *>(list);
    QWidget *viewport = area ? area->viewport() : list;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Its entries act on the record as the card showed it: a card that shows it otherwise now (or
    // another record, or none) takes the menu away.
    if (const QAbstractItemModel *model = index.model()) {
        // A persistent index moves along when rows above it come or go, and turns invalid once its
        // own row is removed.
        const QPersistentModelIndex shown(index);
        const auto close = [menu] { menu->close(); };
        // The menu is the context of each connection, so they end when it is deleted on closing.
        // With row 4 shown, a change of rows 2 to 6 closes it and one of rows 7 to 9 does not.
        QObject::connect(model, &QAbstractItemModel::dataChanged, menu,
            [shown, close](const QModelIndex &first, const QModelIndex &last) {
                if (!shown.isValid() || (shown.row() >= first.row() && shown.row() <= last.row()))
                    close();
            });
        QObject::connect(model, &QAbstractItemModel::modelReset, menu, close);
        // Persistent indexes are already updated when this signal comes, so removing other rows
        // leaves the menu open.
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, menu, [shown, close] {
            if (!shown.isValid())
                close();
        });
    }
    // Where a tool button puts its menu: at its bottom left corner, inside the window.
    MenuPlacement::popup(menu, QRect(viewport->mapToGlobal(partRect.topLeft()), partRect.size()));
}
