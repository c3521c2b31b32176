/*
 * Breaks text into lines for a given width, cuts it at a maximum number of lines and draws the
 * result. The helper clamp does the breaking, and measuring, the clamped check and painting all go
 * through it, so the height asked for matches the lines drawn. Nothing is cached: each call lays
 * the text out again from the current text, font and width. The static functions offer the same
 * breaking and drawing to controls that have no label.
 */
#include "shared/components/line_clamp_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace {
struct Clamped
{
    QStringList lines;
    bool cut = false;
};

// Expects a width and a line count of at least 1; the callers raise smaller values.
Clamped clamp(const QString &text, const QFont &font, qreal width, int maxLines)
{
    Clamped out;
    QTextLayout layout(text, font);
    QTextOption option;
    // A word wider than the line is broken inside, so it cannot run past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    // Lays out the whole text, not just maxLines lines, because the number of lines tells whether
    // something is cut. Each line needs its width before the next is created, as that fixes where
    // the next one starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << line;
    }
    layout.endLayout();
    for (qsizetype i = 0; i < lines.size() && i < maxLines; ++i) {
        const QTextLine &line = lines.at(i);
        if (i == maxLines - 1 && lines.size() > maxLines) {
            // Takes everything from this line to the end, with line breaks turned into spaces, so
            // the last line is filled as far as it goes.
            const QString rest = text.mid(line.textStart()).simplified();
            const QString ellipsis = QStringLiteral("…");
            const QFontMetricsF fm(font);
            // Room for the ellipsis even when what is left would fit the line by itself.
            QString shown
                = fm.elidedText(rest, Qt::ElideRight, width - fm.horizontalAdvance(ellipsis));
            // A short rest may come back whole. With a width of 200 and an ellipsis of 12 the rest
            // was held to 188, so the added ellipsis still fits.
            if (!shown.endsWith(ellipsis))
                shown += ellipsis;
            out.lines << shown;
            out.cut = true;
        } else {
            out.lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
    }
    return out;
}
} // namespace

LineClampLabel::LineClampLabel(
    const QString &text, int maxLines, TextStyleFactory style, TextRole role, QWidget *parent)
    : ThemedLabel(text, std::move(style), role, parent)
    , _maxLines(qMax(1, maxLines))
{
    // The width hint is ignored, so a long text cannot force its layout wider; the label wraps
    // into what it gets.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QStringList LineClampLabel::shownLines(int width) const
{
    return linesOf(text(), font(), width, _maxLines);
}

QStringList LineClampLabel::linesOf(const QString &text, const QFont &font, int width, int maxLines)
{
    return clamp(text, font, qMax(1, width), qMax(1, maxLines)).lines;
}

void LineClampLabel::paintLines(
    QPainter &p, const QRect &r, const QStringList &lines, const TextStyle &style)
{
    p.save();
    p.setFont(style.font());
    p.setPen(style.color);
    const qreal lineSpacing = style.lineSpacing();
    const QFontMetricsF fm(style.font());
    // Splits the extra line spacing evenly: spacing 20 with a font height of 16 starts the text 2
    // pixels down.
    const qreal lead = (lineSpacing - fm.height()) / 2;
    qreal y = r.top() + lead;
    for (const QString &line : lines) {
        p.drawText(QRectF(r.left(), y, r.width(), fm.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineSpacing;
    }
    p.restore();
}

bool LineClampLabel::isClamped(int width) const
{
    // Takes the width of the text itself, whereas heightForWidth takes the widget's width and
    // subtracts the margins.
    return clamp(text(), font(), qMax(1, width), _maxLines).cut;
}

int LineClampLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int lines = int(shownLines(width - m.left() - m.right()).size());
    // Rounded up after multiplying: 3 lines at 20.5 need 61.5, so 62. Empty text still keeps one
    // line's height.
    return qCeil(qMax(1, lines) * textStyle().lineSpacing()) + m.top() + m.bottom();
}

QSize LineClampLabel::sizeHint() const
{
    // Asks for the width of the text on one line, with 2 pixels to spare, but at most 420; longer
    // text is measured wrapped at 420.
    const int w = qMin(qCeil(QFontMetricsF(font()).horizontalAdvance(text())) + 2, 420);
    return { w, heightForWidth(w) };
}

QSize LineClampLabel::minimumSizeHint() const
{
    return { 40, qCeil(textStyle().lineSpacing()) };
}

void LineClampLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    TextStyle style = textStyle();
    const QRect r = contentsRect();
    paintLines(p, r, shownLines(r.width()), style);
}
