/*
 * Factory functions that each create a widget, set it up and return it. The widget belongs to the
 * parent passed in; without one, the caller must take care of its lifetime. heading() builds its
 * title with strong(), so a change to that weight rule reaches the headings as well.
 */
#include "shared/components/finance_widgets.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_tile.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace FinanceWidgets {

IconTile *iconTile(const QString &icon, const QColor &color, const QColor &fill, int size,
    bool round, QWidget *parent)
{
    // The corner radius is a quarter of the size but at most 8: a tile of 24 gets 6, one of 40
    // gets 8.
    return new IconTile(icon, color, size,
        { .shape = round ? IconTile::Shape::circle : IconTile::Shape::rounded,
            .radius = qreal(qMin(8, size / 4)),
            .paleFill = fill },
        parent);
}

namespace { } // namespace

QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &tooltip,
    const QColor &color, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(icon, color, 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // A 20-pixel icon in a 34-pixel square leaves 7 pixels on each side.
    button->setFixedSize(34, 34);
    return button;
}

ThemedLabel *coloured(
    const QString &text, TextStyleFactory style, const QColor &color, QWidget *parent)
{
    // The custom role stands for a colour given by hand, so it goes together with the
    // setCustomColor() call below.
    auto *label = new ThemedLabel(text, std::move(style), TextRole::custom, parent);
    label->setCustomColor(color);
    return label;
}

ThemedLabel *strong(const QString &text, TextStyleFactory style, TextRole role, QWidget *parent)
{
    // Wraps the given factory and raises only the weight, to 700 at least: 500 becomes 700 while
    // 800 stays. Size and colour stay as the wrapped factory returns them.
    auto bold = [style = std::move(style)](const QColor &c) {
        TextStyle s = style(c);
        s.weight = qMax(s.weight, 700);
        return s;
    };
    return new ThemedLabel(text, bold, role, parent);
}

QWidget *heading(
    const QString &icon, const QColor &iconColor, const QString &title, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *glyph = new IconGlyph(icon, 20, TextRole::custom, row);
    glyph->setColor(iconColor);
    layout->addWidget(glyph);
    // The stretch of 1 gives the title all the width the icon leaves.
    layout->addWidget(strong(title, AppTypography::titleMedium, TextRole::text, row), 1);
    return row;
}

} // namespace FinanceWidgets
