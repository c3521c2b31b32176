#include "core/services/sync/sync_merge_engine.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/services/sync/sync_meta_repository.h"
#include "core/services/sync/sync_outbox_repository.h"
#include "core/services/sync/sync_record_check.h"
#include "core/services/sync/sync_tables.h"
#include "core/utils/app_date_utils.h"
#include "data/repositories/sqlite_sync_queue_repository.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct Column
{
    QString name;
    QString declaredType; // upper case
    bool notNull = false;
    bool hasDefault = false;
};

// A column that names a row of another table (all of ours are single-column keys).
struct ForeignKey
{
    int column = -1; // index in the table's columns
    QString parent; // the parent table's name
    QString parentKey; // the parent's quoted column
};

// SQLite binds at most this many values in one statement (its limit since 3.32).
constexpr qsizetype kMaxBoundValues = 32766;

// One table's statements, made once per table and page from its own columns. Rows go many to a
// statement: preparing a statement costs more than running it.
struct TableWriter
{
    QString table; // quoted
    QList<Column> columns;
    QString names; // the quoted columns, comma-separated
    QString rowMarks; // "(?, ?, ...)"
    QString assignments; // "c" = v.columnN, ...
    int idIndex = -1;
    QList<ForeignKey> foreignKeys;

    QSet<QString> existing(Transaction &tx, const QStringList &ids) const
    {
        QSet<QString> found;
        for (qsizetype from = 0; from < ids.size(); from += kMaxBoundValues) {
            QVariantList values;
            QString marks;
            for (const QString &id : ids.mid(from, kMaxBoundValues)) {
                values << id;
                marks += marks.isEmpty() ? u"?"_s : u", ?"_s;
            }
            const QString sql = u"SELECT id FROM "_s + table + u" WHERE id IN ("_s + marks + u')';
            for (const QVariantMap &row : tx.query(sql, values))
                found.insert(row.value(u"id"_s).toString());
        }
        return found;
    }

    // INSERT OR REPLACE: the rows are taken in order, as separate statements would be.
    void insert(Transaction &tx, const QList<QVariantList> &rows) const
    {
        _inChunks(rows, [&](const QString &valuesList, const QVariantList &values) {
            tx.execute(u"INSERT OR REPLACE INTO "_s + table + u" ("_s + names + u") VALUES "_s
                    + valuesList,
                values);
        });
    }

    // UPDATE OR REPLACE of every column, each row matched by its id (the ids are distinct).
    void update(Transaction &tx, const QList<QVariantList> &rows) const
    {
        _inChunks(rows, [&](const QString &valuesList, const QVariantList &values) {
            tx.execute(u"UPDATE OR REPLACE "_s + table + u" SET "_s + assignments
                    + u" FROM (VALUES "_s + valuesList + u") AS v WHERE "_s + table
                    + u".id = v.column"_s + QString::number(idIndex + 1),
                values);
        });
    }

private:
    template<typename Run> void _inChunks(const QList<QVariantList> &rows, Run run) const
    {
        const qsizetype step
            = qMax<qsizetype>(1, kMaxBoundValues / qMax<qsizetype>(1, columns.size()));
        for (qsizetype from = 0; from < rows.size(); from += step) {
            QString valuesList;
            QVariantList values;
            for (qsizetype i = from; i < qMin(rows.size(), from + step); ++i) {
                valuesList += valuesList.isEmpty() ? rowMarks : u", "_s + rowMarks;
                values += rows.at(i);
            }
            run(valuesList, values);
        }
    }
};

bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr;
}

std::optional<QVariant> field(const QVariantMap &record, const QString &key)
{
    const auto it = record.constFind(key);
    if (it == record.constEnd() || isAbsent(*it))
        return std::nullopt;
    return *it;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A value as text the way the server would have written it: whole reals without ".0", lists
// and objects as JSON.
QString textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QMetaType::QVariantMap:
        return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(value.toMap()))
                                     .toJson(QJsonDocument::Compact));
    case QMetaType::QVariantList:
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(value.toList()))
                                     .toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

QString loweredStatus(const QVariantMap &record)
{
    const std::optional<QVariant> status = field(record, u"status"_s);
    return status ? textOf(*status).trimmed().toLower() : QString();
}

