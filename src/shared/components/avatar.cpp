#include "shared/components/avatar.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "shared/components/icon_glyph.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>

Avatar::Avatar(int size, QWidget *parent)
    : QWidget(parent)
    , _size(size)
{
    setFixedSize(size, size);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

Avatar::Avatar(const QString &name, int size, QWidget *parent)
    : Avatar(size, parent)
{
    _initial = initialFor(name);
    setAccessibleName(_initial);
}

Avatar *Avatar::withIcon(
    const QString &icon, const QColor &color, int size, int iconSize, QWidget *parent)
{
    auto *avatar = new Avatar(size, parent);
    avatar->_accent = color;
    auto *row = new QHBoxLayout(avatar);
    row->setContentsMargins(0, 0, 0, 0);
    avatar->_glyph = new IconGlyph(icon, iconSize, TextRole::text, avatar);
    avatar->_glyph->setColor(color);
    row->addWidget(avatar->_glyph, 0, Qt::AlignCenter);
    return avatar;
}

QString Avatar::initialFor(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("T");
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

void Avatar::setDiameter(int size)
{
    if (size == _size)
        return;
    _size = size;
    setFixedSize(size, size);
    update();
}

void Avatar::paintEvent(QPaintEvent *)
{
    const ThemeData &theme = ThemeController::current();
    const QColor accent = _accent.isValid() ? _accent : theme.roles.brandAccent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withAlpha(accent, theme.isDark() ? 0.22 : 0.12));
    painter.drawEllipse(QRectF(rect()));
    if (_glyph)
        return;
    // On the dark disc the accent is too dim for a letter: the letter takes the text colour.
    TextStyle style = AppTypography::titleMedium(theme.isDark() ? theme.roles.text : accent);
    style.weight = 700;
    style.size = _size * 0.42;
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(rect(), Qt::AlignCenter, _initial);
}
