/*
 * Shows the properties as cards below a search field and a type filter. The two filters write into
 * the shared property view model, and its change signal leads to _onModelChanged, which joins the
 * filtered properties with their unit counts and gives them to the card list as rows. Clicks and
 * menu choices on a card come back through callbacks that open the detail screen, a dialog or a
 * question before deleting. Nothing here alters the rows after an edit or a deletion; they follow
 * the next change signal.
 */
#include "features/properties/property_list_screen.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_icons.h"
#include "features/properties/add_edit_property_dialog.h"
#include "features/properties/property_card.h"
#include "features/properties/property_detail_screen.h"
#include "features/properties/property_view_model.h"
#include "shared/actions/ui_action.h"
#include "shared/components/adaptive_layout.h"
#include "shared/components/app_button.h"
#include "shared/components/app_header.h"
#include "shared/components/load_error_state.h"
#include "shared/components/card_list_view.h"
#include "shared/context/app_context.h"
#include "shared/dialogs/confirm_dialog.h"
#include "shared/theme/theme_controller.h"
#include "shared/view_models/unreadable_notice.h"

#include <QComboBox>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The icon is drawn in a fixed colour, so it is drawn again on each theme change. The action is
// the context of the connection and belongs to the field, so the connection ends along with the
// field.
QAction *searchIcon(QLineEdit *field)
{
    QAction *icon = field->addAction(
        AppIcons::icon(QStringLiteral("search"), ThemeController::roles().mutedText, 18),
        QLineEdit::LeadingPosition);
    QObject::connect(&ThemeController::instance(), &ThemeController::themeChanged, icon, [icon] {
        icon->setIcon(
            AppIcons::icon(QStringLiteral("search"), ThemeController::roles().mutedText, 18));
    });
    return icon;
}

} // namespace

PropertyListScreen::PropertyListScreen(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _properties(context.model<PropertyViewModel>())
{
    setObjectName(QStringLiteral("propertyListScreen"));
    UnreadableNotice::watch(this, { &_properties });
    // The field starts empty, so the shared search text does too: no hidden query filters it.
    if (!_properties.searchQuery().isEmpty())
        _properties.setSearchQuery(QString());

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(24, 24, 24, 0);
    _column->setSpacing(0);

    _addButton = AppButton::filled(QStringLiteral("Add Property"), QStringLiteral("add"));
    _addButton->setObjectName(QStringLiteral("addPropertyButton"));
    connect(_addButton, &QPushButton::clicked, this, &PropertyListScreen::_addProperty);
    _column->addWidget(new PageHeader(
        { .title = QStringLiteral("Properties"),
            .subtitle = QStringLiteral("Manage your estates, residential complexes, and "
                                       "commercial spaces"),
            .action = _addButton },
        this));
    _column->addSpacing(20);
    _column->addWidget(_buildFilterBar());
    _column->addSpacing(16);

    // Created before the delegate, which keeps a reference to this object and not a copy. The list
    // gets the same object, so a single setRows call serves both.
    _rows = new PropertyCardDelegate::Rows(&PropertyCardDelegate::readOut, this);
    // Opening passes on only the id, because the detail screen looks the record up itself and
    // follows reloads; editing and deleting pass the whole property from the card.
    auto *cards = new PropertyCardDelegate(*_rows,
        { .open = [this](const Property &property) { _openProperty(property.id); },
            .edit = [this](const Property &property) { _editProperty(property); },
            .remove = [this](const Property &property) { _deleteProperty(property); } },
        this);
    _list = new CardListView(
        {
            .paging = { .pageSize = pageSize, .step = pageSize },
            .itemLabel = QStringLiteral("properties"),
            .onRetry = [this] { LoadErrorState::retry({ &_properties }); },
            .columns = &PropertyListScreen::columnsFor,
            .empty = { .icon = QStringLiteral("apartment"),
                .title = QStringLiteral("No properties found"),
                .message = QStringLiteral(
                    "Add your first property to start managing units, tenants, and rental "
                    "income."),
                .actionLabel = QStringLiteral("Add Property"),
                .onAction = [this] { _addProperty(); } },
        },
        _rows, cards, this);
    _list->setObjectName(QStringLiteral("propertyList"));
    _column->addWidget(_list, 1);

    connect(&_properties, &ViewModel::changed, this, &PropertyListScreen::_onModelChanged);
    // The properties may be loaded already, in which case no signal need follow, so the first fill
    // is done by hand. The list and the rows have to exist by now.
    _onModelChanged();
}

// The limits themselves belong to the smaller layout: 700 gives one column and 701 two, 1200 still
// two and 1201 three. The widest case has to be tested first, since it also meets the second
// condition.
int PropertyListScreen::columnsFor(int windowWidth)
{
    if (windowWidth > 1200)
        return 3;
    if (windowWidth > 700)
        return 2;
    return 1;
}

// Makes the search field and the type box. Both handlers go through _changeFilter, so that a new
// filter also starts the list's paging afresh.
QWidget *PropertyListScreen::_buildFilterBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("propertyFilterBar"));
    auto *layout = new AdaptiveLayout(bar);
    layout->setBreakpoint(560);
    layout->setRowSpacing(16);
    layout->setColumnSpacing(10);
    layout->setRowAlignment(Qt::AlignVCenter);

    _search = new QLineEdit(bar);
    _search->setObjectName(QStringLiteral("propertySearch"));
    _search->setPlaceholderText(QStringLiteral("Search by property name, city, address..."));
    _search->setClearButtonEnabled(true);
    _search->setMinimumHeight(44);
    searchIcon(_search);
    // Runs on each change of the text; the clear button arrives here too, as an empty query.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _changeFilter([this, text] { _properties.setSearchQuery(text); });
    });
    layout->addWidget(_search, 1);

    _typeFilter = new QComboBox(bar);
    _typeFilter->setObjectName(QStringLiteral("propertyTypeFilter"));
    _typeFilter->setAccessibleName(QStringLiteral("Property type"));
    _typeFilter->setMinimumHeight(44);
    _typeFilter->setMinimumWidth(200);
    // This entry carries no data, which the handler below reads as no type filter.
    _typeFilter->addItem(QStringLiteral("All Types"));
    for (const PropertyType type : Enums::values<PropertyType>())
        _typeFilter->addItem(Enums::label(type), int(type));
    // A type filter still set in the shared view model is kept and shown in the box, unlike the
    // search text, which the constructor clears.
    if (const auto &filter = _properties.propertyTypeFilter())
        _typeFilter->setCurrentIndex(_typeFilter->findData(int(*filter)));
    // This signal comes from the user's choice only, so setting the index in code above does not
    // count as a filter change.
    connect(_typeFilter, &QComboBox::activated, this, [this](int index) {
        const QVariant data = _typeFilter->itemData(index);
        std::optional<PropertyType> type;
        if (data.isValid())
            type = PropertyType(data.toInt());
        _changeFilter([this, type] { _properties.setPropertyTypeFilter(type); });
    });
    layout->addWidget(_typeFilter, 0, Qt::AlignLeft);
    return bar;
}

