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

int IconTile::_iconSize() const
{
    return _look.iconSize > 0 ? _look.iconSize : _size * 55 / 100;
}

IconGlyph *IconTile::glyph()
{
    if (!_glyph && !_icon.isEmpty()) {
        // As the tile lays the icon out when it paints it: centred, at the icon's size.
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        _glyph = new IconGlyph(_icon, _iconSize(), _role, this);
        if (_role == TextRole::custom)
            _glyph->setColor(_custom);
        layout->addWidget(_glyph);
        update();
    }
    return _glyph;
}

void IconTile::setColors(const QColor &color, const QColor &paleFill)
{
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

QBrush IconTile::fill() const
{
    const bool dark = ThemeController::current().isDark();
    if (_look.solidFill.style() != Qt::NoBrush)
        return _look.solidFill;
    if (_icon.isEmpty())
        return _look.paleFill.isValid() ? _look.paleFill : _swatch;
    if (_look.paleFill.isValid() && !dark)
        return _look.paleFill;
    return AppColors::withAlpha(color(), dark ? _look.darkAlpha : _look.lightAlpha);
}

void IconTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    const QRectF box(rect());
    if (_look.shape == Shape::circle) {
        p.drawEllipse(box);
    } else {
        const qreal radius = _look.radius >= 0 ? _look.radius : _size * 0.27;
        p.drawRoundedRect(box, radius, radius);
    }
    p.restore();
    _paintIcon(p);
}

void IconTile::_paintIcon(QPainter &p) const
{
    if (_glyph || _icon.isEmpty())
        return;
    // The icon as its own widget draws it, centred in the tile at its size.
    const int size = _iconSize();
    IconGlyph::paint(p, QRect((width() - size) / 2, (height() - size) / 2, size, size), _icon, size,
        color(), isEnabled());
}
