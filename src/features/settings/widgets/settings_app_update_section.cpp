/*
 * Builds a card with the version, a status line and two alternative buttons, and derives
 * everything that varies on it from one `State` value. The constructor and `setState()` both end
 * in `_refresh()`, which turns that state into texts, colours, icons and visibility. Pressing the
 * check button only calls the supplied callback. Pressing the install button starts a coroutine
 * that shows the update dialog and, once it has closed, calls the second callback so the owner can
 * react.
 */
#include "features/settings/widgets/settings_app_update_section.h"

#include "core/errors/started_task.h"

#include "features/settings/widgets/settings_section.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_tile.h"
#include "shared/components/progress_spinner.h"
#include "shared/components/themed_label.h"
#include "shared/context/navigator.h"
#include "shared/dialogs/app_update_dialog.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Small text on the tint: the brand's dark navy in the light theme, where the brand blue itself
// stays under 4.5:1 on its own tint.
TextStyle tagStyle(const QColor &accent)
{
    const ThemeData &theme = ThemeController::current();
    // The passed colour is used in the dark theme only; the light theme replaces it with the
    // scheme's own.
    TextStyle style
        = AppTypography::labelSmall(theme.isDark() ? accent : theme.scheme.onPrimaryContainer);
    style.weight = 600;
    return style;
}

// A small rounded tag tinted with the brand colour.
class BuildTag : public ThemedLabel
{
public:
    explicit BuildTag(QWidget *parent)
        : ThemedLabel(QString(), &tagStyle, TextRole::accent, parent)
    {
        // The wider side margins keep the text clear of the rounded ends painted below.
        setContentsMargins(9, 3, 9, 3);
        // Fixed both ways, so the tag hugs its text and the stretch in the title row takes the
        // spare width.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before the base class paints: Qt allows one active
            // painter per widget at a time. The order also puts the text on top of the tint.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            // A radius of half the height gives a pill shape: a tag 20 pixels high gets corners of
            // radius 10.
            path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            const ThemeData &theme = ThemeController::current();
            p.fillPath(path,
                AppColors::withAlpha(theme.roles.accentForeground, theme.isDark() ? 0.14 : 0.10));
        }
        ThemedLabel::paintEvent(event);
    }
};

TextStyle releaseLineStyle(const QColor &color)
{
    TextStyle style = AppTypography::bodySmall(color);
    style.weight = 600;
    return style;
}
} // namespace

