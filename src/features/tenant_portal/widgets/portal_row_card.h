#pragma once

#include "shared/components/app_card.h"

#include <functional>

class ThemedLabel;

// A card of the portal's lists: a leading mark with a title and a line under it, and a block at
// the end (an amount, a status, an action). From 440 pixels of card width the block stands
// beside the texts; narrower it goes under them, starting where they start.
class PortalRowCard : public AppCard
{
    Q_OBJECT

public:
    static constexpr int breakpoint = 440;

protected:
    struct Row
    {
        QWidget *mark = nullptr;
        ThemedLabel *title = nullptr;
        ThemedLabel *line = nullptr;
        QWidget *trailing = nullptr; // with a layout of its own
    };

    explicit PortalRowCard(QWidget *parent = nullptr);

    // Lays the row out; `onModeChanged` hears whether the block stands beside the texts.
    void setRow(Row row, std::function<void(bool beside)> onModeChanged = {});
};
