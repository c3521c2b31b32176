// Repository benchmark: how much the worker thread, the records and the sync queue cost over
// plain SQLite for the portfolio sizes a landlord may have.

#include "../support/event_loop_bench.h"
#include "core/database/connection/database_connection.h"
#include "core/database/connection/database_worker.h"
#include "data/database/app_database.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_bill_repository.h"
#include "data/repositories/sqlite_payment_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_repository.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Default workload, with one command-line option of the same name per field. main refuses values
// below 1, and run relies on that: it takes remainders by these counts and by the sizes of lists
// built from them.
struct Sizes
{
    int properties = 200;
    int units = 2000;
    int tenants = 2000;
    int bills = 24000;
    int payments = 24000;
    int repeats = 5;
};

using BenchSupport::await;

// Pads the number to six digits, so idOf("UNIT", 42) gives "UNIT_000042" and text order matches
// number order. From 1000000 on the id just grows longer; it is not cut, so ids stay distinct.
QString idOf(const char *prefix, int i)
{
    return QString::fromLatin1(prefix) + u'_' + QString::number(i).rightJustified(6, u'0');
}

// One fixed time for the created and updated fields, so the generated records do not depend on
// when the benchmark runs.
const QDateTime kStamp(QDate(2025, 1, 1), QTime(9, 0));

// Plain C API on a scratch file: the same rows, one autocommit insert each, and full reads.
class Baseline
{
public:
    explicit Baseline(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &_db);
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = NORMAL");
    }
    ~Baseline() { sqlite3_close(_db); }

    // Returns the wall time in ms for preparing the statement and inserting all the rows; making
    // the table is left out. `columns` must contain "id", which the PRIMARY KEY clause names. The
    // columns have no types and the table gets no index besides the one for its key.
    double insert(const QString &table, const QStringList &columns, const QList<QVariantMap> &rows)
    {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << u"?"_s;
        // For properties this runs once per round on the same table. From the second round on the
        // CREATE fails, exec passes over that, and the new rows join the earlier ones. Their ids
        // must therefore differ between rounds.
        exec((
            u"CREATE TABLE "_s + table + u" ("_s + columns.join(u", "_s) + u", PRIMARY KEY (id))"_s)
                 .toUtf8());
        const QByteArray sql = (u"INSERT INTO "_s + table + u" ("_s + columns.join(u", "_s)
            + u") VALUES ("_s + marks.join(u", "_s) + u")"_s)
                                   .toUtf8();
        QElapsedTimer timer;
        timer.start();
        // One prepared statement serves all the rows. No BEGIN surrounds the loop, so each step is
        // a transaction of its own.
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(_db, sql.constData(), -1, &stmt, nullptr);
        for (const QVariantMap &row : rows) {
            // SQLite numbers parameters from 1, hence c + 1. A column missing from the map gives
            // an invalid QVariant and is bound as NULL, so no value of the previous row is left in
            // the statement.
            for (int c = 0; c < columns.size(); ++c)
                bind(stmt, c + 1, row.value(columns.at(c)));
            sqlite3_step(stmt);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        return timer.nsecsElapsed() / 1e6;
    }

    // Reads every column of every row into a value, as a row map would need.
    double select(const QString &sql, qint64 *rowCount = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        qint64 rows = 0;
        // Adds up what was read so that each read has a use; the total itself means nothing.
        double sink = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const int n = sqlite3_column_count(stmt);
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    sink += double(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    sink += sqlite3_column_double(stmt, c);
                    break;
                case SQLITE_TEXT:
                    // Takes the length of the text in bytes without copying it into a string, so
                    // the baseline holds no cost of building a QString.
                    sink += sqlite3_column_bytes(stmt, c);
                    break;
                default:
                    break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        if (rowCount)
            *rowCount = rows;
        // Kept in a member so that the sum outlives the loop.
        _sink += sink;
        return timer.nsecsElapsed() / 1e6;
    }

private:
    // Drops the result code, which is what lets insert repeat its CREATE TABLE for a table that is
    // already there.
    void exec(const QByteArray &sql)
    {
        sqlite3_exec(_db, sql.constData(), nullptr, nullptr, nullptr);
    }

    // Picks the SQLite type from the type the QVariant holds. The null test comes first, because
    // an invalid value would otherwise end up in the last branch as empty text. Types other than
    // double, int and long long go in as their string form.
    static void bind(sqlite3_stmt *stmt, int index, const QVariant &value)
    {
        if (value.isNull()) {
            sqlite3_bind_null(stmt, index);
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, index, value.toDouble());
        } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            sqlite3_bind_int64(stmt, index, value.toLongLong());
        } else {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy. It is needed because `text` is
            // destroyed at the end of this block, before the statement is stepped.
            sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }

    sqlite3 *_db = nullptr;
    double _sink = 0;
};

