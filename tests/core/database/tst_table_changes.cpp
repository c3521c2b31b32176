#include "core/database/connection/database_connection.h"
#include "core/database/connection/table_changes.h"
#include "support/isolated_home.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

struct Undo : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Every table the deliveries so far named, with the number of its latest write.
QHash<QString, quint64> told(const QSignalSpy &deliveries)
{
    QHash<QString, quint64> tables;
    for (const QList<QVariant> &delivery : deliveries)
        tables.insert(delivery.at(0).value<QHash<QString, quint64>>());
    return tables;
}

// Delivered after everything recorded before it: once it is told, so is all that came first.
void waitForMarker(QSignalSpy &deliveries)
{
    TableChanges::record({ u"marker"_s });
    QTRY_VERIFY(told(deliveries).contains(u"marker"_s));
}

} // namespace

// Which tables the database worker's jobs wrote, told on the event loop once per turn.
class TestTableChanges : public QObject
{
    Q_OBJECT

    TestSupport::IsolatedHome _home;
    int _files = 0;

    DatabaseConnection _open()
    {
        DatabaseWorker::OpenOptions options;
        options.onCreate = [](Transaction &tx, int) {
            tx.execute(u"CREATE TABLE parents (id TEXT PRIMARY KEY)"_s);
            tx.execute(u"CREATE TABLE children (id TEXT PRIMARY KEY, parent_id TEXT NOT NULL "
                       "REFERENCES parents(id) ON DELETE CASCADE)"_s);
            tx.execute(u"CREATE TABLE log (what TEXT)"_s);
            tx.execute(u"CREATE TRIGGER logged AFTER INSERT ON parents BEGIN "
                       "INSERT INTO log VALUES (NEW.id); END"_s);
        };
        const QString path = _home.filePath(u"tables_%1.db"_s.arg(++_files));
        return runSync(
            qCoro(DatabaseWorker::instance().open(path, std::move(options))).waitForFinished());
    }

private slots:
    void writesOfOneTurnAreToldOnce()
    {
        QSignalSpy deliveries(&TableChanges::instance(), &TableChanges::changed);
        const quint64 before = TableChanges::latest();
        TableChanges::record({ u"bills"_s });
        TableChanges::record({ u"units"_s, u"bills"_s });
        TableChanges::record({ u"payments"_s });
        QCOMPARE(TableChanges::latest(), before + 3);
        QVERIFY(deliveries.wait(5000));
        QCOMPARE(deliveries.size(), 1);
        // Each table with the number of its latest write.
        const QHash<QString, quint64> expected { { u"bills"_s, before + 2 },
            { u"units"_s, before + 2 }, { u"payments"_s, before + 3 } };
        QCOMPARE(told(deliveries), expected);

        TableChanges::record({ u"bills"_s });
        QVERIFY(deliveries.wait(5000));
        QCOMPARE(deliveries.size(), 2);
    }

    // A job is told by the tables it wrote, also through a trigger or a cascade, also when it
    // rolled back (that costs a needless read); a job that only reads tells nothing.
    void aJobIsToldByWhatItWrote_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("rollsBack");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("an insert and its trigger")
            << QStringList { u"INSERT INTO parents VALUES ('P2')"_s } << false
            << QStringList { u"parents"_s, u"log"_s };
        QTest::newRow("a cascade")
            << QStringList { u"DELETE FROM parents WHERE id = 'P1'"_s } << false
            << QStringList { u"parents"_s, u"children"_s };
        QTest::newRow("rolled back")
            << QStringList { u"UPDATE children SET parent_id = 'P1'"_s } << true
            << QStringList { u"children"_s };
        QTest::newRow("a read") << QStringList { u"SELECT COUNT(*) FROM parents"_s } << false
                                << QStringList {};
    }
    void aJobIsToldByWhatItWrote()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, rollsBack);
        QFETCH(QStringList, tables);
        const DatabaseConnection db = _open();
        runSync(db.transaction([](Transaction &tx) {
            tx.execute(u"INSERT INTO parents VALUES ('P1')"_s);
            tx.execute(u"INSERT INTO children VALUES ('C1', 'P1')"_s);
        }));
        QSignalSpy deliveries(&TableChanges::instance(), &TableChanges::changed);
        waitForMarker(deliveries);
        deliveries.clear();

        const quint64 before = TableChanges::latest();
        const auto job = [statements, rollsBack](Transaction &tx) {
            for (const QString &sql : statements) {
                if (sql.startsWith(u"SELECT"_s))
                    tx.forEachRow(sql, {}, [](const SqlRow &) { });
                else
                    tx.execute(sql);
            }
            if (rollsBack)
                throw Undo("undone");
        };
        if (rollsBack)
            QVERIFY_THROWS_EXCEPTION(Undo, runSync(db.transaction(job)));
        else
            runSync(db.transaction(job));
        // Numbered before the reply came back: a read begun now reads after the write.
        QCOMPARE(TableChanges::latest(), before + (tables.isEmpty() ? 0 : 1));
        waitForMarker(deliveries);
        QHash<QString, quint64> written = told(deliveries);
        written.remove(u"marker"_s);
        const QStringList keys = written.keys();
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()),
            QSet<QString>(tables.cbegin(), tables.cend()));
        runSync(db.close());
    }
};

TOLVEX_CORE_TEST_MAIN(TestTableChanges)
#include "tst_table_changes.moc"
