/*
 * Fills a dev server with 2030 records, then lets a separate program pull them into a database
 * file and kills it part way, again and again. The server runs in the test's own process and
 * answers through its event loop, so the waits here keep that loop running. After each kill the
 * file is read with plain SQLite and its row count compared with its stored cursor; a second pull
 * must then bring both to the full total. The first, undisturbed pull supplies the time span from
 * which the kill moments are drawn.
 */
#include "support/dev_server_support.h"
#include "support/core_test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The number of pulls that must really be killed; runs that end too early are extra.
constexpr int kTrials = 20;
// The cursor check after a kill relies on full pages ending at multiples of this number. With 2030
// records the possible ends are 500, 1000, 1500, 2000 and 2030.
constexpr int kPageSize = 500;

// A portfolio in the server's log, parents first: every record is one log entry, so after a
// committed page the file holds exactly as many rows as its cursor says.
QJsonObject portfolio()
{
    QJsonObject changes;
    QJsonArray properties, buildings, services, units, unitServices, tenants, agreements, bills,
        payments;
    const QString stamp = u"2026-01-10T09:30:00.000"_s;
    // The counts are 60 properties, 60 buildings, 10 services, 300 each of units, unit services,
    // tenants and agreements, 600 bills and 100 payments: 2030 in all, enough for several pages.
    for (int p = 0; p < 60; ++p) {
        properties.append(QJsonObject { { "id", u"P%1"_s.arg(p) }, { "owner_id", "API_1" },
            { "name", u"Property %1"_s.arg(p) }, { "type", "apartment" }, { "address", "1 Main" },
            { "city", "Pune" }, { "state", "MH" }, { "pincode", "411001" }, { "is_archived", 0 },
            { "created_at", stamp }, { "updated_at", stamp } });
        buildings.append(QJsonObject { { "id", u"B%1"_s.arg(p) },
            { "property_id", u"P%1"_s.arg(p) }, { "name", "Block A" }, { "floors", 4 },
            { "is_archived", 0 }, { "created_at", stamp }, { "updated_at", stamp } });
    }
    for (int s = 0; s < 10; ++s)
        services.append(QJsonObject { { "id", u"S%1"_s.arg(s) }, { "name", u"Service %1"_s.arg(s) },
            { "cost", 250.0 }, { "default_interval", "monthly" }, { "is_active", 1 },
            { "created_at", stamp }, { "updated_at", stamp } });
    for (int u = 0; u < 300; ++u) {
        // The remainders spread the units evenly and always name a parent that exists: unit 125
        // goes to property P5 and, below, to service S5. Each property gets 5 units and each
        // service 30.
        const QString unit = u"U%1"_s.arg(u), property = u"P%1"_s.arg(u % 60);
        units.append(QJsonObject { { "id", unit }, { "property_id", property },
            { "unit_number", QString::number(100 + u) }, { "unit_type", "bhk2" },
            { "furnishing_status", "unfurnished" }, { "monthly_rent", 18000.0 },
            { "status", "occupied" }, { "created_at", stamp }, { "updated_at", stamp } });
        unitServices.append(QJsonObject { { "id", u"US%1"_s.arg(u) }, { "unit_id", unit },
            { "service_id", u"S%1"_s.arg(u % 10) }, { "service_name", "Gym" }, { "cost", 250.0 },
            { "costing_interval", "monthly" }, { "created_at", stamp }, { "updated_at", stamp } });
        tenants.append(
            QJsonObject { { "id", u"T%1"_s.arg(u) }, { "full_name", u"Tenant %1"_s.arg(u) },
                { "phone", "9876543210" }, { "email", "t@example.com" }, { "id_type", "aadhar" },
                { "status", "active" }, { "created_at", stamp }, { "updated_at", stamp } });
        agreements.append(QJsonObject { { "id", u"A%1"_s.arg(u) }, { "tenant_id", u"T%1"_s.arg(u) },
            { "property_id", property }, { "unit_id", unit },
            { "start_date", "2026-01-01T00:00:00.000" }, { "end_date", "2027-01-01T00:00:00.000" },
            { "monthly_rent", 18000.0 }, { "security_deposit", 36000.0 }, { "status", "active" },
            { "created_at", stamp }, { "updated_at", stamp } });
        // Each bill falls due on the fifth of the month after its period: m = 1 gives 2026-01, due
        // 2026-02-05. The zero in the pattern is fixed, so m + 1 must stay below 10.
        for (int m = 1; m <= 2; ++m)
            bills.append(QJsonObject { { "id", u"BL%1_%2"_s.arg(u).arg(m) },
                { "agreement_id", u"A%1"_s.arg(u) }, { "tenant_id", u"T%1"_s.arg(u) },
                { "property_id", property }, { "unit_id", unit }, { "billing_type", "rent" },
                { "billing_period", u"2026-0%1"_s.arg(m) },
                { "due_date", u"2026-0%1-05T00:00:00.000"_s.arg(m + 1) },
                { "base_amount", 18000.0 }, { "total_amount", 18000.0 }, { "paid_amount", 0.0 },
                { "remaining_amount", 18000.0 }, { "status", "due" }, { "created_at", stamp },
                { "updated_at", stamp } });
        // Every third unit pays part of its first bill, so BL3_1 has a payment and BL4_1 has none.
        if (u % 3 == 0)
            payments.append(QJsonObject { { "id", u"PY%1"_s.arg(u) },
                { "bill_id", u"BL%1_1"_s.arg(u) }, { "agreement_id", u"A%1"_s.arg(u) },
                { "tenant_id", u"T%1"_s.arg(u) }, { "amount", 5000.0 },
                { "payment_date", "2026-01-20T12:00:00.000" }, { "payment_method", "cash" },
                { "created_at", stamp }, { "updated_at", stamp } });
    }
    changes.insert("properties", properties);
    changes.insert("buildings", buildings);
    changes.insert("custom_services", services);
    changes.insert("units", units);
    changes.insert("unit_services", unitServices);
    changes.insert("tenants", tenants);
    changes.insert("tenancy_agreements", agreements);
    changes.insert("bills", bills);
    changes.insert("payments", payments);
    return changes;
}

