/*
 * Stores and queries bills and queues each change for sync. Coroutines wait for the database and
 * run their own read or transaction, while the WriteScope overloads join the transaction and time
 * of the scope. Status changes follow a fixed path: _writeStatus updates the row, the row is read
 * back as a Bill, and that record is queued. Batches do the same work with the time prepared once.
 * The recurring bill lookups come in pairs, one returning the bill and one telling only whether it
 * exists, built on the same conditions.
 */
#include "data/repositories/sqlite_bill_repository.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "data/database/app_database.h"
#include "data/repositories/queued_writes.h"
#include "data/repositories/sql_rows.h"
#include "data/repositories/sqlite_unit_of_work.h"
#include "domain/entities/record_map.h"
#include "domain/entities/record_row.h"

using namespace Qt::StringLiterals;

namespace {

// The static is created once, on first use, and is shared by the coroutines and the jobs that run
// inside transactions.
const SqlRows::Table &table()
{
    static const SqlRows::Table bills(u"bills"_s, Bill::columns());
    return bills;
}

const QString kById = u"SELECT * FROM bills WHERE id = ?"_s;
// Latest due date first, then latest created; ties in the order they were written, newest first,
// so the order never rests on the plan SQLite picks.
const QString kAllInOrder
    = u"SELECT * FROM bills ORDER BY due_date DESC, created_at DESC, status DESC, rowid DESC"_s;
// Begins with a space because it is appended to "SELECT *" or "SELECT 1". Keeping one condition
// for both means the find and the has lookups cannot drift apart. Values are bound as agreement,
// type, period.
const QString kRecurringWhere
    = u" FROM bills WHERE agreement_id = ? AND billing_type = ? AND billing_period = ? LIMIT 1"_s;
// The parentheses are needed because AND binds tighter than OR. Without them, a bill of the same
// agreement and service would match in any period, and one with the same billing type and period
// would match in any agreement.
const QString kRecurringServiceWhere
    = u" FROM bills WHERE agreement_id = ? AND (service_id = ? OR billing_type = ?) "
      "AND billing_period = ? LIMIT 1"_s;
// Must stay below the conditions it uses, since constants in one source file are initialised in
// the order they are written.
const QString kRecurring = u"SELECT *"_s + kRecurringWhere;
const QString kRecurringService = u"SELECT *"_s + kRecurringServiceWhere;

// Cancelled and waived bills owe nothing more.
bool isVoided(BillStatus status)
{
    return status == BillStatus::cancelled || status == BillStatus::waived;
}

// Whether the statement gives a row, without making a record of it.
bool anyRow(Transaction &tx, const QString &sql, const QVariantList &values)
{
    // Stays false when the statement gives no row, as the callback then never runs.
    bool found = false;
    tx.forEachRow(sql, values, [&found](const SqlRow &) { found = true; });
    return found;
}

} // namespace

// Keeps a reference to the queue without owning it, so the queue must outlive the repository.
SqliteBillRepository::SqliteBillRepository(SqliteSyncQueueRepository &syncQueueRepository)
    : syncQueueRepository(syncQueueRepository)
{ }

QCoro::Task<RecordList<Bill>> SqliteBillRepository::getAllBills(std::optional<QString> tenantId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // Whether a tenant was passed picks the query, not what the id holds; an id with no bills
    // gives an empty list.
    if (tenantId) {
        const QVariantList values { *tenantId };
        co_return co_await SqlRows::readAll<Bill>(db,
            u"SELECT * FROM bills WHERE tenant_id = ? "
            "ORDER BY due_date DESC, created_at DESC"_s,
            values);
    }
    co_return co_await SqlRows::readAll<Bill>(db, kAllInOrder);
}

QCoro::Task<BillOverview> SqliteBillRepository::getBillOverview()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // The sums follow the records as read (status spellings, service types, rows that do not
    // read) and add up in list order.
    const auto gather = [](Transaction &tx) {
        // Reads with the query getAllBills uses without a tenant, so both see the bills in the
        // same order.
        const RecordList<Bill> all = SqlRows::readRecords<Bill>(tx, kAllInOrder);
        BillOverviewBuilder builder;
        // Bills that read are added first, the rows left out are reported next, and finish comes
        // last. For ten rows of which two do not read, add is called eight times and leftOut
        // twice.
        for (const Bill &bill : all)
            builder.add(bill);
        for (const UnreadableRow &row : all.unreadable)
            builder.leftOut(row);
        return builder.finish();
    };
    co_return co_await db.read(gather);
}

QCoro::Task<std::optional<DatabaseStamp>> SqliteBillRepository::changeStamp()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // Waits for the plain stamp first and then wraps it, so the result holds a value whenever the
    // call completes without an exception.
    const DatabaseStamp stamp = co_await db.stamp();
    co_return stamp;
}

