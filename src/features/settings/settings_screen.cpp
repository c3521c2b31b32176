/*
 * Builds the settings page in the constructor and afterwards pushes state into the widgets it
 * kept. The view model holds the settings, the version and the update state; its change signal
 * runs _refreshFromViewModel(), which writes them to the switch, the labels and the update
 * section. Clicks that save, switch the theme or ask for a check go the other way through
 * UiAction, which reports errors to the user, while work the page starts by itself goes through
 * StartedTask and is logged. The version and a silent update check run at construction, on each
 * return to the foreground and after an update dialog.
 */
#include "features/settings/settings_screen.h"

#include "core/errors/error_handler.h"
#include "core/errors/failure.h"
#include "core/errors/started_task.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/platform.h"
#include "core/services/sync/sync_service.h"
#include "core/theme/app_icons.h"
#include "features/settings/settings_view_model.h"
#include "features/settings/widgets/settings_app_update_section.h"
#include "features/settings/widgets/settings_business_section.h"
#include "features/settings/widgets/settings_section.h"
#include "features/settings/widgets/settings_sync_section.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/app_header.h"
#include "shared/components/app_images.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/forms/app_form.h"
#include "shared/forms/toggle_switch.h"
#include "shared/theme/theme_controller.h"

#include <QClipboard>
#include <QDebug>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int maxContentWidth = 960;
constexpr int compactBreakpoint = 600;

