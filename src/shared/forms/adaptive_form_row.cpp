/*
 * Hands its fields to an AdaptiveLayout with one share of the width each, and answers questions
 * about the arrangement from that layout.
 */
#include "shared/forms/adaptive_form_row.h"

#include "shared/components/adaptive_layout.h"

AdaptiveFormRow::AdaptiveFormRow(Params params, QWidget *parent)
    : QWidget(parent)
{
    _layout = new AdaptiveLayout(this);
    _layout->setBreakpoint(params.breakpoint);
    _layout->setRowSpacing(params.spacing);
    _layout->setColumnSpacing(params.runSpacing);
    _layout->setRowAlignment(Qt::AlignTop);
    // With flexes of { 2 } and three fields, the second having a stretch of 3, the shares are 2, 3
    // and 1.
    for (int i = 0; i < params.children.size(); ++i) {
        QWidget *child = params.children[i];
        int flex = 1;
        if (i < params.flexes.size())
            flex = params.flexes[i];
        else if (child->sizePolicy().horizontalStretch() > 0)
            flex = child->sizePolicy().horizontalStretch();
        // A share of zero or less counts as 1.
        _layout->addWidget(child, qMax(1, flex));
    }
    // An empty row does not stretch to take up spare height.
    if (params.children.isEmpty())
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool AdaptiveFormRow::isRowLayout() const
{
    return _layout->isRow();
}
int AdaptiveFormRow::breakpoint() const
{
    return _layout->breakpoint();
}
int AdaptiveFormRow::flexAt(int index) const
{
    return _layout->flexAt(index);
}
