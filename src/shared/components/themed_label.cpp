/*
 * A text label that takes its font and colour from a style factory and a colour role, and
 * refreshes both when the theme changes. It works in one of three ways: a single line cut with an
 * ellipsis, wrapped lines at the style's own line height, or plain QLabel behaviour. Size hints
 * and painting test for these in the same order, so a label is measured the way it is drawn.
 * Wrapped text goes through a cache of layouts and heights, which is dropped when the text, font,
 * spacing, alignment or set of available fonts changes.
 */
#include "shared/components/themed_label.h"

#include "shared/components/card_text.h"
#include "shared/theme/theme_controller.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

ThemedLabel::ThemedLabel(
    const QString &text, TextStyleFactory style, TextRole role, QWidget *parent)
    : QLabel(text, parent)
    , _style(std::move(style))
    , _role(role)
{
    // Markup in the text is shown literally, as the label's own line layout would show it.
    setTextFormat(Qt::PlainText);
    connect(
        &ThemeController::instance(), &ThemeController::themeChanged, this, &ThemedLabel::_refresh);
    _refresh();
}

void ThemedLabel::setTextStyle(TextStyleFactory style)
{
    _style = std::move(style);
    _refresh();
}

void ThemedLabel::setRole(TextRole role)
{
    _role = role;
    _refresh();
}

void ThemedLabel::setCustomColor(const QColor &color)
{
    _custom = color;
    _role = TextRole::custom;
    _refresh();
}

// The Ignored policy lets a layout make the label narrower than its text, which is when the
// ellipsis is needed. Turning eliding off does not bring back word wrap that was switched off
// here.
void ThemedLabel::setElide(bool elide)
{
    _elide = elide;
    if (elide)
        setWordWrap(false);
    setSizePolicy(
        elide ? QSizePolicy::Ignored : QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    updateGeometry();
    update();
}

QColor ThemedLabel::colorFor(TextRole role, const QColor &custom)
{
    const ThemeData &t = ThemeController::current();
    switch (role) {
    case TextRole::text:
        return t.roles.text;
    case TextRole::muted:
        return t.roles.mutedText;
    case TextRole::hint:
        return t.roles.hintText;
    case TextRole::accent:
    case TextRole::primary:
        return t.roles.accentForeground;
    case TextRole::success:
        return t.roles.success;
    case TextRole::warning:
        return t.roles.warning;
    case TextRole::error:
        return t.roles.error;
    case TextRole::onAccent:
        return AppColors::white();
    case TextRole::custom:
        return custom;
    }
    return t.roles.text;
}

QColor ThemedLabel::resolvedColor() const
{
    return colorFor(_role, _custom);
}

TextStyle ThemedLabel::textStyle() const
{
    return _style(resolvedColor());
}

// Font and palette are set on the widget because the plain QLabel path draws from them, while the
// other two paths set their own pen.
void ThemedLabel::_refresh()
{
    const TextStyle style = textStyle();
    setFont(style.font());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, style.color);
    p.setColor(QPalette::Text, style.color);
    setPalette(p);
    updateGeometry();
    update();
}

// True only for wrapped, non-empty text whose style names a line height.
bool ThemedLabel::_customLines() const
{
    return wordWrap() && !_elide && textStyle().lineHeight.has_value() && !text().isEmpty();
}

namespace {

// Bumped whenever faces are added (the faces for the Indian scripts come after the first frame
// of the sign-in page): text laid out before that is laid out again.
int &fontGeneration()
{
    // The signal is connected during the first call, so the application object must exist by then.
    // Font changes before that need no count, as nothing has been laid out yet.
    static int generation = [] {
        QObject::connect(
            qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { ++fontGeneration(); });
        return 0;
    }();
    return generation;
}

} // namespace

// Width is not part of this check: the cached heights and layouts carry their own widths and are
// compared by the callers. Replacing the whole record also forgets those, so no height outlives
// the text it was measured for.
ThemedLabel::Measured &ThemedLabel::_measuredNow() const
{
    const TextStyle style = textStyle();
    const QFont f = style.font();
    const qreal spacing = style.lineSpacing();
    const int align = int(alignment() & Qt::AlignHorizontal_Mask);
    const int generation = fontGeneration();
    Measured &m = _measured;
    if (m.text != text() || m.font != f || m.spacing != spacing || m.alignment != align
        || m.generation != generation) {
        m = Measured {};
        m.text = text();
        m.font = f;
        m.spacing = spacing;
        m.alignment = align;
        m.generation = generation;
    }
    return m;
}