QString exactStatus(const QVariantMap &record)
{
    const std::optional<QVariant> status = field(record, u"status"_s);
    return status ? textOf(*status) : QString();
}

std::optional<QString> identifierOf(const QVariantMap &record)
{
    std::optional<QVariant> id = field(record, u"id"_s);
    if (!id)
        id = field(record, u"client_id"_s);
    // An identifier is a text or a number, never an object, a list or a flag.
    if (!id || (id->typeId() != QMetaType::QString && !isNumber(*id)))
        return std::nullopt;
    const QString text = textOf(*id);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool isDeletion(const QVariantMap &record)
{
    if (field(record, u"deleted_at"_s))
        return true;
    const std::optional<QVariant> archived = field(record, u"is_archived"_s);
    if (!archived)
        return false;
    if (archived->typeId() == QMetaType::Bool)
        return archived->toBool();
    return isNumber(*archived) && archived->toDouble() == 1.0;
}

QString quoted(const QString &identifier)
{
    QString escaped = identifier;
    escaped.replace(u'"', u"\"\""_s);
    return u'"' + escaped + u'"';
}

// Table and column names come from our fixed list and the file's own schema, never from a
// record; every value is bound.
TableWriter writerFor(Transaction &tx, const QString &table)
{
    TableWriter writer;
    for (const QVariantMap &info : tx.query(u"PRAGMA table_info("_s + quoted(table) + u')')) {
        const QString name = info.value(u"name"_s).toString();
        if (name.isEmpty())
            continue;
        writer.columns.append({ name, info.value(u"type"_s).toString().toUpper(),
            info.value(u"notnull"_s).toLongLong() != 0, !info.value(u"dflt_value"_s).isNull() });
    }
    for (const QVariantMap &key : tx.query(u"PRAGMA foreign_key_list("_s + quoted(table) + u')')) {
        const QString from = key.value(u"from"_s).toString();
        // A key that names no column refers to the parent's primary key, our "id".
        QString to = key.value(u"to"_s).toString();
        if (to.isEmpty())
            to = u"id"_s;
        for (qsizetype i = 0; i < writer.columns.size(); ++i) {
            if (writer.columns.at(i).name == from)
                writer.foreignKeys.append({ int(i), key.value(u"table"_s).toString(), quoted(to) });
        }
    }
    QStringList names, marks, assignments;
    for (qsizetype i = 0; i < writer.columns.size(); ++i) {
        const QString &column = writer.columns.at(i).name;
        names << quoted(column);
        marks << u"?"_s;
        // The id is what a row is matched by, so it keeps its value; leaving it out of the SET
        // list spares the foreign-key checks of every table that refers to it.
        if (column == u"id"_s)
            writer.idIndex = int(i);
        else
            assignments << quoted(column) + u" = v.column"_s + QString::number(i + 1);
    }
    writer.table = quoted(table);
    writer.names = names.join(u", "_s);
    writer.rowMarks = u'(' + marks.join(u", "_s) + u')';
    writer.assignments = assignments.join(u", "_s);
    if (writer.idIndex < 0)
        throw DatabaseError(
            DatabaseError::kMisuse, u"The table "_s + table + u" has no id column"_s);
    return writer;
}

// A page's record as the row it would become, or why it cannot become one.
struct BuiltRow
{
    QVariantList values;
    std::optional<QString> problem;
};

BuiltRow buildRow(const QString &table, const TableWriter &writer, const QString &id,
    const QVariantMap &record, const QDateTime &now, DateTimeMemo &memo)
{
    BuiltRow built;
    built.values.reserve(writer.columns.size() + 1);
    for (const Column &column : writer.columns) {
        if (column.name == u"id"_s) {
            built.values << id;
            continue;
        }
        std::optional<QVariant> value = field(record, column.name);
        if (value && column.name == u"status"_s)
            value = SyncMergeEngine::normaliseStatus(*value);
        // An alias stands in only for a field the record does not name: a record that sends
        // "notes": null has no notes, whatever its description says.
        if (!value && !record.contains(column.name))
            value = SyncMergeEngine::_resolveFieldAlias(column.name, record);
        // What the server sent must fit the column; our own fallbacks are known to read.
        if (value) {
            built.problem = SyncRecordCheck::valueProblem(
                table, column.name, column.declaredType, *value, memo);
            if (built.problem)
                return built;
        }
        // Fallbacks keep a required column from failing the page; a column that may be empty
        // stays empty (a rent bill has no service name).
        if (!value && column.notNull)
            value = SyncMergeEngine::_resolveNotNullFallback(column.name, record, now);
        // A required column without a value stores its declared default (the replace rule);
        // without one the record cannot be stored.
        if (!value && column.notNull && !column.hasDefault) {
            built.problem = u"the required \""_s + column.name + u"\" is missing"_s;
            return built;
        }
        built.values << (value ? SyncMergeEngine::convertForColumn(*value, column.declaredType)
                               : QVariant());
    }
    QVariantMap row;
    for (qsizetype i = 0; i < writer.columns.size(); ++i)
        row.insert(writer.columns.at(i).name, built.values.at(i));
    built.problem = SyncRecordCheck::rowProblem(table, row, memo);
    return built;
}

void logSkipped(const SkippedRecord &skipped)
{
    qWarning().noquote() << u"[SyncMergeEngine] Skipped the pulled %1 record \"%2\": %3"_s.arg(
        skipped.table, skipped.id, skipped.reason);
}

// Why the database refused a record, as the card and the log say it.
QString refusal(const DatabaseError &error)
{
    if (error.extendedCode() == 787) // SQLITE_CONSTRAINT_FOREIGNKEY, not a trigger's refusal
        return u"a record it refers to, or one that refers to it, is missing"_s;
    if (error.isUniqueViolation())
        return u"it clashes with another stored record"_s;
    if (error.extendedCode() == 1299) // SQLITE_CONSTRAINT_NOTNULL
        return u"a required field is missing"_s;
    return u"the database refused it"_s;
}

// Runs `body` in a savepoint. A record the database refuses (a constraint, a value of the wrong
// type) undoes only what the body wrote and is returned; anything else ends the page.
template<typename Body> std::optional<DatabaseError> refusedWithin(Transaction &tx, Body body)
{
    static const QString begin = u"SAVEPOINT merge_records"_s;
    static const QString release = u"RELEASE merge_records"_s;
    static const QString undo = u"ROLLBACK TO merge_records"_s;
    tx.execute(begin);
    try {
        body();
    } catch (const DatabaseError &error) {
        if (!tx.isActive())
            throw;
        tx.execute(undo);
        tx.execute(release);
        if (!error.isConstraintViolation() && error.primaryCode() != 20) // SQLITE_MISMATCH
            throw;
        return error;
    }
    tx.execute(release);
    return std::nullopt;
}

struct PendingRecord
{
    QString id;
    QVariantMap record;
};

// The page's records of one table, split into upserts and deletions. Records that are not
// objects or have no identifier are skipped; those of a row with an unsent local change are left
// out (the local version stands until it is pushed).
struct TablePage
{
    QList<PendingRecord> upserts;
    QList<PendingRecord> deletions;
};

TablePage splitTable(const QString &table, const QJsonArray &records, const QSet<QString> &unsent,
    QList<SkippedRecord> &skipped)
{
    TablePage page;
    for (const QJsonValue &element : records) {
        if (!element.isObject()) {
            skipped << SkippedRecord { table, QString(), u"it is not an object"_s };
            logSkipped(skipped.last());
            continue;
        }
        const QVariantMap record = element.toObject().toVariantMap();
        const std::optional<QString> id = identifierOf(record);
        if (!id) {
            skipped << SkippedRecord { table, QString(), u"it has no identifier"_s };
            logSkipped(skipped.last());
            continue;
        }
        if (id->size() > SyncRecordCheck::kOtherTextLimit) {
            skipped << SkippedRecord { table, QString(),
                u"its identifier is longer than %1 characters"_s.arg(
                    SyncRecordCheck::kOtherTextLimit) };
            logSkipped(skipped.last());
            continue;
        }
        if (unsent.contains(*id))
            continue;
        (isDeletion(record) ? page.deletions : page.upserts).append({ *id, record });
    }
    return page;
}

// A record ready to be written.
struct ReadyRow
{
    const PendingRecord *pending;
    QVariantList values;
};

// The rows whose parents are all stored; the others are held back with the first parent they
// lack.
QList<ReadyRow> withParents(Transaction &tx, const QString &table, const TableWriter &writer,
    QList<ReadyRow> rows, QList<HeldRecord> &held)
{
    for (const ForeignKey &key : writer.foreignKeys) {
        QStringList wanted;
        QSet<QString> seen;
        for (const ReadyRow &row : std::as_const(rows)) {
            const QVariant value = row.values.at(key.column);
            if (!value.isNull() && !seen.contains(value.toString())) {
                seen.insert(value.toString());
                wanted << value.toString();
            }
        }
        QSet<QString> stored;
        for (qsizetype from = 0; from < wanted.size(); from += kMaxBoundValues) {
            QVariantList values;
            QString marks;
            for (const QString &id : wanted.mid(from, kMaxBoundValues)) {
                values << id;
                marks += marks.isEmpty() ? u"?"_s : u", ?"_s;
            }
            const QString sql = u"SELECT "_s + key.parentKey + u" AS k FROM "_s + quoted(key.parent)
                + u" WHERE "_s + key.parentKey + u" IN ("_s + marks + u')';
            for (const QVariantMap &found : tx.query(sql, values))
                stored.insert(found.value(u"k"_s).toString());
        }
        QList<ReadyRow> kept;
        for (ReadyRow &row : rows) {
            const QVariant value = row.values.at(key.column);
            if (value.isNull() || stored.contains(value.toString())) {
                kept << std::move(row);
                continue;
            }
            QVariantMap built;
            for (qsizetype i = 0; i < writer.columns.size(); ++i)
                built.insert(writer.columns.at(i).name, row.values.at(i));
            held << HeldRecord { table, row.pending->id, built,
                u"the %1 record \"%2\" it refers to is not stored"_s.arg(
                    key.parent, value.toString()),
                key.parent, value.toString() };
        }
        rows = std::move(kept);
    }
    return rows;
}

// The file's records that wait for their parent ("sync_held"). Its rows are written only here,
// inside the page's transaction, so they are committed or rolled back with the page.
namespace Waiting {

QString encode(const QVariantMap &row)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact));
}

