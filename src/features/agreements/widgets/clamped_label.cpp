/*
 * Wraps a text onto a limited number of lines and paints them one by one. Measuring the height and
 * painting both go through shownLines() and so through linesOf(), which keeps the reserved height
 * in step with what is drawn. Nothing is cached: the text is laid out again for each query and
 * each paint.
 */
#include "features/agreements/widgets/clamped_label.h"

#include <QPainter>
#include <QTextLayout>
#include <QtMath>

// A limit below 1 is raised to 1, because linesOf() stops when lines.size() + 1 equals the limit,
// which 0 would never meet.
ClampedLabel::ClampedLabel(
    const QString &text, TextStyleFactory style, TextRole role, int maxLines, QWidget *parent)
    : ThemedLabel(text, std::move(style), role, parent)
    , _maxLines(qMax(1, maxLines))
{
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QStringList ClampedLabel::shownLines(int width) const
{
    return linesOf(text(), font(), _maxLines, width);
}

QStringList ClampedLabel::linesOf(const QString &text, const QFont &f, int maxLines, int width)
{
    const QFontMetricsF fm(f);
    const qreal w = qMax(1, width);
    QStringList lines;
    // One character replaces one, so the positions the layout reports index `flat` directly.
    const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(w);
        // With maxLines 2 the first pass compares 0 + 1 and adds a plain line; the second compares
        // 1 + 1 and ends the loop.
        if (lines.size() + 1 == maxLines) {
            // The last line takes the rest of the text, cut to fit.
            const QString rest = flat.mid(line.textStart());
            lines << fm.elidedText(rest, Qt::ElideRight, w);
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QSize ClampedLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    const int natural = fm.horizontalAdvance(text()) + 2;
    // A text 1000 px wide asks for 420 and the height of its wrapped lines.
    const int w = qMin(natural, 420);
    return { w, heightForWidth(w) };
}

QSize ClampedLabel::minimumSizeHint() const
{
    return { 40, QFontMetrics(font()).height() };
}

int ClampedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int lines = qMax(1, int(shownLines(width - m.left() - m.right()).size()));
    return lines * QFontMetrics(font()).lineSpacing() + m.top() + m.bottom();
}

void ClampedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(resolvedColor());
    const QRect r = contentsRect();
    const QFontMetrics fm(font());
    int y = r.top();
    for (const QString &line : shownLines(r.width())) {
        p.drawText(QRect(r.left(), y, r.width(), fm.height()),
            int(alignment() & Qt::AlignHorizontal_Mask) | Qt::TextSingleLine, line);
        y += fm.lineSpacing();
    }
}