qreal ThemedLabel::_layoutLines(qreal width, QPainter *painter) const
{
    Measured &m = _measuredNow();
    if (m.laidOutWidth != width) {
        m.layouts.clear();
        const QFontMetricsF fm(m.font);
        // Centres the face in its line: with a spacing of 24 and a face 18 high, the text starts 3
        // pixels down. It turns negative when the spacing is tighter than the face.
        const qreal lead = (m.spacing - fm.height()) / 2;
        qreal y = 0;
        const QStringList paragraphs = m.text.split(QLatin1Char('\n'));
        // Each paragraph gets its own layout, but y runs on through all of them, so three lines at
        // a spacing of 20 start from 0, 20 and 40 and give a height of 60.
        for (const QString &paragraph : paragraphs) {
            auto layout = std::make_unique<QTextLayout>(paragraph, m.font);
            QTextOption option(Qt::Alignment(m.alignment));
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout->setTextOption(option);
            layout->beginLayout();
            while (true) {
                QTextLine line = layout->createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y + lead));
                y += m.spacing;
            }
            layout->endLayout();
            m.layouts.push_back(std::move(layout));
        }
        m.laidOutWidth = width;
        m.laidOutHeight = y;
    }
    // The lines laid out last are drawn as they are: a label is mostly painted at the width it
    // was last measured for.
    if (painter) {
        // The lines already hold their positions from the top of the text, so no offset is added.
        for (const auto &layout : m.layouts)
            layout->draw(painter, QPointF(0, 0));
    }
    return m.laidOutHeight;
}

// Layout passes may ask for several widths in turn, so the last four measured heights are kept and
// the oldest is dropped first. The layouts themselves are kept for one width only.
qreal ThemedLabel::_linesHeight(qreal width) const
{
    Measured &m = _measuredNow();
    for (const auto &[measuredWidth, height] : std::as_const(m.heights)) {
        if (measuredWidth == width)
            return height;
    }
    const qreal height = _layoutLines(width, nullptr);
    constexpr qsizetype kKeptWidths = 4;
    if (m.heights.size() >= kKeptWidths)
        m.heights.removeFirst();
    m.heights.append({ width, height });
    return height;
}

QSize ThemedLabel::sizeHint() const
{
    if (_elide) {
        const QFontMetrics fm(font());
        return { CardText::advance(font(), text()) + 2, fm.height() };
    }
    if (_customLines()) {
        const QFontMetricsF fm(font());
        // Measured as if on one line and capped: text 100 pixels wide asks for 102, while text
        // 1000 wide asks for 420 and the height its wrapped lines need there.
        const int natural = qCeil(fm.horizontalAdvance(text())) + 2;
        const int w = qMin(natural, 420);
        return { w, heightForWidth(w) };
    }
    return QLabel::sizeHint();
}

QSize ThemedLabel::minimumSizeHint() const
{
    if (_elide) {
        const QFontMetrics fm(font());
        // An elided label may shrink until only the ellipsis fits.
        return { fm.horizontalAdvance(QStringLiteral("…")) + 2, fm.height() };
    }
    if (_customLines())
        return { 40, qCeil(textStyle().lineSpacing()) };
    if (wordWrap())
        return { 40, QFontMetrics(font()).height() };
    return QLabel::minimumSizeHint();
}

bool ThemedLabel::hasHeightForWidth() const
{
    return _customLines() || QLabel::hasHeightForWidth();
}

int ThemedLabel::heightForWidth(int width) const
{
    if (_customLines()) {
        const QMargins m = contentsMargins();
        // Margins come off before measuring and go back on after: at a width of 200 with 5 on each
        // side, lines wrap at 190. The floor of 1 keeps the line width positive when the margins
        // use up the space.
        return qCeil(_linesHeight(qMax(1, width - m.left() - m.right()))) + m.top() + m.bottom();
    }
    return QLabel::heightForWidth(width);
}

void ThemedLabel::paintEvent(QPaintEvent *event)
{
    if (_elide) {
        QPainter p(this);
        p.setFont(font());
        p.setPen(resolvedColor());
        const QRect r = contentsRect();
        CardText::drawText(p, r, int(alignment()) | Qt::TextSingleLine,
            CardText::elided(font(), text(), r.width()));
        return;
    }
    if (_customLines()) {
        QPainter p(this);
        p.setPen(resolvedColor());
        const QRect r = contentsRect();
        p.translate(r.topLeft());
        // This is the width heightForWidth() wraps at for the same widget width, so the layout
        // made while measuring can often be drawn again. Lines start at the top of the contents;
        // vertical alignment plays no part here.
        _layoutLines(r.width(), &p);
        return;
    }
    QLabel::paintEvent(event);
}