QVariantMap decode(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object().toVariantMap();
}

bool any(Transaction &tx)
{
    return tx.exists(u"SELECT 1 FROM sync_held LIMIT 1"_s, {});
}

// The waiting records of the table whose recorded parent is stored by now, oldest first.
QList<PendingRecord> ready(Transaction &tx, const QString &table, const TableWriter &writer)
{
    QList<PendingRecord> found;
    const QList<QVariantMap> parents = tx.query(
        u"SELECT DISTINCT parent_table FROM sync_held WHERE table_name = ?"_s, { table });
    QStringList parentTables;
    for (const QVariantMap &row : parents)
        parentTables << row.value(u"parent_table"_s).toString();
    // Only the parents this table's own keys name: a table name is never taken from a row.
    QList<std::pair<qint64, PendingRecord>> ordered;
    for (const ForeignKey &key : writer.foreignKeys) {
        if (!parentTables.contains(key.parent))
            continue;
        parentTables.removeAll(key.parent);
        const QString sql = u"SELECT h.seq, h.record_id, h.record FROM sync_held h WHERE "
                            "h.table_name = ? AND h.parent_table = ? AND EXISTS (SELECT 1 FROM "_s
            + quoted(key.parent) + u" p WHERE p."_s + key.parentKey + u" = h.parent_id)"_s;
        for (const QVariantMap &row : tx.query(sql, { table, key.parent }))
            ordered.append({ row.value(u"seq"_s).toLongLong(),
                { row.value(u"record_id"_s).toString(), decode(row.value(u"record"_s)) } });
    }
    std::sort(ordered.begin(), ordered.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[seq, record] : ordered)
        found << std::move(record);
    return found;
}

