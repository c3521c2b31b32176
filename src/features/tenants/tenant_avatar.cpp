/*
 * Draws a round badge with a tenant's initial, in colours read from the current theme on each
 * paint. The initial is fixed at construction; the diameter can change later through setDiameter,
 * and a theme change just asks for a repaint.
 */
#include "features/tenants/tenant_avatar.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>

TenantAvatar::TenantAvatar(const QString &fullName, int size, QWidget *parent)
    : QWidget(parent)
    , _initial(initialFor(fullName))
    , _size(size)
{
    setObjectName(QStringLiteral("tenantAvatar"));
    setFixedSize(size, size);
    setAccessibleName(_initial);
    // update() is overloaded; the empty qOverload picks the one without arguments.
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

// Spaces around the name are dropped first, so "  anna" gives "A", and a blank name falls back to
// "T".
QString TenantAvatar::initialFor(const QString &fullName)
{
    const QString trimmed = fullName.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("T");
    // One user-perceived character: a surrogate pair stays whole.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

void TenantAvatar::setDiameter(int size)
{
    if (size == _size)
        return;
    _size = size;
    setFixedSize(size, size);
    update();
}

void TenantAvatar::paintEvent(QPaintEvent *)
{
    const ThemeData &theme = ThemeController::current();
    const QColor accent = theme.roles.brandAccent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withAlpha(accent, theme.isDark() ? 0.22 : 0.12));
    painter.drawEllipse(QRectF(rect()));
    TextStyle style = AppTypography::titleMedium(theme.isDark() ? theme.roles.text : accent);
    style.weight = 700;
    // The letter scales with the circle: a diameter of 50 gives a size of 21.
    style.size = _size * 0.42;
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(rect(), Qt::AlignCenter, _initial);
}
