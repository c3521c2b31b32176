// Dues generation benchmark: generateUpcomingDues over a large portfolio, as the "Run Billing
// Engine" button starts it, timed against plain SQLite inserts of the same bill rows (alone, and
// with the sync entries the run wrote for them, into the app's schema), and the longest time the
// event loop could not run meanwhile (what the window feels).

#include "data/database/app_database.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_audit_repository.h"
#include "data/repositories/sqlite_bill_repository.h"
#include "data/repositories/sqlite_payment_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_of_work.h"
#include "data/repositories/sqlite_unit_repository.h"
#include "domain/services/billing_engine.h"
#include "domain/services/payment_service.h"
#include "features/billing/billing_view_model.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

#include "../support/event_loop_bench.h"

using namespace Qt::StringLiterals;

namespace {

using BenchSupport::await;
using BenchSupport::StallMeter;

// Seeds a database with agreements through the real repositories, then measures the billing view
// model against hand-written SQLite inserts of what it produced. main prepares a temporary home
// directory and hands the two option values to run, which seeds, waits for the model's first load,
// times three model calls and then copies the resulting rows out. Those rows feed plainInserts
// twice and plainSchemaInserts once, each on its own scratch file, so the ratios printed at the
// end compare equal data. The order matters: the rows can be read only after the generation and
// before the database is closed.
QString idOf(const char *prefix, int i)
{
    return QString::fromLatin1(prefix) + u'_' + QString::number(i).rightJustified(6, u'0');
}

// The same rows through the C API on a scratch file (WAL, synchronous NORMAL).
double plainInserts(const QString &path, const QList<QVariantMap> &rows, bool oneTransaction)
{
    sqlite3 *db = nullptr;
    // The path has to name a file without a bills table, because the CREATE below has no IF NOT
    // EXISTS. That is why each call in run gets its own file name.
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    // In WAL mode NORMAL syncs the log at checkpoints and not at each commit, so even the
    // autocommit variant does not pay for a disk sync per row.
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    // This one list sets the table's columns, the insert's columns and the bind order, so column c
    // is bound at parameter c + 1 (SQLite counts parameters from 1).
    const QStringList columns = Bill::columns();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << u"?"_s;
    // The columns are declared without types, so SQLite keeps each value as it was bound. The
    // primary key's index is the only one to maintain here, unlike in plainSchemaInserts.
    const QByteArray create
        = (u"CREATE TABLE bills ("_s + columns.join(u", "_s) + u", PRIMARY KEY (id))"_s).toUtf8();
    sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
    const QByteArray insert = (u"INSERT INTO bills ("_s + columns.join(u", "_s) + u") VALUES ("_s
        + marks.join(u", "_s) + u")"_s)
                                  .toUtf8();
    // The clock starts once the table exists, so the result covers preparing the statement, the
    // inserts and the COMMIT, but not the set-up.
    QElapsedTimer timer;
    timer.start();
    // Without an open transaction SQLite wraps each step in one of its own, which is the whole
    // difference between the two variants.
    if (oneTransaction)
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, insert.constData(), -1, &stmt, nullptr);
    for (const QVariantMap &row : rows) {
        for (int c = 0; c < columns.size(); ++c) {
            // A column absent from the map yields an invalid QVariant, which counts as null and is
            // stored as NULL.
            const QVariant value = row.value(columns.at(c));
            if (value.isNull()) {
                sqlite3_bind_null(stmt, c + 1);
            } else if (value.typeId() == QMetaType::Double) {
                sqlite3_bind_double(stmt, c + 1, value.toDouble());
            } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(stmt, c + 1, value.toLongLong());
            } else {
                const QByteArray text = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy. It is needed because text is
                // destroyed at the end of this branch, before the statement is stepped.
                sqlite3_bind_text(
                    stmt, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        sqlite3_step(stmt);
        // A stepped statement must be reset before it can be bound again. Reset keeps the old
        // bindings, but the loop binds every column anew, so no value carries over to the next
        // row.
        sqlite3_reset(stmt);
    }
    // The statement goes before the connection, since sqlite3_close refuses to close while a
    // statement is still open.
    sqlite3_finalize(stmt);
    if (oneTransaction)
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Read after the COMMIT but before the close, because closing the last connection to a WAL
    // file also checkpoints it, and that work is not part of the inserts.
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

// Every row the dues run wrote, as the app's file holds them: the bills, their sync entries and
// outbox rows, with the statements that made those tables and their indexes.
struct WrittenRows
{
    QStringList schema;
    // Pairs of table name and rows, in the order in which plainSchemaInserts writes them.
    QList<std::pair<QString, QList<QVariantMap>>> tables;
    // Sum of the rows over all the tables, kept for the printed report.
    qint64 count = 0;
};

// Reads through the application's own connection, so it has to run while the database is open. All
// rows are held in memory, which keeps the reading out of the insert timing.
WrittenRows writtenRows()
{
    const DatabaseConnection db = await(AppDatabase::database());
    WrittenRows written;
    // Descending order on type puts 'table' ahead of 'index', so no index is created before its
    // table. Indexes that SQLite makes by itself for a key have a null sql and are skipped; they
    // come back with the CREATE TABLE.
    const QList<QVariantMap> schema = await(db.query(
        u"SELECT sql FROM sqlite_master WHERE tbl_name IN ('bills', 'sync_queue', 'sync_outbox') "
        "AND sql IS NOT NULL ORDER BY type DESC"_s));
    for (const QVariantMap &row : schema)
        written.schema << row.value(u"sql"_s).toString();
    // The two sync tables are filtered by table name so that entries for other tables, such as
    // units or tenants saved while seeding, do not count as work of the dues run.
    const QList<std::pair<QString, QString>> reads {
        { u"bills"_s, u"SELECT * FROM bills"_s },
        { u"sync_queue"_s, u"SELECT * FROM sync_queue WHERE table_name = 'bills'"_s },
        { u"sync_outbox"_s, u"SELECT * FROM sync_outbox WHERE table_name = 'bills'"_s },
    };
    for (const auto &[table, sql] : reads) {
        const QList<QVariantMap> rows = await(db.query(sql));
        written.count += rows.size();
        written.tables.append({ table, rows });
    }
    return written;
}

// The same rows through the C API into a scratch file of the same schema, one transaction.
double plainSchemaInserts(const QString &path, const WrittenRows &written)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    // The indexes are created before the clock starts, so building them is free but keeping them
    // up to date row by row is part of the measured time.
    for (const QString &statement : written.schema)
        sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto &[table, rows] : written.tables) {
        // The column names are taken from the first row, so an empty table has nothing to build a
        // statement from.
        if (rows.isEmpty())
            continue;
        // A QVariantMap is sorted by key, so these names and the iterator below run in the same
        // order, and value c lands under column c. This relies on the rows of one table sharing
        // the same keys, which a single SELECT * gives them.
        const QStringList columns = rows.first().keys();
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << u"?"_s;
        const QByteArray insert = (u"INSERT INTO "_s + table + u" ("_s + columns.join(u", "_s)
            + u") VALUES ("_s + marks.join(u", "_s) + u")"_s)
                                      .toUtf8();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, insert.constData(), -1, &stmt, nullptr);
        for (const QVariantMap &row : rows) {
            int c = 0;
            for (auto it = row.cbegin(); it != row.cend(); ++it, ++c) {
                const QVariant &value = it.value();
                if (value.isNull()) {
                    sqlite3_bind_null(stmt, c + 1);
                } else if (value.typeId() == QMetaType::Double) {
                    sqlite3_bind_double(stmt, c + 1, value.toDouble());
                } else if (value.typeId() == QMetaType::LongLong) {
                    sqlite3_bind_int64(stmt, c + 1, value.toLongLong());
                } else {
                    const QByteArray text = value.toString().toUtf8();
                    sqlite3_bind_text(
                        stmt, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    // One commit covers all the tables, so the cost of committing is paid once and not per table.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

// Runs the whole benchmark and returns 0. An exception from any step leaves the function and is
// turned into exit code 1 by main.
int run(int agreementCount, int monthsAhead)
{
    SqliteSyncQueueRepository queue;
    SqlitePropertyRepository properties(queue);
    SqliteUnitRepository units(queue);
    SqliteTenantRepository tenants(queue);
    SqliteAgreementRepository agreements(queue);
    SqliteBillRepository bills(queue);
    SqlitePaymentRepository payments(queue);
    SqliteAuditRepository audit;
    SqliteUnitOfWork work;
    BillingEngine engine(bills, agreements, units, work);
    PaymentService paymentService(payments, bills, audit, work);

    // The random part gives every run a user name of its own; Id128 is the form with 32 hex digits
    // and no braces or dashes.
    await(AppDatabase::switchUser(u"bench_"_s + QUuid::createUuid().toString(QUuid::Id128)));

    // Agreements that run well before and after the months generated.
    const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const QDateTime stamp(thisMonth.addYears(-1), QTime(9, 0));
    QElapsedTimer seeding;
    seeding.start();
    Property property;
    property.id = idOf("PROP", 0);
    property.ownerId = u"API_1"_s;
    property.name = u"Bench Towers"_s;
    property.address = u"12 Hill Road"_s;
    property.city = u"Pune"_s;
    property.createdAt = property.updatedAt = stamp;
    await(properties.saveProperty(property));
    for (int i = 0; i < agreementCount; ++i) {
        Unit unit;
        unit.id = idOf("UNIT", i);
        unit.propertyId = property.id;
        unit.unitNumber = QString::number(100 + i);
        // Rents differ by one per unit, so agreement 0 has 15000 and agreement 1999 has 16999.
        unit.monthlyRent = 15000.0 + i;
        unit.status = UnitStatus::occupied;
        unit.createdAt = unit.updatedAt = stamp;
        for (int s = 0; s < 2; ++s) {
            UnitService service;
            // Two numbers are set aside per unit, so ids never clash: unit 3 gets services 6 and
            // 7.
            service.id = idOf("USVC", i * 2 + s);
            service.unitId = unit.id;
            service.serviceId = s == 0 ? u"SVC_NET"_s : u"SVC_MAINT"_s;
            service.serviceName = s == 0 ? u"Internet"_s : u"Maintenance"_s;
            service.cost = s == 0 ? 999.0 : 1500.0;
            service.createdAt = service.updatedAt = stamp.addSecs(s);
            unit.services << service;
        }
        await(units.saveUnit(unit));
        Tenant tenant;
        tenant.id = idOf("TNT", i);
        tenant.fullName = u"Tenant "_s + QString::number(i);
        tenant.phone = u"9876543210"_s;
        tenant.createdAt = tenant.updatedAt = stamp;
        await(tenants.saveTenant(tenant));
        TenancyAgreement agreement;
        agreement.id = idOf("AGR", i);
        agreement.tenantId = tenant.id;
        agreement.propertyId = property.id;
        agreement.unitId = unit.id;
        agreement.startDate = QDateTime(thisMonth.addYears(-1), QTime(0, 0));
        // With the start a year back this is a three-year term, so the default three months ahead
        // lie well inside it.
        agreement.endDate = QDateTime(thisMonth.addYears(2), QTime(0, 0));
        agreement.monthlyRent = unit.monthlyRent;
        // Spreads the due days over 1 to 28, days that exist in every month: agreement 27 is due
        // on the 28th and agreement 28 on the 1st again.
        agreement.rentDueDay = 1 + i % 28;
        agreement.createdAt = agreement.updatedAt = stamp;
        await(agreements.saveAgreement(agreement));
    }
    const double seedMs = seeding.nsecsElapsed() / 1e6;

    BillingViewModel model(bills, engine, payments, paymentService, work);
    // The model may still be loading after construction. Waiting here keeps that load out of the
    // first figure, and WaitForMoreEvents sleeps until an event arrives instead of spinning.
    while (model.isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    StallMeter stalls;
    QElapsedTimer timer;
    // The meter starts before the timer and stops after the time is read, so no part of the timed
    // span goes unwatched.
    stalls.start();
    timer.start();
    const int made = await(model.generateUpcomingDues(monthsAhead));
    const double generateMs = timer.nsecsElapsed() / 1e6;
    const StallMeter::Result generateStall = stalls.stop();

    // The reload is timed alone so that its share of the generation figure, which includes a
    // reload, can be told apart.
    stalls.start();
    timer.restart();
    await(model.loadBillingData());
    const double reloadMs = timer.nsecsElapsed() / 1e6;
    const StallMeter::Result reloadStall = stalls.stop();

    // The same months are asked for again, so this shows the cost of finding the dues already
    // there. The count it returns is printed beside the time.
    stalls.start();
    timer.restart();
    const int again = await(model.generateUpcomingDues(monthsAhead));
    const double againMs = timer.nsecsElapsed() / 1e6;
    const StallMeter::Result againStall = stalls.stop();

    QList<QVariantMap> rows;
    rows.reserve(model.bills().size());
    for (const Bill &bill : model.bills())
        rows << bill.toMap();
    QTemporaryDir scratch;
    // Both variants get the same rows and differ only in the flag, so the gap between them is the
    // price of one transaction per row.
    const double autocommitMs = plainInserts(scratch.filePath(u"each.db"_s), rows, false);
    const double batchMs = plainInserts(scratch.filePath(u"batch.db"_s), rows, true);
    const WrittenRows written = writtenRows();
    const double schemaMs = plainSchemaInserts(scratch.filePath(u"schema.db"_s), written);

    std::printf("Dues generation benchmark: %d active agreements, 2 monthly services each, "
                "generateUpcomingDues(%d) through the billing view model (engine, then reload)\n"
                "(seeding took %.0f ms)\n\n",
        agreementCount, monthsAhead, seedMs);
    // The last heading is 22 wide because it spans the two stall columns below it: 11, a space and
    // 10.
    std::printf("%-44s %8s %10s %22s\n", "run", "bills", "ms", "longest stall ms");
    std::printf("%-44s %8s %10s %11s %10s\n", "", "", "", "wall", "main CPU");
    const auto row = [](const char *what, qint64 bills, double ms, StallMeter::Result stall) {
        std::printf(
            "%-44s %8lld %10.0f %11.1f %10.1f\n", what, bills, ms, stall.wallMs, stall.cpuMs);
    };
    row("generateUpcomingDues (first run)", made, generateMs, generateStall);
    row("  reload alone (loadBillingData)", qint64(model.bills().size()), reloadMs, reloadStall);
    row("generateUpcomingDues again (nothing to make)", again, againMs, againStall);
    std::printf(
        "\nplain SQLite inserts of the same %lld bill rows (C API, WAL, synchronous NORMAL):\n",
        qint64(rows.size()));
    // The ratio is the first run's time over the plain inserts' time: 900 ms against 300 ms prints
    // 3.0. A time of zero prints 0.0 instead of dividing by it.
    std::printf("  one autocommit insert each: %8.0f ms   ratio %6.1f\n", autocommitMs,
        autocommitMs > 0 ? generateMs / autocommitMs : 0.0);
    std::printf("  all in one transaction:     %8.0f ms   ratio %6.1f\n", batchMs,
        batchMs > 0 ? generateMs / batchMs : 0.0);
    std::printf("\nplain SQLite inserts of every row the run wrote (%lld: the bills, their sync "
                "entries and outbox rows),\ninto the app's schema with its indexes, in one "
                "transaction:\n",
        written.count);
    std::printf("  all in one transaction:     %8.0f ms   ratio %6.1f\n", schemaMs,
        schemaMs > 0 ? generateMs / schemaMs : 0.0);
    std::fflush(stdout);
    await(AppDatabase::close());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"TolvexIvrelBench"_s);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption agreements(u"agreements"_s, u"Active agreements."_s, u"n"_s, u"2000"_s);
    QCommandLineOption months(u"months"_s, u"Months ahead."_s, u"n"_s, u"3"_s);
    parser.addOptions({ agreements, months });
    // process() ends the program itself for --help and for unknown options, so nothing below runs
    // then.
    parser.process(app);
    // Declared in main so that it outlives run: the directory and all in it are removed only after
    // run has returned or thrown.
    QTemporaryDir home;
    // On Linux QStandardPaths looks these variables up when it is asked for a path, so they must
    // be set before run opens the database.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    try {
        // toInt gives 0 for text that is not a number, so such an option means a run with none of
        // that item.
        return run(parser.value(agreements).toInt(), parser.value(months).toInt());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
}
