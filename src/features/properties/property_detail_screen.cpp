/*
 * Shows one property by copying its record, units and buildings out of the shared view model and
 * building a new widget tree from those copies. Change signals from the view model, and each
 * crossing of the narrow width, go through _rebuild, which replaces the whole body. The add and
 * edit dialogs are opened from here, but their outcome is not written into the copies; it becomes
 * visible when the view model signals again. The property id, the selected tab and the edit button
 * outlive a rebuild, while the pointers to the tabs, pages and header belong to the current body
 * only.
 */
#include "features/properties/property_detail_screen.h"

#include "core/constants/enum_meta.h"
#include "features/buildings/add_edit_building_dialog.h"
#include "features/properties/add_edit_property_dialog.h"
#include "features/properties/property_view_model.h"
#include "features/units/add_edit_unit_dialog.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/empty_state.h"
#include "shared/components/icon_button.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/components/progress_spinner.h"
#include "shared/components/status_badge.h"
#include "shared/context/app_context.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Wraps a tab's content in a frameless area that scrolls vertically. setWidget makes the content a
// child of the scroll area, so callers create it without a parent.
QScrollArea *scrolling(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width and fill its height; the rows' elided texts and
    // the stretch at the end of each tab depend on that.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// Joins three facts with bullets: a unit on floor 3 reads as its type label, then "Floor 3", then
// its furnishing label.
QString unitLine(const Unit &unit)
{
    return Enums::label(unit.unitType) + QStringLiteral(" \u2022 Floor ")
        + QString::number(unit.floor) + QStringLiteral(" \u2022 ")
        + Enums::label(unit.furnishingStatus);
}

// The heading of a tab with its button at the right.
QHBoxLayout *headingRow(const QString &title, AppButton *button, QWidget *parent)
{
    // The row has no parent yet. The button also arrives without one and gets it when the caller
    // adds this row to the column of the tab's content widget.
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *heading = new ThemedLabel(title, &AppTypography::titleMedium, TextRole::text, parent);
    heading->setElide(true);
    // With an ignored width hint the heading can become narrower than its text, so a long title is
    // elided and the button keeps its size.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(heading, 1);
    row->addWidget(button);
    return row;
}

} // namespace

// The constructor has already set the first body when push() runs, so the screen is not pushed
// empty.
PropertyDetailScreen *PropertyDetailScreen::open(
    QWidget *context, AppContext &appContext, QString propertyId)
{
    auto *screen = new PropertyDetailScreen(context, appContext, std::move(propertyId));
    screen->push();
    return screen;
}

// The order of the steps matters: _rebuild shows or hides the edit button and lays the rows out by
// _narrow, so both have to be set before the first call at the end.
PropertyDetailScreen::PropertyDetailScreen(
    QWidget *context, AppContext &appContext, QString propertyId)
    : PushedScreen(context)
    , _appContext(appContext)
    , _properties(appContext.model<PropertyViewModel>())
    , _propertyId(std::move(propertyId))
{
    setObjectName(QStringLiteral("propertyDetailScreen"));
    _editButton = new IconButton(
        QStringLiteral("edit"), QStringLiteral("Edit Property"), TextRole::text, this, 22);
    _editButton->setObjectName(QStringLiteral("editPropertyButton"));
    connect(_editButton, &QToolButton::clicked, this, &PropertyDetailScreen::_editProperty);
    addTitleAction(_editButton);
    // A first value taken from the window, since the screen may not have its final size yet.
    // resizeEvent later tests the screen's own width against the same limit and rebuilds if the
    // answer differs.
    _narrow = (window() ? window()->width() : width()) < narrowBreakpoint;

    connect(&_properties, &ViewModel::changed, this, &PropertyDetailScreen::_rebuild);
    // The tab colours are written into a style sheet as fixed values, so they have to be written
    // again when the theme changes.
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        &PropertyDetailScreen::_restyleTabs);
    _rebuild();
}