void forget(Transaction &tx, const QString &table, const QString &id)
{
    tx.execute(u"DELETE FROM sync_held WHERE table_name = ? AND record_id = ?"_s, { table, id });
}

// A record waiting already keeps its place in the order.
void keep(Transaction &tx, const HeldRecord &record, qint64 nowSeconds)
{
    tx.execute(u"INSERT INTO sync_held (table_name, record_id, record, reason, parent_table, "
               "parent_id, held_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (table_name, "
               "record_id) DO UPDATE SET record = excluded.record, reason = excluded.reason, "
               "parent_table = excluded.parent_table, parent_id = excluded.parent_id"_s,
        { record.table, record.id, encode(record.row), record.reason, record.parentTable,
            record.parentId, nowSeconds });
}

// The parent was deleted: whatever waits for it, and whatever waits for those, is given up.
void giveUpChildrenOf(
    Transaction &tx, const QString &table, const QString &id, QList<SkippedRecord> &skipped)
{
    QList<std::pair<QString, QString>> parents { { table, id } };
    while (!parents.isEmpty()) {
        const auto [parentTable, parentId] = parents.takeFirst();
        const QList<QVariantMap> children = tx.query(
            u"SELECT table_name, record_id FROM sync_held WHERE parent_table = ? AND parent_id = ? "
            "ORDER BY seq"_s,
            { parentTable, parentId });
        for (const QVariantMap &child : children) {
            const QString childTable = child.value(u"table_name"_s).toString();
            const QString childId = child.value(u"record_id"_s).toString();
            skipped << SkippedRecord { childTable, childId,
                u"the %1 record \"%2\" it waited for was deleted"_s.arg(parentTable, parentId) };
            logSkipped(skipped.last());
            forget(tx, childTable, childId);
            parents.append({ childTable, childId });
        }
    }
}

