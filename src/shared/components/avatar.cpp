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

void Avatar::paint(QPainter &painter, const QRect &rect, const QString &initial)
{
    const ThemeData &theme = ThemeController::current();
    const QColor accent = theme.roles.brandAccent;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withAlpha(accent, theme.isDark() ? 0.22 : 0.12));
    painter.drawEllipse(QRectF(rect));
    // On the dark disc the accent is too dim for a letter: the letter takes the text colour.
    TextStyle style = AppTypography::titleMedium(theme.isDark() ? theme.roles.text : accent);
    style.weight = 700;
    style.size = rect.width() * 0.42;
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(rect, Qt::AlignCenter, initial);
    painter.restore();
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!_glyph) {
        paint(painter, rect(), _initial);
        return;
    }
    const ThemeData &theme = ThemeController::current();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withAlpha(_accent, theme.isDark() ? 0.22 : 0.12));
    painter.drawEllipse(QRectF(rect()));
}
