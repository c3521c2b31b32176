#pragma once

#include "domain/services/documents/doc_block.h"

#include <QList>

// A paragraph of styled runs, wrapped at spaces to the width it is given ("\n" breaks a line).
// A no-break space (U+00A0) joins its neighbours into one word and is drawn as a space. A word
// wider than the whole width is cut: after its last separator that fits (a no-break space, "-",
// "_", "/" and the like), or else where it reaches the edge. It can break between lines at a page
// end.
class DocTextBlock final : public DocBlock
{
public:
    struct Span
    {
        QString text;
        DocTextStyle style;
    };

    DocTextBlock(
        QList<Span> spans, Qt::Alignment alignment = Qt::AlignLeft, qreal lineSpacing = 1.15);

    static std::shared_ptr<DocTextBlock> make(const QString &text, const DocTextStyle &style,
        Qt::Alignment alignment = Qt::AlignLeft, qreal lineSpacing = 1.15);
    static std::shared_ptr<DocTextBlock> make(
        QList<Span> spans, Qt::Alignment alignment = Qt::AlignLeft, qreal lineSpacing = 1.15);

    qreal height(qreal width) const override;
    void paint(DocPage &page, const QRectF &rect) const override;
    DocSplit split(qreal width, qreal available, bool force) const override;
    qreal minimumWidth() const override;

    // The text as drawn: no-break spaces become spaces.
    static QString shown(const QString &text);

private:
    struct Piece
    {
        QString text;
        int span = 0;
        qreal width = 0;
    };
    struct Line
    {
        QList<Piece> pieces;
        qreal width = 0;
        qreal ascent = 0;
        qreal descent = 0;
        qreal height = 0;
        int span = 0; // style of an empty line
    };

    const QList<Line> &_lines(qreal width) const;
    static QList<Span> _spansOf(
        const QList<Line> &lines, qsizetype from, qsizetype to, const QList<Span> &spans);

    QList<Span> _spans;
    Qt::Alignment _alignment;
    qreal _lineSpacing;
    mutable qreal _cachedWidth = -1;
    mutable QList<Line> _cachedLines;
    mutable qreal _minimumWidth = -1;
};