// Rebuilds only when the width crosses 600: going from 640 to 600 keeps the page, going on to 599
// makes it narrow. Without the comparison each step of a window drag would build the page again.
void PropertyDetailScreen::resizeEvent(QResizeEvent *event)
{
    PushedScreen::resizeEvent(event);
    const bool narrow = event->size().width() < narrowBreakpoint;
    if (narrow != _narrow) {
        _narrow = narrow;
        // Gets past the early return in _rebuild, which would otherwise keep the old layout when
        // the width changes during a reload.
        _built = false;
        _rebuild();
    }
}

// Takes this property's data from the view model and sets one of three bodies: the page, a waiting
// page or a notice that the property is gone. It runs from the constructor, on each change signal
// and when the width class flips.
void PropertyDetailScreen::_rebuild()
{
    // While a reload runs the lists are the last ones received: keep what is shown.
    if (_properties.isLoading() && _built)
        return;
    // Emptied first, so that an id missing from the current list leaves no old record behind. The
    // branches below and _editProperty both decide by whether this is set.
    _property.reset();
    for (const Property &property : _properties.properties()) {
        if (property.id == _propertyId) {
            _property = property;
            break;
        }
    }
    // The tab captions, the header figures and the unit counts of the building rows are all worked
    // out from these filtered lists, so they have to be filled before _buildPage runs.
    _units.clear();
    for (const Unit &unit : _properties.units()) {
        if (unit.propertyId == _propertyId)
            _units << unit;
    }
    _buildings.clear();
    for (const Building &building : _properties.buildings()) {
        if (building.propertyId == _propertyId)
            _buildings << building;
    }
    // Read before the old tab bar is replaced, so the same tab is open after the rebuild. After a
    // waiting page or a notice there is no tab bar, and the last remembered index stays in force.
    if (_tabs)
        _selectedTab = _tabs->currentIndex();
    // These point into the body about to be replaced, and the waiting page and the notice do not
    // set them again. _restyleTabs takes null to mean that there are no tabs.
    _tabs = nullptr;
    _pages = nullptr;
    _header = nullptr;

    if (_property) {
        setTitle(_property->name);
        _editButton->show();
        setBody(_buildPage(*_property));
        _built = true;
    } else if (_properties.isLoading()) {
        // Reached only while _built is false. An id not found during a load may still arrive, so
        // the title stays blank, and leaving _built false lets the next change signal look for the
        // property again.
        setTitle(QString());
        _editButton->hide();
        setBody(PortfolioWidgets::waitingPage(this));
    } else {
        setTitle(QStringLiteral("Property"));
        _editButton->hide();
        setBody(PortfolioWidgets::missingPage(this,
            { .objectName = QStringLiteral("propertyMissing"),
                .icon = QStringLiteral("domain_disabled"),
                .text = QStringLiteral("This property is no longer available."),
                .backLabel = QStringLiteral("Back to Properties") }));
        // The notice counts as built as well: a later reload leaves it standing until the load
        // ends, and if the property is in the list by then, the page takes its place.
        _built = true;
    }
}

