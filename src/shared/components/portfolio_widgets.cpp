/*
 * Builds small painted parts and ready-made pages for screens to assemble. OutlineBox, Chip and
 * ClampedText look up theme colours while painting and repaint on the theme change signal. Chip
 * and ClampedText keep measuring and drawing in static functions that their own size and paint
 * handlers also call, so a control painting its own parts gets the same result as the widget.
 * WidthSwitch reacts to its own resizes, not to the window's.
 */
#include "shared/components/portfolio_widgets.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/brand_colors.h"
#include "shared/components/app_button.h"
#include "shared/components/progress_spinner.h"
#include "shared/components/pushed_screen.h"
#include "shared/theme/theme_controller.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>

namespace { } // namespace

namespace PortfolioWidgets {

// Wraps `base` in a new factory that runs it first and then overrides the weight, so the other
// fields stay as `base` set them. Without `size` the base size stays too.
TextStyleFactory weighted(TextStyleFactory base, int weight, std::optional<qreal> size)
{
    return [base = std::move(base), weight, size](const QColor &color) {
        TextStyle style = base(color);
        style.weight = weight;
        if (size)
            style.size = *size;
        return style;
    };
}

QColor intervalColor(ServiceCostingInterval interval)
{
    const ColorRoles &roles = ThemeController::roles();
    switch (interval) {
    case ServiceCostingInterval::monthly:
        return roles.brandAccent;
    case ServiceCostingInterval::annual:
        return roles.warning;
    case ServiceCostingInterval::includedInRent:
        return roles.success;
    }
    return roles.brandAccent;
}

QWidget *missingPage(PushedScreen *screen, const MissingPage &params)
{
    auto *page = new QWidget(screen);
    page->setObjectName(params.objectName);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // The stretches share the spare height 1 to 2: with 300 pixels left over, 100 go above the
    // notice and 200 below, so it sits above the middle.
    column->addStretch(1);
    column->addWidget(tile(params.icon, 72, 36, std::nullopt, IconTile::Shape::circle, page), 0,
        Qt::AlignHCenter);
    auto *text = new ThemedLabel(params.text, &AppTypography::titleMedium, TextRole::text, page);
    text->setObjectName(QStringLiteral("missingText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *back = AppButton::outlined(params.backLabel, QStringLiteral("arrow_back"));
    back->setObjectName(QStringLiteral("missingBackButton"));
    QObject::connect(back, &QPushButton::clicked, screen, &PushedScreen::goBack);
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return page;
}

IconTile *tile(const QString &icon, int size, int iconSize, std::optional<QColor> color,
    IconTile::Shape shape, QWidget *parent)
{
    return new IconTile(icon, color.value_or(BrandColors::blue()), size,
        { .iconSize = iconSize, .shape = shape, .radius = size * 0.25, .darkAlpha = 0.20 }, parent);
}

QWidget *waitingPage(QWidget *owner)
{
    auto *waiting = new QWidget(owner);
    auto *column = new QVBoxLayout(waiting);
    column->addWidget(new ProgressSpinner(32, waiting), 0, Qt::AlignCenter);
    return waiting;
}

} // namespace PortfolioWidgets

// Adding the faces to the layout makes them children of the switch, which is how it owns them. The
// wide face starts shown, in step with `_wideShown`, so `_apply` has nothing to do until a width
// falls below the breakpoint.
WidthSwitch::WidthSwitch(int breakpoint, QWidget *wide, QWidget *narrow, QWidget *parent)
    : QWidget(parent)
    , _breakpoint(breakpoint)
    , _wide(wide)
    , _narrow(narrow)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_wide);
    column->addWidget(_narrow);
    _narrow->hide();
}

void WidthSwitch::resizeEvent(QResizeEvent *event)
{
    _apply(event->size().width());
    QWidget::resizeEvent(event);
}

void WidthSwitch::_apply(int width)
{
    // The breakpoint itself counts as wide: at 700, a width of 700 shows `_wide` and 699 shows
    // `_narrow`. Resizes that stay on one side leave visibility alone.
    const bool wide = width >= _breakpoint;
    if (wide == _wideShown)
        return;
    _wideShown = wide;
    _wide->setVisible(wide);
    _narrow->setVisible(!wide);
}

OutlineBox::OutlineBox(QWidget *parent)
    : OutlineBox(Look(), parent)
{ }

OutlineBox::OutlineBox(Look look, QWidget *parent)
    : QWidget(parent)
    , _look(std::move(look))
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void OutlineBox::setLook(Look look)
{
    _look = std::move(look);
    update();
}

void OutlineBox::paintEvent(QPaintEvent *)
{
    const ThemeData &theme = ThemeController::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so without the inset half the border would fall outside the
    // widget and be cut off. A border of 2 moves the box in by 1.
    const qreal inset = _look.borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(_look.border.value_or(theme.roles.border), _look.borderWidth));
    p.setBrush(_look.tint ? AppColors::withAlpha(*_look.tint, theme.isDark() ? 0.14 : 0.07)
                          : theme.card.fill);
    p.drawRoundedRect(box, _look.radius, _look.radius);
}