// Past the bound the records that waited longest are given up.
void trim(Transaction &tx, QList<SkippedRecord> &skipped)
{
    const qint64 total
        = tx.query(u"SELECT COUNT(*) AS n FROM sync_held"_s).first().value(u"n"_s).toLongLong();
    if (total <= SyncMergeEngine::kMaxWaiting)
        return;
    const QList<QVariantMap> oldest = tx.query(
        u"SELECT seq, table_name, record_id, reason FROM sync_held ORDER BY seq LIMIT ?"_s,
        { total - SyncMergeEngine::kMaxWaiting });
    for (const QVariantMap &row : oldest) {
        skipped << SkippedRecord { row.value(u"table_name"_s).toString(),
            row.value(u"record_id"_s).toString(),
            row.value(u"reason"_s).toString()
                + u", and too many records wait for their parent to keep it any longer"_s };
        logSkipped(skipped.last());
        tx.execute(u"DELETE FROM sync_held WHERE seq = ?"_s, { row.value(u"seq"_s) });
    }
}

int count(Transaction &tx)
{
    return int(
        tx.query(u"SELECT COUNT(*) AS n FROM sync_held"_s).first().value(u"n"_s).toLongLong());
}

} // namespace Waiting

// Writes the rows with one statement per chunk; should the database refuse the chunk, each row
// goes on its own and only the refused ones are skipped. The number written.
int writeRows(Transaction &tx, const QString &table, const TableWriter &writer,
    const QList<ReadyRow> &rows, bool insert, QList<SkippedRecord> &skipped)
{
    if (rows.isEmpty())
        return 0;
    const auto write = [&](const QList<ReadyRow> &some) {
        QList<QVariantList> values;
        values.reserve(some.size());
        for (const ReadyRow &row : some)
            values << row.values;
        if (insert)
            writer.insert(tx, values);
        else
            writer.update(tx, values);
    };
    if (!refusedWithin(tx, [&] { write(rows); }))
        return int(rows.size());
    int written = 0;
    for (const ReadyRow &row : rows) {
        const std::optional<DatabaseError> refused = refusedWithin(tx, [&] { write({ row }); });
        if (!refused) {
            ++written;
            continue;
        }
        skipped << SkippedRecord { table, row.pending->id, refusal(*refused) };
        logSkipped(skipped.last());
        qWarning().noquote() << u"[SyncMergeEngine] The database said: "_s + refused->message();
    }
    return written;
}

} // namespace

SyncMergeEngine &SyncMergeEngine::instance()
{
    static SyncMergeEngine engine;
    return engine;
}

QCoro::Task<MergeOutcome> SyncMergeEngine::applyPullPayload(
    QJsonObject changes, DatabaseConnection db, qint64 toCursor)
{
    const QDateTime now = Platform::clock().now();
    const auto apply = [changes, toCursor, now](
                           Transaction &tx) { return applyPage(tx, changes, toCursor, now); };
    co_return co_await db.transaction(apply);
}