// Stacks the header, the tab bar and the tab pages. It sets the member pointers that _rebuild has
// just cleared and expects _units and _buildings to be filled.
QWidget *PropertyDetailScreen::_buildPage(const Property &property)
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("propertyDetailPage"));
    _pageColumn = new QVBoxLayout(page);
    const int margin = _narrow ? 12 : 24;
    // There is no margin at the bottom, so the scrolling tabs reach the lower edge; their contents
    // bring 24 pixels of space at their own end instead.
    _pageColumn->setContentsMargins(margin, margin, margin, 0);
    _pageColumn->setSpacing(16);
    _header = _buildHeader(property, page);
    _pageColumn->addWidget(_header);

    _tabs = new QTabBar(page);
    _tabs->setObjectName(QStringLiteral("propertyTabs"));
    _tabs->setUsesScrollButtons(true);
    _tabs->setExpanding(false);
    _tabs->setDrawBase(false);
    _tabs->setCursor(Qt::PointingHandCursor);
    _tabs->addTab(QStringLiteral("Rentable Units (%1)").arg(_units.size()));
    _tabs->addTab(QStringLiteral("Buildings / Blocks (%1)").arg(_buildings.size()));
    // A new tab bar has no style sheet yet, and the theme signal comes only when the theme
    // changes.
    _restyleTabs();
    _pageColumn->addWidget(_tabs);

    _pages = new QStackedWidget(page);
    _pages->setObjectName(QStringLiteral("propertyTabPages"));
    // The pages have to be added in the same order as the tabs above, because the tab index is
    // used directly as the page index: 0 for units, 1 for buildings.
    _pages->addWidget(_buildUnitsTab(property));
    _pages->addWidget(_buildBuildingsTab(property));
    _pageColumn->addWidget(_pages, 1);
    connect(_tabs, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);
    // The tab bar signals only when its index really changes, so the stack is also set directly;
    // both then agree whichever tab was remembered.
    _tabs->setCurrentIndex(_selectedTab);
    _pages->setCurrentIndex(_selectedTab);
    return page;
}

