/*
 * Wraps styled text into lines and draws, measures or splits the result. _lines() does the
 * wrapping: it walks the spans word by word, fills a current line with pieces of one style each,
 * and keeps the finished lines for the last width asked. height(), paint() and split() all read
 * those lines, so they agree on where the text breaks. split() turns the lines back into spans and
 * builds two new blocks from them. No-break spaces stay in the stored text, where they hold words
 * together, and become plain spaces only when text is measured or drawn.
 */
#include "domain/services/documents/doc_text_block.h"

#include "core/utils/export_text.h"

#include <QtMath>

namespace {
constexpr QChar noBreakSpace(0x00A0);

bool breaksLine(QChar c)
{
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r';
}

// Where a word too wide for its line is cut first: after one of these (a no-break space first).
bool isSeparator(QChar c)
{
    return c == noBreakSpace || c == u'-' || c == u'_' || c == u'/' || c == u'\\' || c == u'.'
        || c == u',' || c == u':' || c == u'|' || c == u'@';
}

// How many characters of `word` go on a line `room` wide: up to its last no-break space that
// fits, else its last other separator, else as many as fit; at least one.
qsizetype cutAt(const QString &word, const QFontMetricsF &fm, qreal room)
{
    // Starts at 1, so a single character is taken even where it is wider than the room; otherwise
    // the caller's loop would not move on.
    qsizetype n = 1;
    while (n < word.size() && fm.horizontalAdvance(DocTextBlock::shown(word.left(n + 1))) <= room)
        ++n;
    // A figure parts from its code before anything else.
    for (qsizetype i = n; i > 1; --i) {
        if (word.at(i - 1) == noBreakSpace && i < word.size())
            return i;
    }
    // Cuts after the separator, which stays on the upper line: if 7 characters of "INV-2024/17"
    // fit, the result is 4 and "INV-" goes first; if 9 fit, it is 9 and "INV-2024/" does.
    for (qsizetype i = n; i > 1; --i) {
        if (isSeparator(word.at(i - 1)) && i < word.size())
            return i;
    }
    return n;
}
} // namespace

QString DocTextBlock::shown(const QString &text)
{
    if (!text.contains(noBreakSpace))
        return text;
    QString drawn = text;
    drawn.replace(noBreakSpace, u' ');
    return drawn;
}

DocTextBlock::DocTextBlock(QList<Span> spans, Qt::Alignment alignment, qreal lineSpacing)
    : _spans(std::move(spans))
    , _alignment(alignment)
    , _lineSpacing(lineSpacing)
{
    // Record text reaches documents through here: it may not reorder what follows it.
    for (Span &span : _spans)
        span.text = ExportText::neutralise(span.text);
}

std::shared_ptr<DocTextBlock> DocTextBlock::make(
    const QString &text, const DocTextStyle &style, Qt::Alignment alignment, qreal lineSpacing)
{
    return std::make_shared<DocTextBlock>(QList<Span> { { text, style } }, alignment, lineSpacing);
}

std::shared_ptr<DocTextBlock> DocTextBlock::make(
    QList<Span> spans, Qt::Alignment alignment, qreal lineSpacing)
{
    return std::make_shared<DocTextBlock>(std::move(spans), alignment, lineSpacing);
}

// The returned reference is to the one cached layout, so a call with another width replaces the
// lines it refers to.
const QList<DocTextBlock::Line> &DocTextBlock::_lines(qreal width) const
{
    if (qFuzzyCompare(_cachedWidth, width) && _cachedWidth >= 0)
        return _cachedLines;

    QList<Line> lines;
    Line cur;
    // Tells a line with a word on it from one that holds just leading spaces.
    bool curHasWord = false;
    int lastSpan = 0;

    auto takeMetrics = [&](int span) {
        const QFontMetricsF &fm = _spans[span].style.metrics();
        cur.ascent = qMax(cur.ascent, fm.ascent());
        cur.descent = qMax(cur.descent, fm.descent());
    };
    // Adds text to the line, extending the last piece when the style is the same. Widths measured
    // separately are summed, which relies on DocTextStyle turning kerning off and asking for
    // unshaped text.
    auto append = [&](const QString &text, int span) {
        const qreal w = _spans[span].style.metrics().horizontalAdvance(shown(text));
        if (!cur.pieces.isEmpty() && cur.pieces.last().span == span) {
            cur.pieces.last().text += text;
            cur.pieces.last().width += w;
        } else {
            cur.pieces.append({ text, span, w });
        }
        cur.width += w;
        takeMetrics(span);
    };
    // Closes the current line and starts a fresh one. `span` is where the text stands at the
    // break; its style counts towards the line's height even if none of its text is on the line.
    auto finish = [&](int span) {
        // Spaces at a break are not drawn and take no width.
        while (!cur.pieces.isEmpty()) {
            Piece &last = cur.pieces.last();
            qsizetype end = last.text.size();
            while (end > 0 && last.text.at(end - 1) == u' ')
                --end;
            if (end == last.text.size())
                break;
            cur.width -= last.width;
            last.text.truncate(end);
            last.width = _spans[last.span].style.metrics().horizontalAdvance(shown(last.text));
            cur.width += last.width;
            if (!last.text.isEmpty())
                break;
            // The piece was nothing but spaces, so it goes and the one before it is trimmed in
            // turn.
            cur.pieces.removeLast();
        }
        // An empty line takes its height from `span` alone, not from the spaces just removed.
        if (cur.pieces.isEmpty()) {
            cur.span = span;
            cur.ascent = cur.descent = 0;
        }
        takeMetrics(span);
        cur.height = (cur.ascent + cur.descent) * _lineSpacing;
        lines.append(cur);
        cur = Line();
        curHasWord = false;
    };

    for (int s = 0; s < _spans.size(); ++s) {
        const QString &text = _spans[s].text;
        const QFontMetricsF &fm = _spans[s].style.metrics();
        lastSpan = s;
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text.at(i);
            if (c == u'\n') {
                finish(s);
                ++i;
                continue;
            }
            // Tabs count as one space and carriage returns vanish, so "\r\n" makes a single break.
            // Runs of spaces within a line are kept.
            if (c == u' ' || c == u'\t' || c == u'\r') {
                if (c != u'\r')
                    append(QStringLiteral(" "), s);
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < text.size() && !breaksLine(text.at(j)))
                ++j;
            QString word = text.mid(i, j - i);
            i = j;
            qreal w = fm.horizontalAdvance(shown(word));
            if (curHasWord && cur.width + w > width + 0.01)
                finish(s);
            // Only a word wider than the whole column is cut.
            while (w > width - cur.width + 0.01 && word.size() > 1) {
                // Starts the word on a fresh line first; the loop then tests again, and a word
                // that fits there is left whole.
                if (cur.width > 0) {
                    finish(s);
                    continue;
                }
                const qsizetype n = cutAt(word, fm, width + 0.01);
                QString head = word.left(n);
                // A no-break space where the word is cut ends the line like a space.
                if (head.endsWith(noBreakSpace))
                    head.chop(1);
                append(head, s);
                // The rest is never empty, since the whole word did not fit, and it may share its
                // line with the words that follow.
                word = word.mid(n);
                curHasWord = true;
                finish(s);
                w = fm.horizontalAdvance(shown(word));
            }
            append(word, s);
            curHasWord = true;
        }
    }
    // Empty text still gives one line, so it has a height. A final "\n" adds no empty line: "a\n"
    // is one line, "a\n\n" is two.
    if (!cur.pieces.isEmpty() || lines.isEmpty() || curHasWord)
        finish(lastSpan);

    _cachedWidth = width;
    _cachedLines = std::move(lines);
    return _cachedLines;
}

