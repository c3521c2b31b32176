/*
 * Builds the navigation column: _rebuild makes a fresh _content from _params, the session's user
 * and the sync counts, and drops the old one. A new theme, a changed user or a switch to or from
 * the compact form leads back to _rebuild, while a sync notice goes no further than the Settings
 * badge. While the sidebar is hidden, _stale puts off a rebuild for theme or user until showEvent.
 * resizeEvent measures the full column, chooses the compact form by it and then lets
 * _fitBrandFooter decide about the branding strip. Clicks go out through the functions in _params.
 */
#include "navigation/app_sidebar.h"

#include "core/theme/app_colors.h"
#include "navigation/drawer_items.h"
#include "shared/components/app_images.h"
#include "shared/components/tab_order.h"
#include "shared/shell/shell_style.h"
#include "shared/theme/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *iconLabel(const QString &icon, int size, QWidget *parent)
{
    auto *label = new QLabel(ShellStyle::iconGlyph(icon), parent);
    // Text and font belong together: the text is a glyph picked by icon name, so a label given
    // another font later would no longer draw the icon.
    label->setFont(ShellStyle::iconFont(size));
    return label;
}

// A flat icon button drawn with the Material font.
QToolButton *iconButton(const QString &icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(ShellStyle::iconGlyph(icon));
    button->setFont(ShellStyle::iconFont(20));
    button->setToolTip(tooltip);
    // The button's text is an icon glyph, which tells a screen reader nothing, so the tooltip
    // doubles as the accessible name.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(34, 34);
    return button;
}

} // namespace

AppSidebar::AppSidebar(Params params, ShellSession *session, SyncService *sync, QWidget *parent)
    : QWidget(parent)
    , _params(std::move(params))
    , _session(session)
    , _sync(sync)
{
    setObjectName(QStringLiteral("appSidebar"));
    setFixedWidth(widthFor(_params.mode, _params.presentation));
    setAttribute(Qt::WA_StyledBackground, false);
    _layout = new QVBoxLayout(this);
    // The right margin of 1 px keeps the content off the divider, which paintEvent draws in the
    // last pixel column.
    _layout->setContentsMargins(0, 0, 1, 0);
    _layout->setSpacing(0);
    if (_session)
        connect(_session, &ShellSession::changed, this, &AppSidebar::_onSessionChanged);
    if (_sync)
        connect(_sync, &SyncService::changed, this, &AppSidebar::_onSyncChanged);
    // Needs _layout, and leaves _navigation set for the first resizeEvent. The sidebar is not
    // visible yet, so _rebuild skips its explicit show() and the content appears together with the
    // sidebar.
    _rebuild();
}

// A modal sidebar is 260 px wide whatever its mode; a docked one takes 196 px with labels and 64
// px with icons. Sizes further down are fitted to these widths, such as the room for the user
// name.
int AppSidebar::widthFor(SidebarMode mode, SidebarPresentation presentation)
{
    if (presentation == SidebarPresentation::modal)
        return 260;
    return mode == SidebarMode::pages ? 196 : 64;
}

// The slash keeps routes with a common beginning apart: for "/units", both "/units" and
// "/units/12" are active, but "/units-old" is not.
bool AppSidebar::isActive(const QString &currentRoute, const QString &route)
{
    return currentRoute == route || currentRoute.startsWith(route + QLatin1Char('/'));
}

// Failures outrank pending work in both modes. With 3 pending and 1 failed, the icon column gets a
// dot in the alert colour and the labelled one a pill with "!"; with 3 pending and none failed, a
// dot in the pending colour or a pill with "3". Without either count the badge stays as
// default-constructed.
SidebarNavItem::Badge AppSidebar::badgeFor(
    SidebarMode mode, bool active, const SyncService::Stats &stats, const QColor &primary)
{
    using Kind = SidebarNavItem::Badge::Kind;
    SidebarNavItem::Badge badge;
    if (mode == SidebarMode::icons) {
        if (stats.pendingCount > 0 || stats.failedCount > 0) {
            badge.kind = Kind::dot;
            badge.fill = stats.failedCount >= 1 ? AppColors::alertDot() : AppColors::pendingDot();
        }
        return badge;
    }
    if (stats.failedCount > 0) {
        badge.kind = Kind::pill;
        badge.text = QStringLiteral("!");
        // An active row is itself filled with the primary colour, so its pill is inverted: white,
        // with the text in primary.
        badge.fill = active ? QColor(Qt::white) : AppColors::alertPill();
    } else if (stats.pendingCount > 0) {
        badge.kind = Kind::pill;
        badge.text = QString::number(stats.pendingCount);
        badge.fill = active ? QColor(Qt::white) : AppColors::pendingPill();
    } else {
        return badge;
    }
    badge.textColor = active ? primary : QColor(Qt::white);
    return badge;
}

