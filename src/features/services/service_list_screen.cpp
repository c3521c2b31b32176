/*
 * Shows the catalogue of services under a header, four counters and a search and status filter,
 * and runs the add, edit, toggle and delete actions. The view model holds the data and the
 * filters; its changed signal leads to _refresh(), which copies the filtered services into _shown
 * and updates counters and list. The list then asks for cards and keys by index into _shown, so
 * that copy must be renewed before the list is told to refresh. Filter changes pass through
 * _changeFilter(), which also returns the list to its first page. The actions run as coroutines
 * that may outlast a dialog.
 */
#include "features/services/service_list_screen.h"

#include "core/theme/brand_colors.h"
#include "features/services/add_edit_service_dialog.h"
#include "features/services/service_card.h"
#include "features/services/service_view_model.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/app_header.h"
#include "shared/components/card_key.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_tile.h"
#include "shared/components/load_error_state.h"
#include "shared/components/paged_list_view.h"
#include "shared/components/themed_label.h"
#include "shared/context/app_context.h"
#include "shared/dialogs/confirm_dialog.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/theme/theme_controller.h"
#include "shared/view_models/unreadable_notice.h"

#include <QBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Four fixed tiles with three gaps take 4 * 180 + 3 * 12 = 756 pixels, more than the 650 from
// which they share a row, so the narrow strip always has something to scroll.
constexpr int tileWidth = 180;
constexpr int tileGap = 12;
constexpr int stripHeight = 80;

// Choices of the active filter, in order.
enum ActiveChoice { allStatuses = 0, activeOnly = 1, inactiveOnly = 2 };

// The reverse of filterFor(): no filter is 0, true is 1 and false is 2. A new choice has to be
// added to both.
int choiceFor(const std::optional<bool> &filter)
{
    if (!filter)
        return allStatuses;
    return *filter ? activeOnly : inactiveOnly;
}

// Any number other than the two named choices means no filter, which also covers an empty
// QVariant, since its toInt() gives 0.
std::optional<bool> filterFor(int choice)
{
    if (choice == activeOnly)
        return true;
    if (choice == inactiveOnly)
        return false;
    return std::nullopt;
}

TextStyle statValueStyle(const QColor &color)
{
    return AppTypography::financialNumber(color, 700, 20);
}

} // namespace

// The four counters: one row sharing the width from 650 pixels, else a strip of fixed tiles
// that scrolls sideways.
class StatStrip final : public QScrollArea
{
public:
    explicit StatStrip(QWidget *parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("serviceStats"));
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Lets the inner row grow to the width of the viewport; without it the tiles could not
        // share the space in row mode.
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
        _row = new QWidget;
        _row->setAutoFillBackground(false);
        _layout = new QHBoxLayout(_row);
        _layout->setContentsMargins(0, 0, 0, 0);
        _layout->setSpacing(tileGap);
        // The scroll area owns the row from here. Its layout is already in place, as QScrollArea
        // expects.
        setWidget(_row);
    }

    // The limits are applied at once, so a tile added before the first resize event already fits
    // the current mode. Adding it to the layout also moves it from its first parent to the inner
    // row.
    void addTile(QWidget *tile)
    {
        _tiles << tile;
        _layout->addWidget(tile, 1);
        _apply(width());
    }
    bool inRow() const { return _inRow; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        _apply(event->size().width());
        QScrollArea::resizeEvent(event);
    }

private:
    // Chooses the mode from the width alone. The height set below brings another resize event, but
    // that cannot flip the mode, so the two do not chase each other.
    void _apply(int width)
    {
        _inRow = width >= ServiceListScreen::statsBreakpoint;
        for (QWidget *tile : std::as_const(_tiles)) {
            if (_inRow) {
                // Both limits have to be lifted, because setFixedWidth() in the other mode set the
                // minimum and the maximum.
                tile->setMinimumWidth(0);
                tile->setMaximumWidth(QWIDGETSIZE_MAX);
            } else {
                tile->setFixedWidth(tileWidth);
            }
        }
        setHorizontalScrollBarPolicy(_inRow ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        // The strip gets 8 pixels more for the scroll bar below the tiles: 88 instead of 80.
        setFixedHeight(stripHeight + (_inRow ? 0 : 8));
    }

    QWidget *_row;
    QHBoxLayout *_layout;
    QList<QWidget *> _tiles;
    bool _inRow = true;
};

