/*
 * Fills the whole bar first and then draws the one-pixel line over it, taking both colours from
 * the palette at each paint.
 */
#include "app/shell_edge_bar.h"

#include "shared/shell/shell_style.h"

#include <QPainter>

ShellEdgeBar::ShellEdgeBar(Divider divider, QWidget *parent)
    : QWidget(parent)
    , _divider(divider)
{ }

void ShellEdgeBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ShellStyle::surface(this));
    const int y = _divider == Divider::top ? 0 : height() - 1;
    p.fillRect(QRect(0, y, width(), 1), ShellStyle::divider(this));
}
