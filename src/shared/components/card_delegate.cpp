#include "shared/components/card_delegate.h"

#include "shared/theme/theme_controller.h"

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
    _dropLayouts();
    emit invalidated();
}

void CardDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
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
