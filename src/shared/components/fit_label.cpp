/*
 * Lets a layout make the label narrower than its text, and picks the type size anew at each paint.
 * The label's own font is never changed, so the text grows back when the width does.
 */
#include "shared/components/fit_label.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

FitLabel::FitLabel(const QString &text, TextStyleFactory style, TextRole role, QWidget *parent)
    : ThemedLabel(text, std::move(style), role, parent)
{
    // Ignored keeps the text's natural width from forcing the layout wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setWordWrap(false);
}

qreal FitLabel::fittedPixelSize() const
{
    QFont f = font();
    qreal size = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    const qreal room = contentsRect().width();
    // Steps down a pixel at a time from the font's own size. At 9 the loop ends without measuring,
    // so very long text can still overrun; a font already smaller than 9 keeps its size.
    while (size > minimumPixelSize) {
        f.setPixelSize(qRound(size));
        if (QFontMetricsF(f).horizontalAdvance(text()) <= room)
            break;
        size -= 1;
    }
    return size;
}

QSize FitLabel::minimumSizeHint() const
{
    return { 0, ThemedLabel::minimumSizeHint().height() };
}

void FitLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(qRound(fittedPixelSize()));
    p.setFont(f);
    p.setPen(resolvedColor());
    p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