// Builds the header's content twice, as a wide and a narrow face, and hands both to a WidthSwitch.
// The choice rests on the header's own breakpoint of 680 and not on _narrow, so the two layouts
// can change at different widths.
QWidget *PropertyDetailScreen::_buildHeader(const Property &property, QWidget *parent)
{
    // Only occupied units are counted here, but the rent adds up all units, vacant ones too. Two
    // units at 1000 and 1500, the first one occupied, give "2", "1 Occupied" and 2500 per month.
    int occupied = 0;
    double rent = 0;
    for (const Unit &unit : _units) {
        if (unit.status == UnitStatus::occupied)
            ++occupied;
        rent += unit.monthlyRent;
    }
    // Each face makes its own labels: a widget has one parent.
    const auto stats = [&](QWidget *owner) {
        auto *units = new FigureItem({ .label = QStringLiteral("Total Units"),
                                         .value = QString::number(_units.size()),
                                         .subtitle = QStringLiteral("%1 Occupied").arg(occupied),
                                         .valueStyle = &AppTypography::titleMedium },
            owner);
        units->setObjectName(QStringLiteral("totalUnitsFigure"));
        auto *amount = new CurrencyDisplay({ .amount = rent, .fontSize = 18, .fontWeight = 600 });
        amount->setObjectName(QStringLiteral("totalRentAmount"));
        auto *total = new FigureItem({ .label = QStringLiteral("Total Rent Value"),
                                         .valueWidget = amount,
                                         .subtitle = QStringLiteral("per month") },
            owner);
        total->setObjectName(QStringLiteral("totalRentFigure"));
        return std::pair<QWidget *, QWidget *>(units, total);
    };
    // Here `wrap` chooses the name's text style; the name and the address wrap in both faces. The
    // tile's second number is half its first, so 64 goes with 32 and 44 with 22.
    const auto titleBlock = [&](QWidget *owner, int tileSize, bool wrap) {
        auto *block = new QWidget(owner);
        auto *row = new QHBoxLayout(block);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        row->addWidget(PortfolioWidgets::tile(QStringLiteral("apartment"), tileSize, tileSize / 2,
                           std::nullopt, IconTile::Shape::rounded, block),
            0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(6);
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(10);
        auto *name = new ThemedLabel(property.name,
            wrap ? TextStyleFactory(&AppTypography::titleLarge)
                 : TextStyleFactory(&AppTypography::displayMedium),
            TextRole::text, block);
        name->setObjectName(QStringLiteral("propertyHeaderName"));
        name->setWordWrap(true);
        nameRow->addWidget(name, 1);
        nameRow->addWidget(new Chip(Enums::label(property.type), block), 0, Qt::AlignVCenter);
        texts->addLayout(nameRow);
        auto *address = new ThemedLabel(
            property.fullAddress(), &AppTypography::bodyMedium, TextRole::muted, block);
        address->setObjectName(QStringLiteral("propertyHeaderAddress"));
        address->setWordWrap(true);
        texts->addWidget(address);
        row->addLayout(texts, 1);
        return block;
    };

    auto *wide = new QWidget;
    {
        auto *row = new QHBoxLayout(wide);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(24);
        // The title block has the only stretch, so it takes the spare width and the two figures
        // stay at the right.
        row->addWidget(titleBlock(wide, 64, false), 1);
        const auto [units, total] = stats(wide);
        row->addWidget(units, 0, Qt::AlignVCenter);
        row->addWidget(total, 0, Qt::AlignVCenter);
    }
    auto *narrow = new QWidget;
    {
        auto *column = new QVBoxLayout(narrow);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        column->addWidget(titleBlock(narrow, 44, true));
        column->addWidget(new Divider(narrow));
        auto *row = new QHBoxLayout;
        const auto [units, total] = stats(narrow);
        // Equal stretch shares the width between the two figures, which stand side by side below
        // the divider.
        row->addWidget(units, 1);
        row->addWidget(total, 1);
        column->addLayout(row);
    }
    // The card's width decides; the faces stand inside its padding and shadow room.
    const QMargins padding(20, 20, 20, 20);
    const QMargins shadow = AppCard::shadowMargins();
    // The breakpoint is meant for the whole card, but the switch has only the room inside it, so
    // both sides' padding and shadow are taken off. If the shadow took 4 on each side, the switch
    // would get 680 - (20 + 20 + 4 + 4) = 632.
    const int inside = padding.left() + padding.right() + shadow.left() + shadow.right();
    auto *faces = new WidthSwitch(headerBreakpoint - inside, wide, narrow);
    auto *card = new AppCard({ .child = faces, .padding = padding }, parent);
    card->setObjectName(QStringLiteral("propertyHeaderCard"));
    return card;
}

// Lists the units in the order of the view model, with nothing sorted here. Without units an empty
// state stands in for the rows and opens the same dialog as the button above it.
QWidget *PropertyDetailScreen::_buildUnitsTab(const Property &)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 24);
    column->setSpacing(8);
    auto *add = AppButton::filled(QStringLiteral("Add Unit"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("addUnitButton"));
    add->setCompact(true);
    // No unit means that a new one is to be added; a row's edit button passes its unit through the
    // same method.
    connect(add, &QPushButton::clicked, this, [this] { _openUnitDialog(std::nullopt); });
    column->addLayout(headingRow(QStringLiteral("All Units in this property"), add, content));
    column->addSpacing(4);
    if (_units.isEmpty()) {
        auto *empty = new EmptyState({ .icon = QStringLiteral("door_front"),
            .title = QStringLiteral("No units added yet"),
            .message
            = QStringLiteral("Add individual flats, apartments, or shops to this property."),
            .actionLabel = QStringLiteral("Add Unit"),
            .onAction = [this] { _openUnitDialog(std::nullopt); } });
        empty->setObjectName(QStringLiteral("unitsEmptyState"));
        column->addWidget(empty);
    } else {
        for (const Unit &unit : _units)
            column->addWidget(_unitRow(unit, content));
    }
    // Takes up the spare height, so that a few rows stay together at the top instead of spreading
    // over the viewport.
    column->addStretch(1);
    // The screen is the parent only for a moment: _buildPage adds the scroll area to the page
    // stack, which becomes its parent, so it goes when the page goes.
    QScrollArea *scroll = scrolling(content, this);
    scroll->setObjectName(QStringLiteral("unitsTab"));
    return scroll;
}

