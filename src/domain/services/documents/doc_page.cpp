/*
 * Records drawing operations on a page and replays them later on a painter, so layout needs no
 * paint device. The add methods append to one list, which paint runs through in order and the text
 * queries filter. Text in Indic scripts takes a longer path when painted: visible outlines plus a
 * transparent glyph per character for extraction.
 */
#include "domain/services/documents/doc_page.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

namespace {

// Scripts whose letters the shaper joins into conjuncts and ligatures (the Indic scripts).
bool needsSearchableLayer(const QString &text)
{
    // One such character is enough to send the whole text down the special path. The range test
    // relies on Qt listing these scripts next to each other.
    for (const QChar c : text) {
        const QChar::Script script = c.script();
        if (script >= QChar::Script_Devanagari && script <= QChar::Script_Sinhala)
            return true;
    }
    return false;
}

// Shaped text in a PDF extracts only the glyphs that stand for one character: a conjunct or a
// ligature reads back as nothing. Such text is painted as the shaped outlines, and under them
// each character's own glyph, in order and fully transparent, is what a reader extracts.
void paintShapedText(QPainter &painter, const QPointF &baseline, const QString &text,
    const QFont &font, const QColor &color)
{
    QFont shaped = font;
    // Shaping is switched back on for this copy of the font, since without it the letters would
    // not join.
    shaped.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
    QTextLayout layout(text, shaped, painter.device());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) {
        painter.drawText(baseline, text);
        return;
    }
    // Glyph positions count from the top of the line, while the caller gives the baseline: a
    // baseline at 100 with an ascent of 12 puts the origin at 88.
    const QPointF origin = baseline - QPointF(0, line.ascent());

    QPainterPath outlines;
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // Filled as a path, the shapes carry no text of their own, so they do not add to what is
        // extracted.
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            outlines.addPath(raw.pathForGlyph(glyphs.at(i)).translated(origin + positions.at(i)));
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(outlines);
    painter.restore();

    // One glyph per character from the face that drew it, spread over the drawn width.
    struct Char
    {
        QRawFont raw;
        quint32 glyph;
        qreal advance;
    };
    QList<Char> chars;
    qreal natural = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two QChars and must be looked up as a pair;
        // the index then skips the second half.
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QList<QGlyphRun> runs = line.glyphRuns(i, length);
        const QString piece = text.mid(i, length);
        i += length - 1;
        if (runs.isEmpty())
            continue;
        // The font is asked per character because a fallback font may have drawn part of the line.
        const QRawFont raw = runs.first().rawFont();
        const QList<quint32> glyphs = raw.glyphIndexesForString(piece);
        // Glyph 0 is the font's missing-glyph mark, which stands for no character, so it is left
        // out.
        if (glyphs.isEmpty() || glyphs.first() == 0)
            continue;
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        const qreal advance = advances.isEmpty() ? 0 : advances.first().x();
        chars.append({ raw, glyphs.first(), advance });
        natural += advance;
    }
    // Separate glyphs usually add up to another width than the shaped line. If they sum to 80 and
    // the line is 60 wide, the scale is 0.75 and an advance of 12 moves 9, which keeps a selection
    // over the visible text.
    const qreal scale = natural > 0 ? line.naturalTextWidth() / natural : 1.0;
    QColor invisible = color;
    // Fully transparent, yet still drawn as glyphs, so the text is present without showing.
    invisible.setAlpha(0);
    painter.save();
    painter.setPen(invisible);
    qreal x = baseline.x();
    for (const Char &c : chars) {
        QGlyphRun run;
        run.setRawFont(c.raw);
        run.setGlyphIndexes({ c.glyph });
        run.setPositions({ QPointF(x, baseline.y()) });
        painter.drawGlyphRun(QPointF(), run);
        x += c.advance * scale;
    }
    painter.restore();
}

} // namespace

void DocPage::addText(const QPointF &baseline, const QString &text, const DocTextStyle &style)
{
    // Empty text is not recorded, so texts() and textRuns() do not return it either.
    if (text.isEmpty())
        return;
    Op op { Op::Kind::text, {}, baseline, {}, text, style, style.color };
    _ops.append(op);
}

void DocPage::addFill(const QRectF &rect, const QColor &color, qreal radius)
{
    Op op { Op::Kind::fill, rect, {}, {}, {}, {}, color };
    op.radius = radius;
    _ops.append(op);
}

void DocPage::addFrame(const QRectF &rect, const QColor &color, qreal width, qreal radius)
{
    Op op { Op::Kind::frame, rect, {}, {}, {}, {}, color };
    op.width = width;
    op.radius = radius;
    _ops.append(op);
}

void DocPage::addLine(const QPointF &from, const QPointF &to, const QColor &color, qreal width)
{
    Op op { Op::Kind::line, {}, from, to, {}, {}, color };
    op.width = width;
    _ops.append(op);
}

// Operations are replayed in the order they were added, so later ones cover earlier ones: a fill
// must be added before the text on it. `fontScale` affects only the fonts; positions, rectangles
// and line widths stay as recorded.
void DocPage::paint(QPainter &painter, qreal fontScale) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Op &op : _ops) {
        switch (op.kind) {
        case Op::Kind::text:
            painter.setFont(op.style.font(fontScale));
            painter.setPen(op.color);
            // The scaled font just set on the painter is passed on, so both paths draw at the same
            // size.
            if (needsSearchableLayer(op.text))
                paintShapedText(painter, op.from, op.text, painter.font(), op.color);
            else
                painter.drawText(op.from, op.text);
            break;
        case Op::Kind::fill: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(op.color);
            if (op.radius > 0)
                painter.drawRoundedRect(op.rect, op.radius, op.radius);
            else
                painter.drawRect(op.rect);
            break;
        }
        case Op::Kind::frame: {
            QPen pen(op.color, op.width);
            // Mitred joins keep the corners of a square frame sharp.
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            if (op.radius > 0)
                painter.drawRoundedRect(op.rect, op.radius, op.radius);
            else
                painter.drawRect(op.rect);
            break;
        }
        case Op::Kind::line:
            // Flat caps end the line exactly at its end points instead of reaching past them by
            // half the width.
            painter.setPen(QPen(op.color, op.width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(op.from, op.to);
            break;
        }
    }
    painter.restore();
}

// Returns the texts in the order they were added, which need not be their order down the page.
QStringList DocPage::texts() const
{
    QStringList list;
    for (const Op &op : _ops) {
        if (op.kind == Op::Kind::text)
            list << op.text;
    }
    return list;
}

// `from` is the baseline start that addText was given, not the top left corner of the text.
QList<DocPage::TextRun> DocPage::textRuns() const
{
    QList<TextRun> runs;
    for (const Op &op : _ops) {
        if (op.kind == Op::Kind::text)
            runs.append({ op.text, op.style, op.from });
    }
    return runs;
}
