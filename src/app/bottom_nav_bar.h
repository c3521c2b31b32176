#pragma once

#include "app/shell_edge_bar.h"

#include <functional>

// The bottom bar of a narrow owner view: one button per main destination, the current one
// marked.
class BottomNavBar final : public ShellEdgeBar
{
public:
    BottomNavBar(const QString &currentRoute, std::function<void(const QString &)> onNavigate,
        QWidget *parent);
};
