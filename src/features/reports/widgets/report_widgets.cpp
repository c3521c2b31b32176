/*
 * Paints the small widgets of the reports by hand: a selectable pill, a dot with a text, a share
 * bar and a figure card. Each constructor stores its content and subscribes to theme changes
 * through repaintOnTheme; the theme's colours are looked up during painting, so a repaint is
 * enough to follow the theme. The size hints of the two chips repeat the paddings used in their
 * paintEvent, so the two must be changed together.
 */
#include "features/reports/widgets/report_widgets.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "shared/components/card_text.h"
#include "shared/theme/finance_palette.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>

namespace {

bool dark()
{
    return ThemeController::instance().isDarkMode();
}

void repaintOnTheme(QWidget *widget)
{
    // The widget is the connection's context, so the connection ends with it. qOverload picks the
    // update() without arguments among its overloads.
    QObject::connect(&ThemeController::instance(), &ThemeController::themeChanged, widget,
        qOverload<>(&QWidget::update));
}

} // namespace

FilterChip::FilterChip(const QString &text, const QString &icon, QWidget *parent)
    : QAbstractButton(parent)
    , _icon(icon)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    repaintOnTheme(this);
}

void FilterChip::setSelected(bool selected)
{
    if (selected == _selected)
        return;
    _selected = selected;
    // The selected text is bolder and so wider, which changes sizeHint; without this the layout
    // would keep the old width and the text could be cut.
    updateGeometry();
    update();
}

QFont FilterChip::_font() const
{
    // The colour is a placeholder, since only the font is taken and paintEvent sets its own pen.
    TextStyle style = AppTypography::labelLarge(Qt::black);
    style.weight = _selected ? 700 : 500;
    return style.font();
}

QSize FilterChip::sizeHint() const
{
    // Layouts ask for the size many times while a screen is built: the text is shaped once.
    const int iconWidth = _icon.isEmpty() ? 0 : 22;
    // 28 is the 14 pixels of padding on each side, and the 22 for an icon is its 18 pixel box plus
    // a gap of 4. A text 60 wide with an icon asks for 60 + 28 + 22 = 110.
    return { CardText::advance(_font(), text()) + 28 + iconWidth, 34 };
}

void FilterChip::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FilterChip::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorRoles &roles = ThemeController::roles();
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp and
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = _selected ? AppColors::withAlpha(FinancePalette::blue, dark() ? 0.28 : 0.12)
                            : roles.cardFill;
    // A selected chip already has its tint, so hovering changes only an unselected one.
    if (_hovered && !_selected)
        fill = AppColors::mix(fill, FinancePalette::blue, 0.06);
    p.setPen(QPen(_selected ? FinancePalette::blue : FinancePalette::line(dark()), 1));
    p.setBrush(fill);
    // A radius of half the height makes the ends half circles: 34 high gives 33 after the inset
    // and a radius of 16.5.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    if (hasFocus()) {
        p.setPen(QPen(FinancePalette::blue, 1.5));
        p.setBrush(Qt::NoBrush);
        // The focus ring lies one pixel inside the outline, and its radius shrinks by the same
        // pixel to stay parallel.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2 - 1, r.height() / 2 - 1);
    }
    const QColor ink = _selected ? FinancePalette::blue : roles.text;
    qreal x = 14;
    if (!_icon.isEmpty()) {
        p.setFont(AppIcons::font(16));
        p.setPen(ink);
        p.drawText(QRectF(x, 0, 18, height()), Qt::AlignCenter, AppIcons::glyph(_icon));
        x += 22;
    }
    // The icon was drawn with the icon font, so the text font has to be set again.
    p.setFont(_font());
    p.setPen(ink);
    p.drawText(QRectF(x, 0, width() - x - 14, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

CategoryChip::CategoryChip(const QString &text, const QColor &dot, QWidget *parent)
    : QWidget(parent)
    , _text(text)
    , _dot(dot)
{
    repaintOnTheme(this);
}

QSize CategoryChip::sizeHint() const
{
    // The text starts at 26, past the dot, which ends at 19. The hint adds 38 while painting takes
    // off 30, so at this width the text has 8 pixels to spare.
    return { CardText::advance(AppTypography::labelMedium(Qt::black).font(), _text) + 38, 30 };
}

void CategoryChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorRoles &roles = ThemeController::roles();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(FinancePalette::line(dark()), 1));
    p.setBrush(roles.raisedFill);
    p.drawRoundedRect(r, 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(_dot);
    p.drawEllipse(QPointF(15, height() / 2.0), 4, 4);
    p.setFont(AppTypography::labelMedium(roles.text).font());
    p.setPen(roles.text);
    p.drawText(QRectF(26, 0, width() - 30, height()), Qt::AlignVCenter | Qt::AlignLeft, _text);
}

RateBar::RateBar(double share, const QColor &fill, QWidget *parent)
    : QWidget(parent)
    , _share(qBound(0.0, share, 1.0))
    , _fill(fill)
{
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnTheme(this);
}

void RateBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(FinancePalette::line(dark()));
    p.drawRoundedRect(rect(), 4, 4);
    // A share of 0 draws no fill at all; 0.25 on a bar 200 wide fills the first 50 pixels.
    if (_share > 0) {
        p.setBrush(_fill);
        p.drawRoundedRect(QRectF(0, 0, width() * _share, height()), 4, 4);
    }
}

