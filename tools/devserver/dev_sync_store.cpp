/*
 * Keeps two views of each account's records in SQLite: sync_log, a numbered history that pulls
 * page through, and sync_records, the latest state of each record. A push is checked as a whole,
 * then runs in one transaction where upserts and deletions both end in _append(), which writes the
 * two tables together. A pull reads the log after a cursor and merges repeated entries for the
 * same record. The sequence number is the cursor, counted separately for each account. open() must
 * come before any call that reads or writes records.
 */
#include "devserver/dev_sync_store.h"

#include "devserver/dev_sqlite.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace DevServer {

namespace {

using Sqlite::Statement;

QString encode(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject decode(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Only a missing or null deleted_at means a live record; an empty string, 0 or false still marks a
// deletion.
bool isDeletion(const QJsonObject &record)
{
    const QJsonValue deletedAt = record.value(QLatin1String("deleted_at"));
    return !deletedAt.isUndefined() && !deletedAt.isNull();
}

// What the application's schema removes (or unlinks) along with a deleted record.
struct Dependent
{
    const char *parent;
    const char *child;
    const char *column;
    bool unlink; // ON DELETE SET NULL instead of CASCADE
};

// Each child stands later than its parent in tables(), so the recursion in _delete() ends. The
// order of rows matters as well: for a property, its buildings go before its remaining units.
constexpr Dependent dependents[] = {
    { "properties", "buildings", "property_id", false },
    { "properties", "units", "property_id", false },
    { "buildings", "units", "building_id", true },
    { "units", "unit_services", "unit_id", false },
    { "tenancy_agreements", "rental_terms", "agreement_id", false },
};

// Rolls back unless commit() succeeded, so an exception anywhere in a push undoes all its writes.
class Transaction
{
public:
    explicit Transaction(sqlite3 *db)
        : _db(db)
    {
        // IMMEDIATE takes the write lock at once, so no other connection can write between reading
        // the highest sequence number and inserting the next one.
        Sqlite::exec(db, "BEGIN IMMEDIATE", "sync store");
    }
    ~Transaction()
    {
        // Calls SQLite directly and ignores the result, because Sqlite::exec() throws and a
        // destructor may run while another exception is in flight.
        if (!_done)
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        Sqlite::exec(_db, "COMMIT", "sync store");
        _done = true;
    }

private:
    sqlite3 *_db;
    bool _done = false;
};

} // namespace

SyncStore::SyncStore(QString databasePath)
    : _path(std::move(databasePath))
{ }

SyncStore::~SyncStore()
{
    if (_db)
        sqlite3_close(_db);
}

// Doubles as the list of accepted table names and as the write order, parents before children. A
// new table must be placed after those it refers to.
const QList<QString> &SyncStore::tables()
{
    static const QList<QString> names { QStringLiteral("properties"), QStringLiteral("buildings"),
        QStringLiteral("custom_services"), QStringLiteral("units"), QStringLiteral("unit_services"),
        QStringLiteral("tenants"), QStringLiteral("tenancy_agreements"),
        QStringLiteral("rental_terms"), QStringLiteral("utility_configs"), QStringLiteral("bills"),
        QStringLiteral("payments") };
    return names;
}

void SyncStore::open()
{
    _db = Sqlite::open(_path, "sync store");
    // IF NOT EXISTS lets an existing file be reopened with its records and cursors intact. The seq
    // in sync_records is that of the record's newest log entry.
    Sqlite::exec(_db,
        "CREATE TABLE IF NOT EXISTS sync_records ("
        " account_id INTEGER NOT NULL, table_name TEXT NOT NULL, record_id TEXT NOT NULL,"
        " deleted INTEGER NOT NULL, record TEXT NOT NULL, seq INTEGER NOT NULL,"
        " PRIMARY KEY (account_id, table_name, record_id));"
        "CREATE TABLE IF NOT EXISTS sync_log ("
        " account_id INTEGER NOT NULL, seq INTEGER NOT NULL, table_name TEXT NOT NULL,"
        " record_id TEXT NOT NULL, deleted INTEGER NOT NULL, record TEXT NOT NULL,"
        " PRIMARY KEY (account_id, seq));",
        "sync store");
}

// An account without log entries has cursor 0, so its first entry gets number 1.
qint64 SyncStore::cursor(qint64 accountId) const
{
    Statement select(
        _db, "SELECT COALESCE(MAX(seq), 0) FROM sync_log WHERE account_id = ?", { accountId });
    return select.step() ? select.integer(0) : 0;
}

SyncStore::PushOutcome SyncStore::push(qint64 accountId, const QJsonObject &changes)
{
    // All tables and records are checked before anything is written, so one bad id refuses the
    // whole push.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (!tables().contains(it.key()))
            throw InvalidPush(("Unknown table: " + it.key()).toStdString());
        if (!it.value().isArray())
            throw InvalidPush(("The records of " + it.key() + " must be a list.").toStdString());
        for (const QJsonValue &record : it.value().toArray()) {
            const QJsonValue id = record.toObject().value(QLatin1String("id"));
            if (!record.isObject() || !id.isString() || id.toString().isEmpty())
                throw InvalidPush(
                    ("Every record of " + it.key() + " needs a text id.").toStdString());
        }
    }

    PushOutcome outcome;
    Transaction tx(_db);
    // Parents before children, then deletions children first: the log keeps an order in which
    // every page can be applied under the application's foreign keys.
    for (const QString &table : tables()) {
        const QJsonArray records = changes.value(table).toArray();
        if (!records.isEmpty())
            outcome.received.append({ table, int(records.size()) });
        // If one push holds both a live row and a deletion for the same id, the deletion wins
        // whatever their order in the list, as it runs in the second pass.
        for (const QJsonValue &value : records) {
            if (!isDeletion(value.toObject()))
                _upsert(accountId, table, value.toObject());
        }
    }
    for (auto table = tables().crbegin(); table != tables().crend(); ++table) {
        for (const QJsonValue &value : changes.value(*table).toArray()) {
            const QJsonObject record = value.toObject();
            if (isDeletion(record)) {
                const QJsonValue at = record.value(QLatin1String("deleted_at"));
                // The time is stored as text in either form: the number 1700000000 becomes
                // "1700000000", without decimals or an exponent.
                _delete(accountId, *table, record.value(QLatin1String("id")).toString(),
                    at.isString() ? at.toString() : QString::number(at.toDouble(), 'f', 0));
            }
        }
    }
    tx.commit();
    outcome.serverCursor = cursor(accountId);
    return outcome;
}

void SyncStore::_upsert(qint64 accountId, const QString &table, const QJsonObject &record)
{
    const QString id = record.value(QLatin1String("id")).toString();
    QJsonObject merged = record;
    // Only a live row is merged into. A record that was deleted before starts afresh from the
    // pushed fields alone.
    Statement current(_db,
        "SELECT record FROM sync_records WHERE account_id = ? AND table_name = ? AND "
        "record_id = ? AND deleted = 0",
        { accountId, table, id });
    if (current.step()) {
        // A push carries whole rows; a partial one keeps what it leaves out.
        merged = decode(current.text(0));
        // Stored {id: a, name: X, rent: 5} and pushed {id: a, rent: 7} give {id: a, name: X, rent:
        // 7}. A field sent as null overwrites the stored value; only an absent one is kept.
        for (auto it = record.begin(); it != record.end(); ++it)
            merged.insert(it.key(), it.value());
    }
    _append(accountId, table, id, false, merged);
}

// Logs the dependents first and the record last. For a property with one building and one unit in
// it, the entries are the unit with a null building_id, the building's tombstone, the unit's
// tombstone and the property's tombstone.
void SyncStore::_delete(
    qint64 accountId, const QString &table, const QString &id, const QString &at)
{
    for (const Dependent &dependent : dependents) {
        if (table != QLatin1String(dependent.parent))
            continue;
        // The children are collected and the select is finished before any is changed, because the
        // calls below write to the same table it reads.
        QList<std::pair<QString, QJsonObject>> children;
        {
            Statement select(_db,
                "SELECT record_id, record FROM sync_records WHERE account_id = ? AND table_name = "
                "? AND deleted = 0 AND json_extract(record, '$.' || ?) = ?",
                { accountId, QLatin1String(dependent.child), QLatin1String(dependent.column), id });
            while (select.step())
                children.append({ select.text(0), decode(select.text(1)) });
        }
        for (const auto &[childId, child] : children) {
            if (dependent.unlink) {
                QJsonObject unlinked = child;
                unlinked.insert(QLatin1String(dependent.column), QJsonValue::Null);
                _append(accountId, QLatin1String(dependent.child), childId, false, unlinked);
            } else {
                _delete(accountId, QLatin1String(dependent.child), childId, at);
            }
        }
    }
    // An unknown or already deleted record adds no entry, so repeating a deletion does not move
    // the cursor for that record.
    Statement live(_db,
        "SELECT 1 FROM sync_records WHERE account_id = ? AND table_name = ? AND record_id = ? "
        "AND deleted = 0",
        { accountId, table, id });
    if (!live.step())
        return;
    const QJsonObject tombstone { { QStringLiteral("id"), id },
        { QStringLiteral("deleted_at"), at } };
    _append(accountId, table, id, true, tombstone);
}

// Must run inside the push transaction: the number is read and then used, and the log and the
// current state have to change together. A failing insert throws from step() and the whole push
// rolls back.
void SyncStore::_append(qint64 accountId, const QString &table, const QString &id, bool deleted,
    const QJsonObject &snapshot)
{
    const qint64 seq = cursor(accountId) + 1;
    const QString text = encode(snapshot);
    const qint64 flag = deleted ? 1 : 0;
    Statement log(_db,
        "INSERT INTO sync_log (account_id, seq, table_name, record_id, deleted, record) VALUES "
        "(?, ?, ?, ?, ?, ?)",
        { accountId, seq, table, id, flag, text });
    log.step();
    Statement current(_db,
        "INSERT OR REPLACE INTO sync_records (account_id, table_name, record_id, deleted, "
        "record, seq) VALUES (?, ?, ?, ?, ?, ?)",
        { accountId, table, id, flag, text, seq });
    current.step();
}

// The cursor is exclusive and the limit counts log entries, so passing the returned toCursor to
// the next pull continues without gaps or repeats.
SyncStore::PullPage SyncStore::pull(qint64 accountId, qint64 fromCursor, int limit) const
{
    struct Entry
    {
        qint64 seq;
        QString table;
        QString id;
        QJsonObject record;
    };
    QList<Entry> entries;
    {
        Statement select(_db,
            "SELECT seq, table_name, record_id, record FROM sync_log WHERE account_id = ? AND "
            "seq > ? ORDER BY seq LIMIT ?",
            { accountId, fromCursor, qint64(limit) });
        while (select.step())
            entries.append(
                { select.integer(0), select.text(1), select.text(2), decode(select.text(3)) });
    }
    // Later inserts overwrite earlier ones, leaving the index of each record's last entry in this
    // page. If entries 1 and 3 are the same building, only entry 3 is sent. The newline cannot
    // blur the key, since accepted table names contain none.
    QHash<QString, qsizetype> latest;
    for (qsizetype i = 0; i < entries.size(); ++i)
        latest.insert(entries.at(i).table + QLatin1Char('\n') + entries.at(i).id, i);
    QHash<QString, QJsonArray> byTable;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        if (latest.value(entry.table + QLatin1Char('\n') + entry.id) == i)
            byTable[entry.table].append(entry.record);
    }

