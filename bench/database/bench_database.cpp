// Figures for the database worker: one awaited statement's round trip, a burst of statements in
// flight at once, one transaction of many inserts, and an open of a current file (schema steps).
#include "core/database/connection/database_manager.h"
#include "data/database/app_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

void report(const char *what, int count, qint64 nanos)
{
    // Nanoseconds divided by count and then by 1000 give microseconds per item: 2000 queries in
    // 50,000,000 ns print as 25.0 us. The count must not be zero.
    std::printf("%-44s %8d  %10.1f us each\n", what, count, double(nanos) / count / 1000.0);
}

QCoro::Task<void> run()
{
    auto db = co_await AppDatabase::database();
    QElapsedTimer timer;

    const int single = 2000;
    timer.start();
    // The next query is issued only after the previous result has come back, so the figure is the
    // full latency of one round trip.
    for (int i = 0; i < single; ++i)
        co_await db.query(QString::fromUtf8("SELECT id FROM properties WHERE id = ?"), i);
    report("awaited query, one after another", single, timer.nsecsElapsed());

    const int burst = 2000;
    timer.restart();
    // The tasks are collected before the first await, so the whole burst is issued up front.
    // Awaiting inside the first loop would turn this into the sequential case above.
    std::vector<QCoro::Task<QList<QVariantMap>>> inFlight;
    for (int i = 0; i < burst; ++i)
        inFlight.push_back(db.query(QString::fromUtf8("SELECT ? AS v"), i));
    for (auto &task : inFlight)
        co_await std::move(task);
    report("queries in flight at once", burst, timer.nsecsElapsed());

    const int rows = 10000;
    timer.restart();
    // The keys run from k0 to k9999, so no two of these inserts share a key.
    const auto insertAll = [rows](Transaction &tx) {
        for (int i = 0; i < rows; ++i) {
            tx.execute(QStringLiteral("INSERT INTO app_settings (key, value) VALUES (?, ?)"),
                { QStringLiteral("k%1").arg(i), QStringLiteral("v") });
        }
    };
    co_await db.transaction(insertAll);
    report("inserts inside one transaction", rows, timer.nsecsElapsed());

    const int opens = 50;
    timer.restart();
    // The handle is fetched again after each close, since the old one belongs to the closed
    // database.
    for (int i = 0; i < opens; ++i) {
        co_await AppDatabase::close();
        db = co_await AppDatabase::database();
    }
    report("close and reopen (with open-time steps)", opens, timer.nsecsElapsed());
    co_await AppDatabase::close();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Both variables are set before run() starts, so path lookups made from there on see the
    // temporary directory, which is deleted when home goes out of scope.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("TolvexIvrel"));
    QCoreApplication::setApplicationName(QStringLiteral("TolvexIvrelBench"));
    // Drops Qt's log messages, leaving the table and the failure line as this program's own
    // output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    int status = 0;
    auto task = run().then([&] { app.quit(); },
        [&](const std::exception &error) {
            std::fprintf(stderr, "failed: %s\n", error.what());
            status = 1;
            app.quit();
        });
    app.exec();
    return status;
}
