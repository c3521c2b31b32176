#pragma once

#include "domain/services/documents/doc_block.h"

#include <QList>
#include <QMarginsF>
#include <optional>

// A table of cells (any blocks) in columns sized by weight, each column no narrower than the
// widest word of its cells (an amount with its currency, a receipt number) while the table has
// room for them all. It breaks between rows; each part after a break starts with the header row
// again when `repeatHeader` is set.
//
// The parts of a table cut at page breaks share its rows and their measured heights, so laying
// out a long table costs the same per row however many pages it runs over.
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
        std::optional<QMarginsF> cellPadding {}; // per side; `padding` on every side when none
        bool repeatHeader = true;
    };
    using Row = QList<DocBlockPtr>;

    DocTableBlock(Look look, Row header, QList<Row> rows);
    static std::shared_ptr<DocTableBlock> make(Look look, Row header, QList<Row> rows);

    qreal height(qreal width) const override;
    void paint(DocPage &page, const QRectF &rect) const override;
    DocSplit split(qreal width, qreal available, bool force) const override;
    qreal minimumWidth() const override;

    // The body rows this part holds.
    qsizetype rowCount() const { return _end - _begin; }

private:
    struct Body;
    DocTableBlock(std::shared_ptr<const Look> look, Row header, std::shared_ptr<Body> body,
        qsizetype begin, qsizetype end);

    QMarginsF _padding() const;
    QList<qreal> _columnWidths(qreal width) const;
    // Per column, the widest word of its header and of every body row, with the padding.
    const QList<qreal> &_leastWidths() const;
    qreal _rowHeight(const Row &row, const QList<qreal> &widths) const;
    // Running sums of the body rows' heights at this width: entry i is the height of rows < i.
    const QList<qreal> &_offsets(qreal width) const;
    void _paintRow(
        DocPage &page, const Row &row, const QList<qreal> &widths, qreal x, qreal y, qreal h) const;

    std::shared_ptr<const Look> _look;
    Row _header; // empty: no header row
    std::shared_ptr<Body> _body;
    qsizetype _begin = 0;
    qsizetype _end = 0;
};