QCoro::Task<int> SyncMergeEngine::waitingCount(DatabaseConnection db)
{
    const QList<QVariantMap> rows = co_await db.query(u"SELECT COUNT(*) AS n FROM sync_held"_s);
    co_return rows.isEmpty() ? 0 : int(rows.first().value(u"n"_s).toLongLong());
}

MergeOutcome SyncMergeEngine::applyPage(
    Transaction &tx, const QJsonObject &changes, qint64 toCursor, const QDateTime &now)
{
    MergeOutcome outcome;
    const qint64 nowSeconds = now.toMSecsSinceEpoch() / 1000;
    // Rows whose own change has not reached the server yet keep the local version.
    QHash<QString, QSet<QString>> unsent;
    for (const QVariantMap &row : tx.query(SyncOutboxRepository::unsentRowsSql()))
        unsent[row.value(u"table_name"_s).toString()].insert(row.value(u"row_id"_s).toString());
    const bool anyWaiting = Waiting::any(tx);

    QHash<QString, TablePage> pages;
    for (const QString &table : SyncTables::all()) {
        const QJsonValue list = changes.value(table);
        if (list.isArray())
            pages.insert(
                table, splitTable(table, list.toArray(), unsent.value(table), outcome.skipped));
    }

    QHash<QString, TableWriter> writers;
    const auto writerOf = [&](const QString &table) -> const TableWriter & {
        auto found = writers.find(table);
        if (found == writers.end())
            found = writers.insert(table, writerFor(tx, table));
        return *found;
    };

    PulledSummary &summary = outcome.counts;
    DateTimeMemo dates;
    for (const QString &table : SyncTables::all()) {
        TablePage page = pages.value(table);
        // Records waiting for a parent that is stored by now (earlier in this pass, on an
        // earlier page or pull) go first; a copy this page brings is newer and wins.
        QList<PendingRecord> waiting;
        QSet<QString> tried;
        if (anyWaiting) {
            QSet<QString> sent;
            for (const PendingRecord &pending : std::as_const(page.upserts))
                sent.insert(pending.id);
            for (const PendingRecord &pending : std::as_const(page.deletions))
                sent.insert(pending.id);
            for (const PendingRecord &record : Waiting::ready(tx, table, writerOf(table))) {
                tried.insert(record.id);
                if (!sent.contains(record.id) && !unsent.value(table).contains(record.id))
                    waiting.append(record);
            }
        }
        if (page.upserts.isEmpty() && page.deletions.isEmpty() && waiting.isEmpty()
            && tried.isEmpty())
            continue;
        page.upserts = waiting + page.upserts;
        const TableWriter &writer = writerOf(table);
        SyncCounts &counts = summary[table];
        const qsizetype heldBefore = outcome.held.size();
        // Records with distinct ids are written together; a repeated id starts a new batch, so
        // a later copy of a record lands after the earlier one.
        QList<ReadyRow> batch;
        QSet<QString> batchIds;
        const auto flush = [&] {
            const QList<ReadyRow> ready
                = withParents(tx, table, writer, std::exchange(batch, {}), outcome.held);
            batchIds.clear();
            QStringList ids;
            for (const ReadyRow &row : ready)
                ids << row.pending->id;
            const QSet<QString> existing = writer.existing(tx, ids);
            QList<ReadyRow> inserts, updates;
            for (const ReadyRow &row : ready)
                (existing.contains(row.pending->id) ? updates : inserts) << row;
            counts.inserted += writeRows(tx, table, writer, inserts, true, outcome.skipped);
            counts.updated += writeRows(tx, table, writer, updates, false, outcome.skipped);
        };
        for (const PendingRecord &pending : std::as_const(page.upserts)) {
            BuiltRow built = buildRow(table, writer, pending.id, pending.record, now, dates);
            if (built.problem) {
                outcome.skipped << SkippedRecord { table, pending.id, *built.problem };
                logSkipped(outcome.skipped.last());
                continue;
            }
            if (batchIds.contains(pending.id))
                flush();
            batch << ReadyRow { &pending, std::move(built.values) };
            batchIds.insert(pending.id);
        }
        flush();

        // What waits now is kept (in its old place when it waited already); every other record
        // this pass looked at waits no longer.
        QSet<QString> stillWaiting;
        for (qsizetype i = heldBefore; i < outcome.held.size(); ++i)
            stillWaiting.insert(outcome.held.at(i).id);
        if (anyWaiting) {
            QSet<QString> seen = tried;
            for (const PendingRecord &pending : std::as_const(page.upserts))
                seen.insert(pending.id);
            for (const PendingRecord &pending : std::as_const(page.deletions))
                seen.insert(pending.id);
            for (const QString &id : std::as_const(seen)) {
                if (!stillWaiting.contains(id))
                    Waiting::forget(tx, table, id);
            }
        }
        for (qsizetype i = heldBefore; i < outcome.held.size(); ++i)
            Waiting::keep(tx, outcome.held.at(i), nowSeconds);
    }
    const bool anyWaitingNow = anyWaiting || !outcome.held.isEmpty();
    bool removedAny = false;
    for (auto table = SyncTables::all().crbegin(); table != SyncTables::all().crend(); ++table) {
        const auto page = pages.constFind(*table);
        if (page == pages.constEnd() || page->deletions.isEmpty())
            continue;
        const QString deleteSql = u"DELETE FROM "_s + writerOf(*table).table + u" WHERE id = ?"_s;
        for (const PendingRecord &pending : page->deletions) {
            qint64 removed = 0;
            const std::optional<DatabaseError> refused
                = refusedWithin(tx, [&] { removed = tx.execute(deleteSql, { pending.id }); });
            if (refused) {
                outcome.skipped << SkippedRecord { *table, pending.id,
                    refused->extendedCode() == 787
                        ? u"its deletion is refused: other records still refer to it"_s
                        : refusal(*refused) };
                logSkipped(outcome.skipped.last());
                continue;
            }
            if (removed > 0) {
                ++summary[*table].deleted;
                removedAny = true;
            }
            if (anyWaitingNow)
                Waiting::giveUpChildrenOf(tx, *table, pending.id, outcome.skipped);
        }
    }
    // Children the deletions took with them have no change left to push.
    if (removedAny)
        SqliteSyncQueueRepository::settleOrphanEntries(tx, OrphanUpdates::becomeDeletions);

    if (anyWaitingNow) {
        Waiting::trim(tx, outcome.skipped);
        outcome.waiting = Waiting::count(tx);
    }

    for (auto it = summary.begin(); it != summary.end();) {
        if (it->total() == 0)
            it = summary.erase(it);
        else
            ++it;
    }
    if (toCursor > 0)
        SyncMetaRepository::instance().setLastPullCursor(tx, toCursor, nowSeconds);
    return outcome;
}

