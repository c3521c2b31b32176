/*
 * Keeps one of several checkable buttons active and lays them out in a row or a stack, depending
 * on the width. Clicks and outside calls both go through setCurrent(), which updates the buttons
 * but emits nothing; the click handler alone emits `currentChanged`.
 */
#include "features/billing/widgets/segmented_switch.h"

#include "shared/components/app_button.h"
#include "shared/components/literal_text.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

SegmentedSwitch::SegmentedSwitch(const QStringList &labels, QWidget *parent)
    : TintBox(TextRole::muted, parent)
{
    contentLayout()->setContentsMargins(4, 4, 4, 4);
    _row = new QHBoxLayout;
    _row->setSpacing(4);
    for (int i = 0; i < labels.size(); ++i) {
        auto *segment = AppButton::textButton(LiteralText::forButton(labels.at(i)));
        segment->setObjectName(QStringLiteral("segment%1").arg(i));
        // Keeps Enter in a dialog from pressing a segment as its default button.
        segment->setAutoDefault(false);
        segment->setCheckable(true);
        // Its label's width must not hold the dialog wide: the row stacks instead.
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        _row->addWidget(segment, 1);
        connect(segment, &QPushButton::clicked, this, [this, i] {
            // Compared before setCurrent() overwrites `_current`. That call is needed even for the
            // active segment, since clicking a checkable button has just unchecked it.
            const bool changed = i != _current;
            setCurrent(i);
            if (changed)
                emit currentChanged(i);
        });
        _segments << segment;
    }
    contentLayout()->addLayout(_row);
    setCurrent(0);
}

void SegmentedSwitch::setCurrent(int index)
{
    _current = index;
    for (int i = 0; i < _segments.size(); ++i) {
        _segments.at(i)->setChecked(i == index);
        _segments.at(i)->setVariant(
            i == index ? AppButton::Variant::filled : AppButton::Variant::text);
    }
}

void SegmentedSwitch::resizeEvent(QResizeEvent *event)
{
    TintBox::resizeEvent(event);
    const QMargins margins = contentLayout()->contentsMargins();
    // With margins of 4, three segments and hints of 80, 90 and 100, the row needs 8 + 8 + 270 =
    // 286 pixels; at 285 it stacks.
    int needed = margins.left() + margins.right() + _row->spacing() * int(_segments.size() - 1);
    for (const AppButton *segment : std::as_const(_segments))
        needed += segment->sizeHint().width();
    const auto direction
        = event->size().width() < needed ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Acts only on a real switch, so ordinary resizes do not trigger another layout pass.
    if (_row->direction() != direction) {
        _row->setDirection(direction);
        updateGeometry();
    }
}
