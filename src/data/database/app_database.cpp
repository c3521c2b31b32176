/*
 * Defines the SQLite schema and brings existing files up to it, while DatabaseManager handles the
 * connections. The calls that ask the manager for a connection first go through _bindCallbacks(),
 * which registers two hooks: one creates the tables of a new file, the other runs the open steps.
 * Those steps add what a file lacks, tables, indexes and columns, and finally settle queued
 * changes of removed records. They must stay repeatable, since they check the file's present state
 * rather than a version number. The hooks work inside the Transaction they are given.
 */
#include "data/database/app_database.h"

#include "core/database/connection/database_manager.h"
#include "core/database/connection/database_path_resolver.h"
#include "data/repositories/sqlite_sync_queue_repository.h"

#include <QDebug>
#include <exception>

namespace {

// Column lists in the order of a newly created file. `bills` gets service_id and service_name
// from a column addition, so they follow updated_at in every file.
constexpr const char *kUsersColumns
    = "id TEXT PRIMARY KEY, name TEXT NOT NULL, email TEXT NOT NULL, phone TEXT NOT NULL, role "
      "TEXT NOT NULL, roles TEXT, type TEXT, status TEXT NOT NULL, profile_image_url TEXT, "
      "business_name TEXT, currency TEXT NOT NULL DEFAULT 'INR', default_rent_due_day INTEGER NOT "
      "NULL DEFAULT 5, default_grace_period INTEGER NOT NULL DEFAULT 5, default_late_fee REAL NOT "
      "NULL DEFAULT 500.0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL";
// owner_id has no foreign key, so the schema itself does not require the owner to exist in users.
constexpr const char *kPropertiesColumns
    = "id TEXT PRIMARY KEY, owner_id TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL, "
      "address TEXT NOT NULL, city TEXT NOT NULL, state TEXT NOT NULL, pincode TEXT NOT NULL, "
      "landmark TEXT, description TEXT, notes TEXT, is_archived INTEGER NOT NULL DEFAULT 0, "
      "created_at TEXT NOT NULL, updated_at TEXT NOT NULL";
// Deleting a property deletes its buildings. SQLite applies this and the other foreign key rules
// below only on connections where enforcement is switched on.
constexpr const char *kBuildingsColumns
    = "id TEXT PRIMARY KEY, property_id TEXT NOT NULL, name TEXT NOT NULL, number TEXT, floors "
      "INTEGER NOT NULL DEFAULT 1, description TEXT, notes TEXT, is_archived INTEGER NOT NULL "
      "DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, FOREIGN KEY (property_id) "
      "REFERENCES properties(id) ON DELETE CASCADE";
// The two parents act differently: deleting the property deletes its units, while deleting a
// building only clears building_id and the unit stays with the property.
constexpr const char *kUnitsColumns
    = "id TEXT PRIMARY KEY, property_id TEXT NOT NULL, building_id TEXT, unit_number TEXT NOT "
      "NULL, floor INTEGER NOT NULL DEFAULT 0, unit_type TEXT NOT NULL, bedrooms INTEGER NOT NULL "
      "DEFAULT 1, bathrooms INTEGER NOT NULL DEFAULT 1, area_sqft REAL NOT NULL DEFAULT 0, "
      "furnishing_status TEXT NOT NULL, monthly_rent REAL NOT NULL DEFAULT 0, security_deposit "
      "REAL NOT NULL DEFAULT 0, status TEXT NOT NULL, description TEXT, notes TEXT, created_at "
      "TEXT NOT NULL, updated_at TEXT NOT NULL, FOREIGN KEY (property_id) REFERENCES "
      "properties(id) ON DELETE CASCADE, FOREIGN KEY (building_id) REFERENCES buildings(id) ON "
      "DELETE SET NULL";
constexpr const char *kTenantsColumns
    = "id TEXT PRIMARY KEY, user_id TEXT, full_name TEXT NOT NULL, phone TEXT NOT NULL, email TEXT "
      "NOT NULL, date_of_birth TEXT, address TEXT, id_type TEXT NOT NULL, id_number TEXT, "
      "emergency_name TEXT, emergency_phone TEXT, occupation TEXT, status TEXT NOT NULL, notes "
      "TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL";
// These references have no ON DELETE action, so with enforcement on SQLite refuses to delete a
// tenant, property or unit that an agreement still names. building_id is not a foreign key and
// gets no such protection.
constexpr const char *kTenancyAgreementsColumns
    = "id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, property_id TEXT NOT NULL, building_id TEXT, "
      "unit_id TEXT NOT NULL, start_date TEXT NOT NULL, end_date TEXT NOT NULL, monthly_rent REAL "
      "NOT NULL, security_deposit REAL NOT NULL, rent_due_day INTEGER NOT NULL DEFAULT 5, "
      "grace_period_days INTEGER NOT NULL DEFAULT 5, late_fee_type TEXT NOT NULL DEFAULT 'fixed', "
      "late_fee_amount REAL NOT NULL DEFAULT 500, rent_increase_pct REAL NOT NULL DEFAULT 5, "
      "rent_increase_interval INTEGER NOT NULL DEFAULT 12, payment_frequency TEXT NOT NULL DEFAULT "
      "'monthly', deposit_status TEXT NOT NULL DEFAULT 'received', status TEXT NOT NULL DEFAULT "
      "'active', terms_text TEXT, notes TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
      "FOREIGN KEY (tenant_id) REFERENCES tenants(id), FOREIGN KEY (property_id) REFERENCES "
      "properties(id), FOREIGN KEY (unit_id) REFERENCES units(id)";
// Terms belong to their agreement and are deleted with it.
constexpr const char *kRentalTermsColumns
    = "id TEXT PRIMARY KEY, agreement_id TEXT NOT NULL, title TEXT NOT NULL, description TEXT NOT "
      "NULL, category TEXT NOT NULL DEFAULT 'custom', is_active INTEGER NOT NULL DEFAULT 1, "
      "FOREIGN KEY (agreement_id) REFERENCES tenancy_agreements(id) ON DELETE CASCADE";
// No foreign keys here: deleting a property or unit does not touch these rows, so code that
// removes one must deal with them itself.
constexpr const char *kUtilityConfigsColumns
    = "id TEXT PRIMARY KEY, property_id TEXT NOT NULL, unit_id TEXT, utility_type TEXT NOT NULL, "
      "calculation_mode TEXT NOT NULL, default_rate REAL NOT NULL DEFAULT 0, fixed_charges REAL "
      "NOT NULL DEFAULT 0, meter_number TEXT";
// The UNIQUE constraint allows one bill per agreement, billing type and period; inserting a second
// fails. Columns that _ensureBillsAndPaymentsTables() can add must keep the same definition here
// and there, or new and upgraded files would differ.
constexpr const char *kBillsColumns
    = "id TEXT PRIMARY KEY, agreement_id TEXT NOT NULL, tenant_id TEXT NOT NULL, property_id TEXT "
      "NOT NULL, unit_id TEXT NOT NULL, billing_type TEXT NOT NULL, billing_period TEXT NOT NULL, "
      "due_date TEXT NOT NULL, base_amount REAL NOT NULL, adjustments REAL NOT NULL DEFAULT 0, "
      "total_amount REAL NOT NULL, paid_amount REAL NOT NULL DEFAULT 0, remaining_amount REAL NOT "
      "NULL, status TEXT NOT NULL, prev_reading REAL, curr_reading REAL, units_consumed REAL, "
      "rate_per_unit REAL, notes TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, UNIQUE "
      "(agreement_id, billing_type, billing_period), FOREIGN KEY (agreement_id) REFERENCES "
      "tenancy_agreements(id), FOREIGN KEY (tenant_id) REFERENCES tenants(id), FOREIGN KEY "
      "(property_id) REFERENCES properties(id), FOREIGN KEY (unit_id) REFERENCES units(id)";
// Only bill_id is a foreign key, and without an ON DELETE action a bill that has payments cannot
// be deleted while enforcement is on. is_reversed and reversal_reason let a reversed payment stay
// in the table with its reason.
constexpr const char *kPaymentsColumns
    = "id TEXT PRIMARY KEY, bill_id TEXT NOT NULL, agreement_id TEXT NOT NULL, tenant_id TEXT NOT "
      "NULL, amount REAL NOT NULL, payment_date TEXT NOT NULL, payment_method TEXT NOT NULL, "
      "reference_number TEXT, receipt_number TEXT, notes TEXT, is_reversed INTEGER NOT NULL "
      "DEFAULT 0, reversal_reason TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
      "FOREIGN KEY (bill_id) REFERENCES bills(id)";
// entity_name and entity_id are plain text without a foreign key, so an audit row can outlast the
// record it describes.
constexpr const char *kAuditRecordsColumns
    = "id TEXT PRIMARY KEY, user_id TEXT NOT NULL, action TEXT NOT NULL, entity_name TEXT NOT "
      "NULL, entity_id TEXT NOT NULL, old_value TEXT, new_value TEXT, description TEXT NOT NULL, "
      "timestamp TEXT NOT NULL";
constexpr const char *kAppSettingsColumns = "key TEXT PRIMARY KEY, value TEXT NOT NULL";
// The default status is lower-case 'pending', while sync_outbox uses 'PENDING'. SQLite compares
// text case-sensitively by default, so a query must use the spelling of its own table.
constexpr const char *kSyncQueueColumns
    = "id TEXT PRIMARY KEY, table_name TEXT NOT NULL, record_id TEXT NOT NULL, operation TEXT NOT "
      "NULL, payload TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'pending', retry_count INTEGER "
      "NOT NULL DEFAULT 0, error_message TEXT, created_at TEXT NOT NULL, synced_at TEXT";
// Unlike sync_queue, created_at is an INTEGER here, so times of the two tables cannot be compared
// directly.
constexpr const char *kSyncOutboxColumns
    = "id TEXT PRIMARY KEY, business_id INTEGER, table_name TEXT NOT NULL, row_id TEXT NOT NULL, "
      "operation TEXT NOT NULL, payload TEXT NOT NULL, created_at INTEGER NOT NULL, status TEXT "
      "NOT NULL DEFAULT 'PENDING', attempt_count INTEGER NOT NULL DEFAULT 0, last_attempt_at "
      "INTEGER, last_error TEXT";
// Pulled records waiting for a parent the file does not hold yet, oldest first by seq.
constexpr const char *kSyncHeldColumns
    = "seq INTEGER PRIMARY KEY, table_name TEXT NOT NULL, record_id TEXT NOT NULL, record TEXT "
      "NOT NULL, reason TEXT NOT NULL, parent_table TEXT NOT NULL, parent_id TEXT NOT NULL, "
      "held_at INTEGER NOT NULL, UNIQUE (table_name, record_id)";
constexpr const char *kSyncMetaColumns
    = "key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at INTEGER NOT NULL";
constexpr const char *kCustomServicesColumns
    = "id TEXT PRIMARY KEY, name TEXT NOT NULL, cost REAL NOT NULL, default_interval TEXT NOT "
      "NULL, description TEXT, is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, "
      "updated_at TEXT NOT NULL";
// The service's name and cost are stored in the row itself, and service_id is not a foreign key: a
// row stays readable after its entry in custom_services changes or goes. Deleting the unit deletes
// its rows.
constexpr const char *kUnitServicesColumns
    = "id TEXT PRIMARY KEY, unit_id TEXT NOT NULL, service_id TEXT NOT NULL, service_name TEXT NOT "
      "NULL, cost REAL NOT NULL, costing_interval TEXT NOT NULL, created_at TEXT NOT NULL, "
      "updated_at TEXT NOT NULL, FOREIGN KEY (unit_id) REFERENCES units(id) ON DELETE CASCADE";

// True once the hooks have been handed to DatabaseManager; shared by the whole process.
bool hooksBound = false;

void log(const QString &line)
{
    qDebug().noquote() << line;
}

// DatabaseError carries its text as a QString, so that is preferred; for other exceptions what()
// is read as UTF-8.
QString errorText(const std::exception &error)
{
    if (const auto *db = dynamic_cast<const DatabaseError *>(&error))
        return db->message();
    return QString::fromUtf8(error.what());
}

// With `ifNotExists` an existing table is left exactly as it is, even if its columns differ from
// the list; this is why missing columns are added separately. Without it an existing table makes
// the statement fail.
void createTable(Transaction &tx, const char *name, const char *columns, bool ifNotExists)
{
    // Names and column lists are our own constants; nothing here comes from outside.
    tx.execute(QStringLiteral("CREATE TABLE %1%2 (%3)")
                   .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(),
                       QLatin1String(name), QLatin1String(columns)));
}

