/*
 * Exercises SqliteConnection directly, on the calling thread, with the focus on how prepared
 * statements are kept and reused between requests. Each test repeats one SQL text under a
 * condition that could spoil the kept statement: other values, a changed schema, a visit cut
 * short, a nested run or a failure. The last test covers how a row's columns are read.
 */
#include "core/database/connection/database_error.h"
#include "core/database/connection/sqlite_connection.h"
#include "support/isolated_home.h"
#include "support/core_test_main.h"

#include <QTest>
#include <stdexcept>

using namespace Qt::StringLiterals;

// The prepared statements a connection keeps: reused by their text, never stale, never holding
// a read snapshot once a request is done.
class TestSqliteConnection : public QObject
{
    Q_OBJECT

    TestSupport::IsolatedHome _home;
    int _files = 0;

    // Each call names a new file, so no test meets the tables of another.
    QString _newPath() { return _home.filePath(u"db_%1.db"_s.arg(++_files)); }

private slots:
    void statementsAreKeptByTheirText()
    {
        SqliteConnection db(_newPath());
        db.execute(u"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"_s);
        // Counted after the CREATE, so the check below holds whether or not that statement is
        // kept.
        const int before = db.cachedStatementCount();
        for (int i = 0; i < 5; ++i)
            db.execute(u"INSERT INTO t (name) VALUES (?)"_s, { u"n%1"_s.arg(i) });
        QCOMPARE(db.cachedStatementCount(), before + 1);
        // Values of one run never leak into the next.
        QCOMPARE(db.query(u"SELECT name FROM t WHERE id = ?"_s, { 5 }).first().value("name"),
            QVariant(u"n4"_s));
        // The run before this used the same text with id 5 and found n4, the fifth name inserted.
        // A value left over from it would return that row instead of nothing.
        QVERIFY(db.query(u"SELECT name FROM t WHERE id = ?"_s, { 99 }).isEmpty());

        // Many different texts: the oldest go, the answers stay right.
        for (int i = 0; i < SqliteConnection::kStatementCacheSize + 20; ++i)
            QCOMPARE(db.query(u"SELECT %1 AS n"_s.arg(i)).first().value("n").toInt(), i);
        // 20 more texts than the limit were run, yet the count stops exactly at the limit.
        QCOMPARE(db.cachedStatementCount(), SqliteConnection::kStatementCacheSize);
    }

    void aKeptSelectFollowsASchemaChange()
    {
        SqliteConnection db(_newPath());
        db.execute(u"CREATE TABLE t (id TEXT PRIMARY KEY)"_s);
        db.execute(u"INSERT INTO t VALUES ('a')"_s);
        // One variable for every run, so the later reads use the same text as the statement
        // prepared before the ALTER.
        const QString all = u"SELECT * FROM t"_s;
        QCOMPARE(db.query(all).first().keys(), QStringList { u"id"_s });
        db.execute(u"ALTER TABLE t ADD COLUMN note TEXT DEFAULT 'x'"_s);
        // Column names remembered from the first run would list id alone. The row is older than
        // the new column and shows its default, x.
        QCOMPARE(db.query(all).first(), (QVariantMap { { "id", "a" }, { "note", "x" } }));
        QStringList seen;
        db.forEachRow(all, {}, [&](const SqlRow &row) { seen = row.columnNames(); });
        QCOMPARE(seen, (QStringList { u"id"_s, u"note"_s }));
    }

    void aFinishedReadHoldsNoSnapshot()
    {
        const QString path = _newPath();
        SqliteConnection writer(path);
        // In WAL mode a reader does not block the writer but goes on seeing the state its read
        // began with. A snapshot left open would therefore show up as a missing row, not as an
        // error.
        writer.execute(u"PRAGMA journal_mode = WAL"_s);
        writer.execute(u"CREATE TABLE t (id INTEGER PRIMARY KEY)"_s);
        writer.execute(u"INSERT INTO t VALUES (1), (2)"_s);
        SqliteConnection reader(path);
        // A visit that stops after the first of the rows: the statement is reset all the same,
        // so the reader keeps no snapshot and sees the writer's next row.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            reader.forEachRow(u"SELECT id FROM t ORDER BY id"_s, {},
                [](const SqlRow &) { throw std::runtime_error("enough"); }));
        QVERIFY(!reader.inTransaction());
        writer.execute(u"INSERT INTO t VALUES (3)"_s);
        QCOMPARE(reader.query(u"SELECT id FROM t ORDER BY id"_s).size(), 3);
        // A checkpoint that must wait for every reader completes at once.
        const auto checkpoint = writer.query(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        // busy is 0 when the checkpoint was not held up by another connection.
        QCOMPARE(checkpoint.first().value("busy").toInt(), 0);
    }

    void theSameTextCanRunInsideItsOwnRows()
    {
        SqliteConnection db(_newPath());
        db.execute(u"CREATE TABLE t (id INTEGER PRIMARY KEY, parent INTEGER)"_s);
        db.execute(u"INSERT INTO t VALUES (1, NULL), (2, 1), (3, 1)"_s);
        // IS also matches NULL, which = never does, so one text finds the root (parent NULL) as
        // well as the children of a given row.
        const QString children = u"SELECT id FROM t WHERE parent IS ?"_s;
        QList<qint64> nested;
        // The outer visit finds only row 1, and the inner one runs the same text with 1 and finds
        // 2 and 3. Sharing one prepared statement would reset the outer visit while it is still on
        // its row.
        db.forEachRow(children, { QVariant() }, [&](const SqlRow &root) {
            db.forEachRow(children, { root.value(0) },
                [&](const SqlRow &child) { nested << child.value(u"id"_s).toLongLong(); });
        });
        QCOMPARE(nested, (QList<qint64> { 2, 3 }));
    }

    // Fails the same text in two ways, by a repeated key and by a missing value, then runs it
    // properly. Neither failure may leave the statement unable to take new values.
    void aFailedRunLeavesTheStatementUsable()
    {
        SqliteConnection db(_newPath());
        db.execute(u"CREATE TABLE t (id TEXT PRIMARY KEY)"_s);
        const QString insert = u"INSERT INTO t VALUES (?)"_s;
        db.execute(insert, { u"a"_s });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.execute(insert, { u"a"_s }));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.execute(insert, QVariantList {}));
        QCOMPARE(db.execute(insert, { u"b"_s }), 1);
    }

    void rowsReadByNameInAnyOrder()
    {
        SqliteConnection db(_newPath());
        QList<QVariantList> read;
        db.forEachRow(
            u"SELECT 1 AS a, 'two' AS b, NULL AS c, 4.5 AS d"_s, {}, [&](const SqlRow &row) {
                // Reads the columns out of their order in the SELECT. text() takes a position
                // counted from zero, so 1 is column b.
                read << QVariantList { row.value(u"d"_s), row.value(u"a"_s), row.value(u"c"_s),
                    row.value(u"b"_s), row.value(u"missing"_s), row.text(1) };
            });
        QCOMPARE(read.size(), 1);
        const QVariantList &r = read.first();
        QCOMPARE(r.at(0), QVariant(4.5));
        QCOMPARE(r.at(1), QVariant(qint64(1)));
        QVERIFY(r.at(2).isNull());
        QCOMPARE(r.at(3), QVariant(u"two"_s));
        // A name that is not in the result gives an invalid QVariant instead of an error.
        QVERIFY(!r.at(4).isValid());
        QCOMPARE(r.at(5), QVariant(u"two"_s));
    }
};

TOLVEX_CORE_TEST_MAIN(TestSqliteConnection)
#include "tst_sqlite_connection.moc"
