/*
 * Turns the command line into a configured server and runs it in the Qt event loop until a signal
 * ends it. Numbers and renter specs are checked before the server is built; then the release
 * routes go in, the server starts, the renter accounts are made, and only then is the address
 * printed. A script that waits for that first line therefore finds the accounts in place. Exit
 * code 2 means a bad argument or releases file, 1 a failure to start or to make a renter.
 */
#include "devserver/dev_release_api.h"
#include "devserver/dev_renter_accounts.h"
#include "devserver/dev_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <csignal>

// tolvex-devserver --port N [--db FILE] [--sync-delay-ms MS] [--releases FILE]
// [--renter EMAIL:PASSWORD:USER_ID ...]: the account and sync API (and the update server's
// release routes) on loopback for local trials.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvex-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Account server for local trials and tests."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Port to listen on (0: any free port)."), QStringLiteral("N"),
        QStringLiteral("8787"));
    const QCommandLineOption dbOption(QStringLiteral("db"),
        QStringLiteral("SQLite file for the accounts and synced records (default: in memory)."),
        QStringLiteral("FILE"));
    const QCommandLineOption lifetimeOption(QStringLiteral("token-lifetime"),
        QStringLiteral("Seconds a bearer token stays valid."), QStringLiteral("SECONDS"),
        QStringLiteral("3600"));
    const QCommandLineOption delayOption(QStringLiteral("sync-delay-ms"),
        QStringLiteral("Answer every sync request only after this many milliseconds."),
        QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption quietOption(
        QStringLiteral("quiet"), QStringLiteral("Do not log each request."));
    const QCommandLineOption releasesOption(QStringLiteral("releases"),
        QStringLiteral("JSON file of the releases the update routes offer."),
        QStringLiteral("FILE"));
    const QCommandLineOption renterOption(QStringLiteral("renter"),
        QStringLiteral("Makes a renter account at start (repeatable); USER_ID is the account's "
                       "number, known to the application as API_<number>."),
        QStringLiteral("EMAIL:PASSWORD:USER_ID"));
    parser.addOptions({ portOption, dbOption, lifetimeOption, delayOption, quietOption,
        releasesOption, renterOption });
    // process() ends the program itself on --help or an unknown option, so the code below runs
    // only with options it knows.
    parser.process(app);

    // Every --renter is parsed before anything starts: one malformed value ends the run with 2 and
    // no account has been made.
    QList<DevServer::RenterSpec> renters;
    for (const QString &text : parser.values(renterOption)) {
        QString error;
        const std::optional<DevServer::RenterSpec> spec = DevServer::parseRenterSpec(text, &error);
        if (!spec) {
            QTextStream(stderr) << "tolvex-devserver: invalid --renter: " << error << '\n';
            return 2;
        }
        renters << *spec;
    }

    bool portOk = false;
    // The ok flags are needed because a failed conversion yields 0, and 0 is a valid port (any
    // free one) and a valid delay.
    const uint port = parser.value(portOption).toUInt(&portOk);
    bool lifetimeOk = false;
    const qint64 lifetime = parser.value(lifetimeOption).toLongLong(&lifetimeOk);
    bool delayOk = false;
    const int delay = parser.value(delayOption).toInt(&delayOk);
    // The upper bound protects the quint16 cast below, which would quietly turn 70000 into 4464. A
    // lifetime of 0 is refused, a delay of 0 is the normal case.
    if (!portOk || port > 65535 || !lifetimeOk || lifetime <= 0 || !delayOk || delay < 0) {
        QTextStream(stderr) << "tolvex-devserver: invalid --port, --token-lifetime or "
                               "--sync-delay-ms\n";
        return 2;
    }

    DevServer::Server::Options options;
    options.port = quint16(port);
    options.accounts.databasePath = parser.value(dbOption);
    options.accounts.tokenLifetimeSeconds = lifetime;
    options.verbose = !parser.isSet(quietOption);
    DevServer::Server server(options);
    server.sync().setReplyDelay(delay);
    if (parser.isSet(releasesOption)) {
        // Runs before start(), so the routes are there for the first request, and an exception
        // ends the program before it listens.
        try {
            DevServer::installReleaseApi(
                server, DevServer::ReleaseCatalog::fromFile(parser.value(releasesOption)));
        } catch (const std::exception &error) {
            QTextStream(stderr) << "tolvex-devserver: --releases: " << error.what() << '\n';
            return 2;
        }
    }
    QString error;
    if (!server.start(&error)) {
        QTextStream(stderr) << "tolvex-devserver: " << error << '\n';
        return 1;
    }
    // A renter that cannot be made returns 1 before the address is printed, so a waiting script is
    // not told of a half-prepared server.
    for (const DevServer::RenterSpec &renter : std::as_const(renters)) {
        if (!DevServer::ensureRenterAccount(server.accounts(), renter, &error)) {
            QTextStream(stderr) << "tolvex-devserver: --renter: " << error << '\n';
            return 1;
        }
    }
    // The address comes first: scripts and tests read it from the first line.
    QTextStream(stdout) << "tolvex-devserver listening on " << server.baseUrl() << Qt::endl;
    for (const DevServer::RenterSpec &renter : std::as_const(renters))
        QTextStream(stdout) << "tolvex-devserver renter " << renter.email << " is user API_"
                            << renter.id << Qt::endl;

    for (int sig : { SIGINT, SIGTERM })
        std::signal(sig, [](int) { QCoreApplication::quit(); });
    return app.exec();
}
