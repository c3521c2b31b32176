/*
 * Small building blocks for finance views: a painted icon tile, a one-pixel divider, an icon
 * button, label variants and a heading row. The free functions build a widget under the given
 * parent and return it, so Qt's parent ownership frees it. The tile and the divider read the theme
 * while painting, and heading() gets its title from strong().
 */
#include "features/dashboard/widgets/finance_widgets.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "shared/components/icon_glyph.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace FinanceWidgets {

IconTile::IconTile(const QString &icon, const QColor &color, const QColor &fill, int size,
    bool round, QWidget *parent)
    : QWidget(parent)
    , _icon(icon)
    , _color(color)
    , _fill(fill)
    , _size(size)
    , _round(round)
{
    setFixedSize(size, size);
}

void IconTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Works on a copy, so the tile's own fill is still there when the theme turns light again.
    QColor fill = _fill;
    // Pale tints glare on a dark card: a faint wash of the icon colour stands in; a plain swatch
    // keeps its colour.
    if (ThemeController::instance().isDarkMode() && !_icon.isEmpty())
        fill = AppColors::withAlpha(_color, 0.18);
    p.setBrush(fill);
    const QRectF r = rect();
    if (_round)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, qMin(8, _size / 4), qMin(8, _size / 4));
    // Without an icon the tile is just a colour swatch, and the shape drawn above is all of it.
    if (_icon.isEmpty())
        return;
    // The glyph takes 55% of the side in whole numbers: a tile of 40 gives 22.
    const int glyph = _size * 55 / 100;
    p.setFont(AppIcons::font(glyph));
    p.setPen(_color);
    p.drawText(r, Qt::AlignCenter, AppIcons::glyph(_icon));
}

namespace {

class Divider final : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The colour is looked up at paint time, so a repaint is enough to follow a theme change.
        // update() is overloaded, hence the explicit choice of the one without arguments.
        connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
            qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), ThemeController::current().divider);
    }
};

} // namespace

QWidget *divider(QWidget *parent)
{
    return new Divider(parent);
}

QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &tooltip,
    const QColor &color, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(icon, color, 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    // The button has no text, so the tooltip also serves as the name for screen readers.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(34, 34);
    return button;
}

ThemedLabel *coloured(
    const QString &text, TextStyleFactory style, const QColor &color, QWidget *parent)
{
    auto *label = new ThemedLabel(text, std::move(style), TextRole::custom, parent);
    label->setCustomColor(color);
    return label;
}

ThemedLabel *strong(const QString &text, TextStyleFactory style, TextRole role, QWidget *parent)
{
    // Wraps the style factory and raises its weight to at least 700: 500 becomes 700, while 800
    // stays.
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
    // The stretch of 1 gives the title the spare width, keeping the glyph beside it.
    layout->addWidget(strong(title, AppTypography::titleMedium, TextRole::text, row), 1);
    return row;
}

} // namespace FinanceWidgets
