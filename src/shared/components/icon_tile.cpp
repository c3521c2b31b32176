/*
 * Draws an icon or a bare swatch on a rounded or circular tile, either as a widget or straight
 * into another control's painter. Both ways take the background from fillFor and draw it with
 * _paintTile, so a painted tile matches a widget tile. A tile with an icon keeps its colour as a
 * role plus a custom colour, one without keeps a swatch. Until glyph() is called the tile paints
 * the icon itself; from then on the child widget holds the live colour and the setters pass
 * changes on to it.
 */
#include "shared/components/icon_tile.h"

#include "core/theme/app_colors.h"
#include "shared/components/icon_glyph.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

IconTile::IconTile(
    const QString &icon, const QColor &color, int size, const Look &look, QWidget *parent)
    : QWidget(parent)
    , _size(size)
    , _look(look)
{
    // Must come before setColors, which looks at _icon to decide between swatch and icon colour.
    _build(icon);
    setColors(color, look.paleFill);
}

IconTile::IconTile(const QString &icon, const QColor &color, int size, QWidget *parent)
    : IconTile(icon, color, size, Look {}, parent)
{ }

IconTile::IconTile(const QString &icon, TextRole role, int size, const Look &look, QWidget *parent)
    : QWidget(parent)
    , _size(size)
    , _look(look)
{
    _build(icon);
    setRole(role);
}

void IconTile::_build(const QString &icon)
{
    setFixedSize(_size, _size);
    setAttribute(Qt::WA_TranslucentBackground);
    _icon = icon;
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

int IconTile::_iconSize(const Look &look, int size)
{
    // Whole-number arithmetic: a tile of 40 gets an icon of 40 * 55 / 100 = 22.
    return look.iconSize > 0 ? look.iconSize : size * 55 / 100;
}

IconGlyph *IconTile::glyph()
{
    if (!_glyph && !_icon.isEmpty()) {
        // As the tile lays the icon out when it paints it: centred, at the icon's size.
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        _glyph = new IconGlyph(_icon, _iconSize(_look, _size), _role, this);
        // The constructor of the glyph takes a role but no colour, so a custom colour has to
        // follow separately.
        if (_role == TextRole::custom)
            _glyph->setColor(_custom);
        layout->addWidget(_glyph);
        // Repaints without the tile's own icon, which would otherwise stay under the new child.
        update();
    }
    return _glyph;
}

void IconTile::setColors(const QColor &color, const QColor &paleFill)
{
    // Replaced on each call, so leaving out the second argument clears an earlier pale fill.
    _look.paleFill = paleFill;
    if (_icon.isEmpty()) {
        _swatch = color;
    } else {
        _custom = color;
        _role = TextRole::custom;
        if (_glyph)
            _glyph->setColor(color);
    }
    update();
}

void IconTile::setRole(TextRole role)
{
    // A swatch has no role: for a tile without an icon the call changes no colour.
    if (!_icon.isEmpty()) {
        _role = role;
        if (_glyph)
            _glyph->setRole(role);
    }
    update();
}

QString IconTile::iconName() const
{
    return _glyph ? _glyph->name() : _icon;
}

QColor IconTile::color() const
{
    if (_glyph)
        return _glyph->color();
    return _icon.isEmpty() ? _swatch : ThemedLabel::colorFor(_role, _custom);
}

QBrush IconTile::fillFor(const QString &icon, const QColor &color, const Look &look)
{
    const bool dark = ThemeController::current().isDark();
    // The order decides: a solid fill beats everything, then a swatch takes its plain colour, then
    // the pale fill applies in the light theme, and the tint is what remains.
    if (look.solidFill.style() != Qt::NoBrush)
        return look.solidFill;
    if (icon.isEmpty())
        return look.paleFill.isValid() ? look.paleFill : color;
    if (look.paleFill.isValid() && !dark)
        return look.paleFill;
    return AppColors::withAlpha(color, dark ? look.darkAlpha : look.lightAlpha);
}

QBrush IconTile::fill() const
{
    return fillFor(_icon, color(), _look);
}

void IconTile::_paintTile(QPainter &p, const QRectF &box, const QBrush &fill, const Look &look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    if (look.shape == Shape::circle) {
        p.drawEllipse(box);
    } else {
        // With the default radius of -1, a box 40 wide gets corners of 40 * 0.27 = 10.8.
        const qreal radius = look.radius >= 0 ? look.radius : box.width() * 0.27;
        p.drawRoundedRect(box, radius, radius);
    }
    p.restore();
}

void IconTile::paint(
    QPainter &p, const QRect &rect, const QString &icon, const QColor &color, const Look &look)
{
    _paintTile(p, QRectF(rect), fillFor(icon, color, look), look);
    if (icon.isEmpty())
        return;
    // Centred in the tile at the icon's size, as the icon's own widget draws it.
    const int size = _iconSize(look, rect.width());
    p.save();
    IconGlyph::paint(p,
        QRect(rect.x() + (rect.width() - size) / 2, rect.y() + (rect.height() - size) / 2, size,
            size),
        icon, size, color, true);
    p.restore();
}

void IconTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    _paintTile(p, QRectF(rect()), fill(), _look);
    // Once the glyph exists it draws itself as a child; painting here too would show the icon
    // twice.
    if (_glyph || _icon.isEmpty())
        return;
    const int size = _iconSize(_look, _size);
    IconGlyph::paint(p, QRect((width() - size) / 2, (height() - size) / 2, size, size), _icon, size,
        color(), isEnabled());
}