KpiCard::KpiCard(const Params &params, QWidget *parent)
    : QWidget(parent)
    , _params(params)
{
    // Title and value are painted, not held in child labels, so a screen reader gets them from
    // this name.
    setAccessibleName(params.title + QStringLiteral(": ") + params.value);
    repaintOnTheme(this);
}

void KpiCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorRoles &roles = ThemeController::roles();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = _params.highlighted
        ? AppColors::withAlpha(_params.color, 0.08)
        : (dark() ? FinancePalette::cardDark : QColor(Qt::white));
    const QColor border = _params.highlighted ? AppColors::withAlpha(_params.color, 0.30)
                                              : FinancePalette::line(dark());
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 12, 12);

    const qreal pad = 14;
    p.setFont(AppTypography::labelMedium(roles.mutedText).font());
    p.setPen(roles.mutedText);
    // The 24 pixels kept free at the right are the icon's 22 and a gap of 2, so a long title is
    // elided before it reaches the icon.
    const QRectF titleRect(pad, pad, width() - 2 * pad - 24, 20);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        p.fontMetrics().elidedText(_params.title, Qt::ElideRight, int(titleRect.width())));
    p.setFont(AppIcons::font(20));
    p.setPen(_params.color);
    p.drawText(QRectF(width() - pad - 22, pad - 1, 22, 22), Qt::AlignCenter,
        AppIcons::glyph(_params.icon));

    // The value shrinks until it fits the card's width.
    TextStyle style = AppTypography::financialNumber(_params.color, 700, 22);
    QFont font = style.font();
    const qreal room = width() - 2 * pad;
    // Tries whole pixel sizes from 22 down to 10 and stops at the first that fits. On a card 200
    // wide the room is 172. If even 10 is too wide, the font stays at 10.
    for (qreal size = 22; size > 9; size -= 1) {
        font.setPixelSize(int(size));
        if (QFontMetricsF(font).horizontalAdvance(_params.value) <= room)
            break;
    }
    p.setFont(font);
    p.setPen(_params.color);
    // The value is centred in what is left under the title: 26 is the title's 20 plus a gap of 6,
    // so a card 86 high leaves 86 - 28 - 26 = 32.
    p.drawText(QRectF(pad, pad + 26, room, height() - pad * 2 - 26),
        Qt::AlignLeft | Qt::AlignVCenter, _params.value);
}
