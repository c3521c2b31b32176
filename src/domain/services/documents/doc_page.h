#pragma once

#include "domain/services/documents/doc_text_style.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// One laid-out page: a list of drawing steps in points from the page's top-left corner.
// Painting replays them, so the same page goes to a PDF or a printer without a new layout.
class DocPage
{
public:
    void addText(const QPointF &baseline, const QString &text, const DocTextStyle &style);
    void addFill(const QRectF &rect, const QColor &color, qreal radius = 0);
    void addFrame(const QRectF &rect, const QColor &color, qreal width, qreal radius = 0);
    void addLine(const QPointF &from, const QPointF &to, const QColor &color, qreal width);

    // Paints with one unit of the painter's current coordinates being one point.
    void paint(QPainter &painter, qreal fontScale) const;

    struct TextRun
    {
        QString text;
        DocTextStyle style;
        QPointF baseline;
    };
    // The texts in drawing order, with their looks; for diagnostics and tests.
    QList<TextRun> textRuns() const;
    QStringList texts() const;

private:
    struct Op
    {
        enum class Kind { text, fill, frame, line };
        Kind kind;
        QRectF rect;
        QPointF from, to;
        QString text;
        DocTextStyle style;
        QColor color;
        qreal width = 0;
        qreal radius = 0;
    };
    QList<Op> _ops;
};
