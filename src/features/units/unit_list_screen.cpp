/*
 * Lists the units that pass the search, property and status filters as a grid of cards. The
 * filters live in the shared property model: a control writes to it through _changeFilter, the
 * model signals a change, and _onModelChanged reads the filtered units back and refills the rows.
 * Agreements add the number of active leases per unit. The filter bar, rows and list must all
 * exist before the first _onModelChanged, which uses each of them.
 */
#include "features/units/unit_list_screen.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_icons.h"
#include "features/agreements/agreement_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/units/add_edit_unit_dialog.h"
#include "features/units/unit_card.h"
#include "features/units/unit_detail_screen.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/app_header.h"
#include "shared/components/flow_layout.h"
#include "shared/components/load_error_state.h"
#include "shared/components/card_list_view.h"
#include "shared/context/app_context.h"
#include "shared/theme/theme_controller.h"
#include "shared/view_models/unreadable_notice.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

constexpr int searchWidth = 250;
constexpr int wideSearchFrom = 600;

// A unit needs a property to belong to, so without one the empty list shows its text but no
// button, and the callback is dropped.
EmptyState::Params emptyState(bool withAction, std::function<void()> onAction)
{
    EmptyState::Params empty { .icon = QStringLiteral("meeting_room"),
        .title = QStringLiteral("No units found"),
        .message
        = QStringLiteral("Try changing your search or filters, or add a new rentable unit.") };
    if (withAction) {
        empty.actionLabel = QStringLiteral("Add Unit");
        empty.onAction = std::move(onAction);
    }
    return empty;
}

} // namespace

