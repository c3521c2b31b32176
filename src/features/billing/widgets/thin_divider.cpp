/*
 * Fills its whole area with the border colour, read at each paint; the fixed height of 1 turns
 * that area into a line.
 */
#include "features/billing/widgets/thin_divider.h"

#include "shared/theme/theme_controller.h"

#include <QPainter>

ThinDivider::ThinDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void ThinDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeController::roles().border);
}
