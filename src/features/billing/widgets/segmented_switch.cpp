#include "features/billing/widgets/segmented_switch.h"

#include "shared/components/app_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SegmentedSwitch::SegmentedSwitch(const QStringList &labels, QWidget *parent)
    : TintBox(TextRole::muted, parent)
{
    contentLayout()->setContentsMargins(4, 4, 4, 4);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    for (int i = 0; i < labels.size(); ++i) {
        auto *segment = AppButton::textButton(labels.at(i));
        segment->setObjectName(QStringLiteral("segment%1").arg(i));
        segment->setAutoDefault(false);
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segment->setMinimumWidth(0);
        row->addWidget(segment, 1);
        connect(segment, &QPushButton::clicked, this, [this, i] {
            const bool changed = i != _current;
            setCurrent(i);
            if (changed)
                emit currentChanged(i);
        });
        _segments << segment;
    }
    contentLayout()->addLayout(row);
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
