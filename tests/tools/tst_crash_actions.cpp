/*
 * Runs a helper process through CrashRunner until it is killed, then compares what it printed with
 * what its SQLite file holds. parse() turns the output of a run into the keys of begun and done
 * actions, and the test slot adds them to lists that span the trials. It then opens the database
 * and runs checkSound() and the check that belongs to the action. That check looks each key up in
 * the tables and accepts two outcomes, whole or absent, the second only for a key not reported
 * done.
 */
#include "core/database/connection/sqlite_connection.h"
#include "support/crash_runner.h"
#include "support/isolated_home.h"
#include "support/core_test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// The synchronised tables the actions write; only these names are ever put into SQL text.
const QStringList kTables { u"properties"_s, u"units"_s, u"unit_services"_s, u"tenants"_s,
    u"tenancy_agreements"_s, u"bills"_s, u"payments"_s };

// What one run managed to print. A key that is in begun but not in done may be stored or not,
// since the kill can come before the done line is out.
struct Report
{
    QString database;
    QStringList begun;
    QStringList done;
};

// Complete lines only: a line cut short by the kill was never reported.
void parse(const QByteArray &output, const QString &action, Report &report)
{
    // Of "begun payment k1", a newline and "done pay", only the first line is read, so k1 counts
    // as begun. Output without any newline reports nothing.
    const qsizetype end = output.lastIndexOf('\n');
    if (end < 0)
        return;
    for (const QByteArray &line : output.left(end).split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2 && parts.at(0) == "database")
            report.database = QString::fromUtf8(parts.at(1));
        if (parts.size() != 3 || QString::fromUtf8(parts.at(1)) != action)
            continue;
        if (parts.at(0) == "begun")
            report.begun << QString::fromUtf8(parts.at(2));
        else if (parts.at(0) == "done")
            report.done << QString::fromUtf8(parts.at(2));
    }
}

// Gives -1 when the query has no rows. A COUNT without GROUP BY always has one, so the counts
// below are 0 or more.
qint64 number(SqliteConnection &db, const QString &sql, const QVariantList &values = {})
{
    const auto rows = db.query(sql, values);
    return rows.isEmpty() ? -1 : rows.first().first().toLongLong();
}

// Keeps two cases apart: no row gives "(none)", while a NULL in the first row gives an empty
// string. checkAgreements() relies on this.
QString text(SqliteConnection &db, const QString &sql, const QVariantList &values = {})
{
    const auto rows = db.query(sql, values);
    return rows.isEmpty() ? u"(none)"_s : rows.first().first().toString();
}

} // namespace

// The crash tool repeats one user action that writes several records and is killed with
// SIGKILL at random moments, over and over on the same file. After every kill the file is
// sound, every action it began is there whole or not at all, and every action it reported done
// is there whole.
class TestCrashActions : public QObject
{
    Q_OBJECT

private:
    static void checkSound(SqliteConnection &db)
    {
        QCOMPARE(db.query(u"PRAGMA integrity_check"_s).first().first().toString(), u"ok"_s);
        // No record row without its entry, and no entry without its outbox row.
        for (const QString &table : kTables) {
            // The join makes an entry without its outbox row count as missing here as well.
            const qint64 unqueued = number(db,
                u"SELECT COUNT(*) FROM "_s + table
                    + u" t WHERE NOT EXISTS (SELECT 1 FROM sync_queue q JOIN sync_outbox o "
                      "ON o.id = q.id WHERE q.table_name = ? AND q.record_id = t.id)"_s,
                { table });
            QVERIFY2(unqueued == 0, qPrintable(u"rows without their entries in "_s + table));
        }
        QCOMPARE(number(db,
                     u"SELECT COUNT(*) FROM sync_queue q WHERE NOT EXISTS "
                     "(SELECT 1 FROM sync_outbox o WHERE o.id = q.id)"_s),
            0);
    }