// The order matters. _shown is filled before the list exists, as the list's callbacks index it;
// the builders then create the counters and filter fields that _refresh() and
// _updateLayoutForWidth() use without null checks, so those two run last.
ServiceListScreen::ServiceListScreen(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _viewModel(context.model<ServiceViewModel>())
{
    setObjectName(QStringLiteral("serviceListScreen"));
    UnreadableNotice::watch(this, { &_viewModel });
    _shown = _viewModel.filteredServices();

    // The callbacks read _shown and the view model when called, so the list holds no services of
    // its own here. The columns step up just past each limit: a width of 700 gives one, 701 gives
    // two, 1200 still two and 1201 three.
    _list = new PagedListView(
        {
            .paging = { .pageSize = pageSize, .step = pageSize, .clampToTotal = false },
            .itemLabel = QStringLiteral("services"),
            .onRetry = [this] { LoadErrorState::retry({ &_viewModel }); },
            .count = [this] { return int(_shown.size()); },
            .makeCard = [this](int index) { return _makeCard(_shown.at(index)); },
            .cardKey =
                [this](int index) {
                    // The key joins the service with its unit count because the card prints both.
                    // A count that changes while the service stays the same still gives a
                    // different key.
                    const CustomService &service = _shown.at(index);
                    return QVariant(QVariantList {
                        CardKey::of(service), _viewModel.unitCountFor(service.id) });
                },
            .columns = [](int width) { return width > 1200 ? 3 : width > 700 ? 2 : 1; },
            .columnsFollowGrid = true,
            .empty = {
                .icon = QStringLiteral("room_service"),
                .title = QStringLiteral("No services found"),
                .message = QStringLiteral("Add custom services such as WiFi, Gym, Maintenance, "
                                          "or Parking to assign to units."),
                .actionLabel = QStringLiteral("Add Service"),
                .onAction = [this] { _openAdd(); },
            },
        },
        this);
    _list->viewport()->setAutoFillBackground(false);

    // The header, counters and filters scroll with the cards, so a short window keeps room
    // for the list.
    auto *top = new QWidget;
    top->setObjectName(QStringLiteral("serviceListTop"));
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(20);
    column->addWidget(_buildHeader(top));
    column->addWidget(_buildStatCards(top));
    column->addWidget(_buildFilters(top));
    _list->setLeadingWidget(top);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_list);

    // Connected after the counters and the list are built, since _refresh() writes to them.
    connect(&_viewModel, &ViewModel::changed, this, &ServiceListScreen::_refresh);
    // Cards take their fixed colours when made: make them again in the other theme.
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        [this] { _list->remakeAll(); });
    // Fills the counters and the list from what the view model holds now, without waiting for its
    // next signal.
    _refresh();
    _updateLayoutForWidth();
}

ServiceListScreen::~ServiceListScreen() = default;

// Looks for keywords anywhere in the name and takes the first rule that matches, so the order of
// the rules decides. "Pool Cleaning" holds both "pool" and "clean" but gets fitness_center,
// because the gym rule stands before the water rule. A name without a match gets the general
// room_service icon.
QString ServiceListScreen::_getServiceIcon(const QString &name)
{
    struct Rule
    {
        QStringList keywords;
        const char *icon;
    };
    // Static, so the table is built on the first call and shared by the later ones.
    static const QList<Rule> rules = {
        { { QStringLiteral("wifi"), QStringLiteral("internet"), QStringLiteral("fiber") }, "wifi" },
        { { QStringLiteral("park"), QStringLiteral("garage"), QStringLiteral("car") },
            "directions_car" },
        { { QStringLiteral("gym"), QStringLiteral("pool"), QStringLiteral("club"),
              QStringLiteral("fitness") },
            "fitness_center" },
        { { QStringLiteral("security"), QStringLiteral("guard"), QStringLiteral("cctv") },
            "shield" },
        { { QStringLiteral("water"), QStringLiteral("waste"), QStringLiteral("clean"),
              QStringLiteral("sanitation") },
            "water_drop" },
        { { QStringLiteral("maintain"), QStringLiteral("repair"), QStringLiteral("upkeep") },
            "handyman" },
    };
    // The keywords are in lower case and contains() minds the case, so the name is lowered first.
    const QString lower = name.toLower();
    for (const Rule &rule : rules) {
        for (const QString &keyword : rule.keywords) {
            if (lower.contains(keyword))
                return QString::fromLatin1(rule.icon);
        }
    }
    return QStringLiteral("room_service");
}

bool ServiceListScreen::statsInRow() const
{
    return _stats->inRow();
}

