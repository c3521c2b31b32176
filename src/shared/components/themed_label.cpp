#include "shared/components/themed_label.h"

#include "shared/theme/theme_controller.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

ThemedLabel::ThemedLabel(
    const QString &text, TextStyleFactory style, TextRole role, QWidget *parent)
    : QLabel(text, parent)
    , _style(std::move(style))
    , _role(role)
{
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

void ThemedLabel::_refresh()
{
    _heightForWidth = {};
    const TextStyle style = textStyle();
    setFont(style.font());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, style.color);
    p.setColor(QPalette::Text, style.color);
    setPalette(p);
    updateGeometry();
    update();
}

bool ThemedLabel::_customLines() const
{
    return wordWrap() && !_elide && textStyle().lineHeight.has_value() && !text().isEmpty();
}

qreal ThemedLabel::_layoutLines(qreal width, QPainter *painter) const
{
    const TextStyle style = textStyle();
    const QFont f = style.font();
    const qreal lineSpacing = style.lineSpacing();
    const QFontMetricsF fm(f);
    const qreal lead = (lineSpacing - fm.height()) / 2;
    qreal y = 0;
    const QStringList paragraphs = text().split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, f);
        QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QTextLine> lines;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y + lead));
            y += lineSpacing;
        }
        layout.endLayout();
        if (painter)
            layout.draw(painter, QPointF(0, 0));
    }
    return y;
}

QSize ThemedLabel::sizeHint() const
{
    if (_elide) {
        const QFontMetrics fm(font());
        return { fm.horizontalAdvance(text()) + 2, fm.height() };
    }
    if (_customLines()) {
        const QFontMetricsF fm(font());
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
        HeightForWidth &known = _heightForWidth;
        if (known.width == width && known.margins == m && known.text == text()
            && known.font == font())
            return known.height;
        known = { width, text(), font(), m,
            qCeil(_layoutLines(qMax(1, width - m.left() - m.right()), nullptr)) + m.top()
                + m.bottom() };
        return known.height;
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
        const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, r.width());
        p.drawText(r, int(alignment()) | Qt::TextSingleLine, shown);
        return;
    }
    if (_customLines()) {
        QPainter p(this);
        p.setPen(resolvedColor());
        const QRect r = contentsRect();
        p.translate(r.topLeft());
        _layoutLines(r.width(), &p);
        return;
    }
    QLabel::paintEvent(event);
}
