/*
 * Draws a one pixel high line over the widget's full width, reading the colour at each paint, so
 * the repaint asked for on a theme change is enough to recolour it.
 */
#include "features/tenants/tenant_divider.h"

#include "shared/theme/theme_controller.h"

#include <QPainter>

TenantDivider::TenantDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void TenantDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeController::current().divider);
}