Chip::Chip(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , _text(text)
    , _color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

// Leaves `_color` empty, so each paint takes the accent of the theme then in force; a later
// `setText` stores a fixed colour and ends that.
Chip::Chip(const QString &text, QWidget *parent)
    : QWidget(parent)
    , _text(text)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void Chip::setText(const QString &text, const QColor &color)
{
    _text = text;
    _color = color;
    // The size hint follows the text and the size policy is fixed, so the layout has to be told to
    // ask for the new size.
    updateGeometry();
    update();
}

QFont Chip::_font()
{
    TextStyle style = AppTypography::labelMedium(QColor());
    style.weight = 600;
    style.size = 11;
    return style.font();
}

QSize Chip::sizeFor(const QString &text)
{
    const QFontMetrics metrics(_font());
    // Leaves 8 pixels left and right and 3 above and below: text 40 wide in a font 14 high gives a
    // chip of 56 by 20.
    return { metrics.horizontalAdvance(text) + 16, metrics.height() + 6 };
}

QSize Chip::sizeHint() const
{
    return sizeFor(_text);
}

void Chip::paint(QPainter &p, const QRect &rect, const QString &text, const QColor &color)
{
    const ThemeData &theme = ThemeController::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::withAlpha(color, theme.isDark() ? 0.22 : 0.12));
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(_font());
    p.setPen(theme.isDark() ? AppColors::mix(color, AppColors::white(), 0.25) : color);
    p.drawText(rect, Qt::AlignCenter, text);
    p.restore();
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), _text, _color.value_or(ThemeController::current().roles.brandAccent));
}

// A `maxLines` below 1 becomes 1, because `linesOf` compares the line count with `maxLines - 1`,
// and a limit of 0 would never match and leave the text uncut.
ClampedText::ClampedText(
    const QString &text, TextStyleFactory style, TextRole role, int maxLines, QWidget *parent)
    : QWidget(parent)
    , _text(text)
    , _style(std::move(style))
    , _role(role)
    , _maxLines(qMax(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

// Wraps the text one line at a time. With `maxLines` 2 and text needing four lines, the first is
// stored as wrapped; at the second, everything from its start to the end of the text is joined,
// elided to `width`, and the loop stops. Empty text or a width of 0 or less gives no lines.
QStringList ClampedText::linesOf(const QString &text, const QFont &font, int maxLines, int width)
{
    const QFontMetrics metrics(font);
    QStringList lines;
    if (width <= 0 || text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void ClampedText::paintLines(
    QPainter &p, const QRect &rect, const QStringList &lines, const TextStyle &style)
{
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(style.font());
    p.setPen(style.color);
    const qreal spacing = style.lineSpacing();
    const QFontMetricsF metrics(style.font());
    // Centres the font in its line spacing; `drawText` with a point takes the baseline. Spacing
    // 20, height 16 and ascent 12 put the first baseline 14 below the top and the next at 34.
    const qreal inset = (spacing - metrics.height()) / 2;
    qreal y = rect.top() + inset + metrics.ascent();
    for (const QString &line : lines) {
        p.drawText(QPointF(rect.left(), y), line);
        y += spacing;
    }
    p.restore();
}

int ClampedText::heightForWidth(int width) const
{
    const TextStyle style = _style(QColor());
    // Breaks lines the same way as painting, so the height fits what is drawn. No lines still
    // count as one, which keeps the widget from collapsing; three lines at 18.4 need 55.2, rounded
    // up to 56.
    const int lines = qMax(1, int(linesOf(_text, style.font(), _maxLines, width).size()));
    return qCeil(style.lineSpacing() * lines);
}

QSize ClampedText::sizeHint() const
{
    const TextStyle style = _style(QColor());
    const QFontMetrics metrics(style.font());
    return { qMin(metrics.horizontalAdvance(_text), 320), qCeil(style.lineSpacing()) };
}

QSize ClampedText::minimumSizeHint() const
{
    return { 0, qCeil(_style(QColor()).lineSpacing()) };
}

void ClampedText::paintEvent(QPaintEvent *)
{
    const TextStyle style = _style(ThemedLabel::colorFor(_role));
    QPainter p(this);
    paintLines(p, rect(), linesOf(_text, style.font(), _maxLines, width()), style);
}

FigureItem::FigureItem(Params params, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _label = new ThemedLabel(params.label, &AppTypography::labelMedium, TextRole::muted, this);
    _label->setObjectName(QStringLiteral("figureLabel"));
    column->addWidget(_label);
    column->addSpacing(4);
    // A given value widget becomes a child of this item and is used instead of `value` and
    // `valueStyle`; a name it already has is kept.
    if (params.valueWidget) {
        _value = params.valueWidget;
        _value->setParent(this);
    } else {
        _value = new ThemedLabel(params.value, params.valueStyle, TextRole::text, this);
    }
    if (_value->objectName().isEmpty())
        _value->setObjectName(QStringLiteral("figureValue"));
    column->addWidget(_value);
    if (!params.subtitle.isEmpty()) {
        _subtitle
            = new ThemedLabel(params.subtitle, &AppTypography::bodySmall, TextRole::muted, this);
        _subtitle->setObjectName(QStringLiteral("figureSubtitle"));
        column->addWidget(_subtitle);
    }
}

QString FigureItem::label() const
{
    return _label->text();
}

QString FigureItem::valueText() const
{
    // A value widget that is not a QLabel gives an empty string.
    if (const auto *label = qobject_cast<const QLabel *>(_value))
        return label->text();
    return QString();
}

QString FigureItem::subtitle() const
{
    return _subtitle ? _subtitle->text() : QString();
}
