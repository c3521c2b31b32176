#include "domain/services/documents/doc_page.h"

#include <QPainter>
#include <QPainterPath>

void DocPage::addText(const QPointF &baseline, const QString &text, const DocTextStyle &style)
{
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

void DocPage::paint(QPainter &painter, qreal fontScale) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Op &op : _ops) {
        switch (op.kind) {
        case Op::Kind::text:
            painter.setFont(op.style.font(fontScale));
            painter.setPen(op.color);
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
            painter.setPen(QPen(op.color, op.width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(op.from, op.to);
            break;
        }
    }
    painter.restore();
}

QStringList DocPage::texts() const
{
    QStringList list;
    for (const Op &op : _ops) {
        if (op.kind == Op::Kind::text)
            list << op.text;
    }
    return list;
}

QList<DocPage::TextRun> DocPage::textRuns() const
{
    QList<TextRun> runs;
    for (const Op &op : _ops) {
        if (op.kind == Op::Kind::text)
            runs.append({ op.text, op.style, op.from });
    }
    return runs;
}
