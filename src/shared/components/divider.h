#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A one-pixel line across its width between the parts of a card, a box or a form: the theme's
// divider colour unless a fixed colour is set, with an optional clear space above and below.
class Divider final : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    // The clear space on either side of the line.
    void setMargin(int margin);

    // The line drawn into `line` (one pixel high) by a control that paints its own parts (a
    // card): the theme's divider colour unless `color` is valid.
    static void paint(QPainter &painter, const QRect &line, const QColor &color = {});

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _color; // invalid: the theme's divider colour
    int _margin = 0;
};
