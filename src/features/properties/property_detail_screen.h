#pragma once

#include "domain/entities/building.h"
#include "domain/entities/property.h"
#include "domain/entities/unit.h"
#include "shared/components/pushed_screen.h"

#include <optional>

class AppContext;
class IconButton;
class PropertyViewModel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

// One property, pushed over the frame from its card: a header with its name, type, address and
// two figures (units with their occupancy, the monthly rent of all its units), and two tabs that
// list its units and its buildings, from which units and buildings are added and edited. It
// follows every reload of the property view model; a property that is no longer loaded shows a
// notice with the way back.
class PropertyDetailScreen final : public PushedScreen
{
    Q_OBJECT

public:
    static constexpr int headerBreakpoint = 680;
    static constexpr int narrowBreakpoint = 600;

    // Pushes the screen over `context`'s window.
    static PropertyDetailScreen *open(QWidget *context, AppContext &appContext, QString propertyId);

    PropertyDetailScreen(QWidget *context, AppContext &appContext, QString propertyId);

    const QString &propertyId() const { return _propertyId; }
    QTabBar *tabBar() const { return _tabs; }
    // The property shown; none while it is not (or no longer) loaded.
    std::optional<Property> shownProperty() const { return _property; }
    bool isNarrow() const { return _narrow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    QWidget *_buildPage(const Property &property);
    QWidget *_buildHeader(const Property &property, QWidget *parent);
    QWidget *_buildUnitsTab(const Property &property);
    QWidget *_buildBuildingsTab(const Property &property);
    QWidget *_unitRow(const Unit &unit, QWidget *parent);
    QWidget *_buildingRow(const Building &building, QWidget *parent);
    void _restyleTabs();
    void _editProperty();
    void _openUnitDialog(std::optional<Unit> unit);
    void _openBuildingDialog(std::optional<Building> building);

    AppContext &_appContext;
    PropertyViewModel &_properties;
    QString _propertyId;
    std::optional<Property> _property;
    QList<Unit> _units;
    QList<Building> _buildings;
    IconButton *_editButton;
    QTabBar *_tabs = nullptr;
    QStackedWidget *_pages = nullptr;
    QVBoxLayout *_pageColumn = nullptr;
    QWidget *_header = nullptr;
    int _selectedTab = 0;
    bool _narrow = false;
    bool _built = false;
};