// Throws the stored exception again to learn its type, as an exception_ptr cannot be looked into
// directly. Failure is tried before std::exception, so its own message is used rather than what().
// The pointer must hold an exception: std::rethrow_exception does not allow null.
QString reasonOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure &failure) {
        return failure.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// A monospace face without serifs where the system has one: Windows' fixed face is Courier New.
QString monospaceFamily()
{
    // Worked out on the first call and kept for the rest of the run. The names are tried in order,
    // so a system with both Consolas and DejaVu Sans Mono gets Consolas; with none of them the
    // system's fixed font decides. The first call needs a running QGuiApplication, as
    // QFontDatabase does.
    static const QString family = [] {
        for (const char *name :
            { "Consolas", "Cascadia Mono", "Lucida Console", "DejaVu Sans Mono" }) {
            if (QFontDatabase::hasFamily(QString::fromLatin1(name)))
                return QString::fromLatin1(name);
        }
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return family;
}

// Takes a colour and gives a style, like the AppTypography functions, so that its address can be
// passed to a ThemedLabel in their place.
TextStyle monoStyle(const QColor &color)
{
    TextStyle style = AppTypography::bodySmall(color);
    style.family = monospaceFamily();
    style.size = 13;
    return style;
}

// Gives back a layout without a parent, which the caller must add to another layout; the widgets
// in it are created with the given parent. The text column takes all the stretch, so a widget the
// caller adds afterwards, such as the copy button, ends up at the right edge.
QHBoxLayout *headerRow(
    const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(new IconGlyph(icon, 26, TextRole::accent, parent), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ThemedLabel(title, &AppTypography::titleSmall, TextRole::text, parent));
    auto *sub = new ThemedLabel(subtitle, &AppTypography::bodySmall, TextRole::muted, parent);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    return row;
}
} // namespace

SettingsScreen::SettingsScreen(SettingsViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , _viewModel(viewModel)
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setFocusPolicy(Qt::NoFocus);
    // Lets the page follow the width of the viewport, so that labels wrap to the window. This
    // matters because the horizontal scroll bar is off and wider content could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(0, 0, 0, 0);
    pageRow->addStretch(1);
    _content = new QWidget(page);
    _content->setObjectName(QStringLiteral("settingsContent"));
    _content->setMaximumWidth(maxContentWidth);
    _content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretch of 1000 against 1 on each side gives the content nearly the full width until it
    // reaches its maximum; the rest is then shared equally by the sides. A page 1160 wide leaves
    // 100 on the left and 100 on the right.
    pageRow->addWidget(_content, 1000);
    pageRow->addStretch(1);
    // Comes after the page has its layout, which QScrollArea requires, and passes ownership of the
    // page to the scroll area.
    scroll->setWidget(page);

    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(28, 24, 28, 32);
    column->setSpacing(24);

    _saveButton = AppButton::filled(QStringLiteral("Save Settings"), QStringLiteral("save"));
    _saveButton->setObjectName(QStringLiteral("saveSettingsButton"));
    _pageHeader = new PageHeader(
        {
            .title = QStringLiteral("Settings & Preferences"),
            .subtitle = QStringLiteral(
                "Customize business details, billing defaults, themes, and data management"),
            .action = _saveButton,
        },
        _content);
    column->addWidget(_pageHeader);

    // This screen hands over the settings only here. _refreshFromViewModel() does not touch the
    // section, so a change signal from elsewhere, such as a theme switch, does not write over
    // fields being edited.
    _businessSection = new SettingsBusinessSection(_viewModel.settings(), _content);
    column->addWidget(_businessSection);
    column->addWidget(_buildAppearanceSection(_content));
    _syncSection = new SettingsSyncSection(SyncService::instance(), _content);
    column->addWidget(_syncSection);
    // A check asked for in the section is not silent, so its outcome is shown. After a dialog the
    // version is read again and a silent check follows.
    _updateSection
        = new SettingsAppUpdateSection({
                                           .onCheck = [this] { _startCheck(false); },
                                           .onAfterDialog = [this] { _startVersionAndCheck(); },
                                       },
            _content);
    column->addWidget(_updateSection);
    column->addWidget(_buildDatabaseCard(_content));
    column->addWidget(_buildAboutCard(_content));
    column->addStretch(1);

    connect(_saveButton, &QPushButton::clicked, this, &SettingsScreen::_startSave);
    connect(&_viewModel, &SettingsViewModel::changed, this, &SettingsScreen::_refreshFromViewModel);
    connect(&Platform::appLifecycle(), &AppLifecycle::foregroundChanged, this,
        &SettingsScreen::_onForegroundChanged);

    // Fills the widgets by hand, since the signal connected above tells only of later changes. It
    // has to follow the building of all sections: the refresh methods use the switch, the labels
    // and the update section without testing for null.
    _refreshFromViewModel();
    _refreshVersion();
    _refreshUpdateSection();

    // Neither this nor the reading of the path is awaited, as a constructor cannot be a coroutine.
    // The page appears with the values at hand and is refreshed when the view model reports a
    // change.
    _startVersionAndCheck();
    StartedTask::logFailures(
        _viewModel.loadDatabasePath(), QStringLiteral("[Settings] Reading the database path"));
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::setNavigator(Navigator *navigator)
{
    _navigator = navigator;
    // The section needs the navigator as well as this screen, so both are set together.
    // _checkUpdate() reads the member just before it opens a dialog, so a navigator set later
    // counts from then on.
    _updateSection->setNavigator(navigator);
}

void SettingsScreen::setRenterView(bool renter)
{
    // The business section and the save button are hidden together, because the button saves what
    // that section edits. The theme switch stays usable, as it stores its change without the
    // button.
    _renterView = renter;
    _businessSection->setVisible(!renter);
    _saveButton->setVisible(!renter);
    if (ThemedLabel *subtitle = _pageHeader->subtitleLabel())
        subtitle->setText(renter
                ? QStringLiteral("Theme, cloud sync, app updates and data management")
                : QStringLiteral(
                    "Customize business details, billing defaults, themes, and data management"));
}

QWidget *SettingsScreen::_buildAppearanceSection(QWidget *parent)
{
    AppCard *card = SettingsSection::makeCard();
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    _darkIcon = new IconGlyph(QStringLiteral("light_mode"), 24, TextRole::accent, card);
    _darkIcon->setObjectName(QStringLiteral("darkModeIcon"));
    row->addWidget(_darkIcon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ThemedLabel(
        QStringLiteral("Dark Mode"), &AppTypography::titleSmall, TextRole::text, card));
    auto *sub
        = new ThemedLabel(QStringLiteral("Toggle between sleek dark theme and crisp light theme"),
            &AppTypography::bodySmall, TextRole::muted, card);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    _darkSwitch = new ToggleSwitch(card);
    _darkSwitch->setObjectName(QStringLiteral("darkModeSwitch"));
    _darkSwitch->setAccessibleName(QStringLiteral("Dark Mode"));
    row->addWidget(_darkSwitch, 0, Qt::AlignVCenter);
    card->contentLayout()->addLayout(row);
    connect(_darkSwitch, &ToggleSwitch::clicked, this, [this] {
        // The switch follows the flag the view model holds; a failed store becomes a notice.
        SettingsViewModel &model = _viewModel;
        // The inner lambda captures the view model and not the screen, so the coroutine touches no
        // widget. The switch and its icon are set by _refreshFromViewModel() once the change is
        // announced.
        UiAction::run(this,
            [&model](UiAction::Guard) -> QCoro::Task<void> { co_await model.toggleDarkMode(); },
            { .name = QStringLiteral("[Settings] Switching the theme") });
    });
    auto *section = new SettingsSection(QStringLiteral("Appearance & Theme"), card, parent);
    section->setObjectName(QStringLiteral("appearanceSection"));
    return section;
}

QWidget *SettingsScreen::_buildDatabaseCard(QWidget *parent)
{
    AppCard *card = SettingsSection::makeCard(parent);
    card->setObjectName(QStringLiteral("databaseCard"));
    QHBoxLayout *head = headerRow(QStringLiteral("storage"), QStringLiteral("Local Database Path"),
        QStringLiteral("SQLite offline storage file location"), card);
    _copyPathButton = new QToolButton(card);
    _copyPathButton->setObjectName(QStringLiteral("copyPathButton"));
    _copyPathButton->setToolTip(QStringLiteral("Copy path"));
    _copyPathButton->setAccessibleName(QStringLiteral("Copy path"));
    _copyPathButton->setCursor(Qt::PointingHandCursor);
    _copyPathButton->setIconSize(QSize(20, 20));
    // The icon is drawn in a colour of the current theme, so it has to be made again at each theme
    // change. The button is the context of the connection, so Qt drops the connection when the
    // button is destroyed.
    auto refreshIcon = [this] {
        _copyPathButton->setIcon(
            AppIcons::icon(QStringLiteral("content_copy"), ThemeController::roles().mutedText, 20));
    };
    refreshIcon();
    connect(
        &ThemeController::instance(), &ThemeController::themeChanged, _copyPathButton, refreshIcon);
    head->addWidget(_copyPathButton, 0, Qt::AlignVCenter);
    card->contentLayout()->addLayout(head);

    auto *box = new TintBox(TintBox::neutral(), 10, card);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 10, 12, 10);
    _databasePathLabel
        = new ThemedLabel(_viewModel.databasePath(), &monoStyle, TextRole::text, box);
    _databasePathLabel->setObjectName(QStringLiteral("databasePath"));
    _databasePathLabel->setWordWrap(true);
    // Lets a part of the path be marked by hand, while the button copies the whole.
    _databasePathLabel->setTextInteractionFlags(
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    boxRow->addWidget(_databasePathLabel, 1);
    card->contentLayout()->addWidget(box);
    connect(_copyPathButton, &QToolButton::clicked, this, &SettingsScreen::_copyDatabasePath);
    return card;
}

QWidget *SettingsScreen::_buildAboutCard(QWidget *parent)
{
    AppCard *card = SettingsSection::makeCard(parent);
    card->setObjectName(QStringLiteral("aboutCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    _aboutLogoHolder = new QWidget(card);
    auto *logoLayout = new QHBoxLayout(_aboutLogoHolder);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    // The logo depends on the dark flag and the primary colour, so a theme change replaces the
    // widget. On the first call the layout is empty and takeAt() gives null. Later it hands over
    // the item, which does not own its widget: both must be deleted, the widget first because it
    // is reached through the item, or the old logo would stay beside the new one.
    auto placeLogo = [this, logoLayout] {
        if (QLayoutItem *old = logoLayout->takeAt(0)) {
            delete old->widget();
            delete old;
        }
        const ThemeData &theme = ThemeController::current();
        logoLayout->addWidget(
            AppImages::appLogoImage(10, 44, theme.isDark(), theme.primary, _aboutLogoHolder));
    };
    placeLogo();
    connect(
        &ThemeController::instance(), &ThemeController::themeChanged, _aboutLogoHolder, placeLogo);
    row->addWidget(_aboutLogoHolder, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Starts empty; _refreshVersion() writes the text once the page is built.
    _aboutTitle = new ThemedLabel(QString(), &AppTypography::titleSmall, TextRole::text, card);
    _aboutTitle->setObjectName(QStringLiteral("aboutTitle"));
    texts->addWidget(_aboutTitle);
    auto *line
        = new ThemedLabel(QStringLiteral("Clean architecture SQLite local storage \u2022 Cloud "
                                         "sync ready."),
            &AppTypography::bodySmall, TextRole::muted, card);
    line->setWordWrap(true);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

QString SettingsScreen::appVersion() const
{
    return _viewModel.appVersion();
}

QString SettingsScreen::buildNumber() const
{
    return _viewModel.buildNumber();
}

QString SettingsScreen::databasePath() const
{
    return _viewModel.databasePath();
}

bool SettingsScreen::isCheckingUpdate() const
{
    return _viewModel.isCheckingUpdate();
}

const std::optional<AppUpdateModel> &SettingsScreen::availableUpdate() const
{
    return _viewModel.availableUpdate();
}

QString SettingsScreen::aboutTitle() const
{
    // Reads the label and not the view model, so it gives the text as last written by
    // _refreshVersion().
    return _aboutTitle->text();
}

// Writes everything again, since the slot is not told what changed. It must only read from the
// view model: a setter called here could raise the signal again and run this method in a loop.
void SettingsScreen::_refreshFromViewModel()
{
    const bool dark = _viewModel.settings().isDarkMode;
    _darkSwitch->setOn(dark);
    _darkIcon->setName(dark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"));
    _databasePathLabel->setText(_viewModel.databasePath());
    _refreshVersion();
    _refreshUpdateSection();
}

void SettingsScreen::_refreshVersion()
{
    // With version 2.1.0 and build 34 the text ends in "v2.1.0 (Build 34)".
    _aboutTitle->setText(QStringLiteral("Tolvex Ivrel v") + _viewModel.appVersion()
        + QStringLiteral(" (Build ") + _viewModel.buildNumber() + QStringLiteral(")"));
}

void SettingsScreen::_refreshUpdateSection()
{
    // Hands over the whole state in one call, so the section does not have to combine a new
    // checking flag with an older result.
    _updateSection->setState({
        .version = _viewModel.appVersion(),
        .buildNumber = _viewModel.buildNumber(),
        .isChecking = _viewModel.isCheckingUpdate(),
        .availableUpdate = _viewModel.availableUpdate(),
        .checkFailure = _viewModel.updateCheckFailure(),
    });
}

void SettingsScreen::_copyDatabasePath()
{
    QGuiApplication::clipboard()->setText(_viewModel.databasePath());
    ErrorHandler::showSuccessSnackBar(QStringLiteral("Database path copied to clipboard"));
}

void SettingsScreen::_onForegroundChanged(bool foreground)
{
    // Going to the background does nothing. On the return both steps run again, so a version or an
    // update that changed meanwhile is picked up.
    if (foreground)
        _startVersionAndCheck();
}

void SettingsScreen::resizeEvent(QResizeEvent *event)
{
    // Measures the screen and not the content, whose width is capped. A width of 599 gives 16 at
    // the sides and the top; 600 gives 28 at the sides and 24 at the top. The bottom stays at 32.
    const int side = event->size().width() < compactBreakpoint ? 16 : 28;
    _content->layout()->setContentsMargins(side, side == 16 ? 16 : 24, side, 32);
    QWidget::resizeEvent(event);
}

void SettingsScreen::_startSave()
{
    // The button is disabled while the save runs, so a second click cannot start another. The
    // guard is passed on because _saveSettings() needs it after its wait.
    UiAction::run(this,
        [this](UiAction::Guard guard) -> QCoro::Task<void> { co_await _saveSettings(guard); },
        {
            .name = QStringLiteral("[Settings] Saving the settings"),
            .busy = [this](bool busy) { _saveButton->setEnabled(!busy); },
        });
}

void SettingsScreen::_startCheck(bool silent)
{
    const QString name = QStringLiteral("[Settings] Checking for updates");
    // A silent check is only logged; the other kind runs as an action, so that the Failure thrown
    // by _checkUpdate() is shown.
    if (silent) {
        StartedTask::logFailures(_checkUpdate(true), name);
        return;
    }
    UiAction::run(this,
        [this](UiAction::Guard) -> QCoro::Task<void> { co_await _checkUpdate(false); },
        { .name = name });
}

void SettingsScreen::_startVersionAndCheck()
{
    StartedTask::logFailures(_initAppVersionAndCheckUpdate(),
        QStringLiteral("[Settings] Reading the version and checking for updates"));
}

QCoro::Task<void> SettingsScreen::_initAppVersionAndCheckUpdate()
{
    // A version that cannot be read is logged and goes no further, so the update check still takes
    // place.
    try {
        _viewModel.refreshAppVersion();
    } catch (...) {
        qWarning() << "[Settings] Could not read the running version";
    }
    co_await _checkUpdate(true);
}

QCoro::Task<void> SettingsScreen::_checkUpdate(bool silent)
{
    // The screen can be closed while the check or the dialog is pending. The pointer turns null
    // then and is tested after each of these waits, before a member is used.
    QPointer<SettingsScreen> self(this);
    AppUpdateModel result;
    try {
        result = co_await _viewModel.checkForUpdate();
    } catch (...) {
        // A silent check ends here without an error. What the page shows of the failure comes from
        // the view model through _refreshUpdateSection().
        if (silent)
            co_return;
        // Shown by the action that asked, in the check's own words.
        throw Failure(QStringLiteral("Update check failed: ") + reasonOf(std::current_exception()));
    }
    if (!self)
        co_return;
    if (result.updateAvailable) {
        // A silent check opens no dialog; a found update appears only in the update section.
        if (silent)
            co_return;
        // The version and the result are kept in this coroutine's frame, so they stay valid for as
        // long as the dialog is awaited.
        const QString version = _viewModel.appVersion();
        Navigator *navigator = _navigator;
        co_await SettingsAppUpdateSection::showUpdateDialog(navigator, this, version, result);
        if (!self)
            co_return;
        // Leads back into this method, but with a silent check, which returns before the dialog.
        // The two methods therefore cannot call each other without end or open a second dialog.
        co_await _initAppVersionAndCheckUpdate();
        co_return;
    }
    if (!silent)
        ErrorHandler::showSuccessSnackBar(QStringLiteral("Your application is up to date!"));
}

QCoro::Task<void> SettingsScreen::_saveSettings(UiAction::Guard guard)
{
    // Invalid input ends the save here, before anything is stored and without an exception.
    if (!AppForm::validate(_content))
        co_return;
    {
        // Starts from the settings as they are at the moment of the save, not as they were when
        // the section was built, so a theme switched in between is part of the base.
        const AppSettings next = _businessSection->edited(_viewModel.settings());
        co_await _viewModel.updateSettings(next);
    }
    // Reached only when the update did not throw; an exception goes on to the action in
    // _startSave(). If the guard no longer holds after the wait, just the notice is left out, as
    // the update has already finished.
    if (guard)
        ErrorHandler::showSuccessSnackBar(QStringLiteral("Settings saved successfully."));
}
