#include "app/app_startup.h"

#include "app/startup_failure.h"
#include "core/app_resources.h"
#include "core/constants/app_assets.h"
#include "core/database/connection/database_error.h"
#include "core/network/api_client.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/services/sync/sync_scheduler.h"
#include "core/theme/app_fonts.h"
#include "core/utils/app_environment.h"
#include "core/utils/currency_formatter.h"
#include "data/database/app_database.h"
#include "shared/components/app_images.h"

#include <QDebug>
#ifdef TOLVEX_HAVE_QTDBUS
#include <QDBusConnection>
#include <QThreadPool>
#endif
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStandardPaths>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>
#include <exception>
#include <functional>
#include <utility>

namespace {

// The window system is handed every size of the icon when a window is made, so the sizes stop
// where title bars, task bars and window switchers do.
constexpr int kLargestWindowIconSize = 128;

// The PNG pictures of an .ico file (a directory of 16-byte entries after a 6-byte header), read
// here rather than through the image plugin, which start-up would otherwise load for this alone.
QList<QImage> picturesFromIco(const QByteArray &file)
{
    QList<QImage> pictures;
    if (file.size() < 6 || qFromLittleEndian<quint16>(file.constData() + 2) != 1)
        return pictures;
    const int count = qFromLittleEndian<quint16>(file.constData() + 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * qsizetype(i);
        if (entry + 16 > file.size())
            break;
        const int edge = quint8(file.at(entry)) == 0 ? 256 : quint8(file.at(entry));
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + entry + 8);
        const quint32 offset = qFromLittleEndian<quint32>(file.constData() + entry + 12);
        if (edge > kLargestWindowIconSize || offset > quint32(file.size())
            || size > quint32(file.size()) - offset)
            continue;
        const QImage image = AppImages::decodePng(file.mid(offset, size));
        if (!image.isNull())
            pictures << image;
    }
    return pictures;
}

QList<QImage> windowIconPictures()
{
    QFile file(AppAssets::resourcePath(AppAssets::windowIcon));
    return file.open(QIODevice::ReadOnly) ? picturesFromIco(file.readAll()) : QList<QImage>();
}

// The window icon's pictures being decoded on the thread pool, until setApplicationIcon() takes
// them.
QFuture<QList<QImage>> &prefetchedWindowIcon()
{
    static QFuture<QList<QImage>> decoding;
    return decoding;
}

// Waits for the window's first paint; the rest of that frame is drawn in the same call, so the
// step runs on the next turn of the loop.
class AfterFirstPaint final : public QObject
{
public:
    AfterFirstPaint(QWidget &window, std::function<void()> step)
        : QObject(&window)
        , _step(std::move(step))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(qApp, std::move(_step), Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> _step;
};

} // namespace

void AppStartup::loadFallbacksAfterFirstFrame(QWidget &window)
{
    new AfterFirstPaint(window, [] { AppFonts::loadFallbacks(); });
}

void AppStartup::setApplicationIconAfterFirstFrame(QWidget &window)
{
    new AfterFirstPaint(window, [] {
        prefetchApplicationIcon();
        auto *decoding = new QFutureWatcher<QList<QImage>>(qApp);
        QObject::connect(decoding, &QFutureWatcherBase::finished, qApp, [decoding] {
            setApplicationIcon();
            decoding->deleteLater();
        });
        decoding->setFuture(prefetchedWindowIcon());
    });
}

bool AppStartup::sessionBusReachable(
    const QString &address, const QString &runtimeFolder, const QStringList &launcherFolders)
{
    if (!address.isEmpty())
        return true;
    if (!runtimeFolder.isEmpty() && QFileInfo::exists(runtimeFolder + QStringLiteral("/bus")))
        return true;
    return !launcherFolders.isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("dbus-launch"), launcherFolders)
                .isEmpty();
}

#ifdef TOLVEX_HAVE_QTDBUS
namespace {
bool sessionBusLeftOut = false;
}
#endif

void AppStartup::leaveOutUnreachableSessionBus()
{
#ifdef TOLVEX_HAVE_QTDBUS
    // The library's own folder first, then the search path, as it looks for the launcher.
    QStringList launcherFolders { QStringLiteral("/usr/bin") };
    launcherFolders << qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (sessionBusReachable(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
            qEnvironmentVariable("XDG_RUNTIME_DIR"), launcherFolders))
        return;
    // An address of no known kind: D-Bus refuses it without trying anything.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    sessionBusLeftOut = true;
#endif
}

void AppStartup::connectSessionBusEarly()
{
#ifdef TOLVEX_HAVE_QTDBUS
    static bool started = false;
    if (started || sessionBusLeftOut)
        return;
    started = true;
    QThreadPool::globalInstance()->start([] { (void)QDBusConnection::sessionBus(); });
#endif
}

void AppStartup::prefetchApplicationIcon()
{
    AppResources::init();
    if (!prefetchedWindowIcon().isValid())
        prefetchedWindowIcon() = QtConcurrent::run(windowIconPictures);
}

bool AppStartup::setApplicationIcon()
{
    AppResources::init();
    const QFuture<QList<QImage>> decoding = std::exchange(prefetchedWindowIcon(), {});
    QIcon icon;
    for (const QImage &picture : decoding.isValid() ? decoding.result() : windowIconPictures())
        icon.addPixmap(QPixmap::fromImage(picture));
    if (icon.availableSizes().isEmpty())
        icon = QIcon(AppAssets::resourcePath(AppAssets::appIcon));
    if (icon.availableSizes().isEmpty())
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
    co_await run(services, environmentFolder, defaultDatabaseOpener());
}

QCoro::Task<void> AppStartup::run(
    AppServices &services, QString environmentFolder, DatabaseOpener opener)
{
    loadEnvironment(environmentFolder);
    initRestClient();
    std::exception_ptr failure;
    try {
        co_await openDatabase(Platform::preferences(), opener);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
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
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
}
