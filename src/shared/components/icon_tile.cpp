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
    if (!icon.isEmpty()) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        const int iconSize = _look.iconSize > 0 ? _look.iconSize : _size * 55 / 100;
        _glyph = new IconGlyph(icon, iconSize, TextRole::text, this);
        // The glyph spans the tile and centres itself in it.
        layout->addWidget(_glyph);
    }
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void IconTile::setColors(const QColor &color, const QColor &paleFill)
{
    _look.paleFill = paleFill;
    if (_glyph)
        _glyph->setColor(color);
    else
        _swatch = color;
    update();
}

void IconTile::setRole(TextRole role)
{
    if (_glyph)
        _glyph->setRole(role);
    update();
}

QString IconTile::iconName() const
{
    return _glyph ? _glyph->name() : QString();
}

QColor IconTile::color() const
{
    return _glyph ? _glyph->color() : _swatch;
}

QBrush IconTile::fill() const
{
    const bool dark = ThemeController::current().isDark();
    if (_look.solidFill.style() != Qt::NoBrush)
        return _look.solidFill;
    if (!_glyph)
        return _look.paleFill.isValid() ? _look.paleFill : _swatch;
    if (_look.paleFill.isValid() && !dark)
        return _look.paleFill;
    return AppColors::withAlpha(color(), dark ? _look.darkAlpha : _look.lightAlpha);
}

void IconTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    const QRectF box(rect());
    if (_look.shape == Shape::circle) {
        p.drawEllipse(box);
        return;
    }
    const qreal radius = _look.radius >= 0 ? _look.radius : _size * 0.27;
    p.drawRoundedRect(box, radius, radius);
}
