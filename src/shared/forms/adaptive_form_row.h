#pragma once

#include <QList>
#include <QWidget>

class AdaptiveLayout;

// Fields side by side when the row is at least `breakpoint` wide, stacked below it. In the row
// each field takes its share of the width: its entry in `flexes`, else its own horizontal
// stretch when it has one, else 1. A single field is shown as it is at every width.
class AdaptiveFormRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int defaultBreakpoint = 480;

    struct Params
    {
        QList<QWidget *> children {};
        QList<int> flexes {};
        int spacing = 12;
        int runSpacing = 14;
        int breakpoint = defaultBreakpoint;
    };

    explicit AdaptiveFormRow(Params params, QWidget *parent = nullptr);

    bool isRowLayout() const;
    int breakpoint() const;
    int flexAt(int index) const;

private:
    AdaptiveLayout *_layout;
};
