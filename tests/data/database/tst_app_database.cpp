#include "core/database/connection/database_manager.h"
#include "data/database/app_database.h"
#include "support/isolated_home.h"
#include "support/log_capture.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sqlite3.h>

namespace {

// The location is looked up on each call instead of being kept, so the result follows the home
// that is in force while the test runs.
QString defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("real_estate_app.db"));
}

QList<QVariantMap> query(const DatabaseConnection &db, const QString &sql)
{
    return runSync(db.query(sql));
}

// Blocks until the statement is done and drops its result. A refused statement comes out of here
// as a DatabaseError, which the constraint tests catch.
void exec(const DatabaseConnection &db, const QString &sql)
{
    runSync(db.execute(sql));
}

// Row order is kept. A NULL value, or a name the row does not have, gives an empty string and not
// an error, so a misspelt name shows up as a list of empty texts.
QStringList column(const QList<QVariantMap> &rows, const QString &name)
{
    QStringList values;
    for (const auto &row : rows)
        values << row.value(name).toString();
    return values;
}

// The whole schema as SQLite keeps it, to see that a reopen changes nothing.
QStringList schemaText(const DatabaseConnection &db)
{
    // The ifnull matters because SQLite stores no SQL text for the indexes it makes itself, and
    // joining NULL with || would turn the whole line into NULL and lose the name. Sorting by name
    // makes two readings comparable as lists.
    return column(query(db,
                      QStringLiteral("SELECT type || ' ' || name || ' ' || ifnull(sql, '') "
                                     "AS s FROM sqlite_master ORDER BY name")),
        QStringLiteral("s"));
}

// An older form of the schema, made by hand: no sync, service or audit tables, users without
// roles/business_name/type, bills and payments without their later columns.
void writeOldFile(const QString &path)
{
    // SQLite creates a missing database file but not a missing directory, so the parent directory
    // has to exist before the open.
    QDir().mkpath(QFileInfo(path).path());
    // Opening through DatabaseWorker goes around AppDatabase, so none of its table creation or
    // column upgrades touch the file while the old form is written.
    const auto db = runSync(qCoro(DatabaseWorker::instance().open(path, {})).waitForFinished());
    // The statements run in order, so bills exists before its row goes in. That INSERT names no
    // columns, so its 15 values must match the 15 columns of the table above in number and order.
    // The tables declare no foreign keys, which lets bill b1 name an agreement, tenant, property
    // and unit that have no rows. The version is set to 1, the same number a new file reports, so
    // the version alone does not tell this form from the current one.
    for (const char *sql : {
             "CREATE TABLE users (id TEXT PRIMARY KEY, name TEXT NOT NULL, email TEXT NOT "
             "NULL, phone TEXT NOT NULL, role TEXT NOT NULL, status TEXT NOT NULL, "
             "created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
             "CREATE TABLE bills (id TEXT PRIMARY KEY, agreement_id TEXT NOT NULL, tenant_id "
             "TEXT NOT NULL, property_id TEXT NOT NULL, unit_id TEXT NOT NULL, billing_type "
             "TEXT NOT NULL, billing_period TEXT NOT NULL, due_date TEXT NOT NULL, "
             "base_amount REAL NOT NULL, total_amount REAL NOT NULL, paid_amount REAL NOT "
             "NULL DEFAULT 0, remaining_amount REAL NOT NULL, status TEXT NOT NULL, "
             "created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
             "CREATE TABLE payments (id TEXT PRIMARY KEY, bill_id TEXT NOT NULL, "
             "agreement_id TEXT NOT NULL, tenant_id TEXT NOT NULL, amount REAL NOT NULL, "
             "payment_date TEXT NOT NULL, payment_method TEXT NOT NULL, created_at TEXT NOT "
             "NULL, updated_at TEXT NOT NULL)",
             "INSERT INTO bills VALUES ('b1', 'a1', 't1', 'p1', 'u1', 'rent', '2026-01', "
             "'2026-01-05T00:00:00.000', 1500, 1500, 0, 1500, 'pending', "
             "'2026-01-01T00:00:00.000', '2026-01-01T00:00:00.000')",
             "PRAGMA user_version = 1",
         })
        exec(db, QString::fromUtf8(sql));
    // The handle is closed before returning, so a later AppDatabase::database() call meets a
    // finished file.
    runSync(db.close());
}

