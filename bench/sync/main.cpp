// Sync benchmark: what the merge of pulled pages costs over plain transactional upserts of the
// same rows, and how long a push of many queued changes takes and how large its requests are.

#include "../support/event_loop_bench.h"
#include "core/database/connection/database_manager.h"
#include "core/network/api_client.h"
#include "core/services/sync/sync_merge_engine.h"
#include "core/services/sync/sync_meta_repository.h"
#include "core/services/sync/sync_outbox_repository.h"
#include "core/services/sync/sync_service.h"
#include "core/services/sync/sync_tables.h"
#include "data/database/app_database.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "devserver/dev_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

using BenchSupport::await;

// One fixed time for every created_at and updated_at below, so each run builds identical rows and
// the timings compare the same work.
const QString kStamp = u"2026-01-10T09:30:00.000"_s;

// One table's rows under the name that becomes its key in a page. The rows of a table must all
// have the same keys, with an explicit null where there is no value, because plainUpserts takes
// its column list from the first row alone.
struct Table
{
    QString name;
    QJsonArray records;
};

// A portfolio of every synchronised table, parents first, about `total` records in all.
QList<Table> portfolio(int total)
{
    // The base counts below add up to exactly 10000: 100 properties, 100 buildings, 20 services,
    // four tables of 1500 rows that follow the units, 780 terms, 100 utilities, 2400 bills and 500
    // payments. The scale stretches or shrinks them together, so 5000 halves each one.
    const double scale = total / 10000.0;
    // Fractions are cut off, so a total such as 9999 gives slightly fewer records than asked for.
    // The floor of 1 keeps every parent table filled and the modulo operations below away from
    // zero; it also means that no total, not even 0, gives fewer than 11 records.
    const auto n = [scale](int base) { return qMax(1, int(base * scale)); };
    const int properties = n(100), services = n(20), units = n(1500), terms = n(780),
              utilities = n(100), bills = n(2400), payments = n(500);
    // The code below fills these by position, so the order here and the indices 0 to 10 must
    // change together. Parents stand before the tables that refer to them, and pages() and
    // benchPush keep that order.
    QList<Table> tables { { u"properties"_s, {} }, { u"buildings"_s, {} },
        { u"custom_services"_s, {} }, { u"units"_s, {} }, { u"unit_services"_s, {} },
        { u"tenants"_s, {} }, { u"tenancy_agreements"_s, {} }, { u"rental_terms"_s, {} },
        { u"utility_configs"_s, {} }, { u"bills"_s, {} }, { u"payments"_s, {} } };
    // Ids are a prefix and a counter. A child builds its parent's id from the same counter, so no
    // lookup is needed, but each prefix must stay the same wherever it is used.
    const auto id = [](const char *prefix, int i) {
        return QString::fromLatin1(prefix) + QString::number(i);
    };
    for (int p = 0; p < properties; ++p) {
        tables[0].records.append(QJsonObject { { "id", id("P", p) }, { "owner_id", "API_1" },
            { "name", u"Property %1"_s.arg(p) }, { "type", "apartment" },
            { "address", "12 Lake Road" }, { "city", "Pune" }, { "state", "MH" },
            { "pincode", "411001" }, { "landmark", QJsonValue::Null }, { "description", "Flats" },
            { "notes", QJsonValue::Null }, { "is_archived", 0 }, { "created_at", kStamp },
            { "updated_at", kStamp } });
        tables[1].records.append(QJsonObject { { "id", id("B", p) }, { "property_id", id("P", p) },
            { "name", "Block A" }, { "number", "A" }, { "floors", 6 },
            { "description", QJsonValue::Null }, { "notes", QJsonValue::Null },
            { "is_archived", 0 }, { "created_at", kStamp }, { "updated_at", kStamp } });
    }
    for (int s = 0; s < services; ++s)
        tables[2].records.append(QJsonObject { { "id", id("S", s) },
            { "name", u"Service %1"_s.arg(s) }, { "cost", 300.0 },
            { "default_interval", "monthly" }, { "description", QJsonValue::Null },
            { "is_active", 1 }, { "created_at", kStamp }, { "updated_at", kStamp } });
    for (int u = 0; u < units; ++u) {
        // Units are dealt out to the properties in turn. Building p belongs to property p, so
        // using the same remainder for both keeps a unit's building inside its own property: with
        // 100 properties, unit 250 lands in P50 and B50.
        const QString property = id("P", u % properties), unit = id("U", u);
        tables[3].records.append(QJsonObject { { "id", unit }, { "property_id", property },
            { "building_id", id("B", u % properties) }, { "unit_number", QString::number(100 + u) },
            { "floor", u % 6 }, { "unit_type", "bhk2" }, { "bedrooms", 2 }, { "bathrooms", 2 },
            { "area_sqft", 950.0 }, { "furnishing_status", "semiFurnished" },
            { "monthly_rent", 21000.0 }, { "security_deposit", 42000.0 }, { "status", "occupied" },
            { "description", QJsonValue::Null }, { "notes", QJsonValue::Null },
            { "created_at", kStamp }, { "updated_at", kStamp } });
        tables[4].records.append(QJsonObject { { "id", id("US", u) }, { "unit_id", unit },
            { "service_id", id("S", u % services) }, { "service_name", "Parking" },
            { "cost", 300.0 }, { "costing_interval", "monthly" }, { "created_at", kStamp },
            { "updated_at", kStamp } });
        tables[5].records.append(
            QJsonObject { { "id", id("T", u) }, { "user_id", QJsonValue::Null },
                { "full_name", u"Tenant %1"_s.arg(u) }, { "phone", "9876543210" },
                { "email", "tenant@example.com" }, { "date_of_birth", QJsonValue::Null },
                { "address", "Somewhere" }, { "id_type", "aadhar" }, { "id_number", "1234" },
                { "emergency_name", QJsonValue::Null }, { "emergency_phone", QJsonValue::Null },
                { "occupation", "Engineer" }, { "status", "active" }, { "notes", QJsonValue::Null },
                { "created_at", kStamp }, { "updated_at", kStamp } });
        tables[6].records.append(QJsonObject { { "id", id("A", u) }, { "tenant_id", id("T", u) },
            { "property_id", property }, { "building_id", QJsonValue::Null }, { "unit_id", unit },
            { "start_date", "2026-01-01T00:00:00.000" }, { "end_date", "2027-01-01T00:00:00.000" },
            { "monthly_rent", 21000.0 }, { "security_deposit", 42000.0 }, { "rent_due_day", 5 },
            { "grace_period_days", 5 }, { "late_fee_type", "fixed" }, { "late_fee_amount", 500.0 },
            { "rent_increase_pct", 5.0 }, { "rent_increase_interval", 12 },
            { "payment_frequency", "monthly" }, { "deposit_status", "received" },
            { "status", "active" }, { "terms_text", QJsonValue::Null },
            { "notes", QJsonValue::Null }, { "created_at", kStamp }, { "updated_at", kStamp } });
    }
    // The remainder keeps the agreement id within the agreements that exist, of which there is one
    // per unit.
    for (int t = 0; t < terms; ++t)
        tables[7].records.append(QJsonObject { { "id", id("RT", t) },
            { "agreement_id", id("A", t % units) }, { "title", "Pets" },
            { "description", "No pets." }, { "category", "custom" }, { "is_active", 1 } });
    for (int c = 0; c < utilities; ++c)
        tables[8].records.append(
            QJsonObject { { "id", id("UC", c) }, { "property_id", id("P", c % properties) },
                { "unit_id", QJsonValue::Null }, { "utility_type", "water" },
                { "calculation_mode", "metered" }, { "default_rate", 12.5 },
                { "fixed_charges", 0.0 }, { "meter_number", QJsonValue::Null } });
    for (int b = 0; b < bills; ++b) {
        // Bills go round the agreements, and each full round moves to the next month. With 1500
        // units, bill 0 is for 2026-01, and bill 1500 is for agreement A0 again but for 2026-02,
        // so no agreement has two bills for one period.
        const int u = b % units;
        tables[9].records.append(
            QJsonObject { { "id", id("BL", b) }, { "agreement_id", id("A", u) },
                { "tenant_id", id("T", u) }, { "property_id", id("P", u % properties) },
                { "unit_id", id("U", u) }, { "billing_type", "rent" },
                { "billing_period", u"2026-%1"_s.arg(1 + b / units, 2, 10, QChar(u'0')) },
                { "due_date", "2026-02-05T00:00:00.000" }, { "base_amount", 21000.0 },
                { "adjustments", 0.0 }, { "total_amount", 21000.0 }, { "paid_amount", 0.0 },
                { "remaining_amount", 21000.0 }, { "status", "due" },
                { "prev_reading", QJsonValue::Null }, { "curr_reading", QJsonValue::Null },
                { "units_consumed", QJsonValue::Null }, { "rate_per_unit", QJsonValue::Null },
                { "notes", QJsonValue::Null }, { "created_at", kStamp }, { "updated_at", kStamp },
                { "service_id", QJsonValue::Null }, { "service_name", QJsonValue::Null } });
    }
    // Payment p pays bill p. There are never more payments than bills, so the bill exists, and p %
    // units is the remainder the bill used, so both name the same agreement and tenant.
    for (int p = 0; p < payments; ++p)
        tables[10].records.append(QJsonObject { { "id", id("PY", p) }, { "bill_id", id("BL", p) },
            { "agreement_id", id("A", p % units) }, { "tenant_id", id("T", p % units) },
            { "amount", 5000.0 }, { "payment_date", "2026-01-20T12:00:00.000" },
            { "payment_method", "cash" }, { "reference_number", QJsonValue::Null },
            { "receipt_number", u"RCP-%1"_s.arg(p) }, { "notes", QJsonValue::Null },
            { "is_reversed", 0 }, { "reversal_reason", QJsonValue::Null }, { "created_at", kStamp },
            { "updated_at", kStamp } });
    return tables;
}