QString AppSidebar::displayName(const std::optional<ShellSession::User> &user)
{
    // Trimming serves the test alone; a name that passes is returned with its blanks as stored.
    if (!user || user->name.trimmed().isEmpty())
        return QStringLiteral("User");
    return user->name;
}

// Doubled blanks yield empty parts, which are skipped: "ana  maria lopez" splits into "ana", "",
// "maria" and "lopez" and gives "AM". An empty or blank name gives an empty string, which
// _shownUser replaces with "U".
QString AppSidebar::initialsFor(const QString &name)
{
    QString initials;
    for (const QString &part : name.split(QLatin1Char(' '))) {
        if (part.isEmpty())
            continue;
        initials += part.front();
        if (initials.size() == 2)
            break;
    }
    return initials.toUpper();
}

void AppSidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ShellStyle::surface(this));
    p.fillRect(QRect(width() - 1, 0, 1, height()), ShellStyle::divider(this));
}

void AppSidebar::changeEvent(QEvent *event)
{
    // A new theme reaches the widgets in no set order, and the frame may be about to replace
    // this sidebar: it is rebuilt once the change has gone round, if it is still shown.
    if (event->type() == QEvent::PaletteChange && !_stale) {
        // The flag also merges notices: later palette changes find it set and queue nothing more.
        // If showEvent has rebuilt in the meantime, the queued call finds it cleared and does
        // nothing; if the sidebar is hidden by then, it stays set for showEvent. With `this` as
        // context, the call is dropped when the sidebar is destroyed first.
        _stale = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (_stale && isVisible())
                    _rebuild();
            },
            Qt::QueuedConnection);
    }
    QWidget::changeEvent(event);
}

void AppSidebar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Settles what was put off while hidden, whether changeEvent or _rebuildWhenShown set the
    // flag.
    if (_stale)
        _rebuild();
}

void AppSidebar::_rebuildWhenShown()
{
    if (isVisible())
        _rebuild();
    else
        _stale = true;
}

// Measures only in the full form. The compact form has smaller rows and margins, so measuring it
// would lower the threshold and make the sidebar flip between the two forms; while compact, the
// last full measurement stays in force.
void AppSidebar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!_compact && _navigation) {
        // Measured on the laid-out column: the parts around the list keep their height and the
        // list needs its own.
        _layout->activate();
        _content->layout()->activate();
        // Swaps the height the list was given for the height it wants. At 700 px with a 420 px
        // scroll area and a list that needs 400, the full column needs 700 - 420 + 400 = 680;
        // shrinking the sidebar to 650 then makes it compact.
        _comfortableHeight
            = height() - _navigation->height() + _navigation->widget()->sizeHint().height();
    }
    // Zero means that nothing has been measured yet, and the full form is kept.
    const bool compact = _comfortableHeight > 0 && height() < _comfortableHeight;
    if (compact != _compact) {
        _compact = compact;
        // Rows, captions and margins read _compact while they are built, so the flag must be set
        // before this call.
        _rebuild();
    }
    _fitBrandFooter();
}

