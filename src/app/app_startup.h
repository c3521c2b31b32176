#pragma once

#include "app/app_services.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class Preferences;
class SettingsRepository;

// The start-up steps before the root screen is shown, in their order, each finished before the
// next.
class AppStartup
{
public:
    // How the database step opens a file; tests replace both.
    struct DatabaseOpener
    {
        std::function<QCoro::Task<void>(const QString &userId)> switchUser;
        std::function<QCoro::Task<void>()> open; // the current user's file, else the default one
    };

    // Gives every window the application icon from the shipped images (title bar, task bar, the
    // window switcher); false when none of them is in the resources.
    static bool setApplicationIcon();
    // Reads "<folder>/.env", else "<folder>/assets/.env"; one warning when both fail.
    static bool loadEnvironment(const QString &folder);
    // Sets the REST client's base address from the environment and logs it.
    static void initRestClient();
    // The user recorded under "active_user_id" (the signed-in user, whose file the start opens),
    // empty when there is none.
    static QString recordedUserId(Preferences &preferences);
    // Starts opening the recorded user's file (else the default file) on the database worker
    // where it exists already, before the window system starts: run() then finds it open. Needs
    // the application's name and organisation, which name the data folder.
    static void openDatabaseAhead(Preferences &preferences);
    // Opens the database of the user recorded under "active_user_id", else the default file.
    // A first failure is logged and the database is asked for once more through `open`.
    static QCoro::Task<void> openDatabase(Preferences &preferences, const DatabaseOpener &opener);
    static DatabaseOpener defaultDatabaseOpener();
    // The repositories, engines and the sync service.
    static AppServices buildServices();
    // Reads the settings (stored values, else their defaults) and applies their currency.
    static QCoro::Task<void> applyStoredCurrency(SettingsRepository &settings);

    // Every step from the environment file up to the stored currency; the sync scheduler starts
    // between the services and the currency. A database that still fails after the second
    // attempt raises StartupFailure, naming the file.
    static QCoro::Task<void> run(AppServices &services, const QString &environmentFolder);
    static QCoro::Task<void> run(
        AppServices &services, QString environmentFolder, DatabaseOpener opener);

    // Drives `task` on a local event loop until it ends and rethrows its failure; for main, before
    // the application's own loop runs.
    static void waitFor(QCoro::Task<void> task);
};