// What one look at a database file found. The counts stay 0 when the file cannot be opened.
struct FileState
{
    QString integrity;
    qint64 cursor = 0;
    qint64 rows = 0;
};

// Read straight from the file with SQLite itself, apart from the application's code.
FileState inspect(const QString &path)
{
    FileState state;
    sqlite3 *db = nullptr;
    // Opened for writing because SQLite may have to roll back or recover what a killed writer left
    // behind. Without the create flag a missing file is an error and not a new, empty database.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it has to be closed as well.
        sqlite3_close(db);
        state.integrity = u"cannot open"_s;
        return state;
    }
    // Returns the first column of the first row as text, or an empty string if the query fails or
    // finds nothing. A file without a stored cursor therefore reads as cursor 0.
    const auto scalar = [db](const char *sql) -> QString {
        sqlite3_stmt *stmt = nullptr;
        QString value;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW) {
            // The text belongs to the statement, so it is copied into the QString before the
            // statement is finalized.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            value = text ? QString::fromUtf8(text) : QString();
        }
        sqlite3_finalize(stmt);
        return value;
    };
    // SQLite answers with the single row ok for a sound file, and otherwise with descriptions of
    // the damage, of which this keeps the first.
    state.integrity = scalar("PRAGMA integrity_check");
    state.cursor
        = scalar("SELECT value FROM sync_meta WHERE key = 'last_pull_cursor'").toLongLong();
    // Adds up the synced tables in one statement. If any of them is missing the whole query fails
    // and the count is 0. The portfolio has no rental_terms or utility_configs, so those two
    // should add nothing.
    state.rows = scalar("SELECT (SELECT COUNT(*) FROM properties) + (SELECT COUNT(*) FROM "
                        "buildings) + (SELECT COUNT(*) FROM custom_services) + (SELECT COUNT(*) "
                        "FROM units) + (SELECT COUNT(*) FROM unit_services) + (SELECT COUNT(*) "
                        "FROM tenants) + (SELECT COUNT(*) FROM tenancy_agreements) + (SELECT "
                        "COUNT(*) FROM rental_terms) + (SELECT COUNT(*) FROM utility_configs) + "
                        "(SELECT COUNT(*) FROM bills) + (SELECT COUNT(*) FROM payments)")
                     .toLongLong();
    sqlite3_close(db);
    return state;
}

} // namespace