// A compact column keeps the branding strip only while the whole list fits above it.
void AppSidebar::_fitBrandFooter()
{
    // In icon mode there is no strip to fit.
    if (!_brandFooter || !_navigation)
        return;
    if (!_compact) {
        _brandFooter->show();
        return;
    }
    // The outer layout goes first, because it gives _content the size that the inner one then
    // divides among the parts.
    _layout->activate();
    _content->layout()->activate();
    const int strip = _brandFooter->minimumHeight();
    // The room is what the list would have without the strip, so the answer does not depend on
    // whether the strip is showing now. With a 36 px strip, a 400 px scroll area and a list of
    // 410, room is 436 and 400 < 410 hides it; the scroll area then grows to 436, and the next
    // pass again compares 400 with 410. isVisibleTo is used because isVisible would be false for
    // as long as the sidebar itself is hidden.
    const int room = _navigation->height() + (_brandFooter->isVisibleTo(this) ? strip : 0);
    _brandFooter->setVisible(room - strip >= _navigation->widget()->sizeHint().height());
}

void AppSidebar::_onSessionChanged()
{
    // Compares the strings on display, not the user record: a notice that leaves name, role and
    // initials as they were costs no rebuild.
    if (_shownUser() != _builtUser)
        _rebuildWhenShown();
}

// The sync service notifies often (every count of the queue); only the Settings badge shows it.
void AppSidebar::_onSyncChanged()
{
    if (_settingsItem)
        _settingsItem->setBadge(_settingsBadge());
}

SidebarNavItem::Badge AppSidebar::_settingsBadge() const
{
    // Reads the route from _settingsItem, so the caller must have checked that pointer first, as
    // _onSyncChanged does.
    if (!_sync)
        return {};
    const bool active = isActive(_params.currentRoute, _settingsItem->item().route);
    return badgeFor(_params.mode, active, _sync->stats(), ShellStyle::primary(this));
}

// The order of name, role, initials is fixed: _buildUserSessionFooter picks them by index. Without
// a session the result is "User", "Tenant", "U". The initials come from the stored name and not
// from displayName, so the fallback has to be applied here as well.
QStringList AppSidebar::_shownUser() const
{
    const std::optional<ShellSession::User> user
        = _session ? _session->currentUser() : std::nullopt;
    const QString role
        = _session && _session->isOwner() ? QStringLiteral("Owner") : QStringLiteral("Tenant");
    const QString initials = initialsFor(user ? user->name : QString());
    return { displayName(user), role, initials.isEmpty() ? QStringLiteral("U") : initials };
}

void AppSidebar::_rebuild()
{
    // Cleared before the work starts, so that a palette change arriving during the build marks the
    // sidebar stale again.
    _stale = false;
    // Must be created while the old widgets are still in place; restore() comes last, when the new
    // column is complete.
    const TabOrder::FocusKeeper focus(this);
    if (_content) {
        // The old content may be running the click that led here; let it finish first.
        _layout->removeWidget(_content);
        _content->hide();
        // Detached at once, since deletion waits for the event loop: a lookup by object name below
        // the sidebar then finds the new widgets only.
        _content->setParent(nullptr);
        _content->deleteLater();
    }
    // Assigned before the _build methods run, because they use _content as the parent of what they
    // create.
    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QList<QWidget *> parts { _buildBrandHeader() };
    if (_params.presentation == SidebarPresentation::dock)
        parts << _buildModeControl();
    // The cast holds because _buildNavigation returns the QScrollArea it has created; a wrapper
    // around it would break this line.
    auto *navigation = static_cast<QScrollArea *>(_buildNavigation());
    parts << navigation << _buildUserSessionFooter();
    // The old strip lives until its deferred deletion, so the QPointer would still lead to it.
    // Without this reset, a switch to icon mode would leave _fitBrandFooter working on a detached
    // widget.
    _brandFooter = nullptr;
    if (_params.mode == SidebarMode::pages) {
        _brandFooter = _buildBrandFooter();
        parts << _brandFooter;
    }
    // Only the navigation stretches: it takes the height the other parts leave over, which is what
    // the sums in resizeEvent and _fitBrandFooter rest on.
    for (QWidget *part : parts)
        column->addWidget(part, part == navigation ? 1 : 0);
    _layout->addWidget(_content);
    // Shown at once, so that the column can be measured before the next event.
    if (isVisible())
        _content->show();
    _navigation = navigation;
    _fitBrandFooter();
    focus.restore();
}

