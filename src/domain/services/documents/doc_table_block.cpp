#include "domain/services/documents/doc_table_block.h"

DocTableBlock::DocTableBlock(Look look, Row header, QList<Row> rows)
    : _look(std::move(look))
    , _header(std::move(header))
    , _rows(std::move(rows))
{ }

std::shared_ptr<DocTableBlock> DocTableBlock::make(Look look, Row header, QList<Row> rows)
{
    return std::make_shared<DocTableBlock>(std::move(look), std::move(header), std::move(rows));
}

QList<qreal> DocTableBlock::_columnWidths(qreal width) const
{
    qreal total = 0;
    for (qreal w : _look.columnWeights)
        total += w;
    QList<qreal> widths;
    for (qreal w : _look.columnWeights)
        widths << (total > 0 ? width * w / total : 0);
    return widths;
}

qreal DocTableBlock::_rowHeight(const Row &row, const QList<qreal> &widths) const
{
    qreal h = 0;
    for (qsizetype c = 0; c < row.size() && c < widths.size(); ++c) {
        if (row[c])
            h = qMax(h, row[c]->height(qMax<qreal>(1, widths[c] - 2 * _look.padding)));
    }
    return h + 2 * _look.padding;
}

qreal DocTableBlock::height(qreal width) const
{
    const QList<qreal> widths = _columnWidths(width);
    qreal h = _header.isEmpty() ? 0 : _rowHeight(_header, widths);
    for (const Row &row : _rows)
        h += _rowHeight(row, widths);
    return h;
}

void DocTableBlock::_paintRow(
    DocPage &page, const Row &row, const QList<qreal> &widths, qreal x, qreal y, qreal h) const
{
    Q_UNUSED(h)
    for (qsizetype c = 0; c < row.size() && c < widths.size(); ++c) {
        if (row[c]) {
            const qreal inner = qMax<qreal>(1, widths[c] - 2 * _look.padding);
            row[c]->paint(
                page, QRectF(x + _look.padding, y + _look.padding, inner, row[c]->height(inner)));
        }
        x += widths[c];
    }
}

void DocTableBlock::paint(DocPage &page, const QRectF &rect) const
{
    const QList<qreal> widths = _columnWidths(rect.width());
    QList<qreal> edges { rect.top() };
    qreal y = rect.top();
    if (!_header.isEmpty()) {
        const qreal h = _rowHeight(_header, widths);
        page.addFill(QRectF(rect.left(), y, rect.width(), h), _look.headerFill);
        _paintRow(page, _header, widths, rect.left(), y, h);
        y += h;
        edges << y;
    }
    for (const Row &row : _rows) {
        const qreal h = _rowHeight(row, widths);
        _paintRow(page, row, widths, rect.left(), y, h);
        y += h;
        edges << y;
    }
    const qreal left = rect.left();
    const qreal right = rect.left() + rect.width();
    if (_look.grid) {
        for (qreal e : edges)
            page.addLine(QPointF(left, e), QPointF(right, e), _look.lineColor, _look.lineWidth);
        qreal x = left;
        page.addLine(QPointF(x, edges.first()), QPointF(x, y), _look.lineColor, _look.lineWidth);
        for (qreal w : widths) {
            x += w;
            page.addLine(
                QPointF(x, edges.first()), QPointF(x, y), _look.lineColor, _look.lineWidth);
        }
    } else if (_look.rowRules) {
        for (qsizetype i = 1; i < edges.size(); ++i)
            page.addLine(QPointF(left, edges[i]), QPointF(right, edges[i]), _look.lineColor,
                _look.lineWidth);
    }
}

DocSplit DocTableBlock::split(qreal width, qreal available, bool force) const
{
    const QList<qreal> widths = _columnWidths(width);
    const qreal headerHeight = _header.isEmpty() ? 0 : _rowHeight(_header, widths);
    qreal used = headerHeight;
    qsizetype n = 0;
    while (n < _rows.size()) {
        const qreal h = _rowHeight(_rows[n], widths);
        if (used + h > available + 0.01)
            break;
        used += h;
        ++n;
    }
    // A header alone at the foot of a page helps nobody: move the table on instead.
    if (n == 0 && !(force))
        return { nullptr, shared_from_this() };
    if (n == 0)
        n = 1;
    if (n >= _rows.size())
        return { shared_from_this(), nullptr };
    const Row tailHeader = _look.repeatHeader ? _header : Row();
    return { make(_look, _header, _rows.mid(0, n)), make(_look, tailHeader, _rows.mid(n)) };
}
