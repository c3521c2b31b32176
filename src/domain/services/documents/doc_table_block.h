#pragma once

#include "domain/services/documents/doc_block.h"

#include <QList>

// A table of cells (any blocks) in columns sized by weight. It breaks between rows; each part
// after a break starts with the header row again when `repeatHeader` is set.
class DocTableBlock final : public DocBlock
{
public:
    struct Look
    {
        QList<qreal> columnWeights;
        bool grid = true; // lines on every side and between all cells
        bool rowRules = false; // without a grid: a line under the header and each row
        QColor lineColor = QColor(0xBD, 0xBD, 0xBD);
        qreal lineWidth = 0.5;
        QColor headerFill = QColor(0xEE, 0xEE, 0xEE);
        qreal padding = 5;
        bool repeatHeader = true;
    };
    using Row = QList<DocBlockPtr>;

    DocTableBlock(Look look, Row header, QList<Row> rows);
    static std::shared_ptr<DocTableBlock> make(Look look, Row header, QList<Row> rows);

    qreal height(qreal width) const override;
    void paint(DocPage &page, const QRectF &rect) const override;
    DocSplit split(qreal width, qreal available, bool force) const override;

private:
    QList<qreal> _columnWidths(qreal width) const;
    qreal _rowHeight(const Row &row, const QList<qreal> &widths) const;
    void _paintRow(
        DocPage &page, const Row &row, const QList<qreal> &widths, qreal x, qreal y, qreal h) const;

    Look _look;
    Row _header; // empty: no header row
    QList<Row> _rows;
};