QVariant SyncMergeEngine::normaliseStatus(const QVariant &value)
{
    const QString lowered = textOf(value).trimmed().toLower();
    if (lowered == u"canceled"_s || lowered == u"cancelled"_s)
        return u"cancelled"_s;
    if (lowered == u"partially_paid"_s || lowered == u"partiallypaid"_s)
        return u"partiallyPaid"_s;
    return value;
}

std::optional<QVariant> SyncMergeEngine::_resolveFieldAlias(
    const QString &column, const QVariantMap &record)
{
    static const QHash<QString, QString> renamed {
        { u"pincode"_s, u"postal_code"_s },
        { u"monthly_rent"_s, u"default_rent"_s },
        { u"terms_text"_s, u"terms_and_conditions"_s },
        { u"rent_increase_pct"_s, u"rent_increase_percentage"_s },
        { u"rent_increase_interval"_s, u"rent_increase_interval_months"_s },
        { u"total_amount"_s, u"amount"_s },
        { u"base_amount"_s, u"amount"_s },
        { u"prev_reading"_s, u"meter_previous_reading"_s },
        { u"curr_reading"_s, u"meter_current_reading"_s },
        { u"units_consumed"_s, u"meter_units_consumed"_s },
        { u"rate_per_unit"_s, u"meter_rate_per_unit"_s },
        { u"emergency_name"_s, u"emergency_contact_name"_s },
        { u"emergency_phone"_s, u"emergency_contact_phone"_s },
        { u"full_name"_s, u"name"_s },
    };
    const auto rename = renamed.constFind(column);
    if (rename != renamed.constEnd())
        return field(record, *rename);

    if (column == u"remaining_amount"_s) {
        const QString status = loweredStatus(record);
        if (status == u"cancelled"_s || status == u"canceled"_s || status == u"waived"_s)
            return QVariant(0.0);
        return field(record, u"amount"_s);
    }
    if (column == u"paid_amount"_s)
        return QVariant(qlonglong(0));
    if (column == u"notes"_s) {
        if (std::optional<QVariant> description = field(record, u"description"_s))
            return description;
        return field(record, u"remarks"_s);
    }
    if (column == u"is_reversed"_s) {
        const QString status = exactStatus(record);
        return QVariant(qlonglong(status == u"cancelled"_s || status == u"reversed"_s ? 1 : 0));
    }
    if (column == u"is_archived"_s) {
        const bool archived
            = exactStatus(record) == u"archived"_s || field(record, u"deleted_at"_s).has_value();
        return QVariant(qlonglong(archived ? 1 : 0));
    }
    if (column == u"billing_type"_s) {
        if (field(record, u"billing_type_id"_s))
            return QVariant(u"rent"_s);
        return std::nullopt;
    }
    if (column == u"payment_frequency"_s)
        return QVariant(u"monthly"_s);
    if (column == u"deposit_status"_s)
        return QVariant(u"received"_s);
    return std::nullopt;
}