UnitListScreen::UnitListScreen(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _properties(context.model<PropertyViewModel>())
    , _agreements(context.model<AgreementViewModel>())
{
    setObjectName(QStringLiteral("unitListScreen"));
    UnreadableNotice::watch(this, { &_properties });
    // The field starts empty, so the shared search text does too: no hidden query filters it.
    if (!_properties.searchQuery().isEmpty())
        _properties.setSearchQuery(QString());

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(24, 24, 24, 0);
    _column->setSpacing(0);

    _addButton = AppButton::filled(QStringLiteral("Add Unit"), QStringLiteral("add"));
    _addButton->setObjectName(QStringLiteral("addUnitButton"));
    connect(_addButton, &QPushButton::clicked, this, &UnitListScreen::_addUnit);
    _column->addWidget(new PageHeader(
        { .title = QStringLiteral("Rentable Units"),
            .subtitle = QStringLiteral("Flats, shops, and offices across all properties"),
            .action = _addButton },
        this));
    _column->addSpacing(20);
    _filterBar = _buildFilterBar();
    _column->addWidget(_filterBar);
    _column->addSpacing(20);

    // Noted before the list is built, because its first empty state depends on it; _onModelChanged
    // later compares against it to see when that state must change.
    _hadProperties = !_properties.properties().isEmpty();
    // The delegate keeps a reference to this object, so it is created first and refilled in place
    // with setRows.
    _rows = new UnitCardDelegate::Rows(&UnitCardDelegate::readOut, this);
    auto *cards = new UnitCardDelegate(*_rows,
        { .open = [this](const Unit &unit) { _openUnit(unit.id); },
            .edit = [this](const Unit &unit) { _editUnit(unit); } },
        this);
    _list = new CardListView(
        {
            .paging = { .pageSize = pageSize, .step = pageSize },
            .itemLabel = QStringLiteral("units"),
            .onRetry =
                [this] {
                    // Both models are retried, as the error shown may have come from either of
                    // them.
                    LoadErrorState::retry({ &_properties, &_agreements });
                },
            .columns = &UnitListScreen::columnsFor,
            .empty = emptyState(_hadProperties, [this] { _addUnit(); }),
        },
        _rows, cards, this);
    _list->setObjectName(QStringLiteral("unitList"));
    _column->addWidget(_list, 1);

    // Connected before the first manual call, which is needed because models that are already
    // loaded may not signal again.
    connect(&_properties, &ViewModel::changed, this, &UnitListScreen::_onModelChanged);
    connect(&_agreements, &ViewModel::changed, this, &UnitListScreen::_onModelChanged);
    _onModelChanged();
}

// The limits are exclusive: a window of 1200 gets 3 columns and 1201 gets 4; 550 and below get
// one.
int UnitListScreen::columnsFor(int windowWidth)
{
    if (windowWidth > 1200)
        return 4;
    if (windowWidth > 800)
        return 3;
    if (windowWidth > 550)
        return 2;
    return 1;
}

QWidget *UnitListScreen::_buildFilterBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("unitFilterBar"));
    auto *flow = new FlowLayout(bar, 12, 12);
    flow->setAlignment(Qt::AlignLeft);
    flow->setContentsMargins(0, 0, 0, 0);

    _search = new QLineEdit(bar);
    _search->setObjectName(QStringLiteral("unitSearch"));
    _search->setPlaceholderText(QStringLiteral("Search unit..."));
    _search->setClearButtonEnabled(true);
    _search->setFixedHeight(44);
    _search->setFixedWidth(searchWidth);
    QAction *icon = _search->addAction(
        AppIcons::icon(QStringLiteral("search"), ThemeController::roles().mutedText, 18),
        QLineEdit::LeadingPosition);
    // The icon is drawn in a fixed colour, so a theme change needs a new one. With the action as
    // context, the connection ends when the action is destroyed along with the field.
    connect(&ThemeController::instance(), &ThemeController::themeChanged, icon, [icon] {
        icon->setIcon(
            AppIcons::icon(QStringLiteral("search"), ThemeController::roles().mutedText, 18));
    });
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _changeFilter([this, text] { _properties.setSearchQuery(text); });
    });
    flow->addWidget(_search);

    _propertyFilter = new QComboBox(bar);
    _propertyFilter->setObjectName(QStringLiteral("unitPropertyFilter"));
    _propertyFilter->setAccessibleName(QStringLiteral("Property"));
    _propertyFilter->setFixedHeight(44);
    _propertyFilter->setMinimumWidth(180);
    _propertyFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only for a choice by the user, so refilling the box from the model does not
    // come back as a filter change. The "All Properties" entry carries no data, which turns into
    // an empty optional, meaning no filter.
    connect(_propertyFilter, &QComboBox::activated, this, [this](int index) {
        const QVariant data = _propertyFilter->itemData(index);
        std::optional<QString> propertyId;
        if (data.isValid())
            propertyId = data.toString();
        _changeFilter([this, propertyId] { _properties.setSelectedProperty(propertyId); });
    });
    flow->addWidget(_propertyFilter);

    _statusFilter = new QComboBox(bar);
    _statusFilter->setObjectName(QStringLiteral("unitStatusFilter"));
    _statusFilter->setAccessibleName(QStringLiteral("Status"));
    _statusFilter->setFixedHeight(44);
    _statusFilter->setMinimumWidth(170);
    _statusFilter->addItem(QStringLiteral("All Statuses"));
    // The statuses are fixed, so this box is filled once, unlike the property box. Each entry
    // stores the status as an int, which the lookup below and the handler both rely on.
    for (const UnitStatus status : Enums::values<UnitStatus>())
        _statusFilter->addItem(Enums::label(status), int(status));
    // Unlike the search text, a status filter already set in the model is kept, so the box has to
    // show it.
    if (const auto &filter = _properties.unitStatusFilter())
        _statusFilter->setCurrentIndex(_statusFilter->findData(int(*filter)));
    connect(_statusFilter, &QComboBox::activated, this, [this](int index) {
        const QVariant data = _statusFilter->itemData(index);
        std::optional<UnitStatus> status;
        if (data.isValid())
            status = UnitStatus(data.toInt());
        _changeFilter([this, status] { _properties.setUnitStatusFilter(status); });
    });
    flow->addWidget(_statusFilter);
    return bar;
}

// The margins are set before _fitSearch, which subtracts them from the width.
void UnitListScreen::resizeEvent(QResizeEvent *event)
{
    const int margin = window()->width() < 600 ? 12 : 24;
    _column->setContentsMargins(margin, margin, margin, 0);
    QWidget::resizeEvent(event);
    _fitSearch();
}

void UnitListScreen::_fitSearch()
{
    // Full width in a narrow window, else a fixed 250.
    const int margins = _column->contentsMargins().left() + _column->contentsMargins().right();
    // At a width of 500 the margins are 12 + 12, leaving 476 for the field. In a window of 900
    // with the screen 700 wide, 700 - 48 = 652 is available and the field stays at 250. The floor
    // of 120 covers widths too small to use.
    const int full = qMax(120, width() - margins);
    _search->setFixedWidth(window()->width() >= wideSearchFrom ? qMin(searchWidth, full) : full);
}

