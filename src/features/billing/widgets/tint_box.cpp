/*
 * Paints its fill and border from one role colour at two strengths, behind a vertical content
 * layout. The role is resolved at paint time, so setTone() and a theme change need only a repaint.
 */
#include "features/billing/widgets/tint_box.h"

#include "core/theme/app_colors.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <QVBoxLayout>

TintBox::TintBox(TextRole tone, QWidget *parent)
    : QWidget(parent)
    , _tone(tone)
{
    _content = new QVBoxLayout(this);
    _content->setContentsMargins(14, 12, 14, 12);
    _content->setSpacing(10);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void TintBox::setTone(TextRole tone)
{
    _tone = tone;
    update();
}

void TintBox::paintEvent(QPaintEvent *)
{
    const QColor color = ThemedLabel::colorFor(_tone);
    const bool dark = ThemeController::current().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both strengths are higher in the dark theme.
    painter.setPen(QPen(AppColors::withAlpha(color, dark ? 0.45 : 0.3), 1));
    painter.setBrush(AppColors::withAlpha(color, dark ? 0.14 : 0.07));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