qreal DocTextBlock::height(qreal width) const
{
    // _lines() needs at least one span, as it reads the style of span 0 even when there is no
    // text.
    if (_spans.isEmpty())
        return 0;
    qreal h = 0;
    for (const Line &line : _lines(width))
        h += line.height;
    return h;
}

void DocTextBlock::paint(DocPage &page, const QRectF &rect) const
{
    if (_spans.isEmpty())
        return;
    qreal y = rect.top();
    for (const Line &line : _lines(rect.width())) {
        // The room added by the line spacing is halved above and below: with ascent 9, descent 3
        // and spacing 1.15 the line is 13.8 high and its baseline 0.9 + 9 below its top. All
        // pieces share it, whatever their sizes.
        const qreal baseline = y + (line.height - line.ascent - line.descent) / 2 + line.ascent;
        qreal x = rect.left();
        if (_alignment & Qt::AlignRight)
            x = rect.right() - line.width;
        else if (_alignment & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - line.width) / 2;
        for (const Piece &piece : line.pieces) {
            page.addText(QPointF(x, baseline), shown(piece.text), _spans[piece.span].style);
            x += piece.width;
        }
        y += line.height;
    }
}

// Rebuilds spans from finished lines with "\n" between them, so a part laid out again at the same
// width keeps its breaks. At another width those breaks would stay, being hard ones now.
QList<DocTextBlock::Span> DocTextBlock::_spansOf(
    const QList<Line> &lines, qsizetype from, qsizetype to, const QList<Span> &spans)
{
    QList<Span> result;
    for (qsizetype i = from; i < to; ++i) {
        const Line &line = lines[i];
        // An empty span keeps the style, and so the height, of a blank line.
        if (line.pieces.isEmpty())
            result.append({ QString(), spans[line.span].style });
        for (const Piece &piece : line.pieces)
            result.append({ piece.text, spans[piece.span].style });
        if (i + 1 < to)
            result.last().text += u'\n';
    }
    return result;
}

DocSplit DocTextBlock::split(qreal width, qreal available, bool force) const
{
    const QList<Line> &lines = _lines(width);
    qsizetype n = 0;
    qreal h = 0;
    while (n < lines.size() && h + lines[n].height <= available + 0.01) {
        h += lines[n].height;
        ++n;
    }
    // Forcing takes one line even if it is too tall. This comes before the next test so that a
    // block of a single line is returned whole.
    if (n == 0 && force)
        n = 1;
    if (n >= lines.size())
        return { shared_from_this(), nullptr };
    if (n == 0)
        return { nullptr, shared_from_this() };
    return { make(_spansOf(lines, 0, n, _spans), _alignment, _lineSpacing),
        make(_spansOf(lines, n, lines.size(), _spans), _alignment, _lineSpacing) };
}

// Measured once, as the spans do not change after construction. A word running across two spans
// counts as two, just as _lines() may break between them.
qreal DocTextBlock::minimumWidth() const
{
    if (_minimumWidth >= 0)
        return _minimumWidth;
    qreal widest = 0;
    for (const Span &span : _spans) {
        const QFontMetricsF &fm = span.style.metrics();
        const QString &text = span.text;
        qsizetype i = 0;
        while (i < text.size()) {
            if (breaksLine(text.at(i))) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < text.size() && !breaksLine(text.at(j)))
                ++j;
            widest = qMax(widest, fm.horizontalAdvance(shown(text.mid(i, j - i))));
            i = j;
        }
    }
    _minimumWidth = widest;
    return widest;
}