    PullPage page;
    for (auto it = byTable.cbegin(); it != byTable.cend(); ++it)
        page.updates.insert(it.key(), it.value());
    page.entryCount = int(entries.size());
    // Taken from the last entry read, even if merging dropped others. An empty page returns the
    // caller's own cursor, so a client that is up to date stays where it is.
    page.toCursor = entries.isEmpty() ? fromCursor : entries.last().seq;
    page.serverCursor = cursor(accountId);
    // With entries up to 5 and a limit of 3 from cursor 0, toCursor is 3 and more remain; the next
    // page ends at 5 and clears the flag.
    page.hasMore = page.toCursor < page.serverCursor;
    return page;
}

// Also returns deleted records, as their tombstone of id and deleted_at; only an id that was not
// stored for this account and table gives nullopt.
std::optional<QJsonObject> SyncStore::record(
    qint64 accountId, const QString &table, const QString &id) const
{
    Statement select(_db,
        "SELECT record FROM sync_records WHERE account_id = ? AND table_name = ? AND record_id = ?",
        { accountId, table, id });
    if (!select.step())
        return std::nullopt;
    return decode(select.text(0));
}

// Tombstones stay in sync_records, so the count has to filter them out.
int SyncStore::liveCount(qint64 accountId, const QString &table) const
{
    Statement select(_db,
        "SELECT COUNT(*) FROM sync_records WHERE account_id = ? AND table_name = ? AND deleted = 0",
        { accountId, table });
    return select.step() ? int(select.integer(0)) : 0;
}

} // namespace DevServer