QWidget *ServiceListScreen::_buildHeader(QWidget *parent)
{
    auto *add = AppButton::filled(QStringLiteral("Add Service"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("addServiceButton"));
    connect(add, &QPushButton::clicked, this, &ServiceListScreen::_openAdd);
    return new PageHeader(
        {
            .title = QStringLiteral("Services & Custom Charges"),
            .subtitle = QStringLiteral("Manage recurring charges, amenities, and service fees "
                                       "assigned to rental units"),
            .action = add,
        },
        parent);
}

// Each tile is given the address of a label pointer. _buildStatItem() stores the new value label
// there, and _refresh() writes the numbers through it.
QWidget *ServiceListScreen::_buildStatCards(QWidget *parent)
{
    _stats = new StatStrip(parent);
    _stats->addTile(_buildStatItem(QStringLiteral("Total Services"),
        QStringLiteral("design_services"), BrandColors::blue(), &_totalValue, parent));
    _stats->addTile(_buildStatItem(QStringLiteral("Active Services"),
        QStringLiteral("check_circle"), QColor::fromRgba(0xFF10B981), &_activeValue, parent));
    _stats->addTile(_buildStatItem(QStringLiteral("Monthly Recurring"),
        QStringLiteral("calendar_month"), QColor::fromRgba(0xFF0EA5E9), &_monthlyValue, parent));
    _stats->addTile(_buildStatItem(QStringLiteral("Annual Services"),
        QStringLiteral("event_repeat"), QColor::fromRgba(0xFFF59E0B), &_annualValue, parent));
    return _stats;
}

QWidget *ServiceListScreen::_buildStatItem(const QString &caption, const QString &icon,
    const QColor &color, ThemedLabel **value, QWidget *parent)
{
    auto *tile = new AppCard({ .padding = { 14, 10, 14, 10 } }, parent);
    tile->setObjectName(QStringLiteral("serviceStat"));
    tile->setAccessibleName(caption);
    // The same height as the strip in row mode, so a tile fills it exactly.
    tile->setFixedHeight(stripHeight);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new IconTile(icon, color, 38, tile), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *label = new ThemedLabel(caption, &AppTypography::bodySmall, TextRole::muted, tile);
    label->setElide(true);
    label->setMinimumWidth(0);
    // This stretch and the one after the value centre the two lines in the tile.
    texts->addStretch(1);
    texts->addWidget(label);
    *value = new ThemedLabel(QStringLiteral("0"), &statValueStyle, TextRole::text, tile);
    (*value)->setObjectName(QStringLiteral("serviceStatValue"));
    // The value reads 0 until the first _refresh() sets the real number.
    texts->addWidget(*value);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    tile->contentLayout()->addLayout(row);
    return tile;
}

// The fields start from the query and filter the view model already holds, so the controls agree
// with the list from the beginning. Later changes go through _changeFilter() rather than straight
// to the view model, which would leave the list on its old page.
QWidget *ServiceListScreen::_buildFilters(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("serviceFilters"));
    _filterLayout = new QBoxLayout(QBoxLayout::LeftToRight, bar);
    _filterLayout->setContentsMargins(0, 0, 0, 0);
    _filterLayout->setSpacing(12);

    _search = new AppTextField(
        {
            .hint = QStringLiteral("Search service name or details..."),
            .text = _viewModel.searchQuery(),
            .prefixIcon = new IconGlyph(QStringLiteral("search"), 18, TextRole::muted),
            .onChanged =
                [this](const QString &text) {
                    _changeFilter([this, text] { _viewModel.setSearchQuery(text); });
                },
        },
        bar);
    _search->setObjectName(QStringLiteral("serviceSearchField"));
    _filterLayout->addWidget(_search);

    _activeFilter = new AppDropdown(
        {
            .value = choiceFor(_viewModel.activeFilter()),
            .items = {
                { .value = int(allStatuses), .text = QStringLiteral("All Statuses") },
                { .value = int(activeOnly), .text = QStringLiteral("Active Only") },
                { .value = int(inactiveOnly), .text = QStringLiteral("Inactive Only") },
            },
            .onChanged =
                [this](const QVariant &value) {
                    const std::optional<bool> filter = filterFor(value.toInt());
                    _changeFilter([this, filter] { _viewModel.setActiveFilter(filter); });
                },
            .hint = QStringLiteral("All Statuses"),
        },
        bar);
    _activeFilter->setObjectName(QStringLiteral("serviceActiveFilter"));
    // The dropdown keeps this width in both layouts; the search field is the one
    // _updateLayoutForWidth() resizes.
    _activeFilter->setFixedWidth(200);
    _filterLayout->addWidget(_activeFilter, 0, Qt::AlignLeft);
    _filterLayout->addStretch(1);
    return bar;
}

// The callbacks capture copies, because the reference points into _shown, which _refresh()
// replaces. Edit and delete carry the service as it was when the card was made; the toggle carries
// the id alone and leaves the present state to the view model.
QWidget *ServiceListScreen::_makeCard(const CustomService &service)
{
    const QString id = service.id;
    return new ServiceCard({
        .service = service,
        .unitCount = _viewModel.unitCountFor(id),
        .onEdit = [this, service] { _openEdit(service); },
        .onToggle = [this, id] { _toggle(id); },
        .onDelete = [this, service] { _delete(service); },
    });
}

