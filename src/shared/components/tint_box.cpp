/*
 * Draws a rounded box whose colours come from a function rather than stored values. tinted() and
 * neutral() build such functions, and paintEvent() calls the one in force on each paint, so the
 * theme signal only has to request a repaint for new colours to show. paint() does the actual
 * drawing and also serves controls that have no box widget of their own. A chip exists twice:
 * chip() builds it from widgets, while chipSize() and paintChip() measure and draw the same look
 * directly, so the numbers in both have to be changed together.
 */
#include "shared/components/tint_box.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "shared/components/card_text.h"
#include "shared/components/icon_glyph.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

TintBox::ColorSource TintBox::tinted(std::function<QColor()> color, Tint tint)
{
    // The theme is read when the returned function runs, not here, so one source serves both light
    // and dark. Both captures are copies and outlive the caller's arguments.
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
    // update() is overloaded; the empty qOverload picks the form without arguments, which repaints
    // the whole box.
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

TintBox::TintBox(TextRole tone, QWidget *parent)
    : TintBox(tinted(tone), 12, parent)
{
    // This already creates the content layout, so a box made from a tone cannot be given another
    // layout by its owner.
    contentLayout()->setSpacing(10);
}

QVBoxLayout *TintBox::contentLayout()
{
    // Made only on request, which leaves the box free for an owner that installs its own layout
    // instead. A widget holds one layout, so the two ways exclude each other.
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
    // The background is captured as a fixed colour, so unlike a tinted box a chip keeps its
    // colours when the theme changes. The border stays invalid and is not drawn.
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
    // Found by object name among the descendants; a box that chip() did not make gives nullptr.
    return findChild<ThemedLabel *>(QStringLiteral("chipText"));
}

void TintBox::paint(QPainter &painter, const QRect &rect, const Colors &colors, int radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colors.border.isValid() ? QPen(colors.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(colors.fill);
    // A 1 pixel pen is centred on its path, so the half pixel inset keeps the stroke inside the
    // rect: in a width of 100 the path runs from 0.5 to 99.5.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

namespace {

// The chip's parts as chip() lays them out: padding, a 15 pixel icon, 6 pixels, the text.
constexpr QMargins chipPadding(10, 5, 12, 5);
constexpr int chipIcon = 15;
constexpr int chipGap = 6;

QFont chipFont()
{
    return AppTypography::labelMedium(QColor()).font();
}

} // namespace

QSize TintBox::chipSize(const QString &text)
{
    // For a text of 60 by 16 the width is 10 + 15 + 6 + 60 + 12 = 103 and the height 5 + 16 + 5 =
    // 26. A text lower than the icon leaves the icon's 15 to set the height.
    const QSize label = CardText::textSize(chipFont(), text);
    const int height = qMax(chipIcon, label.height());
    return { chipPadding.left() + chipIcon + chipGap + label.width() + chipPadding.right(),
        chipPadding.top() + height + chipPadding.bottom() };
}

void TintBox::paintChip(QPainter &painter, const QRect &rect, const QString &icon,
    const QString &text, const QColor &foreground, const QColor &background)
{
    paint(painter, rect, { .fill = background }, 14);
    const QRect content = rect.marginsRemoved(chipPadding);
    painter.save();
    IconGlyph::paint(painter,
        QRect(content.left(), content.top() + (content.height() - chipIcon) / 2, chipIcon,
            chipIcon),
        icon, chipIcon, foreground, true);
    // The text gets what the icon and gap leave: a chip 103 wide has 81 inside its padding, less
    // 21, so the 60 that chipSize() measured.
    CardText::drawLine(painter,
        QRect(content.left() + chipIcon + chipGap, content.top(),
            content.width() - chipIcon - chipGap, content.height()),
        chipFont(), foreground, text);
    painter.restore();
}

void TintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), _colors(), _radius);
}
