/*
 * Paints a one-pixel line in a widget just high enough for the line and its margins. The drawing
 * sits in a static function that the widget's own paint event also uses.
 */
#include "shared/components/divider.h"

#include "shared/theme/theme_controller.h"

#include <QPainter>

Divider::Divider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void Divider::setColor(const QColor &color)
{
    _color = color;
    update();
}

void Divider::setMargin(int margin)
{
    _margin = margin;
    // A margin of 8 makes the widget 17 pixels high, with the line at y = 8.
    setFixedHeight(1 + 2 * margin);
}

void Divider::paint(QPainter &painter, const QRect &line, const QColor &color)
{
    painter.fillRect(line, color.isValid() ? color : ThemeController::current().divider);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRect(0, _margin, width(), 1), _color);
}