    // Every bill holds exactly the payments recorded on it, each payment its audit record, and
    // the bill's queued change carries the bill as stored.
    static void checkPayments(
        SqliteConnection &db, const QStringList &begun, const QStringList &done)
    {
        // A bill of 100 with payments of 30 and 20 must show 50 paid and 50 remaining. COALESCE
        // makes the sum 0 for a bill without payments; a NULL sum would make the first comparison
        // NULL and let a wrong paid amount through.
        QCOMPARE(number(db,
                     u"SELECT COUNT(*) FROM bills b WHERE b.paid_amount <> "
                     "(SELECT COALESCE(SUM(p.amount), 0) FROM payments p WHERE p.bill_id = b.id) "
                     "OR b.remaining_amount <> b.total_amount - b.paid_amount"_s),
            0);
        QCOMPARE(number(db,
                     u"SELECT COUNT(*) FROM payments p WHERE (SELECT COUNT(*) FROM audit_records a "
                     "WHERE a.entity_id = p.id) <> 1"_s),
            0);
        // The reverse of the count above, which starts from payments and so cannot see an audit
        // record whose payment is not there.
        QCOMPARE(number(db,
                     u"SELECT COUNT(*) FROM audit_records a WHERE NOT EXISTS "
                     "(SELECT 1 FROM payments p WHERE p.id = a.entity_id)"_s),
            0);
        // Finds a bill that was updated without its queued payload, for example 50 paid in the row
        // but 30 in the pending change.
        QCOMPARE(number(db,
                     u"SELECT COUNT(*) FROM bills b JOIN sync_queue q ON q.table_name = 'bills' "
                     "AND q.record_id = b.id AND q.status = 'pending' "
                     "WHERE json_extract(q.payload, '$.paid_amount') <> b.paid_amount"_s),
            0);
        for (const QString &key : begun) {
            const qint64 stored = number(
                db, u"SELECT COUNT(*) FROM payments WHERE reference_number = ?"_s, { key });
            // One row fits any begun key, and none fits only a key not reported done. Two rows
            // always fail, as the payment was then stored twice.
            QVERIFY2(stored <= 1 && (stored == 1 || !done.contains(key)),
                qPrintable(u"payment "_s + key + u": "_s + QString::number(stored)));
        }
    }

    // A tenant and its renter account come together.
    static void checkTenants(
        SqliteConnection &db, const QStringList &begun, const QStringList &done)
    {
        for (const QString &key : begun) {
            const qint64 tenants
                = number(db, u"SELECT COUNT(*) FROM tenants WHERE full_name = ?"_s, { key });
            const qint64 accounts = number(db,
                u"SELECT COUNT(*) FROM users u JOIN tenants t ON t.user_id = u.id "
                "WHERE u.name = ? AND t.full_name = ?"_s,
                { key, key });
            const qint64 users
                = number(db, u"SELECT COUNT(*) FROM users WHERE name = ?"_s, { key });
            // The accounts count needs the tenant's user_id to lead to the account of that name,
            // while users counts such accounts with or without a tenant. An account left alone
            // (tenants 0, users 1) is therefore neither whole nor absent.
            const bool whole = tenants == 1 && accounts == 1 && users == 1;
            const bool absent = tenants == 0 && users == 0;
            QVERIFY2(whole || (absent && !done.contains(key)),
                qPrintable(u"tenant "_s + key + u": tenants "_s + QString::number(tenants)
                    + u", accounts "_s + QString::number(users)));
        }
    }

    // An agreement with its unit's services and the unit let; or none of it.
    static void checkAgreements(
        SqliteConnection &db, const QStringList &begun, const QStringList &done)
    {
        for (const QString &key : begun) {
            const QString unitId = key + u"_UNIT"_s;
            const qint64 agreements
                = number(db, u"SELECT COUNT(*) FROM tenancy_agreements WHERE notes = ?"_s, { key });
            // The inner ORDER BY puts the ids in a fixed order, so key K with both services gives
            // "K_S1 K_S2". With no services group_concat still returns one row holding NULL, which
            // becomes the empty string that the absent case expects.
            const QString services = text(db,
                u"SELECT group_concat(id, ' ') FROM (SELECT id FROM unit_services "
                "WHERE unit_id = ? ORDER BY id)"_s,
                { unitId });
            const QString status = text(db, u"SELECT status FROM units WHERE id = ?"_s, { unitId });
            const bool whole = agreements == 1 && services == key + u"_S1 "_s + key + u"_S2"_s
                && status == u"occupied"_s;
            // The unit has to exist in this case too: without its row the status is "(none)",
            // which fits neither outcome.
            const bool absent = agreements == 0 && services.isEmpty() && status == u"available"_s;
            QVERIFY2(whole || (absent && !done.contains(key)),
                qPrintable(u"agreement "_s + key + u": "_s + QString::number(agreements)
                    + u", services '"_s + services + u"', unit "_s + status));
        }
    }