QCoro::Task<std::optional<Bill>> SqliteBillRepository::getBillById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { id };
    co_return co_await SqlRows::readOne<Bill>(db, kById, values);
}

QCoro::Task<std::optional<Bill>> SqliteBillRepository::findRecurringBill(
    QString agreementId, BillingType billingType, QString billingPeriod)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // The values follow the order of the marks in kRecurringWhere: agreement, billing type,
    // period.
    const QVariantList values { agreementId, Enums::stored(billingType), billingPeriod };
    co_return co_await SqlRows::readOne<Bill>(db, kRecurring, values);
}

QCoro::Task<std::optional<Bill>> SqliteBillRepository::findRecurringServiceBill(
    QString agreementId, QString serviceId, QString billingPeriod)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // The service id is bound twice because a bill can point to its service in two ways. For
    // service "42" it matches a service_id of "42" or a billing_type of "svc_42".
    const QVariantList values { agreementId, serviceId, u"svc_"_s + serviceId, billingPeriod };
    co_return co_await SqlRows::readOne<Bill>(db, kRecurringService, values);
}

QCoro::Task<void> SqliteBillRepository::saveBill(Bill bill)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto save = QueuedWrites::save(syncQueueRepository, table(), bill.toMap());
    co_await db.transaction(save);
}

QCoro::Task<void> SqliteBillRepository::saveBills(QList<Bill> bills)
{
    // An empty batch ends here, before the database is asked for or a transaction begins.
    if (bills.isEmpty())
        co_return;
    // Each bill is turned into a map once, and the same map is later both written and queued, so
    // the row and its entry cannot differ.
    QList<QVariantMap> rows;
    rows.reserve(bills.size());
    for (const Bill &bill : bills)
        rows << bill.toMap();

    // The batch and its entries are one transaction: all of it is stored and queued, or none.
    // Whether each bill exists is decided inside it, so nothing slips in between.
    const DatabaseConnection db = co_await AppDatabase::database();
    // Read once for the batch, so all its entries carry the same time.
    const QDateTime now = Platform::clock().now();
    const SqliteSyncQueueRepository &queue = syncQueueRepository;
    const auto writeAll = [&queue, rows, now](Transaction &tx) {
        // All rows are written before the first entry is queued. The result of saveInPlace is not
        // needed, as the operation queued does not depend on it. A bill listed twice is inserted
        // and then updated, and is queued twice.
        for (const QVariantMap &row : rows)
            SqlRows::saveInPlace(tx, table(), row);
        // The server upserts by identifier, so a create is right for every bill of the batch.
        const SqliteSyncQueueRepository::Moment moment(now);
        for (const QVariantMap &row : rows)
            queue.enqueueIn(tx, SyncOperation::create, row, row.value(u"id"_s).toString(),
                table().name, moment);
    };
    co_await db.transaction(writeAll);
}

QCoro::Task<void> SqliteBillRepository::updateBillStatus(QString billId, BillStatus status)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QDateTime now = Platform::clock().now();
    const SqliteSyncQueueRepository &queue = syncQueueRepository;
    // Captures the queue, the arguments and the time, but not the repository; the queue must
    // remain until the transaction ends.
    const auto update = [&queue, billId, status, now](
                            Transaction &tx) { _updateStatus(tx, queue, billId, status, now); };
    co_await db.transaction(update);
}

// Changes the row without queuing anything, so its callers must read the bill back and queue it in
// the same transaction. An id that matches no row changes nothing and raises no error.
void SqliteBillRepository::_writeStatus(
    Transaction &tx, const QString &billId, BillStatus status, const QString &stamp)
{
    // Voiding also clears the open amount. A bill of 500 with 200 paid and 300 remaining keeps its
    // paid 200 when cancelled, but its remaining amount becomes 0. Other statuses leave
    // remaining_amount untouched.
    if (isVoided(status))
        tx.execute(
            u"UPDATE bills SET status = ?, updated_at = ?, remaining_amount = ? WHERE id = ?"_s,
            { Enums::stored(status), stamp, 0.0, billId });
    else
        tx.execute(u"UPDATE bills SET status = ?, updated_at = ? WHERE id = ?"_s,
            { Enums::stored(status), stamp, billId });
}

// The update, the read back and the queuing: only a row that exists is queued.
void SqliteBillRepository::_updateStatus(Transaction &tx, const SqliteSyncQueueRepository &queue,
    const QString &billId, BillStatus status, const QDateTime &now)
{
    // The write must come before the read back, so that the queued record has the new status, the
    // new time and, for a voided bill, the cleared amount.
    _writeStatus(tx, billId, status, RecordMap::formatDateTime(now));
    // A missing bill gives nullopt and is skipped quietly, while a row that does not read as a
    // bill throws before anything is queued.
    const auto updated = SqlRows::readFirst<Bill>(tx, kById, { billId });
    if (updated)
        queue.enqueueIn(tx, SyncOperation::update, updated->toMap(), billId, table().name, now);
}

