// One pull of the given user's database from a sync server, through the application's own sync
// service, merge and database worker. Prints "pulling" when the pull starts and "done" with the
// outcome; exits 0 when the pull succeeded. The bearer token comes from TOLVEX_SYNC_TOKEN, or else
// from the first line of standard input, never from the command line (which `ps` shows to
// every user of the machine).

#include "core/network/api_client.h"
#include "core/services/sync/sync_service.h"
#include "data/database/app_database.h"
#include "data/repositories/sqlite_sync_queue_repository.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace {

void setHome(const QString &home)
{
    const QByteArray root = home.toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
}

QCoro::Task<int> pull(QString userId)
{
    co_await AppDatabase::switchUser(userId);
    SqliteSyncQueueRepository queue;
    SyncService sync(queue);
    std::fputs("pulling\n", stdout);
    std::fflush(stdout);
    const SyncResult result = co_await sync.executePullFromCloud();
    QTextStream(stdout) << "done " << (result.success ? "ok " : "failed ") << result.message
                        << Qt::endl;
    co_await AppDatabase::close();
    co_return result.success ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TolvexIvrel"));
    QCoreApplication::setOrganizationName(QStringLiteral("TolvexIvrel"));

    QCommandLineParser parser;
    const QCommandLineOption home(
        QStringLiteral("home"), QStringLiteral("Home folder."), QStringLiteral("DIR"));
    const QCommandLineOption url(
        QStringLiteral("url"), QStringLiteral("Server base address."), QStringLiteral("URL"));
    const QCommandLineOption user(
        QStringLiteral("user"), QStringLiteral("User identifier."), QStringLiteral("ID"));
    parser.addOptions({ home, url, user });
    parser.setApplicationDescription(
        QStringLiteral("The bearer token is read from the environment variable TOLVEX_SYNC_TOKEN, "
                       "else from the first line of standard input."));
    parser.process(app);
    for (const QCommandLineOption &option : { home, url, user }) {
        if (!parser.isSet(option)) {
            std::fputs("tolvex-sync-pull: --home, --url and --user are required\n", stderr);
            return 2;
        }
    }
    QString token = qEnvironmentVariable("TOLVEX_SYNC_TOKEN").trimmed();
    qunsetenv("TOLVEX_SYNC_TOKEN"); // not handed on to anything this process starts
    if (token.isEmpty())
        token = QTextStream(stdin).readLine().trimmed();
    if (token.isEmpty()) {
        std::fputs("tolvex-sync-pull: no token: set TOLVEX_SYNC_TOKEN or write it to standard "
                   "input\n",
            stderr);
        return 2;
    }
    setHome(parser.value(home));
    ApiClient::instance().setBaseUrl(parser.value(url));
    ApiClient::instance().setToken(token);

    int code = 1;
    QTimer::singleShot(0, &app, [&] {
        pull(parser.value(user))
            .then(
                [&](int result) {
                    code = result;
                    QCoreApplication::quit();
                },
                [&](const std::exception &error) {
                    std::fprintf(stderr, "tolvex-sync-pull: %s\n", error.what());
                    QCoreApplication::quit();
                });
    });
    app.exec();
    return code;
}
