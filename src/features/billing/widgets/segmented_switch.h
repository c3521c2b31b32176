#pragma once

#include "shared/components/tint_box.h"

#include <QList>
#include <QStringList>

class AppButton;
class QBoxLayout;

// A row of segments of which one is active (filled with the primary colour, its label white). Too
// narrow for their labels, the segments stand one above the other.
class SegmentedSwitch : public TintBox
{
    Q_OBJECT

public:
    explicit SegmentedSwitch(const QStringList &labels, QWidget *parent = nullptr);

    int current() const { return _current; }
    void setCurrent(int index);
    AppButton *segment(int index) const { return _segments.at(index); }

signals:
    // Only for a change the user made.
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *_row = nullptr;
    QList<AppButton *> _segments;
    int _current = 0;
};
