#pragma once

#include "navigation/drawer_items.h"
#include "navigation/sidebar_mode.h"

#include <QAbstractButton>
#include <QColor>

// One destination row of the sidebar, painted: the icon box, the label in pages mode and the
// optional sync badge.
class SidebarNavItem : public QAbstractButton
{
    Q_OBJECT
public:
    struct Badge
    {
        enum class Kind { none, dot, pill };
        Kind kind = Kind::none;
        QString text;
        QColor fill;
        QColor textColor;

        bool operator==(const Badge &) const = default;
    };

    SidebarNavItem(const DrawerItem &item, SidebarMode mode, bool active, const Badge &badge,
        QWidget *parent = nullptr);

    const DrawerItem &item() const { return _item; }
    bool isActive() const { return _active; }
    const Badge &badge() const { return _badge; }
    void setBadge(const Badge &badge);

    // Shorter rows for short windows.
    void setCompact(bool compact);
    bool isCompact() const { return _compact; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    DrawerItem _item;
    SidebarMode _mode;
    bool _active;
    Badge _badge;
    bool _hovered = false;
    bool _compact = false;
};
