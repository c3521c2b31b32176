/*
 * Runs the start-up chain: environment file, REST address, database, services, sync scheduler,
 * currency. The order matters, as the REST client is set from the environment and the services are
 * built only once the database has opened. Database failures are held as an exception pointer
 * while the remaining steps are skipped, then leave as one StartupFailure. The chain is a
 * coroutine, and waitFor lets ordinary code block on such a task with a local event loop.
 */
#include "app/app_startup.h"

#include "app/startup_failure.h"
#include "core/app_resources.h"
#include "core/constants/app_assets.h"
#include "core/database/connection/database_error.h"
#include "core/network/api_client.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/services/sync/sync_scheduler.h"
#include "core/utils/app_environment.h"
#include "core/utils/currency_formatter.h"
#include "data/database/app_database.h"
#include "shared/components/app_images.h"

#include <QDebug>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <exception>
#include <utility>

bool AppStartup::setApplicationIcon()
{
    AppResources::init();
    // Every size a title bar, a task bar or a window switcher draws. Read as PNG outright: an
    // icon made from the file names looks their format up among the image plugins, loading them.
    QIcon icon;
    for (const int size : AppAssets::appIconSizes) {
        const QImage picture
            = AppImages::readPng(AppAssets::resourcePath(AppAssets::appIconAt(size)));
        // An unreadable size is skipped, so one missing image does not cost the others; only when
        // all fail does the icon stay null and the window icon remain untouched.
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    if (icon.isNull())
        return false;
    QGuiApplication::setWindowIcon(icon);
    return true;
}

bool AppStartup::loadEnvironment(const QString &folder)
{
    return AppEnvironment::loadFrom(folder);
}

void AppStartup::initRestClient()
{
    ApiClient &client = ApiClient::instance();
    client.initFromEnv();
    qDebug().noquote() << "Tolvex Ivrel API Base URL initialized: " + client.baseUrl();
}

QString AppStartup::recordedUserId(Preferences &preferences)
{
    return preferences.getString(QStringLiteral("active_user_id")).value_or(QString());
}

void AppStartup::openDatabaseAhead(Preferences &preferences)
{
    try {
        AppDatabase::openAhead(recordedUserId(preferences));
    } catch (const std::exception &error) {
        // The start's own open meets the same failure and reports it.
        qDebug().noquote() << QStringLiteral("Database open ahead skipped: ")
                + QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> AppStartup::openDatabase(Preferences &preferences, const DatabaseOpener &opener)
{
    bool retry = false;
    try {
        const QString userId = recordedUserId(preferences);
        if (!userId.isEmpty())
            co_await opener.switchUser(userId);
        else
            co_await opener.open();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Database startup initialization note: ")
                + QString::fromUtf8(error.what());
        // A handler may not contain co_await, so it only sets this flag and the second attempt
        // runs below. That attempt has no try around it: its exception reaches the caller.
        retry = true;
    }
    // A failed switch has already recorded the user, so this opens that user's file again.
    if (retry)
        co_await opener.open();
}

AppStartup::DatabaseOpener AppStartup::defaultDatabaseOpener()
{
    return {
        [](const QString &userId) -> QCoro::Task<void> {
            co_await AppDatabase::switchUser(userId);
        },
        []() -> QCoro::Task<void> { co_await AppDatabase::database(); },
    };
}

AppServices AppStartup::buildServices()
{
    return AppServices::build();
}

QCoro::Task<void> AppStartup::applyStoredCurrency(SettingsRepository &settings)
{
    const AppSettings stored = co_await settings.getSettings();
    CurrencyFormatter::setCurrency(stored.currencyCode, stored.currencySymbol);
}

QCoro::Task<void> AppStartup::run(AppServices &services, const QString &environmentFolder)
{
    // Both arguments are taken by value in the other overload, so its coroutine frame keeps its
    // own folder and opener across suspensions; the temporary opener made here may then go.
    co_await run(services, environmentFolder, defaultDatabaseOpener());
}

QCoro::Task<void> AppStartup::run(
    AppServices &services, QString environmentFolder, DatabaseOpener opener)
{
    // The result is ignored: a missing environment file does not stop the start.
    loadEnvironment(environmentFolder);
    initRestClient();
    std::exception_ptr failure;
    try {
        co_await openDatabase(Platform::preferences(), opener);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // Anything other than a DatabaseError from these three steps leaves run() as it is, without
    // becoming a StartupFailure.
    if (!failure) {
        try {
            services = buildServices();
            co_await SyncScheduler::instance().initialize();
            co_await applyStoredCurrency(*services.settings);
        } catch (const DatabaseError &) {
            failure = std::current_exception();
        }
    }
    if (!failure)
        co_return;
    // Only read here: nothing is created or copied on the way to the file's name.
    QString path;
    // A failed lookup is only logged and leaves the path empty, so that it cannot replace the
    // failure being reported.
    try {
        path = co_await AppDatabase::getDatabasePath();
    } catch (const std::exception &error) {
        qWarning().noquote() << "[AppStartup] The data file's location is not known:"
                             << error.what();
    }
    throw StartupFailure::fromError(failure, path);
}

void AppStartup::waitFor(QCoro::Task<void> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    // The lambda captures by reference and its coroutine reads those captures through the closure,
    // so both must stay in named locals until the task has ended.
    auto driver = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = driver();
    // The driver starts at once and may finish without suspending. Its quit() then came before
    // exec() and had no effect, so entering the loop would wait forever.
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
}
