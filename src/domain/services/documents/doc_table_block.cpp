/*
 * Lays out a table whose parts, cut at page breaks, are windows [_begin, _end) onto one shared
 * list of rows. Column widths come from the weights and the least widths of the cells; row heights
 * follow from those and are kept as running sums, from which height(), paint() and split() read.
 * Both measurements live in the shared body, so a part made by split() finds them ready as long as
 * the width stays the same. Rows are not changed after construction, and nothing here would
 * refresh the measurements if they were.
 */
#include "domain/services/documents/doc_table_block.h"

#include <algorithm>

struct DocTableBlock::Body
{
    QList<Row> rows;
    // Measured once per width, for all rows.
    qreal width = -1;
    QList<qreal> offsets;
    QList<qreal> least; // of the whole table, header included; empty until asked
};

DocTableBlock::DocTableBlock(Look look, Row header, QList<Row> rows)
    : _look(std::make_shared<const Look>(std::move(look)))
    , _header(std::move(header))
    , _body(std::make_shared<Body>())
{
    _body->rows = std::move(rows);
    _end = _body->rows.size();
}

DocTableBlock::DocTableBlock(std::shared_ptr<const Look> look, Row header,
    std::shared_ptr<Body> body, qsizetype begin, qsizetype end)
    : _look(std::move(look))
    , _header(std::move(header))
    , _body(std::move(body))
    , _begin(begin)
    , _end(end)
{ }

std::shared_ptr<DocTableBlock> DocTableBlock::make(Look look, Row header, QList<Row> rows)
{
    return std::make_shared<DocTableBlock>(std::move(look), std::move(header), std::move(rows));
}

QMarginsF DocTableBlock::_padding() const
{
    if (_look->cellPadding)
        return *_look->cellPadding;
    const qreal p = _look->padding;
    return QMarginsF(p, p, p, p);
}

QList<qreal> DocTableBlock::_columnWidths(qreal width) const
{
    return shareWidth(_look->columnWeights, _leastWidths(), width);
}

// Looks at all rows of the body, not just this part's, so the columns keep their widths from page
// to page. split() measures before it makes a tail, so a tail without a header still finds the
// header's words counted in.
const QList<qreal> &DocTableBlock::_leastWidths() const
{
    Body &body = *_body;
    if (!body.least.isEmpty() || _look->columnWeights.isEmpty())
        return body.least;
    const QMarginsF pad = _padding();
    QList<qreal> least(_look->columnWeights.size(), 0);
    const auto take = [&least](const Row &row) {
        // Rows may be shorter or longer than the list of weights: missing and null cells count for
        // nothing, and cells beyond the last column are ignored.
        for (qsizetype c = 0; c < row.size() && c < least.size(); ++c) {
            if (row[c])
                least[c] = qMax(least[c], row[c]->minimumWidth());
        }
    };
    // The header of every part is the first part's, or none.
    take(_header);
    for (const Row &row : body.rows)
        take(row);
    for (qreal &w : least)
        w += pad.left() + pad.right();
    body.least = least;
    return body.least;
}

qreal DocTableBlock::minimumWidth() const
{
    qreal total = 0;
    for (qreal w : _leastWidths())
        total += w;
    return total;
}

qreal DocTableBlock::_rowHeight(const Row &row, const QList<qreal> &widths) const
{
    const QMarginsF pad = _padding();
    qreal h = 0;
    for (qsizetype c = 0; c < row.size() && c < widths.size(); ++c) {
        // The floor of 1 keeps the width given to a cell positive when the padding uses up the
        // column. _paintRow() must work out the same inner width, or cells would wrap differently
        // from how they were measured.
        if (row[c])
            h = qMax(h, row[c]->height(qMax<qreal>(1, widths[c] - pad.left() - pad.right())));
    }
    return h + pad.top() + pad.bottom();
}

// Rows of 20, 30 and 20 give 0, 20, 50, 70, one entry more than there are rows. The sums are kept
// for one width at a time, and the reference points into the shared body, so a call with another
// width rewrites what it refers to.
const QList<qreal> &DocTableBlock::_offsets(qreal width) const
{
    Body &body = *_body;
    if (body.width < 0 || !qFuzzyCompare(body.width, width)) {
        const QList<qreal> widths = _columnWidths(width);
        body.offsets.clear();
        body.offsets.reserve(body.rows.size() + 1);
        qreal y = 0;
        body.offsets << y;
        for (const Row &row : body.rows) {
            y += _rowHeight(row, widths);
            body.offsets << y;
        }
        body.width = width;
    }
    return body.offsets;
}