// A large pull killed with SIGKILL at random moments: the file stays sound, each page is in it
// with its cursor or not at all, and the next pull completes.
class TestSyncCrash : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevServer::Server> _server;
    // Made once for all trials; its number names the database file and its token goes to each
    // pull.
    TestSupport::DevAccount _account;
    // The number of records pushed, and so both the last cursor and the row count of a complete
    // file.
    qint64 _total = 0;

    static QString program()
    {
        const QFileInfo app(qEnvironmentVariable("TOLVEX_APP_BINARY"));
        return app.dir().filePath(u"tolvex-sync-pull"_s);
    }

    // The same text is passed as --user and used in the name of the database file, so the two have
    // to agree.
    QString userId() const { return u"API_"_s + QString::number(_account.account.id); }

    // Has to match the place where the pull program puts its file under the given home; otherwise
    // inspect reports that it cannot open it.
    static QString databaseFile(const QString &home, const QString &userId)
    {
        return home + u"/data/TolvexIvrel/TolvexIvrel/real_estate_user_"_s + userId + u".db"_s;
    }

    // The token goes by the environment, or by standard input; never on the command line.
    void start(QProcess &process, const QString &home, bool tokenOnInput = false)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A token inherited from the surrounding environment is removed first, so a run that gets
        // its token by standard input really depends on that input.
        environment.remove(u"TOLVEX_SYNC_TOKEN"_s);
        if (!tokenOnInput)
            environment.insert(u"TOLVEX_SYNC_TOKEN"_s, _account.token);
        process.setProcessEnvironment(environment);
        process.start(program(),
            { u"--home"_s, home, u"--url"_s, _server->baseUrl(), u"--user"_s, userId() });
        if (tokenOnInput) {
            // The newline ends the token's line, and closing the channel lets the program see the
            // end of its input once the token has been written.
            process.write(_account.token.toUtf8() + '\n');
            process.closeWriteChannel();
        }
    }

    // Runs the event loop (the server answers meanwhile) until the program has ended.
    static bool waitForEnd(QProcess &process, int timeoutMs = 60000)
    {
        // QProcess's own blocking wait would not do: it would hold up the event loop through which
        // the server answers the program being waited for.
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    }

    // An uninterrupted pull; returns how long it took from its start line, or -1.
    qint64 pullToTheEnd(const QString &home)
    {
        QProcess process;
        // Takes the token by standard input while the killed runs take it from the environment, so
        // both ways are used.
        start(process, home, true);
        QByteArray output;
        QElapsedTimer timer;
        // The clock starts when the word pulling has arrived, which leaves out the program's
        // start-up. The output is collected because the word may come in pieces, and isValid keeps
        // later output from restarting the clock.
        connect(&process, &QProcess::readyReadStandardOutput, &process, [&] {
            output += process.readAllStandardOutput();
            if (!timer.isValid() && output.contains("pulling"))
                timer.start();
        });
        if (!waitForEnd(process) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            qWarning().noquote() << QString::fromUtf8(output + process.readAllStandardError());
            return -1;
        }
        // A program that ended well but never announced its pull also counts as a failure, since
        // there is no time to report.
        return timer.isValid() ? timer.elapsed() : -1;
    }

