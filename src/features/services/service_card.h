#pragma once

#include "domain/entities/custom_service.h"
#include "shared/components/app_card.h"

#include <functional>

class QMenu;
class QToolButton;

// One catalogue service: its icon, name and description with the card menu, the cost with the
// interval and status chips, and how many units use it.
class ServiceCard : public AppCard
{
    Q_OBJECT

public:
    static constexpr int surfaceHeight = 180;

    struct Params
    {
        CustomService service {};
        int unitCount = 0;
        std::function<void()> onEdit {};
        std::function<void()> onToggle {};
        std::function<void()> onDelete {};
    };

    explicit ServiceCard(Params params, QWidget *parent = nullptr);

    const CustomService &service() const { return _service; }
    // The card menu: "Edit", "Deactivate" or "Activate", "Delete".
    QMenu *menu() const { return _menu; }
    static QString unitsText(int unitCount);

private:
    QWidget *_buildTop(const Params &params);
    QWidget *_buildCost();
    QWidget *_buildFooter(const Params &params);

    CustomService _service;
    QMenu *_menu = nullptr;
    QToolButton *_menuButton = nullptr;
};