// The rows of `table` in a copy of a database file, read without the application's worker.
int rowsInCopy(const QString &copy, const char *table)
{
    sqlite3 *handle = nullptr;
    // Stays -1 when the open or the query fails, which keeps a failure apart from a table that is
    // really empty and gives 0.
    int rows = -1;
    // Without the CREATE flag a missing copy is an error instead of a new empty database. The open
    // is read-write because a file in WAL mode needs its side files, and a copy made alone arrives
    // without them.
    if (sqlite3_open_v2(copy.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        // A table name cannot be bound as a parameter, so it is joined into the text; callers pass
        // literals.
        const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int(statement, 0);
        // Finalizing comes before the close, since sqlite3_close refuses to close a connection
        // that still has statements. A null statement, left by a failed prepare, is accepted and
        // does nothing.
        sqlite3_finalize(statement);
    }
    // Placed outside the success branch because sqlite3_open_v2 usually hands back a handle even
    // when it fails, and that handle must be released too. Closing null does nothing.
    sqlite3_close(handle);
    return rows;
}

} // namespace

// Qt Test calls each private slot as a test, or once per data row where a slot with the same name
// plus _data exists. init() and cleanup() surround every such run, data rows included, so a test
// has to build the rows it relies on itself.
class TestAppDatabase : public QObject
{
    Q_OBJECT

private:
    // Both objects are made in init() and released in cleanup(), so helpers that read them, such
    // as _appLines(), work only while a test is running.
    std::unique_ptr<TestSupport::IsolatedHome> _home;
    std::unique_ptr<TestSupport::LogCapture> _log;

    // Filtering by prefix keeps the lines of other parts, such as those of [DatabaseManager], out
    // of the exact comparisons.
    QStringList _appLines() const
    {
        return _log->linesStartingWith(QStringLiteral("[AppDatabase]"));
    }

    // Builds property p1, building bl1, units u1 and u2 with one service each, and tenant t1,
    // parents before children because the foreign keys are enforced. The owner 'o' needs no users
    // row, since properties has no foreign key. No agreement is added here: it would block the
    // deletion of the property.
    DatabaseConnection _freshDatabase()
    {
        const auto db = runSync(AppDatabase::database());
        exec(db,
            QStringLiteral("INSERT INTO properties (id, owner_id, name, type, address, city, "
                           "state, pincode, created_at, updated_at) VALUES ('p1', 'o', 'P', "
                           "'apartment', 'a', 'c', 's', '1', 't', 't')"));
        exec(db,
            QStringLiteral("INSERT INTO buildings (id, property_id, name, created_at, "
                           "updated_at) VALUES ('bl1', 'p1', 'B', 't', 't')"));
        for (const char *unit : { "u1", "u2" }) {
            runSync(db.execute(QStringLiteral("INSERT INTO units (id, property_id, building_id, "
                                              "unit_number, unit_type, furnishing_status, status, "
                                              "created_at, updated_at) VALUES (?, 'p1', 'bl1', "
                                              "'1', 'flat', 'none', 'vacant', 't', 't')"),
                QString::fromUtf8(unit)));
            // The service row's id comes from its unit, so u1 gives u1_s and u2 gives u2_s. The
            // service 's1' has no row in custom_services, which is accepted because the table's
            // one foreign key is on unit_id.
            runSync(db.execute(QStringLiteral("INSERT INTO unit_services (id, unit_id, service_id, "
                                              "service_name, cost, costing_interval, created_at, "
                                              "updated_at) VALUES (?, ?, 's1', 'Water', 100, "
                                              "'monthly', 't', 't')"),
                QString::fromUtf8(unit) + QStringLiteral("_s"), QString::fromUtf8(unit)));
        }
        exec(db,
            QStringLiteral("INSERT INTO tenants (id, full_name, phone, email, id_type, status, "
                           "created_at, updated_at) VALUES ('t1', 'T', '1', 'e', 'aadhar', "
                           "'active', 't', 't')"));
        return db;
    }

    // Needs the rows of _freshDatabase(), as it ties tenant t1, property p1 and unit u1 together;
    // u2 stays without an agreement. The fixed id a1 is a primary key, so this can be called once
    // per database.
    void _addAgreement(const DatabaseConnection &db)
    {
        exec(db,
            QStringLiteral("INSERT INTO tenancy_agreements (id, tenant_id, property_id, unit_id, "
                           "start_date, end_date, monthly_rent, security_deposit, created_at, "
                           "updated_at) VALUES ('a1', 't1', 'p1', 'u1', 's', 'e', 1000, 0, "
                           "'t', 't')"));
    }

