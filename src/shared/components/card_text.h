#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>
#include <utility>

// What the cards that paint their own texts share: a line cut to a width, one line drawn as a
// label draws it, and a column's height shared between two lines.
namespace CardText {

inline constexpr auto flags = Qt::AlignLeft | Qt::AlignVCenter;

inline QString elided(const QFont &font, const QString &text, int width)
{
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

inline void drawLine(
    QPainter &p, const QRect &rect, const QFont &font, const QColor &colour, const QString &text)
{
    p.setFont(font);
    p.setPen(colour);
    p.drawText(rect, int(flags) | Qt::TextSingleLine, text);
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