// The logo acts as a button that leads to the dashboard; a modal sidebar gets a close button
// beside it.
QWidget *AppSidebar::_buildBrandHeader()
{
    auto *header = new QWidget(_content);
    header->setObjectName(QStringLiteral("sidebarBrandHeader"));
    header->setFixedHeight(_compact ? 48 : 64);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(4);

    auto *logo = new QToolButton(header);
    logo->setObjectName(QStringLiteral("sidebarLogo"));
    logo->setAutoRaise(true);
    logo->setCursor(Qt::PointingHandCursor);
    logo->setToolTip(QStringLiteral("Dashboard"));
    // The full logo does not fit the 64 px icon column; there the app icon stands for it.
    const bool compact
        = _params.mode == SidebarMode::icons && _params.presentation == SidebarPresentation::dock;
    QLabel *image
        = compact ? AppImages::appLogoImage(8, 34, header) : AppImages::logoImage(30, header);
    // Lets the mouse through to the button below; otherwise the label would cover most of its
    // clickable area.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *inner = new QHBoxLayout(logo);
    inner->setContentsMargins(4, 2, 4, 2);
    inner->addWidget(image);
    // The extra 8 by 4 px are the layout margins above: 4 left and right, 2 top and bottom.
    logo->setFixedSize(image->sizeHint() + QSize(8, 4));
    logo->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; }"
                                       "QToolButton:hover { background: %1; }")
                            .arg(ShellStyle::pageBackground(this).name()));
    connect(logo, &QToolButton::clicked, this, [this] {
        // Callbacks may be left unset, and calling an empty std::function throws, hence the test
        // here and in the other handlers.
        if (_params.onNavigate)
            _params.onNavigate(QStringLiteral("/dashboard"));
    });
    row->addStretch(1);
    row->addWidget(logo);
    row->addStretch(1);

    if (_params.presentation == SidebarPresentation::modal) {
        auto *close = iconButton(QStringLiteral("close"), QStringLiteral("Close sidebar"), header);
        close->setObjectName(QStringLiteral("sidebarClose"));
        connect(close, &QToolButton::clicked, this, [this] {
            if (_params.onClose)
                _params.onClose();
        });
        row->addWidget(close);
    }
    return header;
}

// The click asks for the opposite of the mode the button was built for, captured by value as
// `pages`. It does not touch _params.mode: the change is up to the receiver of onModeChanged.
QWidget *AppSidebar::_buildModeControl()
{
    const bool pages = _params.mode == SidebarMode::pages;
    auto *holder = new QWidget(_content);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(10, 0, 10, _compact ? 2 : 6);
    auto *control = new QToolButton(holder);
    control->setObjectName(QStringLiteral("sidebarModeControl"));
    control->setCursor(Qt::PointingHandCursor);
    control->setAutoRaise(true);
    control->setToolTip(
        pages ? QStringLiteral("Collapse to icons") : QStringLiteral("Expand sidebar labels"));
    control->setAccessibleName(control->toolTip());
    // The glyph goes into a label of its own so the text keeps the body font.
    auto *inner = new QHBoxLayout(control);
    inner->setContentsMargins(10, 0, 10, 0);
    inner->setSpacing(8);
    auto *glyph
        = iconLabel(pages ? QStringLiteral("apps") : QStringLiteral("view_list"), 18, control);
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(glyph, 0, pages ? Qt::AlignLeft : Qt::AlignHCenter);
    if (pages) {
        auto *text = new QLabel(QStringLiteral("Collapse"), control);
        text->setFont(ShellStyle::bodyFont(12, QFont::Medium));
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(text, 1);
    }
    control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    control->setFixedHeight(32);
    const QColor muted = ShellStyle::muted(this);
    // The QLabel rule reaches both the glyph and the text, as they are children of the button.
    // HexArgb keeps the divider's alpha, which the plain name() would drop.
    control->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; }"
                       "QToolButton:hover { background: %2; }"
                       "QLabel { color: %3; }")
            .arg(ShellStyle::divider(this).name(QColor::HexArgb),
                ShellStyle::pageBackground(this).name(), muted.name()));
    connect(control, &QToolButton::clicked, this, [this, pages] {
        if (_params.onModeChanged)
            _params.onModeChanged(pages ? SidebarMode::icons : SidebarMode::pages);
    });
    row->addWidget(control);
    return holder;
}