    // An ended agreement frees its unit; one not ended keeps it let.
    static void checkTerminations(
        SqliteConnection &db, const QStringList &begun, const QStringList &done)
    {
        for (const QString &key : begun) {
            const QString agreement
                = text(db, u"SELECT status FROM tenancy_agreements WHERE notes = ?"_s, { key });
            const QString unit
                = text(db, u"SELECT status FROM units WHERE id = ?"_s, { key + u"_UNIT"_s });
            // A terminated agreement with an occupied unit, or an active one with an available
            // unit, matches neither pair and fails as half an action.
            const bool whole = agreement == u"terminated"_s && unit == u"available"_s;
            const bool absent = agreement == u"active"_s && unit == u"occupied"_s;
            QVERIFY2(whole || (absent && !done.contains(key)),
                qPrintable(
                    u"termination "_s + key + u": agreement "_s + agreement + u", unit "_s + unit));
        }
    }

private slots:
    void killedMidActionLeavesItWholeOrAbsent_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("payment with its bill and audit record") << u"payment"_s;
        QTest::newRow("tenant with its account") << u"tenant"_s;
        QTest::newRow("agreement with its services and unit") << u"agreement"_s;
        QTest::newRow("termination with its unit") << u"terminate"_s;
    }

    void killedMidActionLeavesItWholeOrAbsent()
    {
        QFETCH(QString, action);
        TestSupport::IsolatedHome home;
        // The same seed repeats the drawn kill points and delays, though not the exact instant at
        // which the process dies. A failure prints the seed so that it can be set again.
        const quint32 seed = qEnvironmentVariableIsSet("TOLVEX_CRASH_SEED")
            ? quint32(qEnvironmentVariableIntValue("TOLVEX_CRASH_SEED"))
            : 31u;
        QRandomGenerator random(seed);
        QString database;
        QStringList begun;
        QStringList done;
        constexpr int kTrials = 32;
        int trialsWithActions = 0;
        int killedMidAction = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            // The upper bounds are exclusive: -1 to 39 reports, then 0 to 2999 microseconds. Both
            // are drawn before the trial can be skipped, so a given trial gets the same pair for
            // the same seed.
            const int reportsBeforeKill = int(random.bounded(-1, 40));
            const int delayUs = int(random.bounded(0, 3000));
            Report report;
            parse(CrashRunner::runAndKill({ u"--user"_s, u"crash_"_s + action, u"--action"_s,
                                              action, u"--run"_s, QString::number(trial) },
                      reportsBeforeKill, delayUs),
                action, report);
            // A run killed before it printed its path leaves the path of an earlier trial in
            // place, so the file is still checked after that kill.
            if (!report.database.isEmpty())
                database = report.database;
            if (database.isEmpty())
                continue; // killed before it opened anything
            // The lists keep the keys of earlier trials, so an action that was whole before and is
            // lost in a later kill is noticed too.
            begun << report.begun;
            done << report.done;
            trialsWithActions += report.begun.isEmpty() ? 0 : 1;
            // With 5 begun and 4 done in one run, the kill came before the fifth action was
            // reported done.
            killedMidAction += report.begun.size() > report.done.size() ? 1 : 0;

            // Opened once the run is over and destroyed at the end of this iteration, before the
            // next run starts.
            SqliteConnection db(database);
            checkSound(db);
            if (action == u"payment"_s)
                checkPayments(db, begun, done);
            else if (action == u"tenant"_s)
                checkTenants(db, begun, done);
            else if (action == u"agreement"_s)
                checkAgreements(db, begun, done);
            else
                checkTerminations(db, begun, done);
            // A failed QCOMPARE or QVERIFY2 inside a check returns only from that check, so the
            // slot has to ask for the failure itself to stop the trials.
            if (QTest::currentTestFailed()) {
                qWarning("%s, trial %d (seed %u) killed after %d reports", qPrintable(action),
                    trial, seed, reportsBeforeKill);
                return;
            }
        }
        qInfo("%s: %d kills, %d after an action had begun, %d inside an action; %lld actions "
              "begun, %lld reported done; every check after every kill held",
            qPrintable(action), kTrials, trialsWithActions, killedMidAction,
            qlonglong(begun.size()), qlonglong(done.size()));
        // These minimums keep the test from passing without having tried much: 16 of the 32 trials
        // must have begun an action, at least one must have ended inside one, and more than 30
        // actions must have been reported done.
        QVERIFY2(trialsWithActions >= kTrials / 2, "too few trials got as far as an action");
        QVERIFY2(killedMidAction > 0, "no kill landed inside an action");
        QVERIFY(done.size() > 30);
    }
};

// The class has Q_OBJECT in a source file, so its moc output is included below.
TOLVEX_CORE_TEST_MAIN(TestCrashActions)
#include "tst_crash_actions.moc"