// Gives a short copy of each readable bill, in the order of kAllInOrder. It reads through the
// scope's transaction, so statuses changed earlier in that scope are already included.
QList<BillRepository::StatusFacts> SqliteBillRepository::getStatusFacts(WriteScope &scope)
{
    Transaction &tx = SqliteWriteScope::of(scope).tx;
    // The bills that read as records: a row that does not read has no status to work out, nor a
    // record to queue.
    const RecordList<Bill> all = SqlRows::readRecords<Bill>(tx, kAllInOrder);
    QList<StatusFacts> facts;
    facts.reserve(all.size());
    for (const Bill &bill : all) {
        // The named fields must stay in the order StatusFacts declares them, which C++ requires of
        // such initialisers.
        facts.append({ .id = bill.id,
            .billingPeriod = bill.billingPeriod,
            .dueDate = bill.dueDate,
            .paidAmount = bill.paidAmount,
            .totalAmount = bill.totalAmount,
            .status = bill.status,
            .unknownStatus = bill.hasUnknownStatus() });
    }
    return facts;
}

void SqliteBillRepository::updateBillStatus(
    WriteScope &scope, const QString &billId, BillStatus status)
{
    // Passes on the scope's transaction and time, so this change commits or rolls back with the
    // rest of the scope.
    const SqliteWriteScope &in = SqliteWriteScope::of(scope);
    _updateStatus(in.tx, syncQueueRepository, billId, status, in.now);
}

void SqliteBillRepository::updateBillStatuses(WriteScope &scope, const QList<StatusChange> &changes)
{
    // With no changes there is nothing to write, so the scope is not even unpacked.
    if (changes.isEmpty())
        return;
    const SqliteWriteScope &in = SqliteWriteScope::of(scope);
    Transaction &tx = in.tx;
    // The change's time is worked out once for all of them; each entry is the bill as its row
    // now reads, as updateBillStatus queues it.
    const QString stamp = RecordMap::formatDateTime(in.now);
    const SqliteSyncQueueRepository::Moment moment(in.now);
    // Each change is written, read back and queued before the next one starts. If a bill appears
    // twice, its first entry shows the first status and its second entry the second, in the order
    // given.
    for (const StatusChange &change : changes) {
        _writeStatus(tx, change.billId, change.status, stamp);
        // A bill that does not exist is skipped and the loop goes on; one that does not read
        // throws and ends the loop.
        const std::optional<Bill> updated = SqlRows::readFirst<Bill>(tx, kById, { change.billId });
        if (updated)
            syncQueueRepository.enqueueIn(
                tx, SyncOperation::update, updated->toMap(), change.billId, table().name, moment);
    }
}

// Unlike the coroutine of the same name, it sees writes the scope has made but not yet committed.
std::optional<Bill> SqliteBillRepository::getBillById(WriteScope &scope, const QString &id)
{
    return SqlRows::readFirst<Bill>(SqliteWriteScope::of(scope).tx, kById, { id });
}

// Makes no record of the row, so a matching bill counts as present even if it would not read;
// findRecurringBill fails on such a row.
bool SqliteBillRepository::hasRecurringBill(WriteScope &scope, const QString &agreementId,
    BillingType billingType, const QString &billingPeriod)
{
    static const QString sql = u"SELECT 1"_s + kRecurringWhere;
    return anyRow(SqliteWriteScope::of(scope).tx, sql,
        { agreementId, Enums::stored(billingType), billingPeriod });
}

// Uses the same two ways of matching a service as findRecurringServiceBill, so the values must be
// bound in the same order, with the service id twice.
bool SqliteBillRepository::hasRecurringServiceBill(WriteScope &scope, const QString &agreementId,
    const QString &serviceId, const QString &billingPeriod)
{
    static const QString sql = u"SELECT 1"_s + kRecurringServiceWhere;
    return anyRow(SqliteWriteScope::of(scope).tx, sql,
        { agreementId, serviceId, u"svc_"_s + serviceId, billingPeriod });
}

// The caller need not know whether the bill is new: saveIn checks that inside the transaction and
// queues create or update to match. Committing is left to the owner of the scope.
void SqliteBillRepository::saveBill(WriteScope &scope, const Bill &bill)
{
    const SqliteWriteScope &in = SqliteWriteScope::of(scope);
    QueuedWrites::saveIn(in.tx, syncQueueRepository, table(), bill.toMap(), in.now);
}