QWidget *AppSidebar::_buildNavigation()
{
    auto *scroll = new QScrollArea(_content);
    scroll->setObjectName(QStringLiteral("sidebarNavigation"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area itself is no tab stop; the Tab key goes to the items inside it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; }"
                       "QScrollBar:vertical { width: 7px; background: transparent; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
                       " min-height: 24px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }")
            .arg(ShellStyle::muted(this).name()));
    auto *list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(list);
    const bool pages = _params.mode == SidebarMode::pages;
    column->setContentsMargins(pages ? 10 : 8, _compact ? 0 : 4, pages ? 10 : 8, _compact ? 2 : 8);
    column->setSpacing(2);
    for (const DrawerItem::Section &section : DrawerItem::sections()) {
        if (pages)
            column->addWidget(_buildSectionLabel(section.title));
        for (const DrawerItem &item : section.items)
            column->addWidget(_buildNavItem(item));
    }
    // Takes up spare height at the bottom, so that the rows stay together at the top when the
    // viewport is taller than the list.
    column->addStretch(1);
    // Comes after the list has its layout and rows, since QScrollArea expects the layout to be in
    // place when it takes the widget over.
    scroll->setWidget(list);
    return scroll;
}

QWidget *AppSidebar::_buildSectionLabel(const QString &section)
{
    auto *label = new QLabel(section.toUpper(), _content);
    label->setObjectName(QStringLiteral("sectionLabel"));
    QFont font = ShellStyle::bodyFont(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    // Compact captions save 7 px each: 10 + 3 px of vertical margin become 5 + 1.
    label->setContentsMargins(10, _compact ? 5 : 10, 4, _compact ? 1 : 3);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(ShellStyle::muted(this).name()));
    return label;
}

QWidget *AppSidebar::_buildNavItem(const DrawerItem &item)
{
    const bool active = isActive(_params.currentRoute, item.route);
    SidebarNavItem::Badge badge;
    // _settingsBadge cannot be used here: _settingsItem is still null on the first build and
    // points to the old row on later ones.
    if (item.id == QLatin1String("settings") && _sync)
        badge = badgeFor(_params.mode, active, _sync->stats(), ShellStyle::primary(this));
    auto *button = new SidebarNavItem(item, _params.mode, active, badge, _content);
    button->setCompact(_compact);
    if (item.id == QLatin1String("settings"))
        _settingsItem = button;
    // The route is copied into the handler because `item` belongs to the temporary list from
    // DrawerItem::sections(), which is gone once the navigation is built.
    connect(button, &SidebarNavItem::clicked, this, [this, route = item.route] {
        if (_params.onNavigate)
            _params.onNavigate(route);
    });
    return button;
}