// The records in table order, cut into pages as the server's log would serve them.
QList<QJsonObject> pages(const QList<Table> &tables, int pageSize)
{
    QList<QJsonObject> result;
    // The page being built, by table. The names are also kept in order of first use, although the
    // finished page does not hold that order: a QJsonObject sorts its keys, so a reader of pages
    // has to bring its own table order.
    QHash<QString, QJsonArray> current;
    QStringList order;
    int inPage = 0;
    // Closes the current page and empties the state for the next one. Clearing the map matters as
    // much as resetting the count, since a name still in it would not be listed again and its rows
    // would be left out of the next page.
    const auto flush = [&] {
        QJsonObject page;
        for (const QString &table : std::as_const(order))
            page.insert(table, current.value(table));
        result << page;
        current.clear();
        order.clear();
        inPage = 0;
    };
    for (const Table &table : tables) {
        for (const QJsonValue &record : table.records) {
            if (!current.contains(table.name))
                order << table.name;
            // A table may run over several pages, and a page may hold several tables. With a page
            // size of 500 and the default portfolio, the first page takes 100 properties, 100
            // buildings, 20 services and the first 280 units.
            current[table.name].append(record);
            if (++inPage == pageSize)
                flush();
        }
    }
    // The last page may be short. When the records divide evenly nothing is left over, and no
    // empty page is added.
    if (inPage > 0)
        flush();
    return result;
}

