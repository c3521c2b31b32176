/*
 * Arranges the parts a derived card hands over: mark and texts in one block, the trailing widget
 * in another, both in an adaptive layout that switches at the breakpoint. A derived class calls
 * setRow once, with all four widgets set and a layout on the trailing one; a second call would add
 * a second row.
 */
#include "features/tenant_portal/widgets/portal_row_card.h"

#include "shared/components/adaptive_layout.h"
#include "shared/components/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Used both as the space after the mark and in the trailing block's indent, which keeps the two in
// line.
constexpr int markGap = 14;
} // namespace

PortalRowCard::PortalRowCard(QWidget *parent)
    : AppCard(parent)
{ }

void PortalRowCard::setRow(Row row, std::function<void(bool beside)> onModeChanged)
{
    auto *about = new QWidget(this);
    auto *aboutRow = new QHBoxLayout(about);
    aboutRow->setContentsMargins(0, 0, 0, 0);
    aboutRow->setSpacing(markGap);
    row.mark->setParent(about);
    aboutRow->addWidget(row.mark, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    for (ThemedLabel *label : { row.title, row.line }) {
        label->setParent(about);
        label->setWordWrap(true);
        texts->addWidget(label);
    }
    aboutRow->addLayout(texts, 1);

    row.trailing->setParent(this);
    auto *layout = new AdaptiveLayout;
    layout->setBreakpoint(breakpoint);
    layout->setRowSpacing(16);
    layout->setColumnSpacing(12);
    layout->setRowAlignment(Qt::AlignVCenter);
    layout->addWidget(about, 1);
    layout->addWidget(row.trailing, 0, Qt::AlignLeft);
    // The width is read once, so the mark must have its final size by now. A mark 40 wide gives 40
    // + 14 = 54, which is where the texts start.
    const int indent = row.mark->width() + markGap;
    QLayout *trailingLayout = row.trailing->layout();
    layout->onModeChanged = [trailingLayout, indent, onModeChanged](bool beside) {
        trailingLayout->setContentsMargins(beside ? 0 : indent, 0, 0, 0);
        if (onModeChanged)
            onModeChanged(beside);
    };
    // Applies the row margins and lets the derived card align its parts at once, before the layout
    // reports a mode.
    layout->onModeChanged(true);
    contentLayout()->addLayout(layout);
}