private slots:
    void initTestCase()
    {
        _server = TestSupport::startDevServer();
        _account = TestSupport::createDevAccount(*_server);
        const QJsonObject changes = portfolio();
        for (const QJsonValue &records : changes)
            _total += records.toArray().size();
        // The records go straight into the server's store, so only the pull travels over the
        // network. The cursor check after it confirms one log entry per record, on which the later
        // comparisons rest.
        _server->sync().store().push(_account.account.id, changes);
        QCOMPARE(_server->sync().store().cursor(_account.account.id), _total);
        QVERIFY(QFileInfo::exists(program()));
    }

    void pagesSurviveAKillAtAnyMoment()
    {
        // A first, whole pull shows how long one takes and that it ends with everything.
        QTemporaryDir reference;
        const qint64 duration = pullToTheEnd(reference.path());
        QVERIFY(duration >= 0);
        const FileState complete = inspect(databaseFile(reference.path(), userId()));
        QCOMPARE(complete.integrity, u"ok"_s);
        QCOMPARE(complete.cursor, _total);
        QCOMPARE(complete.rows, _total);

        // Kill moments are drawn within one pull's length. A busy machine can make a pull end
        // before its moment; such a run does not count, and later moments are drawn from a
        // shorter span, so the number of killed pulls does not depend on the machine's load.
        int interrupted = 0;
        int attempts = 0;
        // At least 1, so that a pull too quick to measure still leaves a range to draw from.
        qint64 span = qMax<qint64>(duration, 1);
        // A fixed seed repeats the same sequence of draws, though the moments still scale with the
        // measured span.
        QRandomGenerator random(20260314);
        // Up to 60 attempts are allowed for 20 kills, so a machine where pulls keep ending early
        // cannot hold the test in this loop forever.
        while (interrupted < kTrials && attempts < 3 * kTrials) {
            ++attempts;
            // Each attempt gets an empty home, so its pull starts from the beginning of the log.
            QTemporaryDir home;
            QProcess process;
            start(process, home.path());
            QByteArray output;
            connect(&process, &QProcess::readyReadStandardOutput, &process,
                [&] { output += process.readAllStandardOutput(); });
            // The delay counts from the same announcement as the measured duration, so start-up
            // time does not shift the kill moment.
            QVERIFY(QTest::qWaitFor([&] { return output.contains("pulling"); }, 30000));
            // The upper bound is exclusive, hence the 1: the delay runs from 0 to span
            // milliseconds, both included.
            const int delay = int(random.bounded(span + 1));
            QTest::qWait(delay);
            // Noted before the kill, because afterwards the process has ended in either case.
            const bool running = process.state() != QProcess::NotRunning;
            process.kill();
            QVERIFY(waitForEnd(process));
            // The exit status is needed too: the program may finish by itself between the look at
            // its state and the kill, and then it did not crash.
            if (running && process.exitStatus() == QProcess::CrashExit)
                ++interrupted;
            else
                span = qMax<qint64>(span * 3 / 4, 1);

            // Runs that ended by themselves are checked as well; their cursor should be the total.
            const FileState state = inspect(databaseFile(home.path(), userId()));
            QVERIFY2(state.integrity == u"ok"_s, qPrintable(state.integrity));
            // Whole pages only, each with its cursor.
            QVERIFY2(state.cursor % kPageSize == 0 || state.cursor == _total,
                qPrintable(QString::number(state.cursor)));
            // Fewer rows than the cursor says would mean records the next pull skips; more would
            // mean a page stored without its cursor.
            QCOMPARE(state.rows, state.cursor);

            // Pulls again into the same home, on top of whatever the killed run had committed. The
            // checks after it would show a page left out.
            QVERIFY(pullToTheEnd(home.path()) >= 0);
            const FileState resumed = inspect(databaseFile(home.path(), userId()));
            QCOMPARE(resumed.integrity, u"ok"_s);
            QCOMPARE(resumed.cursor, _total);
            QCOMPARE(resumed.rows, _total);
        }
        qInfo("%d of %d runs were killed while pulling (one pull takes %lld ms)", interrupted,
            attempts, duration);
        // Fails when the attempts ran out first, so the test cannot pass with too few real kills.
        QCOMPARE(interrupted, kTrials);
    }
};

TOLVEX_CORE_TEST_MAIN(TestSyncCrash)
#include "tst_sync_crash.moc"
