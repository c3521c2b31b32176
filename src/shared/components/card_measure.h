#pragma once

#include <QLayout>
#include <QLayoutItem>
#include <QWidget>

// What the column of a card that paints its own parts holds: the card's own measure, so that the
// layout around the card (which sets the card's least size from its column) gets the size of
// the painted parts.
class CardMeasure final : public QLayoutItem
{
public:
    explicit CardMeasure(const QWidget &card)
        : _card(card)
    { }

    QSize sizeHint() const override { return inside(_card.sizeHint()); }
    QSize minimumSize() const override { return inside(_card.minimumSizeHint()); }
    QSize maximumSize() const override { return { QWIDGETSIZE_MAX, QWIDGETSIZE_MAX }; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool isEmpty() const override { return false; }
    void setGeometry(const QRect &rect) override { _rect = rect; }
    QRect geometry() const override { return _rect; }

private:
    QSize inside(QSize size) const
    {
        const QMargins m = _card.layout()->contentsMargins();
        return { qMax(0, size.width() - m.left() - m.right()),
            qMax(0, size.height() - m.top() - m.bottom()) };
    }

    const QWidget &_card;
    QRect _rect;
};