// Built like the units tab, with a row for each building. The rows count their units from _units,
// so that list matters here too.
QWidget *PropertyDetailScreen::_buildBuildingsTab(const Property &)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 24);
    column->setSpacing(8);
    auto *add = AppButton::filled(QStringLiteral("Add Block / Building"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("addBuildingButton"));
    add->setCompact(true);
    connect(add, &QPushButton::clicked, this, [this] { _openBuildingDialog(std::nullopt); });
    column->addLayout(headingRow(QStringLiteral("Blocks and Towers"), add, content));
    column->addSpacing(4);
    if (_buildings.isEmpty()) {
        auto *empty = new EmptyState({ .icon = QStringLiteral("domain"),
            .title = QStringLiteral("No separate buildings"),
            .message = QStringLiteral(
                "Add blocks, towers, or wings if this property has multiple structures."),
            .actionLabel = QStringLiteral("Add Building"),
            .onAction = [this] { _openBuildingDialog(std::nullopt); } });
        empty->setObjectName(QStringLiteral("buildingsEmptyState"));
        column->addWidget(empty);
    } else {
        for (const Building &building : _buildings)
            column->addWidget(_buildingRow(building, content));
    }
    column->addStretch(1);
    QScrollArea *scroll = scrolling(content, this);
    scroll->setObjectName(QStringLiteral("buildingsTab"));
    return scroll;
}

// Makes the row of one unit. In a narrow layout the rent stands under the subtitle, so that the
// texts do not share their width with it; otherwise it has its own place before the status badge.
QWidget *PropertyDetailScreen::_unitRow(const Unit &unit, QWidget *parent)
{
    auto *row = new OutlineBox(parent);
    row->setObjectName(QStringLiteral("propertyUnitRow"));
    row->setAccessibleName(unit.unitNumber);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 12, 10, 12);
    layout->setSpacing(12);
    layout->addWidget(PortfolioWidgets::tile(QStringLiteral("meeting_room"), 40, 20, std::nullopt,
                          IconTile::Shape::circle, row),
        0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ThemedLabel(unit.unitNumber,
        PortfolioWidgets::weighted(&AppTypography::titleSmall, 700), TextRole::text, row);
    title->setObjectName(QStringLiteral("unitRowTitle"));
    title->setElide(true);
    // Lets a long unit number be cut short instead of pushing the badge and the edit button out of
    // the row.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    auto *line = new ThemedLabel(unitLine(unit), &AppTypography::bodySmall, TextRole::muted, row);
    line->setObjectName(QStringLiteral("unitRowSubtitle"));
    line->setElide(true);
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(line);
    // Exactly one of the two branches on _narrow creates the label, so it is set by the time it
    // gets its object name. The choice is fixed for the life of the row, which is why resizeEvent
    // has to rebuild.
    CurrencyDisplay *rent = nullptr;
    if (_narrow) {
        rent = new CurrencyDisplay(
            { .amount = unit.monthlyRent, .fontSize = 13, .fontWeight = 700 });
        texts->addWidget(rent);
    }
    layout->addLayout(texts, 1);
    if (!_narrow) {
        rent = new CurrencyDisplay(
            { .amount = unit.monthlyRent, .fontSize = 15, .fontWeight = 600 });
        layout->addWidget(rent, 0, Qt::AlignVCenter);
    }
    rent->setObjectName(QStringLiteral("unitRowRent"));
    layout->addWidget(StatusBadge::fromUnitStatus(unit.status, row), 0, Qt::AlignVCenter);
    auto *edit
        = new IconButton(QStringLiteral("edit"), QStringLiteral("Edit Unit"), TextRole::muted, row);
    edit->setObjectName(QStringLiteral("editUnitButton"));
    // The handler keeps its own copy of the unit, because the reference leads into _units, which
    // the next _rebuild clears.
    connect(edit, &QToolButton::clicked, this, [this, unit] { _openUnitDialog(unit); });
    layout->addWidget(edit, 0, Qt::AlignVCenter);
    return row;
}