// The margins follow the width of the window, not of this widget: 599 gives 12 and 600 gives 24.
void PropertyListScreen::resizeEvent(QResizeEvent *event)
{
    const int margin = window()->width() < 600 ? 12 : 24;
    _column->setContentsMargins(margin, margin, margin, 0);
    QWidget::resizeEvent(event);
}

// The flag is set before the change runs, because the view model may signal from within the setter
// and _onModelChanged reads the flag then. Set afterwards, it would reset the paging on some
// later, unrelated change.
void PropertyListScreen::_changeFilter(const std::function<void()> &change)
{
    _resetPending = true;
    change();
}

// Passes the load state and any error to the list first, so that they are current even when a
// running load ends the method early.
void PropertyListScreen::_onModelChanged()
{
    const bool loading = _properties.isLoading();
    _list->setLoading(loading);
    _list->setReloading(loading);
    _list->setLoadError(LoadErrorState::errorOf({ &_properties }));
    // The cards are made once the load has ended; meanwhile the spinner stands in for them.
    if (loading)
        return;
    // One pass over the units gathers the counts for all properties, instead of going through all
    // units again for each card.
    QHash<QString, UnitCounts> counts;
    for (const Unit &unit : _properties.units()) {
        UnitCounts &count = counts[unit.propertyId];
        ++count.total;
        if (unit.status == UnitStatus::occupied)
            ++count.occupied;
    }
    QList<PropertyCardDelegate::Row> rows;
    for (const Property &property : _properties.filteredProperties()) {
        // Only properties that pass the filter get a row. One with three units, one of them
        // occupied, gets 3 and 1, which the card words as "3 Units (1 Occupied)"; one without
        // units gets a default UnitCounts.
        const UnitCounts count = counts.value(property.id);
        rows.append({ .property = property,
            .unitCount = count.total,
            .occupiedCount = count.occupied });
    }
    // Paging starts again only after a filter change; a plain reload leaves it alone. A filter
    // changed during a load keeps the flag set through the early return above, so the reset still
    // happens when the load ends.
    if (_resetPending) {
        _resetPending = false;
        _list->resetPaging();
    }
    _rows->setRows(std::move(rows));
}

// Opens the property dialog with an empty optional, which stands for a new property. The header
// button and the empty state both lead here.
void PropertyListScreen::_addProperty()
{
    UiAction::run(this,
        [this](UiAction::Guard) -> QCoro::Task<void> {
            AppContext &context = _context;
            const std::optional<Property> none;
            co_await AddEditPropertyDialog::show(this, context, none);
        },
        { .name = QStringLiteral("Add property") });
}

// Keeps a copy of the property for the dialog, since the card's row can be replaced by a reload
// while the dialog is open.
void PropertyListScreen::_editProperty(const Property &property)
{
    UiAction::run(this,
        [this, property](UiAction::Guard) -> QCoro::Task<void> {
            AppContext &context = _context;
            const std::optional<Property> edited = property;
            co_await AddEditPropertyDialog::show(this, context, edited);
        },
        { .name = QStringLiteral("Edit property") });
}

// Asks before deleting and leaves the deletion, and what follows from it, to the view model; no
// row is removed here.
void PropertyListScreen::_deleteProperty(const Property &property)
{
    UiAction::run(this,
        [this, property](UiAction::Guard guard) -> QCoro::Task<void> {
            PropertyViewModel &properties = _properties;
            const ConfirmDialog::Options question { .title = QStringLiteral("Delete Property"),
                .message = QStringLiteral("Are you sure you want to delete ") + property.name
                    + QStringLiteral("? All associated buildings and units will also be deleted."),
                .isDestructive = true };
            const bool confirmed = co_await ConfirmDialog::show(this, question);
            // The question can stay open for a while, so the guard is tested together with the
            // answer before anything is deleted. Declining ends here and changes nothing.
            if (!guard || !confirmed)
                co_return;
            // A refusal (agreements or bills still refer to its units) becomes the notice; the
            // model reloads nothing then, so the list stays as it was.
            const QString id = property.id;
            co_await properties.deleteProperty(id);
        },
        { .name = QStringLiteral("Delete property") });
}

void PropertyListScreen::_openProperty(const QString &propertyId)
{
    PropertyDetailScreen::open(this, _context, propertyId);
}
