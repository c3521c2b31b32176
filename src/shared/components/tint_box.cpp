#include "shared/components/tint_box.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "shared/components/icon_glyph.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

TintBox::ColorSource TintBox::tinted(std::function<QColor()> color, Tint tint)
{
    return [color = std::move(color), tint] {
        const QColor base = color();
        const bool dark = ThemeController::current().isDark();
        return Colors { .fill = AppColors::withAlpha(base, dark ? tint.darkFill : tint.fill),
            .border = AppColors::withAlpha(base, dark ? tint.darkBorder : tint.border) };
    };
}

TintBox::ColorSource TintBox::tinted(TextRole role, Tint tint)
{
    return tinted([role] { return ThemedLabel::colorFor(role); }, tint);
}

TintBox::ColorSource TintBox::tinted(TextRole role)
{
    return tinted(role, Tint {});
}

TintBox::ColorSource TintBox::neutral()
{
    return [] {
        const ThemeData &theme = ThemeController::current();
        return Colors { .fill = theme.isDark() ? theme.roles.raisedFill : theme.pageBackground,
            .border = theme.roles.border };
    };
}

TintBox::TintBox(ColorSource colors, int radius, QWidget *parent)
    : QWidget(parent)
    , _colors(std::move(colors))
    , _radius(radius)
{
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

TintBox::TintBox(TextRole tone, QWidget *parent)
    : TintBox(tinted(tone), 12, parent)
{
    contentLayout()->setSpacing(10);
}

QVBoxLayout *TintBox::contentLayout()
{
    if (!_content) {
        _content = new QVBoxLayout(this);
        _content->setContentsMargins(14, 12, 14, 12);
        _content->setSpacing(8);
    }
    return _content;
}

void TintBox::setColors(ColorSource colors)
{
    _colors = std::move(colors);
    update();
}

TintBox *TintBox::chip(const QString &icon, const QString &text, const QColor &foreground,
    const QColor &background, QWidget *parent)
{
    auto *box = new TintBox([background] { return Colors { .fill = background }; }, 14, parent);
    box->contentLayout()->setContentsMargins(10, 5, 12, 5);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *glyph = new IconGlyph(icon, 15);
    glyph->setColor(foreground);
    row->addWidget(glyph);
    auto *label = new ThemedLabel(text, &AppTypography::labelMedium, TextRole::custom);
    label->setObjectName(QStringLiteral("chipText"));
    label->setCustomColor(foreground);
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label);
    box->contentLayout()->addLayout(row);
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

ThemedLabel *TintBox::chipLabel() const
{
    return findChild<ThemedLabel *>(QStringLiteral("chipText"));
}

void TintBox::paintEvent(QPaintEvent *)
{
    const Colors colors = _colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colors.border.isValid() ? QPen(colors.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(colors.fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
}