// The flag goes up before the change, since the model may signal from within the setter and
// _onModelChanged has to see it then. Set afterwards, it would miss that update and reset the
// paging on some later reload.
void UnitListScreen::_changeFilter(const std::function<void()> &change)
{
    _resetPending = true;
    change();
}

// Rebuilds the choices from the loaded properties and selects the model's filter again. Signals
// are blocked, as clearing and filling would otherwise report index changes nobody made.
void UnitListScreen::_syncPropertyFilter()
{
    const QSignalBlocker block(_propertyFilter);
    _propertyFilter->clear();
    _propertyFilter->addItem(QStringLiteral("All Properties"));
    for (const Property &property : _properties.properties())
        _propertyFilter->addItem(property.name, property.id);
    const std::optional<QString> &selected = _properties.selectedPropertyId();
    const int index = selected ? _propertyFilter->findData(*selected) : 0;
    // findData gives -1 for a property that is not in the list; the box then shows its first entry
    // instead of going blank.
    _propertyFilter->setCurrentIndex(qMax(0, index));
}

// Loading, error and button state are updated on every change, but the rows only once properties
// have finished loading, so the previous cards stay in place during a reload. A pending paging
// reset waits until then too.
void UnitListScreen::_onModelChanged()
{
    const bool loading = _properties.isLoading();
    _list->setLoading(loading);
    _list->setReloading(loading);
    _list->setLoadError(LoadErrorState::errorOf({ &_properties, &_agreements }));
    _addButton->setEnabled(!_properties.properties().isEmpty());
    if (loading)
        return;
    _syncPropertyFilter();
    const bool hasProperties = !_properties.properties().isEmpty();
    if (hasProperties != _hadProperties) {
        _hadProperties = hasProperties;
        _list->setEmptyState(emptyState(hasProperties, [this] { _addUnit(); }));
    }
    // Counted once for all units, so each row needs only a lookup. A unit with no active agreement
    // has no entry, and value() gives 0 for it.
    QHash<QString, int> activeAgreements;
    for (const TenancyAgreement &agreement : _agreements.agreements()) {
        if (agreement.status == AgreementStatus::active)
            ++activeAgreements[agreement.unitId];
    }
    QList<UnitCardDelegate::Row> rows;
    for (const Unit &unit : _properties.filteredUnits())
        rows.append({ .unit = unit,
            .propertyName = _propertyName(unit.propertyId),
            .activeAgreements = activeAgreements.value(unit.id) });
    // A search or filter change starts over at the first page; a reload keeps the page.
    if (_resetPending) {
        // Cleared as it is used, so the next plain reload keeps the page. The paging is reset
        // before the new rows go in.
        _resetPending = false;
        _list->resetPaging();
    }
    _rows->setRows(std::move(rows));
}

QString UnitListScreen::_propertyName(const QString &propertyId) const
{
    for (const Property &property : _properties.properties()) {
        if (property.id == propertyId)
            return property.name;
    }
    // A unit whose property is not loaded (archived, or pulled away) names none rather than
    // another property.
    return QStringLiteral("Unknown property");
}

// The empty state's button leads here as well as the header's, so the check for a property is
// repeated and does not rest on the disabled button.
void UnitListScreen::_addUnit()
{
    if (_properties.properties().isEmpty())
        return;
    UiAction::run(this,
        [this](UiAction::Guard) -> QCoro::Task<void> {
            AppContext &context = _context;
            // A property chosen in the filter is handed to the form; with "All Properties" the
            // optional is empty.
            const std::optional<QString> propertyId = _properties.selectedPropertyId();
            const std::optional<Unit> none;
            co_await AddEditUnitDialog::show(this, context, propertyId, none);
        },
        { .name = QStringLiteral("Add unit") });
}

// The unit is captured by value, because it comes from a row and a reload during the dialog
// replaces the rows.
void UnitListScreen::_editUnit(const Unit &unit)
{
    UiAction::run(this,
        [this, unit](UiAction::Guard) -> QCoro::Task<void> {
            AppContext &context = _context;
            const std::optional<QString> propertyId = unit.propertyId;
            const std::optional<Unit> edited = unit;
            co_await AddEditUnitDialog::show(this, context, propertyId, edited);
        },
        { .name = QStringLiteral("Edit unit") });
}

// Only the id is passed; the detail screen looks the unit up itself and so follows later reloads.
void UnitListScreen::_openUnit(const QString &unitId)
{
    UnitDetailScreen::open(this, _context, unitId);
}
