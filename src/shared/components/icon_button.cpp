#include "shared/components/icon_button.h"

#include "core/theme/app_icons.h"
#include "shared/theme/theme_controller.h"

IconButton::IconButton(
    const QString &icon, const QString &tooltip, TextRole role, QWidget *parent, int size)
    : QToolButton(parent)
    , _icon(icon)
    , _role(role)
    , _size(size)
{
    setToolTip(tooltip.toHtmlEscaped());
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(size, size));
    setAutoRaise(true);
    connect(
        &ThemeController::instance(), &ThemeController::themeChanged, this, &IconButton::_refresh);
    _refresh();
}

void IconButton::setIconName(const QString &icon)
{
    _icon = icon;
    _refresh();
}

void IconButton::setRole(TextRole role)
{
    _role = role;
    _refresh();
}

void IconButton::setColor(const QColor &color)
{
    _role = TextRole::custom;
    _custom = color;
    _refresh();
}

void IconButton::_refresh()
{
    setIcon(AppIcons::icon(_icon, color(), _size));
}