void ServiceListScreen::_refresh()
{
    // Renewed before any call to the list, whose callbacks would otherwise count and index the old
    // services.
    _shown = _viewModel.filteredServices();
    _totalValue->setText(QString::number(_viewModel.totalServicesCount()));
    _activeValue->setText(QString::number(_viewModel.activeServicesCount()));
    _monthlyValue->setText(QString::number(_viewModel.monthlyServicesCount()));
    _annualValue->setText(QString::number(_viewModel.annualServicesCount()));
    // The spinner only stands in while nothing was read yet: a reload keeps the cards in place.
    _list->setLoading(_viewModel.isLoading() && _viewModel.services().isEmpty());
    // Set for every load, unlike the spinner above, so a reload over existing cards is still
    // passed on to the list.
    _list->setReloading(_viewModel.isLoading());
    _list->setLoadError(LoadErrorState::errorOf({ &_viewModel }));
    // A new search or filter starts again at the first page.
    if (_resetOnRefresh) {
        // Clearing the flag also tells _changeFilter() that the signal arrived and the paging was
        // handled here.
        _resetOnRefresh = false;
        _list->resetPaging();
    } else {
        _list->refresh();
    }
}

// Sets the flag, then makes the change. If the view model signals during the call, _refresh() sees
// the flag, resets the paging and clears it. If the flag is still set afterwards, no signal came
// and the reset is done here, so the paging is reset once either way and the flag does not leak
// into a later, unrelated refresh.
void ServiceListScreen::_changeFilter(const std::function<void()> &change)
{
    _resetOnRefresh = true;
    change();
    // No notice came (nothing changed): start again at the first page all the same.
    if (_resetOnRefresh) {
        _resetOnRefresh = false;
        _list->resetPaging();
    }
}

void ServiceListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _updateLayoutForWidth();
}

// Goes by the width of the whole window, not of this screen, so space taken by neighbouring
// widgets does not change the mode. Needs the list, the search field and the filter layout to
// exist.
void ServiceListScreen::_updateLayoutForWidth()
{
    const bool compact = window()->width() < compactBreakpoint;
    const int margin = compact ? 12 : 24;
    _list->widget()->layout()->setContentsMargins(margin, margin, margin, margin);
    if (compact) {
        _filterLayout->setDirection(QBoxLayout::TopToBottom);
        // Undoes the fixed width of the wide layout, which set both limits to 280; lifting one
        // alone would still hold the field at that size or keep it from shrinking.
        _search->setMinimumWidth(0);
        _search->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        _filterLayout->setDirection(QBoxLayout::LeftToRight);
        _search->setFixedWidth(280);
    }
}

// The saved service the dialog completes with is not used: new cards come through the view model's
// changed signal and _refresh().
void ServiceListScreen::_openAdd()
{
    UiAction::run(this,
        [this](UiAction::Guard) -> QCoro::Task<void> {
            co_await AddEditServiceDialog::show(this, _context);
        },
        { .name = QStringLiteral("Add service") });
}

// The lambda captures a copy of the service, as the action goes on after this method has returned
// and the card's own copy may be gone by then.
void ServiceListScreen::_openEdit(const CustomService &service)
{
    UiAction::run(this,
        [this, service](UiAction::Guard) -> QCoro::Task<void> {
            co_await AddEditServiceDialog::show(this, _context, service);
        },
        { .name = QStringLiteral("Edit service") });
}

// Passes the id without a wanted state, so the view model decides which way to switch. No question
// is asked first, since the same menu entry switches it back.
void ServiceListScreen::_toggle(const QString &serviceId)
{
    UiAction::run(this,
        [this, serviceId](UiAction::Guard) -> QCoro::Task<void> {
            ServiceViewModel &services = _viewModel;
            co_await services.toggleActive(serviceId);
        },
        { .name = QStringLiteral("Switch service") });
}

// Asks before deleting, and goes on only if the answer was yes and the guard still holds after the
// wait.
void ServiceListScreen::_delete(const CustomService &service)
{
    UiAction::run(this,
        [this, service](UiAction::Guard guard) -> QCoro::Task<void> {
            // Taken before the question, so the step after the wait does not have to reach the
            // view model through this screen.
            ServiceViewModel &services = _viewModel;
            ConfirmDialog::Options question {
                .title = QStringLiteral("Delete Service"),
                .message = QStringLiteral("Are you sure you want to delete \"%1\"? Units already "
                                          "configured with this charge will keep their history.")
                               .arg(service.name),
                .confirmLabel = QStringLiteral("Delete"),
                .isDestructive = true,
            };
            const bool confirmed = co_await ConfirmDialog::show(this, std::move(question));
            // The guard is tested after the wait because the screen's situation may have changed
            // while the question was open. Either condition ends the action with the service kept.
            if (!guard || !confirmed)
                co_return;
            co_await services.deleteService(service.id);
        },
        { .name = QStringLiteral("Delete service") });
}
