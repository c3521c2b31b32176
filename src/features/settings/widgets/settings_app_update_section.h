#pragma once

#include "core/models/app_update_model.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class Navigator;

class AppButton;
class IconGlyph;
class IconTile;
class ThemedLabel;
class QPushButton;

// The app-update block of the settings page: the running version and build, and either the
// manual check or, when a newer release was found, its install. The page sets its state again
// after every change (setState) and owns the checks; the block only reports presses.
class SettingsAppUpdateSection : public QWidget
{
    Q_OBJECT

public:
    struct State
    {
        QString version {};
        QString buildNumber {};
        bool isChecking = false;
        std::optional<AppUpdateModel> availableUpdate {};
        // Why the last check failed; empty when it answered.
        QString checkFailure {};
    };

    struct Params
    {
        State state {};
        std::function<void()> onCheck;
        std::function<void()> onAfterDialog;
        Navigator *navigator = nullptr; // opens the update dialog; none: the dialog itself
    };

    // The update dialog through `navigator`, or the dialog itself when there is none; completes
    // when it has closed.
    static QCoro::Task<void> showUpdateDialog(
        Navigator *navigator, QWidget *from, QString currentVersion, AppUpdateModel update);

    explicit SettingsAppUpdateSection(Params params, QWidget *parent = nullptr);

    void setNavigator(Navigator *navigator) { _navigator = navigator; }
    void setState(const State &state);
    const State &state() const { return _state; }

    QString versionText() const;
    QString buildText() const;
    QString statusText() const;
    // "Check for Updates" (or "Checking for updates...") while no release is offered.
    QPushButton *checkButton() const;
    QPushButton *installButton() const;

private:
    void _refresh();
    QCoro::Task<void> _openInstallDialog();

    State _state;
    std::function<void()> _onCheck;
    std::function<void()> _onAfterDialog;
    Navigator *_navigator;
    IconTile *_iconTile;
    IconGlyph *_icon;
    ThemedLabel *_version;
    ThemedLabel *_build;
    ThemedLabel *_status;
    AppButton *_checkButton;
    AppButton *_installButton;
    QWidget *_spinner;
    bool _dialogOpen = false;
};
