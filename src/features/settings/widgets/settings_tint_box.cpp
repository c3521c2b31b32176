/*
 * Paints a rounded, outlined box in one of two looks, with colours taken from the current theme at
 * each paint, and repaints when the theme changes.
 */
#include "features/settings/widgets/settings_tint_box.h"

#include "core/theme/app_colors.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <QPainterPath>

SettingsTintBox::SettingsTintBox(bool accent, QWidget *parent)
    : QWidget(parent)
    , _accent(accent)
{
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void SettingsTintBox::paintEvent(QPaintEvent *)
{
    const ThemeData &theme = ThemeController::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in on each side, so the 1 wide outline fills whole pixels: a 100 wide box is
    // outlined from 0.5 to 99.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (_accent) {
        p.fillPath(path, AppColors::withAlpha(theme.roles.success, theme.isDark() ? 0.14 : 0.08));
        p.setPen(QPen(AppColors::withAlpha(theme.roles.success, 0.30), 1));
    } else {
        p.fillPath(path, theme.isDark() ? theme.roles.raisedFill : theme.pageBackground);
        p.setPen(QPen(theme.roles.border, 1));
    }
    p.drawPath(path);
}
