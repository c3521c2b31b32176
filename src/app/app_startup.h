#pragma once

#include "app/app_services.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

class Preferences;
class QWidget;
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

    // Whether a session bus can be reached from here: an address in the environment
    // (`address`), the user's bus in the runtime folder, or the launcher D-Bus runs to find or
    // start one for the display (looked for in `launcherFolders`, in order).
    static bool sessionBusReachable(
        const QString &address, const QString &runtimeFolder, const QStringList &launcherFolders);
    // Before anything starts a thread: where no session bus can be reached, the address in the
    // environment says so, and the connections Qt makes (this start's and its accessibility
    // bridge's) fail at once instead of forking the whole program to look for the launcher.
    static void leaveOutUnreachableSessionBus();
    // Starts the connection to the desktop's session bus on the thread pool, where the platform
    // offers one. The accessibility bridge makes it, waiting, the first time a widget tells of a
    // change (the first text set on a button), which is while the first window is built; begun
    // here, it is made while the start goes on. Harmless to call more than once.
    static void connectSessionBusEarly();
    // Gives every window the application icon from the shipped image (title bar, task bar, the
    // window switcher); false when the image cannot be loaded.
    static bool setApplicationIcon();
    // Starts decoding the icon's pictures on the thread pool; setApplicationIcon() takes them.
    static void prefetchApplicationIcon();
    // The faces for the Indian scripts, left out of the first frame (AppFonts::deferFallbacks),
    // are loaded as soon as `window` has drawn that frame, before anything that follows it.
    static void loadFallbacksAfterFirstFrame(QWidget &window);
    // The window icon's pictures are decoded on the thread pool once the window has drawn its
    // first frame, and the icon is set when they are: the window system needs it only for the
    // title bar and the task bar, not for the window's first frame.
    static void setApplicationIconAfterFirstFrame(QWidget &window);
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