// IF NOT EXISTS looks at the index name only. Changing the columns under an old name would have no
// effect on files that already have that index.
void createIndex(Transaction &tx, const char *name, const char *table, const char *columns)
{
    tx.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                   .arg(QLatin1String(name), QLatin1String(table), QLatin1String(columns)));
}

// Shared by _createTables() and _ensureSyncQueueTable(), so both paths give sync_queue the same
// indexes.
void createSyncQueueIndexes(Transaction &tx)
{
    createIndex(tx, "idx_sync_queue_status", "sync_queue", "status");
    createIndex(tx, "idx_sync_queue_table", "sync_queue", "table_name, record_id");
}

} // namespace

QCoro::Task<DatabaseConnection> AppDatabase::database()
{
    // The hooks must be registered before the manager is asked for a connection; otherwise a file
    // could be opened without its tables being created or brought up to date.
    _bindCallbacks();
    co_return co_await DatabaseManager::database();
}

// The id is taken by value because a coroutine can outlive the caller's string; a reference could
// dangle after the first suspension.
QCoro::Task<DatabaseConnection> AppDatabase::switchUser(QString userId)
{
    _bindCallbacks();
    co_return co_await DatabaseManager::switchUser(std::move(userId));
}

void AppDatabase::openAhead(const QString &userId)
{
    _bindCallbacks();
    DatabaseManager::openAhead(userId);
}