std::optional<QVariant> SyncMergeEngine::_resolveNotNullFallback(
    const QString &column, const QVariantMap &record, const QDateTime &now)
{
    static const QHash<QString, QVariant> fixed {
        { u"pincode"_s, u"000000"_s },
        { u"full_name"_s, u"Tenant"_s },
        { u"phone"_s, u"0000000000"_s },
        { u"email"_s, QStringLiteral(TOLVEX_SYNC_PLACEHOLDER_EMAIL) },
        { u"id_type"_s, u"other"_s },
        { u"total_amount"_s, 0.0 },
        { u"remaining_amount"_s, 0.0 },
        { u"monthly_rent"_s, 0.0 },
        { u"base_amount"_s, 0.0 },
        { u"cost"_s, 0.0 },
        { u"billing_type"_s, u"rent"_s },
        { u"default_interval"_s, u"monthly"_s },
        { u"costing_interval"_s, u"monthly"_s },
        { u"is_active"_s, qlonglong(1) },
        { u"service_name"_s, u"Service"_s },
    };
    const auto value = fixed.constFind(column);
    if (value != fixed.constEnd())
        return *value;
    if (column == u"status"_s) {
        const bool isBill = field(record, u"billing_type"_s) || field(record, u"billing_period"_s);
        return QVariant(isBill ? u"due"_s : u"active"_s);
    }
    if (column == u"start_date"_s || column == u"end_date"_s || column == u"due_date"_s
        || column == u"payment_date"_s)
        return QVariant(AppDateUtils::toIsoDateTime(now).left(10));
    if (column == u"created_at"_s || column == u"updated_at"_s)
        return QVariant(AppDateUtils::toIsoDateTime(now));
    return std::nullopt;
}

QVariant SyncMergeEngine::convertForColumn(const QVariant &value, const QString &declaredType)
{
    const bool isBool = value.typeId() == QMetaType::Bool;
    if (declaredType.contains(u"INT"_s)) {
        if (isBool)
            return qlonglong(value.toBool() ? 1 : 0);
        if (isNumber(value)) {
            const double number = value.toDouble();
            return std::isfinite(number) ? qlonglong(std::trunc(number)) : qlonglong(0);
        }
        bool ok = false;
        const QString text = textOf(value).trimmed();
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        // "3.0" or "2.7": the whole part, as a number sent as such would give.
        const double number = text.toDouble(&ok);
        return ok && std::isfinite(number) ? qlonglong(std::trunc(number)) : qlonglong(0);
    }
    static const char *const realTypes[] = { "REAL", "NUM", "DECIMAL", "FLOAT", "DOUBLE" };
    for (const char *real : realTypes) {
        if (!declaredType.contains(QLatin1String(real)))
            continue;
        if (isNumber(value) && !isBool)
            return value.toDouble();
        bool ok = false;
        const double number = textOf(value).trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? number : 0.0;
    }
    return textOf(value);
}
