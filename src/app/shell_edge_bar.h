#pragma once

#include <QWidget>

// A bar across the frame (the header, or the bottom bar of a narrow owner view): surface colour
// with a divider line on the side that faces the content.
class ShellEdgeBar : public QWidget
{
public:
    enum class Divider { top, bottom };

    ShellEdgeBar(Divider divider, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Divider _divider;
};