    // Needs agreement a1 to exist. Only the id varies: agreement, billing type and period are
    // fixed, so a second call with another id still repeats the same period.
    void _addBill(const DatabaseConnection &db, const QString &id)
    {
        runSync(db.execute(QStringLiteral("INSERT INTO bills (id, agreement_id, tenant_id, "
                                          "property_id, unit_id, billing_type, billing_period, "
                                          "due_date, base_amount, total_amount, remaining_amount, "
                                          "status, created_at, updated_at) VALUES (?, 'a1', 't1', "
                                          "'p1', 'u1', 'rent', '2026-12', 'd', 1000, 1000, 1000, "
                                          "'pending', 't', 't')"),
            id));
    }

private slots:
    void init()
    {
        // The home comes first, so it is already in place when the test asks for a path or opens
        // the database.
        _home = std::make_unique<TestSupport::IsolatedHome>();
        _log = std::make_unique<TestSupport::LogCapture>();
    }

    void cleanup()
    {
        // The database layer is reset while the home still exists, since the open file may lie in
        // it. The log capture goes next and the home last, the reverse of the order in init().
        runSync(DatabaseManager::resetForTesting());
        AppDatabase::_resetBindingForTesting();
        _log.reset();
        _home.reset();
    }

    void newFileHasEveryTableWithItsColumns_data()
    {
        QTest::addColumn<QString>("table");
        // The columns are listed in table order, so a moved column fails as well as a missing one.
        // Defaults are compared as the SQL text SQLite keeps: a text default carries its quotes,
        // as in ='INR', and =500.0 differs from =500. Text keys carry no nn, because PRIMARY KEY
        // alone does not make such a column NOT NULL in SQLite.
        QTest::addColumn<QStringList>("columns");
        // name type [nn = NOT NULL] [=default] [pk]
        QTest::newRow("users") << "users"
                               << QStringList { "id TEXT pk", "name TEXT nn", "email TEXT nn",
                                      "phone TEXT nn", "role TEXT nn", "roles TEXT", "type TEXT",
                                      "status TEXT nn", "profile_image_url TEXT",
                                      "business_name TEXT", "currency TEXT nn ='INR'",
                                      "default_rent_due_day INTEGER nn =5",
                                      "default_grace_period INTEGER nn =5",
                                      "default_late_fee REAL nn =500.0", "created_at TEXT nn",
                                      "updated_at TEXT nn" };
        QTest::newRow("properties")
            << "properties"
            << QStringList { "id TEXT pk", "owner_id TEXT nn", "name TEXT nn", "type TEXT nn",
                   "address TEXT nn", "city TEXT nn", "state TEXT nn", "pincode TEXT nn",
                   "landmark TEXT", "description TEXT", "notes TEXT", "is_archived INTEGER nn =0",
                   "created_at TEXT nn", "updated_at TEXT nn" };
        QTest::newRow("buildings")
            << "buildings"
            << QStringList { "id TEXT pk", "property_id TEXT nn", "name TEXT nn", "number TEXT",
                   "floors INTEGER nn =1", "description TEXT", "notes TEXT",
                   "is_archived INTEGER nn =0", "created_at TEXT nn", "updated_at TEXT nn" };
        QTest::newRow("units") << "units"
                               << QStringList { "id TEXT pk", "property_id TEXT nn",
                                      "building_id TEXT", "unit_number TEXT nn",
                                      "floor INTEGER nn =0", "unit_type TEXT nn",
                                      "bedrooms INTEGER nn =1", "bathrooms INTEGER nn =1",
                                      "area_sqft REAL nn =0", "furnishing_status TEXT nn",
                                      "monthly_rent REAL nn =0", "security_deposit REAL nn =0",
                                      "status TEXT nn", "description TEXT", "notes TEXT",
                                      "created_at TEXT nn", "updated_at TEXT nn" };
        QTest::newRow("tenants") << "tenants"
                                 << QStringList { "id TEXT pk", "user_id TEXT", "full_name TEXT nn",
                                        "phone TEXT nn", "email TEXT nn", "date_of_birth TEXT",
                                        "address TEXT", "id_type TEXT nn", "id_number TEXT",
                                        "emergency_name TEXT", "emergency_phone TEXT",
                                        "occupation TEXT", "status TEXT nn", "notes TEXT",
                                        "created_at TEXT nn", "updated_at TEXT nn" };
        QTest::newRow("tenancy_agreements")
            << "tenancy_agreements"
            << QStringList { "id TEXT pk", "tenant_id TEXT nn", "property_id TEXT nn",
                   "building_id TEXT", "unit_id TEXT nn", "start_date TEXT nn", "end_date TEXT nn",
                   "monthly_rent REAL nn", "security_deposit REAL nn", "rent_due_day INTEGER nn =5",
                   "grace_period_days INTEGER nn =5", "late_fee_type TEXT nn ='fixed'",
                   "late_fee_amount REAL nn =500", "rent_increase_pct REAL nn =5",
                   "rent_increase_interval INTEGER nn =12", "payment_frequency TEXT nn ='monthly'",
                   "deposit_status TEXT nn ='received'", "status TEXT nn ='active'",
                   "terms_text TEXT", "notes TEXT", "created_at TEXT nn", "updated_at TEXT nn" };
        QTest::newRow("rental_terms")
            << "rental_terms"
            << QStringList { "id TEXT pk", "agreement_id TEXT nn", "title TEXT nn",
                   "description TEXT nn", "category TEXT nn ='custom'", "is_active INTEGER nn =1" };
        QTest::newRow("utility_configs")
            << "utility_configs"
            << QStringList { "id TEXT pk", "property_id TEXT nn", "unit_id TEXT",
                   "utility_type TEXT nn", "calculation_mode TEXT nn", "default_rate REAL nn =0",
                   "fixed_charges REAL nn =0", "meter_number TEXT" };
        // service_id and service_name stand last, after updated_at, because they are added to the
        // table after its creation even in a new file, and SQLite appends added columns at the
        // end.
        QTest::newRow("bills") << "bills"
                               << QStringList { "id TEXT pk", "agreement_id TEXT nn",
                                      "tenant_id TEXT nn", "property_id TEXT nn", "unit_id TEXT nn",
                                      "billing_type TEXT nn", "billing_period TEXT nn",
                                      "due_date TEXT nn", "base_amount REAL nn",
                                      "adjustments REAL nn =0", "total_amount REAL nn",
                                      "paid_amount REAL nn =0", "remaining_amount REAL nn",
                                      "status TEXT nn", "prev_reading REAL", "curr_reading REAL",
                                      "units_consumed REAL", "rate_per_unit REAL", "notes TEXT",
                                      "created_at TEXT nn", "updated_at TEXT nn", "service_id TEXT",
                                      "service_name TEXT" };
        QTest::newRow("payments") << "payments"
                                  << QStringList { "id TEXT pk", "bill_id TEXT nn",
                                         "agreement_id TEXT nn", "tenant_id TEXT nn",
                                         "amount REAL nn", "payment_date TEXT nn",
                                         "payment_method TEXT nn", "reference_number TEXT",
                                         "receipt_number TEXT", "notes TEXT",
                                         "is_reversed INTEGER nn =0", "reversal_reason TEXT",
                                         "created_at TEXT nn", "updated_at TEXT nn" };
        QTest::newRow("audit_records")
            << "audit_records"
            << QStringList { "id TEXT pk", "user_id TEXT nn", "action TEXT nn",
                   "entity_name TEXT nn", "entity_id TEXT nn", "old_value TEXT", "new_value TEXT",
                   "description TEXT nn", "timestamp TEXT nn" };
        QTest::newRow("app_settings")
            << "app_settings" << QStringList { "key TEXT pk", "value TEXT nn" };
        QTest::newRow("sync_queue")
            << "sync_queue"
            << QStringList { "id TEXT pk", "table_name TEXT nn", "record_id TEXT nn",
                   "operation TEXT nn", "payload TEXT nn", "status TEXT nn ='pending'",
                   "retry_count INTEGER nn =0", "error_message TEXT", "created_at TEXT nn",
                   "synced_at TEXT" };
        // Close to sync_queue but not the same: created_at is an INTEGER here and the default
        // status is in capitals, a difference that counts in a plain SQL comparison.
        QTest::newRow("sync_outbox")
            << "sync_outbox"
            << QStringList { "id TEXT pk", "business_id INTEGER", "table_name TEXT nn",
                   "row_id TEXT nn", "operation TEXT nn", "payload TEXT nn",
                   "created_at INTEGER nn", "status TEXT nn ='PENDING'",
                   "attempt_count INTEGER nn =0", "last_attempt_at INTEGER", "last_error TEXT" };
        // The key is an INTEGER PRIMARY KEY, which in SQLite is the rowid itself, so an insert
        // that leaves seq out gets a number assigned.
        QTest::newRow("sync_held")
            << "sync_held"
            << QStringList { "seq INTEGER pk", "table_name TEXT nn", "record_id TEXT nn",
                   "record TEXT nn", "reason TEXT nn", "parent_table TEXT nn", "parent_id TEXT nn",
                   "held_at INTEGER nn" };
        QTest::newRow("sync_meta")
            << "sync_meta"
            << QStringList { "key TEXT pk", "value TEXT nn", "updated_at INTEGER nn" };
        QTest::newRow("custom_services")
            << "custom_services"
            << QStringList { "id TEXT pk", "name TEXT nn", "cost REAL nn",
                   "default_interval TEXT nn", "description TEXT", "is_active INTEGER nn =1",
                   "created_at TEXT nn", "updated_at TEXT nn" };
        QTest::newRow("unit_services")
            << "unit_services"
            << QStringList { "id TEXT pk", "unit_id TEXT nn", "service_id TEXT nn",
                   "service_name TEXT nn", "cost REAL nn", "costing_interval TEXT nn",
                   "created_at TEXT nn", "updated_at TEXT nn" };
    }

    void newFileHasEveryTableWithItsColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        const auto db = runSync(AppDatabase::database());
        QStringList actual;
        for (const auto &row : query(db, QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            // The parts are added in the fixed order of the expected texts. For users.currency the
            // name and type give "currency TEXT", notnull 1 adds " nn", and the default adds "
            // ='INR'".
            QString text = row.value("name").toString() + " " + row.value("type").toString();
            if (row.value("notnull").toInt())
                text += " nn";
            if (!row.value("dflt_value").isNull())
                text += " =" + row.value("dflt_value").toString();
            // The pk value is the column's position in the primary key counted from 1, and 0 for a
            // column outside it, so any non-zero value marks a key column.
            if (row.value("pk").toInt())
                text += " pk";
            actual << text;
        }
        QCOMPARE(actual, columns);
    }

    void newFileHasExactlyTheTablesIndexesAndKeys()
    {
        const auto db = runSync(AppDatabase::database());
        QCOMPARE(
            query(db, QStringLiteral("PRAGMA user_version")).first().first(), QVariant(qint64(1)));
        // SQLite's internal tables are left out by their name prefix. The list is compared whole,
        // so an extra table fails the test just as a missing one does.
        const QStringList tables
            = column(query(db,
                         QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                        "AND name NOT LIKE 'sqlite_%' ORDER BY name")),
                QStringLiteral("name"));
        QCOMPARE(tables,
            (QStringList { "app_settings", "audit_records", "bills", "buildings", "custom_services",
                "payments", "properties", "rental_terms", "sync_held", "sync_meta", "sync_outbox",
                "sync_queue", "tenancy_agreements", "tenants", "unit_services", "units", "users",
                "utility_configs" }));