QCoro::Task<void> AppDatabase::close()
{
    co_await DatabaseManager::close();
}

QCoro::Task<QString> AppDatabase::getDatabasePath()
{
    // With no active user the resolver receives an empty id.
    co_return co_await DatabasePathResolver::getDatabaseFilePath(
        DatabaseManager::currentConnection(), DatabaseManager::activeUserId().value_or(QString()));
}

void AppDatabase::_bindCallbacks()
{
    if (hooksBound)
        return;
    hooksBound = true;
    // The hook's second argument is ignored: a new file always gets the current schema in one go.
    DatabaseManager::setOnCreateHook([](Transaction &tx, int) { _createTables(tx); });
    DatabaseManager::setOnOpenHook(&AppDatabase::_runOpenSteps);
}

// Only clears the flag; the hooks stay registered until the next _bindCallbacks() sets them again.
void AppDatabase::_resetBindingForTesting()
{
    hooksBound = false;
}

// The queue tables come first and settling comes last, so that the settling step finds sync_queue
// in place. Failures while adding columns or settling are logged and the steps go on, but a
// failure to create a table or index outside those try blocks leaves this method as an exception.
void AppDatabase::_runOpenSteps(Transaction &tx)
{
    _ensureSyncQueueTable(tx);
    _ensureUsersColumns(tx);
    _ensureCustomServicesTables(tx);
    _ensureBillsAndPaymentsTables(tx);
    _settleOrphanSyncEntries(tx);
}

