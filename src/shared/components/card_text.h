#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>
#include <utility>

class QWidget;

// What the cards that paint their own texts share: a line cut to a width, one line drawn as a
// label draws it, and a column's height shared between two lines.
namespace CardText {

inline constexpr auto flags = Qt::AlignLeft | Qt::AlignVCenter;

// QFontMetrics(font).elidedText(text, Qt::ElideRight, width): a line that fits comes back whole,
// measured from the kept shaping of drawText.
QString elided(const QFont &font, const QString &text, int width);

// The same pixels as p.drawText(rect, flags, text) with the painter's font and pen, but the text
// is shaped once and kept (a few thousand lines, least recently used first out): shaping is most
// of what drawing a line costs, and a list repaints the same lines on every scroll. Flags and
// texts the keeping does not cover (wrapping, mnemonics, tabs expanded, right aligned, right to
// left, more than one line, fonts sized in points) are drawn by drawText itself.
void drawText(QPainter &p, const QRect &rect, int flags, const QString &text);

// QFontMetrics(font).horizontalAdvance(text), from the same kept shaping.
int advance(const QFont &font, const QString &text);

// What a label asks for with this text, QFontMetrics(font).boundingRect(QRect(0, 0, 2000, 2000),
// Qt::AlignLeft, text).size(), from the same kept shaping as drawText.
QSize textSize(const QFont &font, const QString &text);

// The size a layout gives `widget` (its hint within its least and largest sizes), also for a
// widget that stands in no window, which a layout item would count as empty.
QSize hintOf(const QWidget &widget);

inline void drawLine(
    QPainter &p, const QRect &rect, const QFont &font, const QColor &colour, const QString &text)
{
    p.setFont(font);
    p.setPen(colour);
    drawText(p, rect, int(flags) | Qt::TextSingleLine, text);
}

// How a column of `height` shares itself between two lines `gap` apart: evenly, but never below
// what either asks for.
inline std::pair<int, int> share(int height, int gap, int first, int second)
{
    const int room = height - gap;
    int a = (room + 1) / 2;
    int b = room - a;
    if (a < first) {
        a = first;
        b = room - a;
    } else if (b < second) {
        b = second;
        a = room - b;
    }
    return { a, b };
}

} // namespace CardText
