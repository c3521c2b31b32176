/*
 * Paints one sidebar row by hand: background, icon, badge and, with labels on, the text. Item,
 * mode and active state are fixed at construction; only compactness, badge and hover change later,
 * and each setter asks for just the layout pass or repaint it needs. The painting runs from both
 * ends inwards, so that the label gets the space between icon and pill.
 */
#include "navigation/sidebar_nav_item.h"

#include "shared/shell/shell_style.h"

#include <QPainter>
#include <QPainterPath>

SidebarNavItem::SidebarNavItem(
    const DrawerItem &item, SidebarMode mode, bool active, const Badge &badge, QWidget *parent)
    : QAbstractButton(parent)
    , _item(item)
    , _mode(mode)
    , _active(active)
    , _badge(badge)
{
    setObjectName(QStringLiteral("nav_") + item.id);
    setToolTip(item.label);
    setAccessibleName(item.label);
    // Icon mode leaves the button's text empty; the name remains available through the tooltip and
    // the accessible name.
    setText(_mode == SidebarMode::pages ? item.label : QString());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setProperty("focusRadius", 10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarNavItem::setCompact(bool compact)
{
    if (_compact == compact)
        return;
    _compact = compact;
    // Compactness alters sizeHint, so the parent layout has to ask for it again.
    updateGeometry();
}

void SidebarNavItem::setBadge(const Badge &badge)
{
    if (_badge == badge)
        return;
    _badge = badge;
    update();
}

// The vertical policy is Fixed, so this height is exact, while the width is only a starting point
// that the layout stretches.
QSize SidebarNavItem::sizeHint() const
{
    if (_mode == SidebarMode::pages)
        return { 160, _compact ? 28 : 36 };
    return { 44, _compact ? 34 : 40 };
}

void SidebarNavItem::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarNavItem::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarNavItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ShellStyle::primary(this);
    const QColor onSurface = ShellStyle::onSurface(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5);

    if (_active) {
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        p.drawRoundedRect(box, 10, 10);
    } else if (_hovered) {
        QColor hover = primary;
        hover.setAlphaF(ShellStyle::isDark(this) ? 0.16 : 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        p.drawRoundedRect(box, 10, 10);
    }

    const bool pages = _mode == SidebarMode::pages;
    const QRectF iconBox = pages ? QRectF(box.left() + 10, box.center().y() - 12, 24, 24)
                                 : QRectF(box.center().x() - 12, box.center().y() - 12, 24, 24);
    QColor iconColour = _active ? QColor(Qt::white) : ShellStyle::muted(this);
    if (!_active && _hovered)
        iconColour = primary;
    p.setPen(iconColour);
    p.setFont(ShellStyle::iconFont(20));
    p.drawText(iconBox, Qt::AlignCenter, ShellStyle::iconGlyph(_item.icon));

    if (_badge.kind == Badge::Kind::dot) {
        const QRectF dot(iconBox.right() - 6, iconBox.top() - 1, 9, 9);
        // The ring takes the colour behind the dot, so the dot looks cut out: primary on an active
        // icon row, otherwise the surface.
        p.setPen(QPen(pages || !_active ? ShellStyle::surface(this) : primary, 1.5));
        p.setBrush(_badge.fill);
        p.drawEllipse(dot);
    }
    if (!pages)
        return;

    qreal right = box.right() - 10;
    if (_badge.kind == Badge::Kind::pill) {
        const QFont badgeFont = ShellStyle::bodyFont(11, QFont::Bold);
        const int textWidth = QFontMetrics(badgeFont).horizontalAdvance(_badge.text);
        // At least 20 px wide, so a short text still gets a rounded shape: 6 px of text would need
        // 18 and gets 20, while 20 px of text gets 32.
        const qreal pillWidth = std::max<qreal>(20, textWidth + 12);
        const QRectF pill(right - pillWidth, box.center().y() - 9, pillWidth, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(_badge.fill);
        p.drawRoundedRect(pill, 9, 9);
        p.setPen(_badge.textColor);
        p.setFont(badgeFont);
        p.drawText(pill, Qt::AlignCenter, _badge.text);
        // Moves the label's right limit to 6 px before the pill, so a long label is elided instead
        // of running under it.
        right = pill.left() - 6;
    }

    const QFont labelFont = ShellStyle::bodyFont(13, _active ? QFont::DemiBold : QFont::Medium);
    const QRectF labelBox(
        iconBox.right() + 10, box.top(), right - iconBox.right() - 10, box.height());
    p.setFont(labelFont);
    p.setPen(_active ? QColor(Qt::white) : onSurface);
    const QString label
        = QFontMetrics(labelFont).elidedText(_item.label, Qt::ElideRight, int(labelBox.width()));
    p.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft, label);
}