        QStringList indexes;
        // Indexes that SQLite makes for PRIMARY KEY and UNIQUE constraints have no SQL text and
        // are skipped. The unique rule on bills is therefore not visible here;
        // secondBillForTheSamePeriodIsRefused() covers it.
        for (const auto &row : query(db,
                 QStringLiteral("SELECT name, tbl_name FROM sqlite_master "
                                "WHERE type = 'index' AND sql IS NOT NULL "
                                "ORDER BY name"))) {
            const QString name = row.value("name").toString();
            // index_info gives the columns in index order, which decides what lookups an index can
            // serve: (unit_id,status) helps a search by unit, but hardly one by status alone.
            const QStringList columns
                = column(query(db, QStringLiteral("PRAGMA index_info(%1)").arg(name)),
                    QStringLiteral("name"));
            indexes << name + " " + row.value("tbl_name").toString() + "(" + columns.join(",")
                    + ")";
        }
        QCOMPARE(indexes,
            (QStringList { "idx_agreements_tenant tenancy_agreements(tenant_id)",
                "idx_agreements_unit tenancy_agreements(unit_id,status)",
                "idx_bills_agreement bills(agreement_id,billing_period)",
                "idx_bills_due bills(due_date,status)", "idx_bills_tenant bills(tenant_id)",
                "idx_custom_services_active custom_services(is_active)",
                "idx_payments_bill payments(bill_id)",
                "idx_sync_held_parent sync_held(parent_table,parent_id)",
                "idx_sync_outbox_created sync_outbox(created_at)",
                "idx_sync_outbox_status sync_outbox(status)",
                "idx_sync_queue_status sync_queue(status)",
                "idx_sync_queue_table sync_queue(table_name,record_id)",
                "idx_unit_services_unit unit_services(unit_id)",
                "idx_units_bldg units(building_id)", "idx_units_prop units(property_id)" }));

