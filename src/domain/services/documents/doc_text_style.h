#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>

// How a run of document text looks. Sizes are in points; documents are laid out in points.
struct DocTextStyle
{
    qreal size = 9.5;
    bool heading = false; // heading family for titles and figures, body family otherwise
    bool bold = false;
    bool italic = false;
    QColor color = QColor(0x21, 0x21, 0x21);

    DocTextStyle withSize(qreal s) const
    {
        DocTextStyle c = *this;
        c.size = s;
        return c;
    }
    DocTextStyle asBold(bool b = true) const
    {
        DocTextStyle c = *this;
        c.bold = b;
        return c;
    }
    DocTextStyle asItalic(bool i = true) const
    {
        DocTextStyle c = *this;
        c.italic = i;
        return c;
    }
    DocTextStyle asHeading(bool h = true) const
    {
        DocTextStyle c = *this;
        c.heading = h;
        return c;
    }
    DocTextStyle withColor(const QColor &col) const
    {
        DocTextStyle c = *this;
        c.color = col;
        return c;
    }

    // The font to paint with. `scale` is the painter's scale from points to device units: the
    // point size is divided by it so that text keeps its size in points on any device.
    QFont font(qreal scale = 1.0) const;
    // Metrics in points, the same on every device.
    const QFontMetricsF &metrics() const;
};