// Milliseconds with their fraction, which QElapsedTimer::elapsed() would cut off.
double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// A fresh user's file with the application's schema.
DatabaseConnection freshDatabase(const QString &user)
{
    // The file is new only for a user name not yet used in this run. The same name again leads
    // back to the same file and its rows, which the repeated merge in benchMerge relies on.
    return await(AppDatabase::switchUser(user));
}

// Merges every page into the user's file (fresh on first use) and returns the time taken.
double mergeAll(const QList<QJsonObject> &pageList, const QString &user)
{
    // Opened before the timer starts, so creating the file and its schema is not part of the
    // measured time.
    const DatabaseConnection db = freshDatabase(user);
    QElapsedTimer timer;
    timer.start();
    qint64 cursor = 0;
    for (const QJsonObject &page : pageList) {
        // The cursor moves by a full page each time, even for a short last page, and starts from 0
        // again on each call. A second merge into the same file therefore passes the same cursor
        // values as the first.
        cursor += SyncOutboxRepository::kBatchLimit;
        await(SyncMergeEngine::instance().applyPullPayload(page, db, cursor));
    }
    return msSince(timer);
}

// The same rows with the SQLite C API on a file of the same schema: one transaction per page,
// one prepared INSERT OR REPLACE per table, values bound as they came.
double plainUpserts(const QList<QJsonObject> &pageList, const QString &user)
{
    // The application creates the file, so both sides of the comparison write to the same schema.
    // Its own connection is then closed before SQLite opens the path directly.
    const QString path = freshDatabase(user).path();
    await(AppDatabase::close());
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // These hold for this connection and must come before the first BEGIN: SQLite ignores a change
    // of foreign_keys inside a transaction. Foreign keys are off by default, and without them the
    // upserts would skip checks that cost time.
    sqlite3_exec(db,
        "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = "
        "NORMAL",
        nullptr, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    for (const QJsonObject &page : pageList) {
        // Takes the write lock at the start of the page instead of at its first insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // Walks the tables in the order of SyncTables, not in that of the page, whose keys are
        // sorted by name and would put bills before properties.
        for (const QString &table : SyncTables::all()) {
            const QJsonArray records = page.value(table).toArray();
            if (records.isEmpty())
                continue;
            // The keys serve as column names and, by position, as the numbers of the bound values,
            // so the statement and the loop below must use this same list.
            const QStringList columns = records.first().toObject().keys();
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << u"?"_s;
            // For a table with the columns id and name this gives INSERT OR REPLACE INTO table
            // (id, name) VALUES (?, ?).
            const QByteArray sql = (u"INSERT OR REPLACE INTO "_s + table + u" ("_s
                + columns.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')')
                                       .toUtf8();
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
            for (const QJsonValue &value : records) {
                const QJsonObject record = value.toObject();
                for (int c = 0; c < columns.size(); ++c) {
                    const QJsonValue field = record.value(columns.at(c));
                    // SQLite numbers parameters from 1, hence c + 1. JSON has one number type, so
                    // whole numbers such as floors are bound as doubles too. What is neither null
                    // nor a number is bound as text.
                    if (field.isNull())
                        sqlite3_bind_null(stmt, c + 1);
                    else if (field.isDouble())
                        sqlite3_bind_double(stmt, c + 1, field.toDouble());
                    else {
                        // The bytes are gone at the end of this block, before the statement runs,
                        // so SQLITE_TRANSIENT is needed to make SQLite take its own copy.
                        const QByteArray text = field.toString().toUtf8();
                        sqlite3_bind_text(
                            stmt, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                    }
                }
                if (sqlite3_step(stmt) != SQLITE_DONE)
                    std::fprintf(stderr, "plain upsert failed: %s\n", sqlite3_errmsg(db));
                // A statement must be reset before it can be bound and run again. Reset keeps the
                // old bindings, but each row binds every column anew, so no value carries over
                // from the row before.
                sqlite3_reset(stmt);
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Read before the close, because closing the last connection to a WAL database can run a
    // checkpoint, which would add to the time.
    const double elapsed = msSince(timer);
    sqlite3_close(db);
    return elapsed;
}

// Builds the pages once and times three ways of writing them: a first merge, a second merge over
// the same rows, and plain upserts. Each round uses new user names, so the first merge and the
// upserts start from empty tables every time.
void benchMerge(int records, int repeats)
{
    const QList<Table> tables = portfolio(records);
    const QList<QJsonObject> pageList = pages(tables, SyncOutboxRepository::kBatchLimit);
    // Counted from the tables, since rounding in portfolio() can make the real number differ from
    // the one asked for.
    int total = 0;
    for (const Table &table : tables)
        total += int(table.records.size());
    // The fastest round counts, as other load on the machine can only add time. The huge start
    // values are replaced in the first round, so repeats must be at least 1, which main sees to.
    double merge = 1e300, again = 1e300, plain = 1e300;
    for (int i = 0; i < repeats; ++i) {
        // This must run before the second merge of the round, which needs the file it fills.
        merge = std::min(merge, mergeAll(pageList, u"bench_merge_%1"_s.arg(i)));
        // The same pages on the same file: every record is now an update in place.
        again = std::min(again, mergeAll(pageList, u"bench_merge_%1"_s.arg(i)));
        plain = std::min(plain, plainUpserts(pageList, u"bench_plain_%1"_s.arg(i)));
    }
    std::printf("merge of pulled pages: %d records in %lld pages of %d, 11 tables (best of %d)\n",
        total, qint64(pageList.size()), SyncOutboxRepository::kBatchLimit, repeats);
    // Milliseconds times 1000 over the records gives microseconds each: 250 ms for 10000 records
    // is 25 us.
    std::printf(
        "  merge engine          %9.1f ms  (%6.1f us per record)\n", merge, merge * 1000 / total);
    std::printf(
        "  plain SQLite upserts  %9.1f ms  (%6.1f us per record)\n", plain, plain * 1000 / total);
    std::printf("  ratio                 %9.2f x\n", merge / plain);
    std::printf("  merge again (updates) %9.1f ms  (%6.1f us per record, %.2f x the upserts)\n",
        again, again * 1000 / total, again / plain);
}

// Starts a server in this process, signs an account in, fills the outbox and then pushes until
// nothing is left. Only the pushing is timed; the setup and the queueing come before the timer.
void benchPush(int changes)
{
    DevServer::ServerOptions options;
    options.accounts.fastHashing = true;
    DevServer::Server server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "dev server: %s\n", qPrintable(error));
        return;
    }
    DevServer::Account account;
    account.name = u"Bench Owner"_s;
    account.email = u"bench@example.com"_s;
    const std::optional<DevServer::Account> created = server.accounts().create(account, u"pw"_s);
    // The API client is shared by the whole process, so the address and the token have to be in
    // place before the first push.
    ApiClient::instance().setBaseUrl(server.baseUrl());
    ApiClient::instance().setToken(server.accounts().issueToken(created->id));

    freshDatabase(u"bench_push"_s);
    // A file that has pulled before: an empty outbox then means nothing more to send.
    await(SyncMetaRepository::instance().setLastPullCursor(1));
    SqliteSyncQueueRepository queue;
    const QList<Table> tables = portfolio(changes);
    int queued = 0;
    for (const Table &table : tables) {
        for (const QJsonValue &record : table.records) {
            // Small numbers need this limit, because portfolio() makes at least one row per table:
            // 5 changes yield 11 records, of which 5 are queued. The break leaves only the inner
            // loop, and each later table then stops at its first record.
            if (queued == changes)
                break;
            // The whole record is queued as a create, table by table, so parents enter the queue
            // before the rows that refer to them.
            const QVariantMap row = record.toObject().toVariantMap();
            await(queue.enqueue(
                SyncOperation::create, row, row.value(u"id"_s).toString(), table.name));
            ++queued;
        }
    }

    SyncService sync(queue);
    QList<qint64> bodySizes;
    // Connected after the setup and before the first push, so it sees each push request. The path
    // test keeps other requests out of the size figures.
    QObject::connect(&server, &DevServer::Server::requestReceived, &server,
        [&bodySizes](const DevServer::HttpRequest &request) {
            if (request.path == u"/sync/push"_s)
                bodySizes << request.body.size();
        });
    QElapsedTimer timer;
    timer.start();
    int pushes = 0;
    int pushed = 0;
    // Each call sends a part of the queue, so it is repeated until the service reports that
    // nothing is left. That last call is not counted as a push, though its short time is in the
    // total.
    for (;;) {
        const SyncResult result = await(sync.executePushToCloud());
        if (!result.success) {
            std::fprintf(stderr, "push failed: %s\n", qPrintable(result.message));
            return;
        }
        // The end of the loop and the count below both depend on the wording of the service's
        // message. If that text changes, this code must change with it.
        if (result.message.startsWith(u"No local"_s))
            break;
        ++pushes;
        // Takes the third word of the message, as section() counts from 0: "one two 500 four"
        // would add 500. A word that is not a number adds 0.
        pushed += result.message.section(u' ', 2, 2).toInt();
    }
    const double elapsed = msSince(timer);
    qint64 smallest = std::numeric_limits<qint64>::max(), largest = 0, bytes = 0;
    // The server's own count of push requests, printed beside the client's count in pushes as a
    // cross-check.
    const int requests = int(bodySizes.size());
    for (const qint64 size : std::as_const(bodySizes)) {
        bytes += size;
        smallest = std::min(smallest, size);
        largest = std::max(largest, size);
    }
    std::printf("push of queued changes: %d queued, %d pushed in %d requests (dev server on "
                "loopback, same process)\n",
        queued, pushed, pushes);
    // The lower bound of 1 avoids a division by zero when nothing was pushed.
    std::printf("  total                 %9.1f ms  (%6.1f ms per request, %5.1f us per change)\n",
        elapsed, elapsed / qMax(1, pushes), elapsed * 1000 / qMax(1, pushed));
    std::printf("  request bodies        %9.1f KiB in all; %.1f to %.1f KiB each (%lld bytes per "
                "change)\n",
        bytes / 1024.0, smallest / 1024.0, largest / 1024.0, bytes / qMax(1, pushed));
    std::printf("  requests seen         %9d\n", requests);
    server.stop();
}

} // namespace

// Points all storage at a temporary folder, reads the options and runs the merge benchmark before
// the push. await() rethrows what a task throws, so such a failure in either one ends in the
// handler below with exit code 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"TolvexIvrelBench"_s);
    // The application name, test mode and these variables all shape the paths that QStandardPaths
    // returns, so they are set before any database is opened. The user's own files stay out of it,
    // and the folder is removed when home goes out of scope.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + u"/data"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config"_s).toUtf8());

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption records(u"records"_s, u"Records to merge."_s, u"N"_s, u"10000"_s);
    const QCommandLineOption changes(u"changes"_s, u"Changes to push."_s, u"N"_s, u"5000"_s);
    const QCommandLineOption repeats(u"repeats"_s, u"Repeats of the merge."_s, u"N"_s, u"3"_s);
    parser.addOptions({ records, changes, repeats });
    parser.process(app);

    try {
        // Text that is not a number reads as 0. For the records that still gives the smallest
        // portfolio of 11, while the repeats are raised to 1 so that there is a time to report.
        benchMerge(parser.value(records).toInt(), qMax(1, parser.value(repeats).toInt()));
        benchPush(parser.value(changes).toInt());
        // Done here, while the temporary folder still exists; it is deleted when main returns.
        await(DatabaseManager::resetForTesting());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
