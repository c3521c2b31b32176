/*
 * Paints a rounded, tinted square and centres an icon glyph on it; setColors() stores the colours
 * that paintEvent() turns into the fill.
 */
#include "features/services/icon_tile.h"

#include "core/theme/app_colors.h"
#include "shared/components/icon_glyph.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

// The glyph takes 11/20 of the side in whole numbers: a tile of 44 gets 44 * 11 / 20 = 24.
IconTile::IconTile(
    const QString &icon, const QColor &color, int size, QWidget *parent, const QColor &tint)
    : QWidget(parent)
    , _glyph(new IconGlyph(icon, size * 11 / 20, TextRole::custom, this))
    , _size(size)
{
    setFixedSize(size, size);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_glyph, 0, Qt::AlignCenter);
    setColors(color, tint);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void IconTile::setColors(const QColor &color, const QColor &tint)
{
    _color = color;
    _tint = tint;
    _glyph->setColor(color);
    update();
}

QString IconTile::iconName() const
{
    return _glyph->name();
}

void IconTile::paintEvent(QPaintEvent *)
{
    const bool dark = ThemeController::current().isDark();
    QColor fill = _tint;
    // A given tint counts in the light theme alone; in the dark one, or with an invalid tint, the
    // square takes the icon's colour at a low alpha.
    if (!fill.isValid() || dark)
        fill = AppColors::withAlpha(_color, dark ? 0.18 : 0.12);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), _size * 0.27, _size * 0.27);
    painter.fillPath(path, fill);
}
