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
    setFixedHeight(1 + 2 * margin);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(QRect(0, _margin, width(), 1),
        _color.isValid() ? _color : ThemeController::current().divider);
}
