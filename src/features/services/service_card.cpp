/*
 * Builds the widget card of one service from three stacked parts: the top with icon, texts and
 * menu, the cost line, and the footer with the unit count. The constructor copies the service and
 * calls the builders in that order; each reads the copy and returns its part for the card's
 * layout. Clicks on the menu entries and the Edit button go to the callbacks passed in, and the
 * card itself changes no data. Texts and several colours are set once, so a changed service or
 * theme needs a new card.
 */
#include "features/services/service_card.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/brand_colors.h"
#include "features/services/service_list_screen.h"
#include "shared/components/app_button.h"
#include "shared/components/currency_display.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_tile.h"
#include "shared/components/line_clamp_label.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor brandBlue = BrandColors::blue();
// The first byte is the alpha: FF makes the colour opaque.
const QColor lightBlueTint = QColor::fromRgba(0xFFEEF3FF);
const QColor deleteRed = QColor::fromRgba(0xFFEF4444);

// The interval's colour as the unit screens show it: the theme's contrast-safe amber and green.
StatusBadge::Spec intervalChip(ServiceCostingInterval interval)
{
    // One colour serves twice: thinned to 0.12 behind the chip and in full for its text.
    const QColor color = PortfolioWidgets::intervalColor(interval);
    return { Enums::suffix(interval), AppColors::withAlpha(color, 0.12), color, {} };
}

StatusBadge::Spec activeChip(bool active)
{
    const BadgeColors colors = AppColors::badge(active ? BadgeTone::success : BadgeTone::muted);
    return { active ? QStringLiteral("Active") : QStringLiteral("Inactive"), colors.background,
        colors.foreground, {} };
}

// Passed to ThemedLabel as a function, so the label supplies the colour and this sets just the
// weight.
TextStyle nameStyle(const QColor &color)
{
    TextStyle style = AppTypography::titleMedium(color);
    style.weight = 700;
    return style;
}

} // namespace

// Zero and negative counts both read as not assigned; 3 gives "Assigned to 3 unit(s)".
QString ServiceCard::unitsText(int unitCount)
{
    if (unitCount > 0)
        return QStringLiteral("Assigned to %1 unit(s)").arg(unitCount);
    return QStringLiteral("Not assigned to units");
}

// The height is fixed to the surface plus the room for the shadow: margins of 4 above and 8 below
// would add 12. The layout's own spacing is 0, so the stretch and the 10 pixel gap alone part the
// rows; the stretch takes the spare height and keeps cost and footer at the bottom, however short
// the description is.
ServiceCard::ServiceCard(Params params, QWidget *parent)
    : AppCard({ .padding = { 16, 14, 12, 12 } }, parent)
    , _service(params.service)
{
    setObjectName(QStringLiteral("serviceCard"));
    const QMargins shadow = shadowMargins();
    setFixedHeight(surfaceHeight + shadow.top() + shadow.bottom());
    contentLayout()->setSpacing(0);
    contentLayout()->addWidget(_buildTop(params));
    contentLayout()->addStretch(1);
    contentLayout()->addWidget(_buildCost());
    contentLayout()->addSpacing(10);
    contentLayout()->addWidget(_buildFooter(params));
}

