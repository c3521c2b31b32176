/*
 * Draws a single letter, fixed at construction, over a disc in a faint shade of the same accent
 * colour. The accent is read at paint time, so the repaint on a theme change is enough to recolour
 * both.
 */
#include "features/billing/widgets/letter_avatar.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>

LetterAvatar::LetterAvatar(const QString &name, int size, QWidget *parent)
    : QWidget(parent)
    , _initial(initialFor(name))
    , _size(size)
{
    setFixedSize(size, size);
    setAccessibleName(_initial);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

// Trims first, so " asha" gives "A" and a name of blanks counts as no name.
QString LetterAvatar::initialFor(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("T") : trimmed.left(1).toUpper();
}

void LetterAvatar::paintEvent(QPaintEvent *)
{
    const QColor accent = ThemeController::roles().brandAccent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withAlpha(accent, 0.14));
    painter.drawEllipse(rect());
    TextStyle style = AppTypography::titleMedium(accent);
    // The letter scales with the avatar: a size of 40 gives 16.8.
    style.size = _size * 0.42;
    style.weight = 700;
    painter.setFont(style.font());
    painter.setPen(accent);
    painter.drawText(rect(), Qt::AlignCenter, _initial);
}
