/*
 * Reads and writes tenancy agreements, and reads their rental terms, in two ways. The coroutines
 * first wait for the database and then run a read or transaction of their own; the WriteScope
 * overloads run at once in the transaction the scope already holds and use its time. Both ways
 * meet in the same helpers: QueuedWrites stores a whole agreement, and _updateStatus changes a
 * status, so a change is queued alike whichever way it came.
 */
#include "data/repositories/sqlite_agreement_repository.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "data/database/app_database.h"
#include "data/repositories/queued_writes.h"
#include "data/repositories/sql_rows.h"
#include "data/repositories/sqlite_unit_of_work.h"
#include "domain/entities/record_map.h"

using namespace Qt::StringLiterals;

namespace {

// Built on the first call rather than at program start, and C++ guarantees that this happens once
// even if two threads arrive together. That matters because it is called both from the coroutines
// and from inside database jobs.
const SqlRows::Table &table()
{
    static const SqlRows::Table agreements(u"tenancy_agreements"_s, TenancyAgreement::columns());
    return agreements;
}

// Serves getAgreementById and the read back in _updateStatus.
const QString kById = u"SELECT * FROM tenancy_agreements WHERE id = ?"_s;
// Shared by both getActiveAgreementsForUnit overloads, so they agree on filter and order. The unit
// id is bound first, then the status.
const QString kActiveOfUnit = u"SELECT * FROM tenancy_agreements WHERE unit_id = ? AND status = ? "
                              "ORDER BY start_date DESC"_s;

} // namespace

QCoro::Task<RecordList<TenancyAgreement>> SqliteAgreementRepository::getAllAgreements(
    std::optional<AgreementStatus> status)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // An absent status means agreements of every status; a given one is bound in its stored form.
    // Both branches list the latest start date first.
    if (status) {
        const QVariantList values { Enums::stored(*status) };
        co_return co_await SqlRows::readAll<TenancyAgreement>(db,
            u"SELECT * FROM tenancy_agreements WHERE status = ? ORDER BY start_date DESC"_s,
            values);
    }
    co_return co_await SqlRows::readAll<TenancyAgreement>(
        db, u"SELECT * FROM tenancy_agreements ORDER BY start_date DESC"_s);
}

QCoro::Task<std::optional<TenancyAgreement>> SqliteAgreementRepository::getAgreementById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { id };
    co_return co_await SqlRows::readOne<TenancyAgreement>(db, kById, values);
}

QCoro::Task<RecordList<TenancyAgreement>> SqliteAgreementRepository::getActiveAgreementsForUnit(
    QString unitId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { unitId, Enums::stored(AgreementStatus::active) };
    co_return co_await SqlRows::readAll<TenancyAgreement>(db, kActiveOfUnit, values);
}

// A tenant may have several active agreements; the latest start date wins, and between equal start
// dates the one created last. Of two that both start on 1 March, one created on 10 February and
// one on 20 February, the second is returned. LIMIT 1 stops SQLite from handing over rows that
// readOne would ignore.
QCoro::Task<std::optional<TenancyAgreement>> SqliteAgreementRepository::getActiveAgreementForTenant(
    QString tenantId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { tenantId, Enums::stored(AgreementStatus::active) };
    co_return co_await SqlRows::readOne<TenancyAgreement>(db,
        u"SELECT * FROM tenancy_agreements WHERE tenant_id = ? AND status = ? "
        "ORDER BY start_date DESC, created_at DESC LIMIT 1"_s,
        values);
}

QCoro::Task<RecordList<RentalTerm>> SqliteAgreementRepository::getTermsForAgreement(
    QString agreementId)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { agreementId };
    // The query has no ORDER BY, so callers must not rely on the order of the terms.
    co_return co_await SqlRows::readAll<RentalTerm>(
        db, u"SELECT * FROM rental_terms WHERE agreement_id = ?"_s, values);
}

QCoro::Task<void> SqliteAgreementRepository::saveAgreement(TenancyAgreement agreement)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // The job is built only after the database is available, so the time it carries is read after
    // that wait.
    const auto save = QueuedWrites::save(syncQueueRepository, table(), agreement.toMap());
    co_await db.transaction(save);
}

QCoro::Task<void> SqliteAgreementRepository::updateAgreementStatus(
    QString agreementId, AgreementStatus status)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QDateTime now = Platform::clock().now();
    // A local reference lets the job capture the queue itself instead of this. The queue must stay
    // alive until the transaction has finished.
    const SqliteSyncQueueRepository &queue = syncQueueRepository;
    const auto update = [&queue, agreementId, status, now](Transaction &tx) {
        _updateStatus(tx, queue, agreementId, status, now);
    };
    co_await db.transaction(update);
}

// Runs on the scope's transaction, so it also sees changes made earlier in the same scope. The
// plain QList result carries the records only; rows that do not read are not handed on to the
// caller.
QList<TenancyAgreement> SqliteAgreementRepository::getActiveAgreementsForUnit(
    WriteScope &scope, const QString &unitId)
{
    return SqlRows::readRecords<TenancyAgreement>(SqliteWriteScope::of(scope).tx, kActiveOfUnit,
        { unitId, Enums::stored(AgreementStatus::active) });
}

void SqliteAgreementRepository::saveAgreement(WriteScope &scope, const TenancyAgreement &agreement)
{
    // The time comes from the scope, not the clock, so changes made in one scope share one time.
    const SqliteWriteScope &in = SqliteWriteScope::of(scope);
    QueuedWrites::saveIn(in.tx, syncQueueRepository, table(), agreement.toMap(), in.now);
}

void SqliteAgreementRepository::updateAgreementStatus(
    WriteScope &scope, const QString &agreementId, AgreementStatus status)
{
    const SqliteWriteScope &in = SqliteWriteScope::of(scope);
    _updateStatus(in.tx, syncQueueRepository, agreementId, status, in.now);
}

// The update, the read back and the queuing: only a row that exists is queued.
void SqliteAgreementRepository::_updateStatus(Transaction &tx,
    const SqliteSyncQueueRepository &queue, const QString &agreementId, AgreementStatus status,
    const QDateTime &now)
{
    // The same now goes into updated_at and the queue entry. An id that matches no row is not an
    // error here; the update changes nothing.
    tx.execute(u"UPDATE tenancy_agreements SET status = ?, updated_at = ? WHERE id = ?"_s,
        { Enums::stored(status), RecordMap::formatDateTime(now), agreementId });
    // Read after the update so that the queued payload is the full agreement with its new status
    // and time, not just the changed fields. If the row does not read as a record, readFirst
    // throws and nothing is queued.
    const auto updated = SqlRows::readFirst<TenancyAgreement>(tx, kById, { agreementId });
    if (updated)
        queue.enqueueIn(
            tx, SyncOperation::update, updated->toMap(), agreementId, table().name, now);
}