QWidget *ServiceCard::_buildTop(const Params &params)
{
    auto *top = new QWidget(this);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const bool active = _service.isActive;
    // An inactive service gets the muted colour and an invalid pale fill, which stands for no fill
    // of its own.
    auto *icon = new IconTile(ServiceListScreen::_getServiceIcon(_service.name),
        active ? brandBlue : ThemedLabel::colorFor(TextRole::muted), 44,
        { .paleFill = active ? lightBlueTint : QColor() }, top);
    icon->setObjectName(QStringLiteral("serviceIcon"));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *name = new ThemedLabel(_service.name, &nameStyle, TextRole::text, top);
    name->setObjectName(QStringLiteral("serviceName"));
    name->setElide(true);
    // Without this the full name would set the smallest width of the label, and a long one would
    // widen the card instead of being elided.
    name->setMinimumWidth(0);
    texts->addWidget(name);
    // A description of spaces alone counts as none. The test uses a trimmed copy; the label gets
    // the text as stored.
    const bool described = _service.description && !_service.description->trimmed().isEmpty();
    // Two lines at most, the second ending in an ellipsis when there is more.
    auto *description = new LineClampLabel(
        described ? *_service.description : QStringLiteral("No specific details provided"), 2,
        &AppTypography::bodySmall, TextRole::muted, top);
    description->setObjectName(QStringLiteral("serviceDescription"));
    texts->addWidget(description);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    _menu = new QMenu(this);
    _menu->setObjectName(QStringLiteral("serviceCardMenu"));
    // Read once for the menu and button icons, which keep this colour until the card is made anew.
    const QColor iconColor = ThemedLabel::colorFor(TextRole::muted);
    QAction *edit = _menu->addAction(
        AppIcons::icon(QStringLiteral("edit"), iconColor), QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("editService"));
    // The entry names the change it makes, not the present state: an active service offers
    // Deactivate.
    QAction *toggle = _menu->addAction(
        AppIcons::icon(
            active ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), iconColor),
        active ? QStringLiteral("Deactivate") : QStringLiteral("Activate"));
    toggle->setObjectName(QStringLiteral("toggleService"));
    QAction *remove = _menu->addAction(
        AppIcons::icon(QStringLiteral("delete_outline"), deleteRed), QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("deleteService"));
    // The menu's default entry is drawn in red: the destructive one.
    _menu->setDefaultAction(remove);
    // The selector matches the default entry alone, so Edit and the toggle keep the normal menu
    // colour.
    _menu->setStyleSheet(
        QStringLiteral("QMenu::item:default { color: %1; }").arg(deleteRed.name()));
    // Each handler holds its own copy of the callback, because params is a reference that need not
    // outlive the constructor. The test matters: calling an empty std::function throws.
    connect(edit, &QAction::triggered, this, [onEdit = params.onEdit] {
        if (onEdit)
            onEdit();
    });
    connect(toggle, &QAction::triggered, this, [onToggle = params.onToggle] {
        if (onToggle)
            onToggle();
    });
    connect(remove, &QAction::triggered, this, [onDelete = params.onDelete] {
        if (onDelete)
            onDelete();
    });

    _menuButton = new QToolButton(top);
    _menuButton->setObjectName(QStringLiteral("serviceMenuButton"));
    _menuButton->setAccessibleName(QStringLiteral("Service actions"));
    _menuButton->setToolTip(QStringLiteral("More actions"));
    _menuButton->setAutoRaise(true);
    _menuButton->setCursor(Qt::PointingHandCursor);
    _menuButton->setIcon(AppIcons::icon(QStringLiteral("more_vert"), iconColor, 20));
    _menuButton->setIconSize(QSize(20, 20));
    // The button has no action of its own, so a press opens the menu at once.
    _menuButton->setPopupMode(QToolButton::InstantPopup);
    _menuButton->setMenu(_menu);
    // Qt draws a small arrow on a button with a menu; hiding it leaves the three dots alone.
    _menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    row->addWidget(_menuButton, 0, Qt::AlignTop);
    return top;
}

// The stretch between the chips keeps cost and interval at the left and pushes the status to the
// right edge.
QWidget *ServiceCard::_buildCost()
{
    auto *line = new QWidget(this);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *cost
        = new CurrencyDisplay({ .amount = _service.cost, .fontSize = 18, .fontWeight = 700 }, line);
    cost->setObjectName(QStringLiteral("serviceCost"));
    row->addWidget(cost, 0, Qt::AlignVCenter);
    auto *interval = new StatusBadge(intervalChip(_service.defaultInterval), line);
    interval->setObjectName(QStringLiteral("serviceIntervalChip"));
    row->addWidget(interval, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto *status = new StatusBadge(activeChip(_service.isActive), line);
    status->setObjectName(QStringLiteral("serviceStatusChip"));
    row->addWidget(status, 0, Qt::AlignVCenter);
    return line;
}

// The unit text takes the width left over and is elided when that is too little, so the Edit
// button keeps its place at the right.
QWidget *ServiceCard::_buildFooter(const Params &params)
{
    auto *line = new QWidget(this);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new IconGlyph(QStringLiteral("meeting_room"), 16, TextRole::muted, line), 0,
        Qt::AlignVCenter);
    auto *units = new ThemedLabel(
        unitsText(params.unitCount), &AppTypography::bodySmall, TextRole::muted, line);
    units->setObjectName(QStringLiteral("serviceUnits"));
    units->setElide(true);
    units->setMinimumWidth(0);
    row->addWidget(units, 1, Qt::AlignVCenter);
    auto *edit = AppButton::textButton(QStringLiteral("Edit"), QStringLiteral("edit"), line);
    edit->setObjectName(QStringLiteral("serviceEditButton"));
    edit->setCompact(true);
    // The same callback as the menu's Edit entry, so both open the same form.
    connect(edit, &QPushButton::clicked, this, [onEdit = params.onEdit] {
        if (onEdit)
            onEdit();
    });
    row->addWidget(edit, 0, Qt::AlignVCenter);
    return line;
}
