#pragma once

#include <QLayout>
#include <QList>
#include <QRect>

// Lays items out in lines that wrap when the width runs out; each line is aligned to the
// layout's horizontal alignment (right-aligned by default, as dialog actions are).
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8, int lineSpacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }

    // Number of lines in the last geometry.
    int lineCount() const { return _lines; }

    // The flow of boxes as the layout places its items, for a control that places its own parts
    // (a card): each box (of its size) moves into its line from `left`, `top` across `width`,
    // centred in the height of its line and at most `width` wide, the lines aligned by
    // `alignment`. Returns the height the lines take.
    static int flow(QList<QRect> &boxes, int left, int top, int width, int spacing,
        int lineSpacing, Qt::Alignment alignment = Qt::AlignLeft, int *lineCount = nullptr);

private:
    int _layout(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _spacing;
    int _lineSpacing;
    mutable int _lines = 0;
};