qreal DocTableBlock::height(qreal width) const
{
    const QList<qreal> &offsets = _offsets(width);
    const qreal header = _header.isEmpty() ? 0 : _rowHeight(_header, _columnWidths(width));
    // The difference of two sums is the height of this part's rows; the header is added apart
    // because it is not in the sums and a tail may have none.
    return header + offsets[_end] - offsets[_begin];
}

void DocTableBlock::_paintRow(
    DocPage &page, const Row &row, const QList<qreal> &widths, qreal x, qreal y, qreal h) const
{
    Q_UNUSED(h)
    const QMarginsF pad = _padding();
    for (qsizetype c = 0; c < row.size() && c < widths.size(); ++c) {
        if (row[c]) {
            const qreal inner = qMax<qreal>(1, widths[c] - pad.left() - pad.right());
            // A cell gets its own height, not the row's, so shorter cells sit at the top of the
            // row.
            row[c]->paint(
                page, QRectF(x + pad.left(), y + pad.top(), inner, row[c]->height(inner)));
        }
        x += widths[c];
    }
}

void DocTableBlock::paint(DocPage &page, const QRectF &rect) const
{
    const QList<qreal> widths = _columnWidths(rect.width());
    const QList<qreal> &offsets = _offsets(rect.width());
    // Collects the y of each horizontal border: the top, the foot of the header and the foot of
    // each row.
    QList<qreal> edges { rect.top() };
    qreal y = rect.top();
    if (!_header.isEmpty()) {
        const qreal h = _rowHeight(_header, widths);
        // The fill goes in before the header's text because the page replays its steps in order,
        // and a later fill would cover the words.
        page.addFill(QRectF(rect.left(), y, rect.width(), h), _look->headerFill);
        _paintRow(page, _header, widths, rect.left(), y, h);
        y += h;
        edges << y;
    }
    for (qsizetype i = _begin; i < _end; ++i) {
        const qreal h = offsets[i + 1] - offsets[i];
        _paintRow(page, _body->rows[i], widths, rect.left(), y, h);
        y += h;
        edges << y;
    }
    const qreal left = rect.left();
    const qreal right = rect.left() + rect.width();
    if (_look->grid) {
        for (qreal e : edges)
            page.addLine(QPointF(left, e), QPointF(right, e), _look->lineColor, _look->lineWidth);
        qreal x = left;
        page.addLine(QPointF(x, edges.first()), QPointF(x, y), _look->lineColor, _look->lineWidth);
        for (qreal w : widths) {
            x += w;
            page.addLine(
                QPointF(x, edges.first()), QPointF(x, y), _look->lineColor, _look->lineWidth);
        }
    } else if (_look->rowRules) {
        // Starts at 1 to leave out the line along the top of the table.
        for (qsizetype i = 1; i < edges.size(); ++i)
            page.addLine(QPointF(left, edges[i]), QPointF(right, edges[i]), _look->lineColor,
                _look->lineWidth);
    }
}

DocSplit DocTableBlock::split(qreal width, qreal available, bool force) const
{
    const QList<qreal> &offsets = _offsets(width);
    const qreal headerHeight = _header.isEmpty() ? 0 : _rowHeight(_header, _columnWidths(width));
    // The last row that still ends within the space: rows [_begin, cut) fit.
    const qreal limit = offsets[_begin] + available - headerHeight + 0.01;
    const auto first = offsets.cbegin() + _begin + 1;
    const auto last = offsets.cbegin() + _end + 1;
    // Finds the first row end beyond the limit. With row ends at 20, 50 and 70, 60 available and a
    // header of 15, the limit is 45.01, the first end beyond it is 50, and one row fits. The 0.01
    // lets a row that fits exactly survive rounding.
    qsizetype cut = _begin + (std::upper_bound(first, last, limit) - first);
    // A header alone at the foot of a page helps nobody: move the table on instead.
    if (cut == _begin && !force)
        return { nullptr, shared_from_this() };
    // When forced, one row is taken even if it is too tall, so the head always makes progress.
    if (cut == _begin)
        cut = _begin + 1;
    // For a part without rows, forcing puts `cut` one past _end, hence >= here; such a part is
    // placed whole.
    if (cut >= _end)
        return { shared_from_this(), nullptr };
    const Row tailHeader = _look->repeatHeader ? _header : Row();
    // Both parts share the look and the body and differ only in header and range. Plain `new` is
    // needed because make_shared cannot reach the private constructor.
    const auto head
        = std::shared_ptr<DocTableBlock>(new DocTableBlock(_look, _header, _body, _begin, cut));
    const auto tail
        = std::shared_ptr<DocTableBlock>(new DocTableBlock(_look, tailHeader, _body, cut, _end));
    return { head, tail };
}