SettingsAppUpdateSection::SettingsAppUpdateSection(Params params, QWidget *parent)
    : QWidget(parent)
    , _state(std::move(params.state))
    , _onCheck(std::move(params.onCheck))
    , _onAfterDialog(std::move(params.onAfterDialog))
    , _navigator(params.navigator)
{
    setObjectName(QStringLiteral("settingsAppUpdateSection"));
    AppCard *card = SettingsSection::makeCard();
    auto *head = new QHBoxLayout;
    head->setSpacing(14);
    auto *tile = new IconTile(QStringLiteral("system_update"), TextRole::accent, 44,
        { .iconSize = 24, .radius = 12 }, card);
    tile->glyph()->setObjectName(QStringLiteral("updateIcon"));
    tile->setObjectName(QStringLiteral("updateIconTile"));
    _iconTile = tile;
    _icon = tile->glyph();
    head->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    _version = new ThemedLabel(QString(), &AppTypography::titleSmall, TextRole::text, card);
    _version->setObjectName(QStringLiteral("updateVersion"));
    titleRow->addWidget(_version);
    _build = new BuildTag(card);
    _build->setObjectName(QStringLiteral("updateBuild"));
    titleRow->addWidget(_build);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    _status = new ThemedLabel(QString(), &AppTypography::bodySmall, TextRole::muted, card);
    _status->setObjectName(QStringLiteral("updateStatus"));
    _status->setWordWrap(true);
    texts->addWidget(_status);
    head->addLayout(texts, 1);
    card->contentLayout()->addLayout(head);

    // The check button sits in a row widget of its own, which `_refresh()` reaches through
    // `parentWidget()` to show or hide the whole row.
    auto *checkRow = new QWidget(card);
    auto *checkLayout = new QHBoxLayout(checkRow);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    _checkButton = AppButton::outlined(
        QStringLiteral("Check for Updates"), QStringLiteral("refresh"), checkRow);
    _checkButton->setObjectName(QStringLiteral("checkForUpdatesButton"));
    _checkButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    checkLayout->addWidget(_checkButton, 1);
    card->contentLayout()->addWidget(checkRow);
    // The spinner is a child of the button, laid out inside it. The left margin of 18 and the
    // trailing stretch hold it at the left edge, where it stands in for the refresh icon during a
    // check.
    _spinner = new ProgressSpinner(16, _checkButton);
    auto *spinnerRow = new QHBoxLayout(_checkButton);
    spinnerRow->setContentsMargins(18, 0, 0, 0);
    spinnerRow->addWidget(_spinner, 0, Qt::AlignVCenter);
    spinnerRow->addStretch(1);
    _spinner->hide();

    _installButton
        = AppButton::filled(QStringLiteral("Install Update"), QStringLiteral("download"), card);
    // A style sheet rule that selects on a dynamic property is matched when the widget is
    // polished, so a property set later needs this unpolish and polish to take effect.
    _installButton->setProperty("tone", QStringLiteral("success"));
    _installButton->style()->unpolish(_installButton);
    _installButton->style()->polish(_installButton);
    _installButton->setObjectName(QStringLiteral("installUpdateButton"));
    _installButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->contentLayout()->addWidget(_installButton);

    connect(_checkButton, &QPushButton::clicked, this, [this] {
        // Calling an empty `std::function` throws, so a section built without a callback ignores
        // the press.
        if (_onCheck)
            _onCheck();
    });
    connect(_installButton, &QPushButton::clicked, this, [this] {
        // A signal handler cannot await the coroutine, so its failures are handed to
        // `reportFailures()` instead of being lost.
        StartedTask::reportFailures(
            _openInstallDialog(), QStringLiteral("[Settings] Opening the update dialog"));
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingsSection(QStringLiteral("App Updates"), card, this));
    // The labels were created empty; this fills them from the initial state and picks which button
    // shows.
    _refresh();
}

void SettingsAppUpdateSection::setState(const State &state)
{
    _state = state;
    _refresh();
}

QString SettingsAppUpdateSection::versionText() const
{
    return _version->text();
}
QString SettingsAppUpdateSection::buildText() const
{
    return _build->text();
}
QString SettingsAppUpdateSection::statusText() const
{
    return _status->text();
}
QPushButton *SettingsAppUpdateSection::checkButton() const
{
    return _checkButton;
}
QPushButton *SettingsAppUpdateSection::installButton() const
{
    return _installButton;
}

// Can be called at any time, since it sets each varying property anew instead of relying on what
// was shown before. An offered release takes precedence over a failed check, and that over the
// plain status line.
void SettingsAppUpdateSection::_refresh()
{
    _version->setText(QStringLiteral("Version ") + _state.version);
    _build->setText(QStringLiteral("Build ") + _state.buildNumber);
    const bool offered = _state.availableUpdate.has_value();
    // A failed check says so: it found out nothing about the running build.
    const bool failed = !offered && !_state.isChecking && !_state.checkFailure.isEmpty();
    // With a version name of 2.1.0 the line reads "New release v2.1.0 is ready to download". An
    // offer held from before stays visible even if a later check failed.
    if (offered)
        _status->setText(QStringLiteral("New release v") + _state.availableUpdate->versionName
            + QStringLiteral(" is ready to download"));
    else if (failed)
        _status->setText(QStringLiteral("Update check failed: ") + _state.checkFailure);
    else
        _status->setText(QStringLiteral("Your app is running the latest production build."));
    _icon->setName(offered ? QStringLiteral("new_releases") : QStringLiteral("system_update"));
    _iconTile->setRole(offered ? TextRole::success : TextRole::accent);
    if (offered)
        _status->setTextStyle(&releaseLineStyle);
    else
        _status->setTextStyle(&AppTypography::bodySmall);
    // The role follows the same precedence as the text above, so wording and colour must be
    // changed together.
    _status->setRole(offered ? TextRole::success : failed ? TextRole::error : TextRole::muted);
    // The two visibilities are opposites, so one button is offered at a time. While a release is
    // on offer the check row stays hidden, even during a check.
    _checkButton->parentWidget()->setVisible(!offered);
    _installButton->setVisible(offered);
    // Disabled during a check, so a second press cannot start another one from here.
    _checkButton->setEnabled(!_state.isChecking);
    _checkButton->setText(_state.isChecking ? QStringLiteral("Checking for updates...")
                                            : QStringLiteral("Check for Updates"));
    _checkButton->setIconName(_state.isChecking ? QString() : QStringLiteral("refresh"));
    _spinner->setVisible(_state.isChecking);
}

QCoro::Task<void> SettingsAppUpdateSection::_openInstallDialog()
{
    // A press while the dialog is up does nothing. The test for an offer must also come before the
    // optional is dereferenced below.
    if (_dialogOpen || !_state.availableUpdate)
        co_return;
    QPointer<SettingsAppUpdateSection> self(this);
    // Copies, because `setState()` may replace `_state` while the dialog is open; the dialog keeps
    // the release the user pressed on.
    const QString version = _state.version;
    const AppUpdateModel update = *_state.availableUpdate;
    {
        // Open again on every path: a dialog that failed to show must not block the button.
        _dialogOpen = true;
        // Runs when the block is left, by return or by exception. The section may be destroyed
        // while the dialog is open, hence the `QPointer` instead of a plain `this`.
        const auto reopen = qScopeGuard([self] {
            if (self)
                self->_dialogOpen = false;
        });
        Navigator *navigator = _navigator;
        co_await showUpdateDialog(navigator, this, version, update);
    }
    if (!self)
        co_return;
    // The flag is already cleared here, so the callback finds the install button usable again. If
    // showing the dialog throws, this call is skipped and the failure goes to the click handler's
    // reporting.
    if (_onAfterDialog)
        _onAfterDialog();
}

// Version and update are taken by value so that they live in the coroutine's frame until the
// dialog closes; references could outlive the caller's objects. The two pointers are not kept
// alive this way.
QCoro::Task<void> SettingsAppUpdateSection::showUpdateDialog(
    Navigator *navigator, QWidget *from, QString currentVersion, AppUpdateModel update)
{
    if (navigator)
        co_await navigator->openUpdateDialog(from, currentVersion, update);
    else
        co_await AppUpdateDialog::show(from, currentVersion, update);
}