QWidget *AppSidebar::_buildUserSessionFooter()
{
    // Stored first, as the record that _onSessionChanged compares with. The three references below
    // point into this list, so it must not be assigned again within this method.
    _builtUser = _shownUser();
    const QString &name = _builtUser.at(0);
    const QString &role = _builtUser.at(1);
    const QString &initials = _builtUser.at(2);
    // The brand colour as text on its own tint.
    const QColor primary = ThemeController::roles().accentForeground;
    QColor tint = primary;
    tint.setAlphaF(ShellStyle::isDark(this) ? 0.18 : 0.12);
    const QString tileStyle = QStringLiteral("background: %1; color: %2; border-radius: 8px;")
                                  .arg(tint.name(QColor::HexArgb), primary.name());

    auto *holder = new QWidget(_content);
    holder->setObjectName(QStringLiteral("sidebarUserFooter"));
    auto *outer = new QVBoxLayout(holder);
    const bool pages = _params.mode == SidebarMode::pages;
    outer->setContentsMargins(10, _compact ? 4 : 8, 10, _compact ? 6 : 10);

    // The icon column has no room for a separate sign-out button, so the initials tile takes over
    // that job and its tooltip says so.
    if (!pages) {
        auto *tile = new QToolButton(holder);
        tile->setObjectName(QStringLiteral("sidebarUserTile"));
        tile->setText(initials);
        tile->setFont(ShellStyle::bodyFont(13, QFont::Bold));
        tile->setFixedSize(40, 40);
        tile->setCursor(Qt::PointingHandCursor);
        // The name is the user's own text: never read as markup.
        tile->setToolTip(Qt::convertFromPlainText(
            name + QStringLiteral(" (") + role + QStringLiteral(")\nClick to Sign Out")));
        tile->setStyleSheet(QStringLiteral("QToolButton { %1 border: none; }"
                                           "QToolButton:hover { border: 1px solid %2; }")
                                .arg(tileStyle, primary.name()));
        connect(tile, &QToolButton::clicked, this, [this] {
            if (_params.onLogout)
                _params.onLogout();
        });
        outer->addWidget(tile, 0, Qt::AlignHCenter);
        return holder;
    }

    auto *box = new QFrame(holder);
    box->setObjectName(QStringLiteral("sidebarUserBox"));
    // The rule names the box by its id because QLabel is a QFrame too: a rule for QFrame would put
    // a border around the labels inside as well.
    box->setStyleSheet(QStringLiteral("#sidebarUserBox { border: 1px solid %1; border-radius: 10px;"
                                      " background: %2; }")
                           .arg(ShellStyle::divider(this).name(QColor::HexArgb),
                               ShellStyle::pageBackground(this).name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 8, 4, 8);
    row->setSpacing(8);
    auto *tile = new QLabel(initials, box);
    tile->setObjectName(QStringLiteral("sidebarUserTile"));
    tile->setTextFormat(Qt::PlainText);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(32, 32);
    tile->setFont(ShellStyle::bodyFont(12, QFont::Bold));
    tile->setStyleSheet(tileStyle);
    row->addWidget(tile);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *nameLabel = new QLabel(box);
    nameLabel->setObjectName(QStringLiteral("sidebarUserName"));
    // By default a QLabel guesses the format, and a name containing tags would be rendered as rich
    // text.
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setFont(ShellStyle::bodyFont(12, QFont::DemiBold));
    // The box leaves about 84 px for the name beside the tile and the sign-out button.
    nameLabel->setText(QFontMetrics(nameLabel->font()).elidedText(name, Qt::ElideRight, 84));
    nameLabel->setMinimumWidth(0);
    // With Ignored, the label's size hint has no say in the row's width; it simply gets what the
    // tile and the button leave.
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameLabel->setToolTip(Qt::convertFromPlainText(name));
    nameLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                 .arg(ShellStyle::onSurface(this).name()));
    auto *roleLabel = new QLabel(role, box);
    roleLabel->setObjectName(QStringLiteral("sidebarUserRole"));
    roleLabel->setFont(ShellStyle::bodyFont(11));
    roleLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                 .arg(ShellStyle::muted(this).name()));
    texts->addWidget(nameLabel);
    texts->addWidget(roleLabel);
    row->addLayout(texts, 1);

    auto *signOut = iconButton(QStringLiteral("logout"), QStringLiteral("Sign Out"), box);
    signOut->setObjectName(QStringLiteral("sidebarSignOut"));
    // Overrides the 20 px glyph and 34 px square set by iconButton, to leave more of the row to
    // the name.
    signOut->setFont(ShellStyle::iconFont(18));
    signOut->setFixedSize(30, 30);
    signOut->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }"
                                          "QToolButton:hover { color: #EF4444; }")
                               .arg(ShellStyle::muted(this).name()));
    connect(signOut, &QToolButton::clicked, this, [this] {
        if (_params.onLogout)
            _params.onLogout();
    });
    row->addWidget(signOut);
    outer->addWidget(box);
    return holder;
}

QWidget *AppSidebar::_buildBrandFooter()
{
    auto *footer = new QFrame(_content);
    footer->setObjectName(QStringLiteral("sidebarBrandFooter"));
    // A fixed height also sets the minimum height, which _fitBrandFooter reads as the height of
    // the strip.
    footer->setFixedHeight(36);
    footer->setStyleSheet(QStringLiteral("#sidebarBrandFooter { border-top: 1px solid %1; }")
                              .arg(ShellStyle::divider(this).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *strip = AppImages::brandingImage(footer);
    strip->setObjectName(QStringLiteral("sidebarBrandingStrip"));
    strip->setMaximumSize(110, 18);
    row->addWidget(strip, 0, Qt::AlignCenter);
    return footer;
}