// Counts the building's units by comparing ids over this property's units, once for each row. Of
// five units, three with this building's id give "3 Units Assigned"; a unit that matches no
// building is counted in no row.
QWidget *PropertyDetailScreen::_buildingRow(const Building &building, QWidget *parent)
{
    int assigned = 0;
    for (const Unit &unit : _units) {
        if (unit.buildingId == building.id)
            ++assigned;
    }
    auto *row = new OutlineBox(parent);
    row->setObjectName(QStringLiteral("propertyBuildingRow"));
    row->setAccessibleName(building.name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 12, 10, 12);
    layout->setSpacing(12);
    layout->addWidget(PortfolioWidgets::tile(QStringLiteral("domain"), 40, 20,
                          ThemeController::roles().tenantAccent, IconTile::Shape::circle, row),
        0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ThemedLabel(building.name,
        PortfolioWidgets::weighted(&AppTypography::titleSmall, 700), TextRole::text, row);
    title->setObjectName(QStringLiteral("buildingRowTitle"));
    title->setElide(true);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    // The floors come from the building's record and the units from the count above, so the two
    // numbers need not be related.
    auto *line = new ThemedLabel(QStringLiteral("%1 Floors \u2022 %2 Units Assigned")
                                     .arg(building.totalFloors)
                                     .arg(assigned),
        &AppTypography::bodySmall, TextRole::muted, row);
    line->setObjectName(QStringLiteral("buildingRowSubtitle"));
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    auto *edit = new IconButton(
        QStringLiteral("edit"), QStringLiteral("Edit Building"), TextRole::muted, row);
    edit->setObjectName(QStringLiteral("editBuildingButton"));
    // Copied for the same reason as in the unit row: _rebuild clears _buildings.
    connect(edit, &QToolButton::clicked, this, [this, building] { _openBuildingDialog(building); });
    layout->addWidget(edit, 0, Qt::AlignVCenter);
    return row;
}

// Writes the current theme's colours into the tab bar. It is called for each new tab bar and on
// each theme change, and does nothing while a waiting page or a notice is shown.
void PropertyDetailScreen::_restyleTabs()
{
    if (!_tabs)
        return;
    const ThemeData &theme = ThemeController::current();
    // One arg() call fills the three places in order, and %2 appears twice: for the selected tab's
    // text and for its underline. Resting tabs have a transparent border of the same 2 pixels, so
    // selecting one does not shift its text.
    _tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab { background: transparent; color: %1; padding: 10px 16px; "
                       "border: none; border-bottom: 2px solid transparent; font-weight: 600; }"
                       "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }"
                       "QTabBar::tab:hover:!selected { color: %3; }")
            .arg(theme.roles.mutedText.name(), theme.primary.name(), theme.roles.text.name()));
}

// Opens the edit dialog for the property shown. Without a loaded property there is nothing to
// edit, so it returns at once.
void PropertyDetailScreen::_editProperty()
{
    if (!_property)
        return;
    UiAction::run(this,
        [this](UiAction::Guard) -> QCoro::Task<void> {
            AppContext &context = _appContext;
            // The dialog works from the record as it was when it opened. This copy lives in the
            // coroutine until the dialog ends, while a reload may reset or replace _property in
            // the meantime.
            const std::optional<Property> edited = _property;
            co_await AddEditPropertyDialog::show(this, context, edited);
        },
        { .name = QStringLiteral("Edit property") });
}

// Serves both adding and editing: the add button and the empty state pass no unit, a row passes
// its own.
void PropertyDetailScreen::_openUnitDialog(std::optional<Unit> unit)
{
    UiAction::run(this,
        [this, unit](UiAction::Guard) -> QCoro::Task<void> {
            AppContext &context = _appContext;
            // The dialog takes an optional id; from this screen it is always set, in both cases.
            const std::optional<QString> propertyId = _propertyId;
            co_await AddEditUnitDialog::show(this, context, propertyId, unit);
        },
        { .name = QStringLiteral("Unit dialog") });
}

// The counterpart for buildings, with the same meaning of an empty argument; here the dialog takes
// the property id as a plain string.
void PropertyDetailScreen::_openBuildingDialog(std::optional<Building> building)
{
    UiAction::run(this,
        [this, building](UiAction::Guard) -> QCoro::Task<void> {
            AppContext &context = _appContext;
            const QString propertyId = _propertyId;
            co_await AddEditBuildingDialog::show(this, context, propertyId, building);
        },
        { .name = QStringLiteral("Building dialog") });
}
