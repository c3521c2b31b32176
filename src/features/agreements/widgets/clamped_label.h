#pragma once

#include "shared/components/themed_label.h"

// A themed label that wraps onto at most `maxLines` lines and ends the last one in an ellipsis
// when the text goes on; text() keeps the whole text.
class ClampedLabel : public ThemedLabel
{
    Q_OBJECT

public:
    ClampedLabel(const QString &text, TextStyleFactory style, TextRole role, int maxLines,
        QWidget *parent = nullptr);

    int maxLines() const { return _maxLines; }
    // The lines as drawn at `width`, the last one elided when text was left over.
    QStringList shownLines(int width) const;
    // The same for any text and font: what a label of `maxLines` lines shows at `width`.
    static QStringList linesOf(const QString &text, const QFont &font, int maxLines, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _maxLines;
};