        QStringList keys;
        for (const QString &table : tables) {
            for (const auto &row :
                query(db, QStringLiteral("PRAGMA foreign_key_list(%1)").arg(table))) {
                // One line per key column, for example "units.building_id -> buildings.id SET
                // NULL": child column, parent column, then what happens to the child when the
                // parent is deleted.
                keys << table + "." + row.value("from").toString() + " -> "
                        + row.value("table").toString() + "." + row.value("to").toString() + " "
                        + row.value("on_delete").toString();
            }
        }
        keys.sort();
        // Not every id column is a foreign key. payments is tied to bills alone although it also
        // holds agreement and tenant ids, and the building_id of an agreement is not checked at
        // all.
        QCOMPARE(keys,
            (QStringList { "bills.agreement_id -> tenancy_agreements.id NO ACTION",
                "bills.property_id -> properties.id NO ACTION",
                "bills.tenant_id -> tenants.id NO ACTION", "bills.unit_id -> units.id NO ACTION",
                "buildings.property_id -> properties.id CASCADE",
                "payments.bill_id -> bills.id NO ACTION",
                "rental_terms.agreement_id -> tenancy_agreements.id CASCADE",
                "tenancy_agreements.property_id -> properties.id NO ACTION",
                "tenancy_agreements.tenant_id -> tenants.id NO ACTION",
                "tenancy_agreements.unit_id -> units.id NO ACTION",
                "unit_services.unit_id -> units.id CASCADE",
                "units.building_id -> buildings.id SET NULL",
                "units.property_id -> properties.id CASCADE" }));
    }

    void creationLogsOnlyTheBillColumnsAndReopenChangesNothing()
    {
        const auto db = runSync(AppDatabase::database());
        // canonicalFilePath() resolves links and gives an empty string for a file that does not
        // exist, so it has to be asked after the open has created the file.
        QCOMPARE(db.path(), QFileInfo(defaultFilePath()).canonicalFilePath());
        // Even a new file gets the two service columns in a separate, logged step. The other
        // columns are there from the start and leave no line.
        QCOMPARE(_appLines(),
            (QStringList { "[AppDatabase] Migrated bills table: added service_id column",
                "[AppDatabase] Migrated bills table: added service_name column" }));
        const QStringList before = schemaText(db);

        runSync(AppDatabase::close());
        // Cleared after the close, so what is checked next was logged by the reopening alone.
        _log->clear();
        const auto reopened = runSync(AppDatabase::database());
        // The close must have ended the first connection: getting an equal handle back would mean
        // that nothing was opened again and that the checks below prove nothing.
        QVERIFY(!(reopened == db));
        QVERIFY(_appLines().isEmpty());
        QCOMPARE(_log->linesStartingWith(QStringLiteral("[DatabaseManager]")).size(), 2);
        QCOMPARE(schemaText(reopened), before);
        QCOMPARE(runSync(AppDatabase::getDatabasePath()), reopened.path());
    }

    void olderFileGainsMissingTablesAndColumns()
    {
        writeOldFile(defaultFilePath());
        const auto db = runSync(AppDatabase::database());
        // Only these five additions are logged. The other columns that bills and payments gain are
        // added without a line, so they are checked through table_info below.
        QCOMPARE(_appLines(),
            (QStringList { "[AppDatabase] Migrated users table: added roles column",
                "[AppDatabase] Migrated users table: added business_name column",
                "[AppDatabase] Migrated users table: added type column",
                "[AppDatabase] Migrated bills table: added service_id column",
                "[AppDatabase] Migrated bills table: added service_name column" }));
        // Added columns go to the end, so skipping the old ones leaves just the new ones in the
        // order they were added. The old users table had 8 columns, bills 15 and payments 9, which
        // are the numbers given to mid(). Changing writeOldFile() means changing these too.
        QCOMPARE(column(query(db, QStringLiteral("PRAGMA table_info(users)")), "name").mid(8),
            (QStringList { "roles", "business_name", "type" }));
        QCOMPARE(column(query(db, QStringLiteral("PRAGMA table_info(bills)")), "name").mid(15),
            (QStringList { "service_id", "service_name", "adjustments", "prev_reading",
                "curr_reading", "units_consumed", "rate_per_unit", "notes" }));
        QCOMPARE(column(query(db, QStringLiteral("PRAGMA table_info(payments)")), "name").mid(9),
            (QStringList {
                "reference_number", "receipt_number", "notes", "is_reversed", "reversal_reason" }));
        // table_info returns no rows for a table that does not exist, so a non-empty result proves
        // the table was created. The table's name is the failure message, as the loop would
        // otherwise not tell which one is missing.
        for (const char *table : { "sync_queue", "sync_outbox", "sync_meta", "custom_services",
                 "unit_services", "audit_records" }) {
            QVERIFY2(
                !query(db, QStringLiteral("PRAGMA table_info(%1)").arg(table)).isEmpty(), table);
        }
        // Rows that were there read the new column's default.
        const QVariantMap bill = query(db, QStringLiteral("SELECT * FROM bills")).first();
        QCOMPARE(bill.value("adjustments"), QVariant(qint64(0)));
        QVERIFY(bill.value("notes").isNull());
        QCOMPARE(
            query(db, QStringLiteral("PRAGMA user_version")).first().first(), QVariant(qint64(1)));
    }

    void aFailingGuardedGroupIsLoggedAndTheOpenGoesOn()
    {
        // A file without a users table: its column group fails, the others run.
        writeOldFile(defaultFilePath());
        {
            // The table is dropped through a direct connection, in a scope of its own, and closed
            // before AppDatabase sees the file.
            const auto db = runSync(
                qCoro(DatabaseWorker::instance().open(defaultFilePath(), {})).waitForFinished());
            exec(db, QStringLiteral("DROP TABLE users"));
            runSync(db.close());
        }
        const auto db = runSync(AppDatabase::database());
        QVERIFY(db.isOpen());
        // The failure is the first line because the users columns are handled before those of
        // bills.
        QCOMPARE(_appLines().first(),
            QStringLiteral("[AppDatabase] Failed to verify or add columns in users: no such "
                           "table: users"));
        // One failure line plus the two service columns of bills. The three users lines seen in
        // the previous test are gone, as that group stopped at its error.
        QCOMPARE(_appLines().size(), 3);
        QVERIFY(column(query(db, QStringLiteral("PRAGMA table_info(bills)")), "name")
                    .contains(QStringLiteral("adjustments")));
    }

    // A landlord's backup: the file Settings names, copied alone while the application runs,
    // holds every saved record once the writes have settled; the file stays in WAL mode.
    void aCopyOfTheOpenFileHoldsWhatWasSaved()
    {
        const auto db = _freshDatabase();
        _addAgreement(db);
        _addBill(db, QStringLiteral("b1"));
        // In WAL mode committed rows can still be only in the -wal file. Without waiting for them
        // to be folded in, copying the main file alone could miss the newest ones.
        runSync(db.checkpointed());
        const QString path = runSync(AppDatabase::getDatabasePath());
        QCOMPARE(QFileInfo(path).canonicalFilePath(), QFileInfo(db.path()).canonicalFilePath());
        // A size of 0 covers both an emptied log file and one that is not there, since QFileInfo
        // reports 0 for a missing file.
        QCOMPARE(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
        QTemporaryDir backups;
        const QString first = backups.filePath(QStringLiteral("first.db"));
        QVERIFY(QFile::copy(path, first));
        // The numbers follow from the fixture: one bill b1, the units u1 and u2, and one agreement
        // a1.
        QCOMPARE(rowsInCopy(first, "bills"), 1);
        QCOMPARE(rowsInCopy(first, "units"), 2);
        QCOMPARE(rowsInCopy(first, "tenancy_agreements"), 1);

        // The next run of writes is folded in as well.
        exec(db, QStringLiteral("DELETE FROM bills"));
        exec(db,
            QStringLiteral("INSERT INTO tenants (id, full_name, phone, email, id_type, status, "
                           "created_at, updated_at) VALUES ('t2', 'U', '2', 'f', 'aadhar', "
                           "'active', 't', 't')"));
        // Taken after the writes and before the log is folded in, so the comparison below sees the
        // effect of the folding alone.
        const DatabaseStamp written = runSync(db.stamp());
        runSync(db.checkpointed());
        // Folding the log in is no change of the file's records: what was read stays current.
        QCOMPARE(runSync(db.stamp()), written);
        // A new name is needed because QFile::copy does not overwrite an existing file and returns
        // false instead.
        const QString second = backups.filePath(QStringLiteral("second.db"));
        QVERIFY(QFile::copy(path, second));
        // The deleted bill is gone, and t2 joins t1 from the fixture, which makes two tenants.
        QCOMPARE(rowsInCopy(second, "bills"), 0);
        QCOMPARE(rowsInCopy(second, "tenants"), 2);
        QCOMPARE(query(db, QStringLiteral("PRAGMA journal_mode")).first().value("journal_mode"),
            QVariant(QStringLiteral("wal")));
    }

    void secondBillForTheSamePeriodIsRefused()
    {
        const auto db = _freshDatabase();
        _addAgreement(db);
        _addBill(db, QStringLiteral("b1"));
        try {
            // b2 is a new primary key, so what collides is the combination of agreement a1, type
            // rent and period 2026-12.
            _addBill(db, QStringLiteral("b2"));
            QFAIL("no error");
        } catch (const DatabaseError &error) {
            // SQLite's extended code for a unique constraint: the basic constraint code 19 plus 8
            // * 256 gives 2067. A repeated primary key would give a different code, so this also
            // shows which rule refused the row.
            QCOMPARE(error.extendedCode(), 2067);
            QVERIFY(error.isUniqueViolation());
            QCOMPARE(error.message(),
                QStringLiteral("UNIQUE constraint failed: bills.agreement_id, "
                               "bills.billing_type, bills.billing_period"));
        }
    }

    // One DELETE empties four tables: buildings and units go with their property, and
    // unit_services go with their units. It works because _freshDatabase() adds no agreement,
    // whose keys on the property and the unit would refuse the deletion.
    void deletingAPropertyCascadesThroughItsUnits()
    {
        const auto db = _freshDatabase();
        exec(db, QStringLiteral("DELETE FROM properties WHERE id = 'p1'"));
        for (const char *table : { "properties", "buildings", "units", "unit_services" }) {
            QCOMPARE(query(db, QStringLiteral("SELECT count(*) AS n FROM %1").arg(table))
                         .first()
                         .value("n"),
                QVariant(qint64(0)));
        }
    }

    // The agreement alone is enough to hold its property, unit and tenant. The agreement itself
    // can be deleted freely until a bill refers to it, so only the last row asks for one.
    void referencedRowsCannotBeDeleted_data()
    {
        QTest::addColumn<bool>("withBill");
        QTest::addColumn<QString>("sql");
        QTest::newRow("property of an agreement") << false << "DELETE FROM properties";
        QTest::newRow("unit of an agreement") << false << "DELETE FROM units WHERE id = 'u1'";
        QTest::newRow("tenant of an agreement") << false << "DELETE FROM tenants";
        QTest::newRow("agreement of a bill") << true << "DELETE FROM tenancy_agreements";
    }

    void referencedRowsCannotBeDeleted()
    {
        QFETCH(bool, withBill);
        QFETCH(QString, sql);
        const auto db = _freshDatabase();
        _addAgreement(db);
        if (withBill)
            _addBill(db, QStringLiteral("b1"));
        // Deleting the property would cascade to both units before the agreement's keys refuse it,
        // so the ids are noted to see that the refused statement is undone as a whole.
        const QStringList before = column(query(db, QStringLiteral("SELECT id FROM units")), "id");
        try {
            exec(db, sql);
            QFAIL("no error");
        } catch (const DatabaseError &error) {
            // The basic constraint code 19 plus 3 * 256 gives 787, SQLite's extended code for a
            // foreign key violation.
            QCOMPARE(error.extendedCode(), 787);
            QVERIFY(error.isForeignKeyViolation());
        }
        QCOMPARE(column(query(db, QStringLiteral("SELECT id FROM units")), "id"), before);
        QCOMPARE(query(db, QStringLiteral("SELECT count(*) AS n FROM tenancy_agreements"))
                     .first()
                     .value("n"),
            QVariant(qint64(1)));
    }

    // The building key of units is SET NULL, unlike their property key, which cascades: removing
    // bl1 leaves u1 and u2 in place without a building.
    void deletingABuildingKeepsItsUnits()
    {
        const auto db = _freshDatabase();
        exec(db, QStringLiteral("DELETE FROM buildings"));
        const auto units = query(db, QStringLiteral("SELECT id, building_id FROM units"));
        // Checked before the loop, which would pass without testing anything if the units had been
        // deleted.
        QCOMPARE(units.size(), 2);
        for (const auto &unit : units)
            QVERIFY(unit.value("building_id").isNull());
    }
};

// The .moc file is included after this because the class with Q_OBJECT is defined in a source
// file, and its generated code has to be compiled where the class is visible.
TOLVEX_CORE_TEST_MAIN(TestAppDatabase)
#include "tst_app_database.moc"