// CPU time of every thread of the program: on a machine busy with other work, wall time also
// holds the time the threads waited for a core.
double processCpuMs()
{
    // The clock counts for the process, so work done on the database worker's thread is included
    // even though the main thread asks. Just the difference between two calls is of use: 2 s and
    // 500000000 ns read as 2500 ms.
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The engine doing the same work as a save: the statements the repository runs for one save (the
// existence check, the record, the open-entry lookup, the queue entry and the outbox row in its
// savepoint), in one transaction per save, prepared once, on a scratch file of the app's schema
// with its indexes and foreign keys. The values are the ones the repository stored (read back
// from its file), so text lengths and payloads are the same.
class SameWork
{
public:
    // `schema` must list tables before the indexes on them, since the statements run in the order
    // given. They have to run before the first save, because statement() prepares against these
    // tables.
    SameWork(const QString &path, const QStringList &schema)
    {
        sqlite3_open(path.toUtf8().constData(), &_db);
        // The app's connection set-up (its checkpoint interval and page cache among it), so
        // both write the same pages between checkpoints and read the same ones from the file.
        for (const QString &pragma : DatabaseWorker::connectionPragmas())
            exec(pragma.toUtf8());
        for (const QString &statement : schema)
            exec(statement.toUtf8());
    }
    ~SameWork()
    {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones. A null entry left by a failed prepare does no harm, as finalizing null
        // does nothing.
        for (sqlite3_stmt *stmt : std::as_const(_statements))
            sqlite3_finalize(stmt);
        sqlite3_close(_db);
    }

    // What the app's file holds for a table: its rows and the sync entries queued for them.
    struct Written
    {
        QList<QVariantMap> rows;
        // Holds one entry per record, and a later row for the same record would replace the
        // earlier one. That is enough here, where each record is saved once.
        QHash<QString, QVariantMap> queue; // by record id
        QHash<QString, QVariantMap> outbox; // by row id
    };
    // Call it after the repository has saved the table, since it reads back what that run stored.
    // `table` and `order` are pasted into the SQL of the first query, so they must be plain names
    // from the code; the other two queries bind the table name as a value.
    static Written read(const DatabaseConnection &db, const QString &table, const QString &order)
    {
        Written written;
        written.rows = await(db.query(u"SELECT * FROM "_s + table + u" ORDER BY "_s + order));
        for (const QVariantMap &row :
            await(db.query(u"SELECT * FROM sync_queue WHERE table_name = ?"_s, table)))
            written.queue.insert(row.value(u"record_id"_s).toString(), row);
        for (const QVariantMap &row :
            await(db.query(u"SELECT * FROM sync_outbox WHERE table_name = ?"_s, table)))
            written.outbox.insert(row.value(u"row_id"_s).toString(), row);
        return written;
    }

    // One save of a record per transaction.
    double saveEach(const QString &table, const QStringList &columns, const Written &written)
    {
        // The record and its queue entries commit together. BEGIN IMMEDIATE takes the write lock
        // at the start instead of at the first write. The saves share one file with foreign keys,
        // so tables must be replayed parents first, as run does.
        return timedRun([&] {
            for (const QVariantMap &row : written.rows) {
                run("BEGIN IMMEDIATE");
                saveRecord(table, columns, row);
                queueChange(table, row.value(u"id"_s).toString(), written);
                run("COMMIT");
            }
        });
    }

    // Batches of records in one transaction each: every record, then every queue entry.
    double saveBatches(const QString &table, const QStringList &columns, const Written &written,
        const QString &batchColumn)
    {
        // Batches hold pointers into written.rows, so `written` must stay alive and unchanged
        // until the run ends. The grouping is done before timedRun and is not part of the time.
        QList<QList<const QVariantMap *>> batches;
        QHash<QString, qsizetype> batchOf;
        for (const QVariantMap &row : written.rows) {
            const QString key = row.value(batchColumn).toString();
            auto it = batchOf.find(key);
            if (it == batchOf.end()) {
                // The index is taken before the new list is appended, so it is the place that list
                // will get. Rows with keys A, B, A give batches 0 = {first, third} and 1 =
                // {second}; batches keep the order in which their keys first appear.
                it = batchOf.insert(key, batches.size());
                batches.append(QList<const QVariantMap *>());
            }
            batches[*it] << &row;
        }
        return timedRun([&] {
            for (const auto &batch : std::as_const(batches)) {
                run("BEGIN IMMEDIATE");
                for (const QVariantMap *row : batch)
                    saveRecord(table, columns, *row);
                for (const QVariantMap *row : batch)
                    queueChange(table, row->value(u"id"_s).toString(), written);
                run("COMMIT");
            }
        });
    }

    // A unit with its service rows: the unit, the read of its services, their replacement, the
    // services' entries, then the unit's own.
    double saveUnits(const Written &units, const Written &services)
    {
        // Groups the services by unit ahead of the timed run, so the run itself needs one hash
        // lookup per unit.
        QHash<QString, QList<const QVariantMap *>> servicesOf;
        for (const QVariantMap &row : services.rows)
            servicesOf[row.value(u"unit_id"_s).toString()] << &row;
        // Built once, outside the timing. Services are written with INSERT OR REPLACE, unlike the
        // plain INSERT that saveRecord uses for the unit.
        const QString serviceInsert = insertSql(u"unit_services"_s, UnitService::columns(), true);
        return timedRun([&] {
            for (const QVariantMap &unit : units.rows) {
                const QString id = unit.value(u"id"_s).toString();
                run("BEGIN IMMEDIATE");
                saveRecord(u"units"_s, Unit::columns(), unit);
                // The units are new to this file, so the read returns no rows and the DELETE below
                // removes none. Both stay because their cost is part of a save.
                step(u"SELECT * FROM unit_services WHERE unit_id = ? ORDER BY created_at ASC"_s,
                    { id });
                step(u"DELETE FROM unit_services WHERE unit_id = ?"_s, { id });
                // A unit without services gives an empty list, and both loops below are then
                // skipped.
                const QList<const QVariantMap *> own = servicesOf.value(id);
                for (const QVariantMap *service : own)
                    step(serviceInsert, valuesOf(*service, UnitService::columns()));
                for (const QVariantMap *service : own)
                    queueChange(u"unit_services"_s, service->value(u"id"_s).toString(), services);
                queueChange(u"units"_s, id, units);
                run("COMMIT");
            }
        });
    }

private:
    // The lookup's answer is not used; it is run for its cost. The INSERT follows regardless and
    // has no OR REPLACE, so each id may be saved once per file.
    void saveRecord(const QString &table, const QStringList &columns, const QVariantMap &row)
    {
        const QVariant id = row.value(u"id"_s);
        step(u"SELECT id FROM "_s + table + u" WHERE id = ?"_s, { id });
        step(insertSql(table, columns, false), valuesOf(row, columns));
    }

    // Must run inside a transaction opened by the caller, after saveRecord. A record with no entry
    // in `written` gives empty maps, and its values are then bound as NULL.
    void queueChange(const QString &table, const QString &recordId, const Written &written)
    {
        const QVariantMap entry = written.queue.value(recordId);
        const QVariantMap outbox = written.outbox.value(recordId);
        const QVariant id = entry.value(u"id"_s);
        // Looks for an entry of this record that is still open. The two lookups find nothing for a
        // record saved once, and their results are dropped by step.
        step(u"SELECT * FROM sync_queue WHERE table_name = ? AND record_id = ? AND status IN (?, "
             "?) LIMIT 1"_s,
            { table, recordId, u"pending"_s, u"failed"_s });
        step(u"SELECT id FROM sync_queue WHERE id = ?"_s, { id });
        // Ten columns but seven marks: retry_count, error_message and synced_at are fixed in the
        // SQL. The list below follows the order of the marks, with status ahead of created_at.
        step(u"INSERT OR REPLACE INTO sync_queue (id, table_name, record_id, operation, payload, "
             "status, retry_count, error_message, created_at, synced_at) VALUES (?, ?, ?, ?, ?, "
             "?, 0, NULL, ?, NULL)"_s,
            { id, table, recordId, entry.value(u"operation"_s), entry.value(u"payload"_s),
                entry.value(u"status"_s), entry.value(u"created_at"_s) });
        // The savepoint nests in the caller's transaction. RELEASE folds its work into that
        // transaction, and nothing reaches the file as committed until the caller's COMMIT.
        run("SAVEPOINT best_effort");
        // The outbox row takes the id of the queue entry. Here created_at comes before status, the
        // reverse of the queue insert, so the two value lists cannot be swapped or shared.
        step(u"INSERT OR REPLACE INTO sync_outbox (id, table_name, row_id, operation, payload, "
             "created_at, status, attempt_count, last_attempt_at, last_error) VALUES (?, ?, ?, "
             "?, ?, ?, ?, 0, NULL, NULL)"_s,
            { id, table, recordId, outbox.value(u"operation"_s), outbox.value(u"payload"_s),
                outbox.value(u"created_at"_s), outbox.value(u"status"_s) });
        run("RELEASE best_effort");
    }

    // For table t with columns id and name it gives "INSERT INTO t (id, name) VALUES (?, ?)". The
    // text also serves as the key in statement(), so the same table, columns and mode lead back to
    // the same prepared statement.
    static QString insertSql(const QString &table, const QStringList &columns, bool replace)
    {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << u"?"_s;
        return (replace ? u"INSERT OR REPLACE INTO "_s : u"INSERT INTO "_s) + table + u" ("_s
            + columns.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u")"_s;
    }

    // Puts the values in the order of `columns`, which is the order of the marks in insertSql. The
    // same list must be passed to both.
    static QVariantList valuesOf(const QVariantMap &row, const QStringList &columns)
    {
        QVariantList values;
        for (const QString &column : columns)
            values << row.value(column);
        return values;
    }

    // Prepared on first use, kept for the rest of the run.
    sqlite3_stmt *statement(const QString &sql)
    {
        // A reference to the slot in the hash, which starts out null, so the prepare below stores
        // its result there directly. Nothing may be added to the hash while the reference is in
        // use, as that can move the slot.
        sqlite3_stmt *&stmt = _statements[sql];
        if (!stmt) {
            const QByteArray text = sql.toUtf8();
            // On failure the slot stays null, the error is printed, and the next use tries again.
            // The PERSISTENT flag tells SQLite that the statement will be kept for a long time.
            if (sqlite3_prepare_v3(_db, text.constData(), int(text.size()),
                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
                != SQLITE_OK)
                std::fprintf(stderr, "baseline: %s\n", sqlite3_errmsg(_db));
        }
        return stmt;
    }

    // Runs a statement to its end. `values` must match the marks in number and order; it is empty
    // for BEGIN, COMMIT and the like.
    void step(const QString &sql, const QVariantList &values)
    {
        sqlite3_stmt *stmt = statement(sql);
        for (int i = 0; i < values.size(); ++i)
            bind(stmt, i + 1, values.at(i));
        // Fetches the rows without looking at them, so a lookup costs its full search. The reset
        // then readies the cached statement for new values.
        while (sqlite3_step(stmt) == SQLITE_ROW) { }
        sqlite3_reset(stmt);
    }

    // Sends transaction commands through the same cache, so BEGIN IMMEDIATE, COMMIT and the
    // savepoint commands are also prepared once.
    void run(const char *sql) { step(QString::fromLatin1(sql), {}); }

    // Returns wall time and leaves the CPU time in lastCpuMs. The next run overwrites that member,
    // so callers must copy it before they start another.
    double timedRun(const std::function<void()> &work)
    {
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = processCpuMs();
        work();
        lastCpuMs = processCpuMs() - cpu0;
        return timer.nsecsElapsed() / 1e6;
    }

    void exec(const QByteArray &sql)
    {
        sqlite3_exec(_db, sql.constData(), nullptr, nullptr, nullptr);
    }

    static void bind(sqlite3_stmt *stmt, int index, const QVariant &value)
    {
        if (value.isNull()) {
            sqlite3_bind_null(stmt, index);
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, index, value.toDouble());
        } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            sqlite3_bind_int64(stmt, index, value.toLongLong());
        } else {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }

    sqlite3 *_db = nullptr;
    // Keyed by the SQL text. The class owns the statements and finalizes them in its destructor.
    QHash<QString, sqlite3_stmt *> _statements;

public:
    double lastCpuMs = 0; // of the last save run
};

// One line of the result table. Times are for the whole operation, not per row. The first four
// members are given at creation; for saves the rest is filled in once the same-work run is done.
struct Figure
{
    QString what;
    qint64 rows;
    double repositoryMs;
    double baselineMs;
    // Zero marks a figure without a same-work run, and print then leaves out the last five
    // columns.
    double sameWorkMs = 0; // saves only: the engine running the save's own statements
    double repositoryCpuMs = 0;
    double sameWorkCpuMs = 0;
};

// Wall time of `work`, which has to block until its result is there. That is why the repository
// calls passed in are wrapped in await.
double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Like timed, and keeps the CPU time of the whole program in `cpuMs`.
double timedCpu(double &cpuMs, const std::function<void()> &work)
{
    // The CPU clock is read outside the wall timer, so these two calls are not in the returned
    // time.
    const double cpu0 = processCpuMs();
    const double ms = timed(work);
    cpuMs = processCpuMs() - cpu0;
    return ms;
}

// Takes the minimum, since other load on the machine can make a run slower but hardly faster.
// Needs `repeats` of at least 1; with 0 the starting value 1e300 would come back.
double bestOf(int repeats, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i)
        best = std::min(best, timed(work));
    return best;
}

void print(const QList<Figure> &figures)
{
    std::printf("%-34s %8s %14s %12s %8s %13s %8s %9s %9s %8s\n", "operation", "rows",
        "repository ms", "baseline ms", "ratio", "same work ms", "ratio", "repo CPU", "same CPU",
        "ratio");
    for (const Figure &f : figures) {
        // The ratio is repository time over baseline time: 300 ms against 100 ms prints 3.0. A
        // zero baseline prints 0.0 instead of dividing by zero.
        std::printf("%-34s %8lld %14.1f %12.1f %8.1f", qPrintable(f.what), f.rows, f.repositoryMs,
            f.baselineMs, f.baselineMs > 0 ? f.repositoryMs / f.baselineMs : 0.0);
        if (f.sameWorkMs > 0)
            std::printf(" %13.1f %8.1f %9.1f %9.1f %8.1f", f.sameWorkMs,
                f.repositoryMs / f.sameWorkMs, f.repositoryCpuMs, f.sameWorkCpuMs,
                f.sameWorkCpuMs > 0 ? f.repositoryCpuMs / f.sameWorkCpuMs : 0.0);
        std::printf("\n");
    }
    std::fflush(stdout);
}

int run(const Sizes &sizes)
{
    // Shared by the six repositories and declared before them, so it is destroyed after them.
    SqliteSyncQueueRepository queue;
    SqlitePropertyRepository properties(queue);
    SqliteUnitRepository units(queue);
    SqliteTenantRepository tenants(queue);
    SqliteAgreementRepository agreements(queue);
    SqliteBillRepository bills(queue);
    SqlitePaymentRepository payments(queue);

    // A new random user name for each run, so that it does not meet the name of an earlier one.
    // The path is kept because the file is deleted at the end.
    await(AppDatabase::switchUser(u"bench_"_s + QUuid::createUuid().toString(QUuid::Id128)));
    const QString databasePath = await(AppDatabase::getDatabasePath());

    // The records are built in full before the first save, so making them is not part of the
    // measured times.
    QList<Property> propertyList;
    for (int i = 0; i < sizes.properties; ++i) {
        Property p;
        p.id = idOf("PROP", i);
        p.ownerId = u"API_1"_s;
        p.name = u"Property "_s + QString::number(i);
        p.address = u"12 Hill Road"_s;
        p.city = u"Pune"_s;
        p.state = u"MH"_s;
        p.pinCode = u"411001"_s;
        p.createdAt = p.updatedAt = kStamp;
        propertyList << p;
    }
    QList<Unit> unitList;
    QList<QVariantMap> serviceRows;
    for (int i = 0; i < sizes.units; ++i) {
        Unit u;
        u.id = idOf("UNIT", i);
        // Deals the units out to the properties in turn: with 200 properties, unit 200 is back at
        // PROP_000000, and 2000 units make ten for each property.
        u.propertyId = propertyList.at(i % sizes.properties).id;
        u.unitNumber = QString::number(100 + i);
        u.monthlyRent = 15000.0 + i;
        u.createdAt = u.updatedAt = kStamp;
        for (int s = 0; s < 2; ++s) {
            UnitService service;
            // Two consecutive numbers per unit, so ids do not collide: unit 3 gets USVC_000006 and
            // USVC_000007.
            service.id = idOf("USVC", i * 2 + s);
            service.unitId = u.id;
            service.serviceId = s == 0 ? u"SVC_GYM"_s : u"SVC_POOL"_s;
            service.serviceName = s == 0 ? u"Gym"_s : u"Pool"_s;
            service.cost = 500.0;
            // The second service is one second younger, which gives the sort by created_at a
            // definite order within a unit.
            service.createdAt = service.updatedAt = kStamp.addSecs(s);
            u.services << service;
            // The same services as a flat list of maps, for the baseline's separate insert into
            // unit_services.
            serviceRows << service.toMap();
        }
        unitList << u;
    }
    QList<Tenant> tenantList;
    QList<TenancyAgreement> agreementList;
    for (int i = 0; i < sizes.tenants; ++i) {
        Tenant t;
        t.id = idOf("TNT", i);
        t.fullName = u"Tenant "_s + QString::number(i);
        t.phone = u"9876543210"_s;
        t.email = u"tenant@example.com"_s;
        t.createdAt = t.updatedAt = kStamp;
        tenantList << t;
        TenancyAgreement a;
        a.id = idOf("AGR", i);
        a.tenantId = t.id;
        // With more tenants than units, the units are used again from the start: with 3 units,
        // tenant index 4 gets unit index 1. The property is copied from the unit so that both
        // references agree.
        const Unit &u = unitList.at(i % sizes.units);
        a.unitId = u.id;
        a.propertyId = u.propertyId;
        a.startDate = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        a.endDate = QDateTime(QDate(2027, 1, 1), QTime(0, 0));
        a.monthlyRent = u.monthlyRent;
        a.createdAt = a.updatedAt = kStamp;
        agreementList << a;
    }
    // Bills: consecutive months for each agreement in turn, as the billing engine writes them.
    QList<QList<Bill>> billBatches(agreementList.size());
    // The same bills twice: billBatches by agreement for the repository, billList in numeric order
    // for the baseline and the payments.
    QList<Bill> billList;
    for (int i = 0; i < sizes.bills; ++i) {
        // The remainder picks the agreement and the quotient the month. With 2000 agreements, bill
        // 4001 belongs to agreement 1 in month 2, so it is due on 5 March 2025 and its period is
        // "2025-03". The default 24000 bills give each agreement 12.
        const int agreementIndex = i % int(agreementList.size());
        const int month = i / int(agreementList.size());
        const TenancyAgreement &a = agreementList.at(agreementIndex);
        Bill b;
        b.id = idOf("BILL", i);
        b.agreementId = a.id;
        b.tenantId = a.tenantId;
        b.propertyId = a.propertyId;
        b.unitId = a.unitId;
        const QDate due = QDate(2025, 1, 5).addMonths(month);
        // From month 120 on the bill's number is added to the period: with a single agreement,
        // bill 120 gets "2035-01-120".
        b.billingPeriod
            = due.toString(u"yyyy-MM"_s) + (month >= 120 ? u"-"_s + QString::number(i) : QString());
        b.dueDate = QDateTime(due, QTime(0, 0));
        b.baseAmount = b.totalAmount = b.remainingAmount = a.monthlyRent;
        b.createdAt = b.updatedAt = kStamp;
        billBatches[agreementIndex] << b;
        billList << b;
    }
    QList<Payment> paymentList;
    for (int i = 0; i < sizes.payments; ++i) {
        const Bill &b = billList.at(i % billList.size());
        Payment p;
        p.id = idOf("PAY", i);
        p.billId = b.id;
        p.agreementId = b.agreementId;
        p.tenantId = b.tenantId;
        p.amount = 1000.0;
        // Paid one day before the due date, and one day earlier for each further pass over the
        // bills. With 24000 bills, payments 0 and 24000 go to the same bill, one and two days
        // ahead.
        p.paymentDate = b.dueDate.addDays(-1 - i / int(billList.size()));
        p.createdAt = p.updatedAt = kStamp;
        paymentList << p;
    }

    // Called in the argument list of baseline.insert, so the maps are ready before that method
    // starts its timer.
    auto rowsOf = [](const auto &records) {
        QList<QVariantMap> rows;
        for (const auto &r : records)
            rows << r.toMap();
        return rows;
    };

    // Declared before both scratch databases. Their destructors therefore close the files before
    // the directory is removed.
    QTemporaryDir scratch;
    Baseline baseline(scratch.filePath(u"baseline.db"_s));
    QList<Figure> figures;

    const DatabaseConnection appDb = await(AppDatabase::database());
    QStringList schema;
    // Takes the schema from the app's own file, tables first, then indexes, then the rest, each in
    // rowid order. SQLite's internal objects are left out: automatic indexes have no SQL, and
    // names starting with sqlite_ are reserved and cannot be created by hand.
    for (const QVariantMap &row : await(appDb.query(
             u"SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
             "ORDER BY CASE type WHEN 'table' THEN 0 WHEN 'index' THEN 1 ELSE 2 END, rowid"_s)))
        schema << row.value(u"sql"_s).toString();
    SameWork same(scratch.filePath(u"same_work.db"_s), schema);
    // Sorting by rowid replays the rows in the order in which the repository inserted them. Use it
    // after the repository's timed run, or there is nothing to replay.
    const auto written
        = [&appDb](const QString &table) { return SameWork::read(appDb, table, u"rowid"_s); };

    double repoCpuMs = 0;
    // Copies the CPU times of the latest repository run and the latest same-work run. Call it
    // after both and before the next save is measured, because both sources are overwritten.
    const auto keepCpu = [&](Figure &f) {
        f.repositoryCpuMs = repoCpuMs;
        f.sameWorkCpuMs = same.lastCpuMs;
    };
    {
        // The properties are few, so their run is short: it is made several times, each round
        // saving as many new properties (the first round those the units refer to), and the best
        // round of each side is kept, as the reads are.
        QList<QList<Property>> rounds { propertyList };
        for (int r = 1; r < sizes.repeats; ++r) {
            QList<Property> round;
            for (Property p : std::as_const(propertyList)) {
                // Continues the numbering where the previous round ended: with 200 properties,
                // round 1 runs from PROP_000200 to PROP_000399. round.size() is read before the
                // append, so it counts from 0.
                p.id = idOf("PROP", r * sizes.properties + int(round.size()));
                round << p;
            }
            rounds << round;
        }
        // 1e300 is above any real time, so the first round replaces both starting values.
        Figure figure { u"saveProperty"_s, sizes.properties, 1e300, 1e300 };
        for (const QList<Property> &round : std::as_const(rounds)) {
            const double ms = timedCpu(repoCpuMs, [&] {
                for (const Property &p : round)
                    await(properties.saveProperty(p));
            });
            // The CPU time is taken along with the wall time, so both come from the same round.
            // The baseline keeps its own best, which may be from another round.
            if (ms < figure.repositoryMs) {
                figure.repositoryMs = ms;
                figure.repositoryCpuMs = repoCpuMs;
            }
            figure.baselineMs = std::min(figure.baselineMs,
                baseline.insert(u"properties"_s, Property::columns(), rowsOf(round)));
        }
        // Read once after the last round, so it holds the properties of all of them. The loop
        // below splits the rows by id into the same rounds, while the queue and outbox maps can be
        // passed whole, as they are looked up by record id.
        const SameWork::Written all = written(u"properties"_s);
        figure.sameWorkMs = 1e300;
        for (const QList<Property> &round : std::as_const(rounds)) {
            QSet<QString> ids;
            for (const Property &p : round)
                ids.insert(p.id);
            SameWork::Written part { {}, all.queue, all.outbox };
            for (const QVariantMap &row : all.rows) {
                if (ids.contains(row.value(u"id"_s).toString()))
                    part.rows << row;
            }
            const double ms = same.saveEach(u"properties"_s, Property::columns(), part);
            if (ms < figure.sameWorkMs) {
                figure.sameWorkMs = ms;
                figure.sameWorkCpuMs = same.lastCpuMs;
            }
        }
        figures << figure;
    }
    // Three rows per unit, the unit and its two services, so 2000 units count as 6000. Values in
    // braces are evaluated from left to right, so the repository's run is over before the
    // baseline's begins.
    figures << Figure { u"saveUnit (2 services each)"_s, sizes.units * 3,
        timedCpu(repoCpuMs,
            [&] {
                for (const Unit &u : unitList)
                    await(units.saveUnit(u));
            }),
        baseline.insert(u"units"_s, Unit::columns(), rowsOf(unitList))
            + baseline.insert(u"unit_services"_s, UnitService::columns(), serviceRows) };
    // The arguments are evaluated before the call, so reading the app's file back falls outside
    // the time saveUnits measures.
    figures.last().sameWorkMs = same.saveUnits(written(u"units"_s), written(u"unit_services"_s));
    keepCpu(figures.last());
    figures << Figure { u"saveTenant"_s, sizes.tenants,
        timedCpu(repoCpuMs,
            [&] {
                for (const Tenant &t : tenantList)
                    await(tenants.saveTenant(t));
            }),
        baseline.insert(u"tenants"_s, Tenant::columns(), rowsOf(tenantList)) };
    figures.last().sameWorkMs
        = same.saveEach(u"tenants"_s, Tenant::columns(), written(u"tenants"_s));
    keepCpu(figures.last());
    figures << Figure { u"saveAgreement"_s, qint64(agreementList.size()),
        timedCpu(repoCpuMs,
            [&] {
                for (const TenancyAgreement &a : agreementList)
                    await(agreements.saveAgreement(a));
            }),
        baseline.insert(
            u"tenancy_agreements"_s, TenancyAgreement::columns(), rowsOf(agreementList)) };
    figures.last().sameWorkMs = same.saveEach(
        u"tenancy_agreements"_s, TenancyAgreement::columns(), written(u"tenancy_agreements"_s));
    keepCpu(figures.last());
    figures << Figure { u"saveBills (one batch per agreement)"_s, sizes.bills,
        timedCpu(repoCpuMs,
            [&] {
                // One call per agreement. With fewer bills than agreements some batches are empty,
                // and the call is still made for them.
                for (const QList<Bill> &batch : billBatches)
                    await(bills.saveBills(batch));
            }),
        baseline.insert(u"bills"_s, Bill::columns(), rowsOf(billList)) };
    // The stored rows no longer show their batches, so they are grouped again by agreement_id,
    // which gives one transaction per agreement that has bills.
    figures.last().sameWorkMs
        = same.saveBatches(u"bills"_s, Bill::columns(), written(u"bills"_s), u"agreement_id"_s);
    keepCpu(figures.last());
    figures << Figure { u"savePayment"_s, sizes.payments,
        timedCpu(repoCpuMs,
            [&] {
                for (const Payment &p : paymentList)
                    await(payments.savePayment(p));
            }),
        baseline.insert(u"payments"_s, Payment::columns(), rowsOf(paymentList)) };
    figures.last().sameWorkMs
        = same.saveEach(u"payments"_s, Payment::columns(), written(u"payments"_s));
    keepCpu(figures.last());

    qint64 n = 0;
    // The row count comes from an extra call, which the braces place ahead of the timed ones. The
    // timed reads are thus not the first to touch the data.
    figures << Figure { u"getAllProperties"_s, n = await(properties.getAllProperties()).size(),
        bestOf(sizes.repeats, [&] { await(properties.getAllProperties()); }),
        bestOf(sizes.repeats, [&] {
            // The baseline's table has no index on name, so SQLite sorts the rows on each repeat.
            baseline.select(u"SELECT * FROM properties WHERE is_archived = 0 ORDER BY name"_s);
        }) };
    figures << Figure { u"getAllUnits (with services)"_s, n = await(units.getAllUnits()).size(),
        bestOf(sizes.repeats, [&] { await(units.getAllUnits()); }), bestOf(sizes.repeats, [&] {
            // Two full reads, without a join and without attaching the services to their units.
            baseline.select(u"SELECT * FROM units ORDER BY unit_number"_s);
            baseline.select(u"SELECT * FROM unit_services ORDER BY created_at"_s);
        }) };
    figures << Figure { u"getAllBills"_s, n = await(bills.getAllBills(std::nullopt)).size(),
        bestOf(sizes.repeats, [&] { await(bills.getAllBills(std::nullopt)); }),
        bestOf(sizes.repeats, [&] {
            baseline.select(u"SELECT * FROM bills ORDER BY due_date DESC, created_at DESC"_s);
        }) };
    {
        // What the map readers pay for the same rows (lists no longer go through maps): the
        // worker's rows as maps, then the records made of them.
        const DatabaseConnection db = await(AppDatabase::database());
        // Filled by the first figure and used by the second, so their order matters. Each repeat
        // replaces the rows, and the last set stays.
        QList<QVariantMap> billRows;
        figures << Figure { u"  rows as maps (map readers)"_s, n,
            bestOf(sizes.repeats,
                [&] {
                    billRows = await(
                        db.query(u"SELECT * FROM bills ORDER BY due_date DESC, created_at DESC"_s));
                }),
            figures.last().baselineMs };
        // Times just the conversion, with no database work. The row count and the baseline time
        // are those of getAllBills: figures.last() is read before the new figure is added, so each
        // figure hands the baseline on to the next.
        figures << Figure { u"  Bill::fromMap of those maps"_s, n,
            bestOf(sizes.repeats,
                [&] {
                    for (const QVariantMap &row : billRows)
                        (void)Bill::fromMap(row);
                }),
            figures.last().baselineMs };
    }
    figures << Figure { u"getAllPayments"_s,
        n = await(payments.getAllPayments(std::nullopt)).size(),
        bestOf(sizes.repeats, [&] { await(payments.getAllPayments(std::nullopt)); }),
        bestOf(sizes.repeats, [&] {
            baseline.select(
                u"SELECT * FROM payments ORDER BY payment_date DESC, created_at DESC"_s);
        }) };
    // What a screen feels: the longest time the event loop could not run during a full read.
    double longestStallMs = 0;
    {
        // A timer with interval 0 fires on each pass of the event loop, so a long gap between two
        // ticks means the loop was held up. Ticks at 1, 3 and 45 ms give a longest stall of 42 ms.
        // The clock is declared before the timer whose handler uses it, and so outlives it.
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStallMs = std::max(longestStallMs, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        sinceTick.start();
        ticker.start();
        // Holding the list in a variable puts its destruction after ticker.stop(), so freeing the
        // records is not measured as a stall.
        const QList<Bill> kept = await(bills.getAllBills(std::nullopt));
        ticker.stop();
    }
    // Asked for before the database is closed below.
    const SyncStats stats = await(queue.getSyncStats());

    std::printf("Repository benchmark: %d properties, %d units (2 services each), %d tenants and "
                "agreements, %d bills, %d payments; reads and the property saves best of %d\n",
        sizes.properties, sizes.units, sizes.tenants, sizes.bills, sizes.payments, sizes.repeats);
    std::printf("Baseline: plain SQLite C API on a scratch file (WAL, synchronous NORMAL), one "
                "autocommit insert per row, full reads of every column\n");
    std::printf("Same work: plain SQLite running each save's own statements (record, queue entry, "
                "outbox row and their lookups) in one transaction per save, prepared once, on the "
                "app's schema;\n"
                "CPU: CPU time of the whole program (every thread) during the same runs\n\n");
    print(figures);
    std::printf("\nlongest event-loop stall during getAllBills: %.1f ms\n", longestStallMs);
    std::printf("queued changes pending: %d\n", stats.pendingCount);

    // Close first, then delete. In WAL mode SQLite may keep -wal and -shm files beside the
    // database; the empty suffix stands for the database itself. If one is not there, remove just
    // returns false.
    await(AppDatabase::close());
    for (const char *suffix : { "", "-wal", "-shm" })
        QFile::remove(databasePath + QString::fromLatin1(suffix));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Makes QStandardPaths return separate test locations. It has to come before the first request
    // for a path, so that the benchmark's files stay apart from a user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"TolvexIvrelBench"_s);
    QCoreApplication::setOrganizationName(u"TolvexIvrel"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Times the repositories against plain SQLite."_s);
    parser.addHelpOption();
    Sizes sizes;
    // Ties each option name to the field it sets. The table is used twice, first to declare the
    // options and then to read them back, so a new size needs one new line here.
    const QList<std::pair<QString, int *>> options {
        { u"properties"_s, &sizes.properties },
        { u"units"_s, &sizes.units },
        { u"tenants"_s, &sizes.tenants },
        { u"bills"_s, &sizes.bills },
        { u"payments"_s, &sizes.payments },
        { u"repeats"_s, &sizes.repeats },
    };
    // The default shown and used is the field's present value, which leaves Sizes as the one place
    // for defaults.
    for (const auto &[name, value] : options)
        parser.addOption(
            { name, u"Number of "_s + name + u"."_s, u"n"_s, QString::number(*value) });
    // Ends the program by itself for --help or an unknown option.
    parser.process(app);
    for (const auto &[name, value] : options) {
        bool ok = false;
        const int n = parser.value(name).toInt(&ok);
        // Text that is not a number, or one too large for int, clears `ok`; zero and negative
        // numbers fail the second test. The program then ends with code 2 before a database is
        // opened.
        if (!ok || n < 1) {
            std::fprintf(stderr, "--%s needs a positive number\n", qPrintable(name));
            return 2;
        }
        *value = n;
    }
    sizes.units = std::max(sizes.units, 1);
    // Stays 1 when run throws, so a failed benchmark can be told from a finished one (0) and from
    // a bad option (2).
    int code = 1;
    try {
        code = run(sizes);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
    }
    // Reached after success and after a caught exception alike, while `app` still exists.
    DatabaseWorker::instance().shutdown();
    return code;
}
