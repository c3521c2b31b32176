#pragma once

#include "shared/components/themed_label.h"

// Wrapped text of at most `maxLines` lines; text that needs more ends its last line with an
// ellipsis, so the reader sees that there is more.
class LineClampLabel : public ThemedLabel
{
    Q_OBJECT

public:
    LineClampLabel(const QString &text, int maxLines, TextStyleFactory style,
        TextRole role = TextRole::text, QWidget *parent = nullptr);

    // The lines as drawn at this width; the last one ends in "…" when text was left out.
    QStringList shownLines(int width) const;
    bool isClamped(int width) const;

    // The lines such a text shows at `width`, and those lines drawn into `rect` in `style`, for
    // a control that paints its own parts (a card).
    static QStringList linesOf(const QString &text, const QFont &font, int width, int maxLines);
    static void paintLines(
        QPainter &painter, const QRect &rect, const QStringList &lines, const TextStyle &style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _maxLines;
};
