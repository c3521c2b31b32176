/*
 * Paints a rounded rectangle behind a vertical content layout, asking a callback for the colours
 * at each paint. A theme change only schedules a repaint, and that repaint picks up whatever the
 * callback then returns. The callback must therefore hold a callable for as long as the box lives.
 */
#include "features/billing/widgets/fill_box.h"

#include "core/theme/app_typography.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

FillBox::FillBox(ColorSource colors, int radius, QWidget *parent)
    : QWidget(parent)
    , _colors(std::move(colors))
    , _radius(radius)
{
    _content = new QVBoxLayout(this);
    _content->setContentsMargins(14, 12, 14, 12);
    _content->setSpacing(8);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

// Both colours are captured by value, so a chip keeps them when the theme changes.
FillBox *FillBox::chip(const QString &icon, const QString &text, const QColor &foreground,
    const QColor &background, QWidget *parent)
{
    auto *box = new FillBox([background] { return Colors { .fill = background }; }, 14, parent);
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
    // Maximum keeps the pill from growing wider than its icon and text need.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

// Looks the label up by the object name chip() gave it; a box without such a descendant yields
// null.
ThemedLabel *FillBox::chipLabel() const
{
    return findChild<ThemedLabel *>(QStringLiteral("chipText"));
}

void FillBox::paintEvent(QPaintEvent *)
{
    const Colors colors = _colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colors.border.isValid() ? QPen(colors.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(colors.fill);
    // The half-pixel inset centres the 1-pixel border on whole pixels, so it stays crisp and is
    // not cut off at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
}