void AppDatabase::_settleOrphanSyncEntries(Transaction &tx)
{
    // Changes still queued for records a delete removed without settling them (older versions
    // left them behind): pushed, they would make the server hold children of nothing.
    try {
        const int settled
            = SqliteSyncQueueRepository::settleOrphanEntries(tx, OrphanUpdates::becomeDeletions);
        if (settled > 0)
            log(QStringLiteral("[AppDatabase] Settled %1 queued changes of removed records")
                    .arg(settled));
    } catch (const std::exception &error) {
        // Settling is housekeeping: a failure is logged and does not stop the file from being
        // opened.
        log(QStringLiteral("[AppDatabase] Warning settling queued changes: ") + errorText(error));
    }
}

QSet<QString> AppDatabase::_columnNames(Transaction &tx, const QString &table)
{
    QSet<QString> names;
    for (const QVariantMap &row : tx.query(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        const QVariant name = row.value(QStringLiteral("name"));
        if (name.typeId() == QMetaType::QString)
            names.insert(name.toString());
    }
    return names;
}

void AppDatabase::_createTables(Transaction &tx)
{
    // Plain CREATE TABLE, so running this on a file that already holds one of these tables throws
    // instead of silently mixing two schemas. sync_queue below is the exception.
    createTable(tx, "users", kUsersColumns, false);
    createTable(tx, "properties", kPropertiesColumns, false);
    createTable(tx, "buildings", kBuildingsColumns, false);
    createTable(tx, "units", kUnitsColumns, false);
    createTable(tx, "tenants", kTenantsColumns, false);
    createTable(tx, "tenancy_agreements", kTenancyAgreementsColumns, false);
    createTable(tx, "rental_terms", kRentalTermsColumns, false);
    createTable(tx, "utility_configs", kUtilityConfigsColumns, false);
    createTable(tx, "bills", kBillsColumns, false);
    createTable(tx, "payments", kPaymentsColumns, false);
    createTable(tx, "audit_records", kAuditRecordsColumns, false);
    createTable(tx, "app_settings", kAppSettingsColumns, false);
    createTable(tx, "sync_queue", kSyncQueueColumns, true);

    createIndex(tx, "idx_units_prop", "units", "property_id");
    createIndex(tx, "idx_units_bldg", "units", "building_id");
    // The leading column matters: this index serves lookups by unit_id, alone or with status, but
    // not a search by status alone.
    createIndex(tx, "idx_agreements_unit", "tenancy_agreements", "unit_id, status");
    createIndex(tx, "idx_agreements_tenant", "tenancy_agreements", "tenant_id");
    createIndex(tx, "idx_bills_agreement", "bills", "agreement_id, billing_period");
    createIndex(tx, "idx_bills_due", "bills", "due_date, status");
    createIndex(tx, "idx_bills_tenant", "bills", "tenant_id");
    createIndex(tx, "idx_payments_bill", "payments", "bill_id");
    createSyncQueueIndexes(tx);

    // Must follow the creation of bills, since it also adds service_id and service_name to that
    // table.
    _ensureCustomServicesTables(tx);
}

// Runs on existing files, so each statement tolerates what is already there. sync_outbox,
// sync_meta and sync_held are created only here, not in _createTables().
void AppDatabase::_ensureSyncQueueTable(Transaction &tx)
{
    createTable(tx, "sync_queue", kSyncQueueColumns, true);
    createSyncQueueIndexes(tx);
    createTable(tx, "sync_outbox", kSyncOutboxColumns, true);
    createIndex(tx, "idx_sync_outbox_status", "sync_outbox", "status");
    createIndex(tx, "idx_sync_outbox_created", "sync_outbox", "created_at");
    createTable(tx, "sync_meta", kSyncMetaColumns, true);
    createTable(tx, "sync_held", kSyncHeldColumns, true);
    // Lets the records waiting for a given parent be found by that parent's table and id.
    createIndex(tx, "idx_sync_held_parent", "sync_held", "parent_table, parent_id");
}

void AppDatabase::_ensureUsersColumns(Transaction &tx)
{
    try {
        const QSet<QString> columns = _columnNames(tx, QStringLiteral("users"));
        // Added as plain TEXT without a default, so rows already in the table read NULL in these
        // columns.
        for (const char *column : { "roles", "business_name", "type" }) {
            const QString name = QLatin1String(column);
            // Skipping present columns makes the step repeatable: SQLite has no IF NOT EXISTS for
            // ADD COLUMN and reports a duplicate name as an error.
            if (columns.contains(name))
                continue;
            tx.execute(QStringLiteral("ALTER TABLE users ADD COLUMN %1 TEXT").arg(name));
            log(QStringLiteral("[AppDatabase] Migrated users table: added %1 column").arg(name));
        }
    } catch (const std::exception &error) {
        // An error ends the loop, so columns after the failing one are not tried in this run; the
        // next run checks the table again and tries those still missing.
        log(QStringLiteral("[AppDatabase] Failed to verify or add columns in users: ")
            + errorText(error));
    }
}

void AppDatabase::_ensureCustomServicesTables(Transaction &tx)
{
    // Outside the try block below, so a failure here reaches the caller, whereas trouble with the
    // bills columns is only logged.
    createTable(tx, "custom_services", kCustomServicesColumns, true);
    createIndex(tx, "idx_custom_services_active", "custom_services", "is_active");
    createTable(tx, "unit_services", kUnitServicesColumns, true);
    createIndex(tx, "idx_unit_services_unit", "unit_services", "unit_id");

    try {
        const QSet<QString> columns = _columnNames(tx, QStringLiteral("bills"));
        // kBillsColumns leaves these two out, so new and existing files both get them through this
        // loop, in this order.
        for (const char *column : { "service_id", "service_name" }) {
            const QString name = QLatin1String(column);
            if (columns.contains(name))
                continue;
            tx.execute(QStringLiteral("ALTER TABLE bills ADD COLUMN %1 TEXT").arg(name));
            log(QStringLiteral("[AppDatabase] Migrated bills table: added %1 column").arg(name));
        }
    } catch (const std::exception &error) {
        log(QStringLiteral("[AppDatabase] Warning checking bill columns: ") + errorText(error));
    }
}

void AppDatabase::_ensureBillsAndPaymentsTables(Transaction &tx)
{
    // _createTables() makes this table too; here it covers existing files that do not have it.
    createTable(tx, "audit_records", kAuditRecordsColumns, true);

    // A column's name and the rest of its definition, joined into one ADD COLUMN statement.
    struct Addition
    {
        const char *column;
        const char *definition;
    };
    // Reads the present columns once and adds those not found. For "adjustments" it runs "ALTER
    // TABLE bills ADD COLUMN adjustments REAL NOT NULL DEFAULT 0", and existing rows then read 0.
    // SQLite refuses to add a NOT NULL column without a non-null default, so a new entry of that
    // kind needs one.
    const auto addMissing = [&tx](const char *table, std::initializer_list<Addition> additions) {
        const QSet<QString> columns = _columnNames(tx, QLatin1String(table));
        for (const Addition &addition : additions) {
            if (columns.contains(QLatin1String(addition.column)))
                continue;
            tx.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                           .arg(QLatin1String(table), QLatin1String(addition.column),
                               QLatin1String(addition.definition)));
        }
    };

    try {
        addMissing("bills",
            { { "adjustments", "REAL NOT NULL DEFAULT 0" }, { "prev_reading", "REAL" },
                { "curr_reading", "REAL" }, { "units_consumed", "REAL" },
                { "rate_per_unit", "REAL" }, { "notes", "TEXT" } });
    } catch (const std::exception &error) {
        log(QStringLiteral("[AppDatabase] Warning verifying bill columns: ") + errorText(error));
    }
    // A try block of its own, so a failure on bills does not keep payments from getting its
    // columns.
    try {
        addMissing("payments",
            { { "reference_number", "TEXT" }, { "receipt_number", "TEXT" }, { "notes", "TEXT" },
                { "is_reversed", "INTEGER NOT NULL DEFAULT 0" }, { "reversal_reason", "TEXT" } });
    } catch (const std::exception &error) {
        log(QStringLiteral("[AppDatabase] Warning verifying payment columns: ") + errorText(error));
    }
}
