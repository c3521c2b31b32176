/*
 * Draws one glyph of the icon font centred in a box. The widget stores only name, size and colour
 * choice and resolves the colour at each paint, so its setters and a theme change need only ask
 * for a repaint.
 */
#include "shared/components/icon_glyph.h"

#include "core/theme/app_icons.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>

IconGlyph::IconGlyph(const QString &name, int size, TextRole role, QWidget *parent)
    : QWidget(parent)
    , _name(name)
    , _size(size)
    , _role(role)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void IconGlyph::setName(const QString &name)
{
    _name = name;
    update();
}

void IconGlyph::setRole(TextRole role)
{
    _role = role;
    update();
}

void IconGlyph::setColor(const QColor &color)
{
    _custom = color;
    _role = TextRole::custom;
    update();
}

// Leaves its font, pen and render hint set on the painter, so a caller that goes on drawing must
// set its own or save and restore.
void IconGlyph::paint(
    QPainter &p, const QRect &box, const QString &name, int size, const QColor &color, bool enabled)
{
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(AppIcons::font(size));
    // A disabled icon is drawn at 38 percent opacity.
    p.setPen(enabled ? color : AppColors::withAlpha(color, 0.38));
    p.drawText(box, Qt::AlignCenter, AppIcons::glyph(name));
}

void IconGlyph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), _name, _size, color(), isEnabled());
}
