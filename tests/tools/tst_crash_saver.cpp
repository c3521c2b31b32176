#include "core/database/connection/database_error.h"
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

// The synchronised tables the program writes; only these names are ever put into SQL text.
const QStringList kTables { u"properties"_s, u"buildings"_s, u"units"_s, u"unit_services"_s,
    u"custom_services"_s, u"tenants"_s, u"tenancy_agreements"_s, u"bills"_s, u"payments"_s };

using Record = std::pair<QString, QString>; // table, id

struct Report
{
    QString database;
    QList<Record> saved;
    QList<Record> dropping; // may be gone from here on, even before its delete is reported
    QList<Record> deleted;
};

// Complete lines only: a line cut short by the kill was never reported.
void parse(const QByteArray &output, Report &report)
{
    const qsizetype end = output.lastIndexOf('\n');
    if (end < 0)
        return;
    for (const QByteArray &line : output.left(end).split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2 && parts.at(0) == "database")
            report.database = QString::fromUtf8(parts.at(1));
        if (parts.size() != 3 || !kTables.contains(QString::fromUtf8(parts.at(1))))
            continue;
        const Record record { QString::fromUtf8(parts.at(1)), QString::fromUtf8(parts.at(2)) };
        if (parts.at(0) == "saved")
            report.saved << record;
        else if (parts.at(0) == "dropping")
            report.dropping << record;
        else if (parts.at(0) == "deleted")
            report.deleted << record;
    }
}

qint64 number(SqliteConnection &db, const QString &sql, const QVariantList &values = {})
{
    const auto rows = db.query(sql, values);
    return rows.isEmpty() ? -1 : rows.first().first().toLongLong();
}

} // namespace

// The saving program is killed with SIGKILL at random moments; the file it leaves must be sound,
// hold every save it reported together with its queue entry and outbox row, and hold no record
// row that is not queued.
class TestCrashSaver : public QObject
{
    Q_OBJECT

private:
    // `saved`: records reported saved and not reported deleted since.
    static void check(
        const QString &database, const QSet<Record> &saved, const QSet<Record> &deleted)
    {
        SqliteConnection db(database);
        QCOMPARE(db.query(u"PRAGMA integrity_check"_s).first().first().toString(), u"ok"_s);

        for (const auto &[table, id] : saved) {
            QVERIFY2(
                number(db, u"SELECT COUNT(*) FROM "_s + table + u" WHERE id = ?"_s, { id }) == 1,
                qPrintable(u"reported save missing: "_s + table + u' ' + id));
            QVERIFY2(number(db,
                         u"SELECT COUNT(*) FROM sync_queue q JOIN sync_outbox o ON o.id = q.id "
                         "WHERE q.table_name = ? AND q.record_id = ? AND q.status = 'pending' "
                         "AND o.status = 'PENDING' AND o.payload = q.payload "
                         "AND o.operation = q.operation"_s,
                         { table, id })
                    == 1,
                qPrintable(u"reported save not queued: "_s + table + u' ' + id));
        }
        for (const auto &[table, id] : deleted) {
            QVERIFY2(
                number(db, u"SELECT COUNT(*) FROM "_s + table + u" WHERE id = ?"_s, { id }) == 0,
                qPrintable(u"reported delete still there: "_s + table + u' ' + id));
        }
        // No record row without its entry, and no entry without its outbox row.
        for (const QString &table : kTables) {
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

private slots:
    void killedAtAnyMomentLosesNothingItReported()
    {
        TestSupport::IsolatedHome home;
        const quint32 seed = qEnvironmentVariableIsSet("TOLVEX_CRASH_SEED")
            ? quint32(qEnvironmentVariableIntValue("TOLVEX_CRASH_SEED"))
            : 23u;
        QRandomGenerator random(seed);
        QString database;
        QSet<Record> saved;
        QSet<Record> deleted;
        constexpr int kTrials = 32;
        int trialsWithSaves = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            // Every trial goes on with the file the last one left, so each open also recovers
            // from a kill.
            const int reportsBeforeKill = int(random.bounded(-1, 160));
            const int delayUs = int(random.bounded(0, 3000));
            Report report;
            parse(CrashRunner::runAndKill(
                      { u"--run"_s, QString::number(trial) }, reportsBeforeKill, delayUs),
                report);
            if (!report.database.isEmpty())
                database = report.database;
            if (database.isEmpty())
                continue; // killed before it opened anything
            QSet<Record> savedNow;
            for (const Record &record : std::as_const(report.saved)) {
                savedNow.insert(record);
                saved.insert(record);
            }
            for (const Record &record : std::as_const(report.dropping)) {
                savedNow.remove(record);
                saved.remove(record);
            }
            for (const Record &record : std::as_const(report.deleted)) {
                savedNow.remove(record);
                saved.remove(record);
                deleted.insert(record);
            }
            trialsWithSaves += report.saved.isEmpty() ? 0 : 1;
            check(database, savedNow, deleted);
            if (QTest::currentTestFailed()) {
                qWarning(
                    "trial %d (seed %u) killed after %d reports", trial, seed, reportsBeforeKill);
                return;
            }
        }
        QVERIFY2(trialsWithSaves >= kTrials / 2, "too few trials got as far as a save");
        QVERIFY(saved.size() > 100);
        // What the earlier trials reported is still there after all the later kills.
        check(database, saved, deleted);
    }
};

TOLVEX_CORE_TEST_MAIN(TestCrashSaver)
#include "tst_crash_saver.moc"
