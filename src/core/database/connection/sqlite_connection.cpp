/*
 * Runs SQL requests on one SQLite connection and turns SQLite's results and errors into Qt values
 * and exceptions. A request takes a Lease, which finds or prepares a Statement through _acquire,
 * binds the values, steps through the rows and gives the statement back when the scope ends, also
 * when something throws. Prepared statements are kept by their SQL text, and the marks for use and
 * age decide which may be reused or evicted. SqlRow reads the row the statement currently stands
 * on, so its values have to be taken before the next step. Writes also feed the list of written
 * tables through SQLite's update hook, and stamp() gathers counters by which a change of the
 * database can be noticed.
 */
#include "core/database/connection/sqlite_connection.h"

#include "core/database/connection/database_error.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace {

// Must run right after the failing call: SQLite keeps only the latest error on the handle, and the
// next call may replace it. Without a handle, only the general text for the code is available.
[[noreturn]] void fail(sqlite3 *db, int code, const QString &sql = {})
{
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    if (db && extended == DatabaseError::kFileMoved)
        throw DatabaseError::fileMoved(QString::fromUtf8(sqlite3_db_filename(db, "main")));
    const QString message
        = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    // The handle can hold no error (0) although the call returned one; the returned code is then
    // used.
    throw DatabaseError(extended ? extended : code, message, sql);
}

// Decides whether what prepare left over holds more SQL. After "SELECT 1; \n" only blanks remain
// and it passes; a trailing comment counts as more text.
bool isBlank(const char *text)
{
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\n' && *text != '\t' && *text != '\r' && *text != ';')
            return false;
    }
    return true;
}

} // namespace

// Owns one prepared statement from prepare to finalise. Each run goes bind, step until false, then
// reset; column names may only be taken after the first step.
class SqliteConnection::Statement
{
public:
    Statement(sqlite3 *db, const QString &sql)
        : _db(db)
        , _sql(sql)
    {
        const QByteArray text = sql.toUtf8();
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v3(
            db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &_stmt, &tail);
        if (rc != SQLITE_OK)
            fail(db, rc, sql);
        // SQLite reports success but gives no statement when the text is empty or only a comment.
        if (!_stmt)
            throw DatabaseError(DatabaseError::kMisuse, QStringLiteral("Empty statement"), sql);
        // One request is one statement: a second one would silently be ignored by prepare.
        if (tail && !isBlank(tail)) {
            // The destructor does not run when a constructor throws, so the statement is finalised
            // by hand here.
            sqlite3_finalize(_stmt);
            _stmt = nullptr;
            throw DatabaseError(DatabaseError::kMisuse,
                QStringLiteral("Only one statement per request is allowed"), sql);
        }
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(const QVariantList &values)
    {
        // This is the highest parameter index, not the number of markers: "?5" alone asks for five
        // values, and ":a" used twice asks for one.
        const int count = sqlite3_bind_parameter_count(_stmt);
        if (count != values.size()) {
            throw DatabaseError(DatabaseError::kMisuse,
                QStringLiteral("The statement takes %1 values, %2 were given")
                    .arg(count)
                    .arg(values.size()),
                _sql);
        }
        // SQLite numbers parameters from 1, the list from 0.
        for (int i = 0; i < count; ++i)
            bindOne(i + 1, values.at(i));
    }

    // Walks the statement's parameters, not the map, so a missing value throws while a surplus
    // entry in the map is ignored.
    void bind(const QVariantMap &values)
    {
        const int count = sqlite3_bind_parameter_count(_stmt);
        for (int i = 1; i <= count; ++i) {
            const char *name = sqlite3_bind_parameter_name(_stmt, i);
            // A plain "?" has no name, and a numbered one such as "?2" is named with its question
            // mark; neither can be looked up in the map.
            if (!name || !*name || *name == '?') {
                throw DatabaseError(DatabaseError::kMisuse,
                    QStringLiteral("Named values need named parameters"), _sql);
            }
            // The name comes with its prefix, which the map's keys leave out: ":id", "@id" and
            // "$id" all look for "id".
            const QString key = QString::fromUtf8(name + 1);
            const auto it = values.constFind(key);
            if (it == values.constEnd()) {
                throw DatabaseError(DatabaseError::kMisuse,
                    QStringLiteral("No value given for parameter %1").arg(key), _sql);
            }
            bindOne(i, it.value());
        }
    }

    // Steps once; true while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // An error while stepping leaves through an exception, so a false result means the run
        // finished.
        fail(_db, rc, _sql);
    }

    // The result columns of this run; read again on every run, since a change of the schema
    // re-prepares the statement and may change what "*" stands for.
    const QStringList &columnNames()
    {
        const int columns = sqlite3_column_count(_stmt);
        _names.clear();
        _names.reserve(columns);
        for (int i = 0; i < columns; ++i)
            _names << QString::fromUtf8(sqlite3_column_name(_stmt, i));
        return _names;
    }

    // The row as a map; the keys share the column names' text.
    QVariantMap row() const
    {
        QVariantMap map;
        const SqlRow current(_stmt, _names);
        // When two columns share a name, the later one replaces the earlier: for columns id, id
        // with values 1 and 2, the map holds a single id of 2.
        for (int i = 0; i < _names.size(); ++i)
            map.insert(_names.at(i), current.value(i));
        return map;
    }

    // SQLite counts BEGIN and COMMIT as read-only, but BEGIN IMMEDIATE as a write. Callers use
    // this to decide on the check for a moved file and on the change count.
    bool readOnly() const { return sqlite3_stmt_readonly(_stmt) != 0; }
    sqlite3_stmt *handle() const { return _stmt; }

    // Ready for the next run: no row pending (so no read snapshot is held) and no value kept.
    void reset()
    {
        // The code returned here repeats the error of the last step, which step() has already
        // thrown, so it is dropped.
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }

    // True while a Lease holds this kept statement; it is then neither handed out again nor
    // evicted.
    bool inUse = false;
    // Value of the connection's _uses counter when last acquired; the smallest is the longest
    // unused.
    quint64 lastUse = 0;

private:
    void bindOne(int index, const QVariant &value)
    {
        int rc = SQLITE_OK;
        // Tested before the type, since a null variant can still carry one, such as int, and would
        // otherwise be stored as that type's default value.
        if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(_stmt, index);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
                // SQLite has no boolean type, so true is stored as 1 and SqlRow::value gives it
                // back as a qint64.
                rc = sqlite3_bind_int64(_stmt, index, value.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                rc = sqlite3_bind_int64(_stmt, index, value.toLongLong());
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                // SQLite integers are signed 64-bit, so the bits are kept and not the number:
                // 18446744073709551615 is stored as -1.
                rc = sqlite3_bind_int64(_stmt, index, qint64(value.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(_stmt, index, value.toDouble());
                break;
            case QMetaType::QString: {
                const QByteArray text = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy during the call; `text` is gone
                // by the time the statement steps.
                rc = sqlite3_bind_text(
                    _stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob(
                    _stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                // Dates and other types have more than one text form; the caller picks one.
                throw DatabaseError(DatabaseError::kMisuse,
                    QStringLiteral("Cannot store a value of type %1 (parameter %2)")
                        .arg(QString::fromLatin1(value.typeName()))
                        .arg(index),
                    _sql);
            }
        }
        if (rc != SQLITE_OK)
            fail(_db, rc, _sql);
    }

    sqlite3 *_db;
    QString _sql;
    sqlite3_stmt *_stmt = nullptr;
    QStringList _names;
};

// The statement of one request: a kept one when it is free, else one made for this request.
// Either way it is reset (or finalised) when the request ends, also on an error.
class SqliteConnection::Lease
{
public:
    Lease(SqliteConnection &connection, const QString &sql)
        : _connection(connection)
        , _statement(connection._acquire(sql, _own))
    { }
    ~Lease()
    {
        // A statement made for this request alone is finalised when _own is destroyed; only a kept
        // one goes back to the cache.
        if (!_own)
            _connection._release(_statement);
    }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;

    Statement *operator->() const { return _statement; }
    Statement &operator*() const { return *_statement; }

private:
    SqliteConnection &_connection;
    // Declared before _statement because members are initialised in this order: _acquire writes
    // into _own while _statement is being initialised.
    std::unique_ptr<Statement> _own;
    Statement *_statement;
};

// Starts the search just after the column found last, so reading columns in their select order
// matches at the first comparison. With a, b, c: finding b sets _next to 2, c is then found at
// once and _next wraps to 0, ready for the next row. A name that is not found leaves _next as it
// was.
int SqlRow::indexOf(const QString &column) const
{
    const int count = int(_names.size());
    for (int n = 0; n < count; ++n) {
        const int i = (_next + n) % count;
        if (_names.at(i) == column) {
            _next = i + 1 < count ? i + 1 : 0;
            return i;
        }
    }
    return -1;
}

// The type is asked for before any value is read, because SQLite's column functions may convert
// the value in place and leave the type undefined. NULL becomes an invalid QVariant.
QVariant SqlRow::value(int i) const
{
    switch (sqlite3_column_type(_statement, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(_statement, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(_statement, i));
    case SQLITE_TEXT:
        return QVariant(text(i));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(_statement, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(_statement, i)));
    }
    default:
        return QVariant();
    }
}

// An unknown column and a NULL value both give an invalid QVariant; indexOf tells them apart.
QVariant SqlRow::value(const QString &column) const
{
    const int i = indexOf(column);
    return i < 0 ? QVariant() : value(i);
}

bool SqlRow::isNull(int i) const
{
    return sqlite3_column_type(_statement, i) == SQLITE_NULL;
}

SqlRow::Kind SqlRow::kind(int i) const
{
    switch (sqlite3_column_type(_statement, i)) {
    case SQLITE_INTEGER:
        return Kind::integer;
    case SQLITE_FLOAT:
        return Kind::real;
    case SQLITE_TEXT:
        return Kind::text;
    case SQLITE_BLOB:
        return Kind::blob;
    default:
        return Kind::null;
    }
}

// SQLite converts when the stored type differs: NULL gives 0 and the text "12abc" gives 12. Use
// isNull or kind first where that matters.
qint64 SqlRow::integer(int i) const
{
    return sqlite3_column_int64(_statement, i);
}

double SqlRow::real(int i) const
{
    return sqlite3_column_double(_statement, i);
}

QByteArray SqlRow::bytes(int i) const
{
    // Text is asked for as text, so it comes as UTF-8 whatever the file's encoding.
    const char *data = kind(i) == Kind::text
        ? reinterpret_cast<const char *>(sqlite3_column_text(_statement, i))
        : static_cast<const char *>(sqlite3_column_blob(_statement, i));
    // The length is asked for after the pointer, as fetching the text may convert it and change
    // its byte count. NULL and a zero-length blob give a null pointer, hence an empty array.
    return data ? QByteArray(data, sqlite3_column_bytes(_statement, i)) : QByteArray();
}

QString SqlRow::text(int i) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_statement, i));
    // The explicit length keeps text that contains a zero character whole. NULL gives a null
    // QString.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(_statement, i)) : QString();
}

SqliteConnection::SqliteConnection(const QString &path, Open mode)
    : _path(path)
{
    const QByteArray file = path.toUtf8();
    const int create = mode == Open::createWhenMissing ? SQLITE_OPEN_CREATE : 0;
    // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking for this connection, so two threads must
    // not use it at the same time.
    const int rc = sqlite3_open_v2(
        file.constData(), &_db, SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // Extended result codes are not switched on yet, so the precise code has to be asked for.
        // SQLite usually hands out a handle even when opening fails; its message must be read
        // before the close below.
        const int extended = _db ? sqlite3_extended_errcode(_db) : rc;
        const QString message = QStringLiteral("%1: %2").arg(
            _db ? QString::fromUtf8(sqlite3_errmsg(_db)) : QString::fromUtf8(sqlite3_errstr(rc)),
            path);
        sqlite3_close_v2(_db);
        _db = nullptr;
        throw DatabaseError(extended, message);
    }
    sqlite3_extended_result_codes(_db, 1);
    // SQLite keeps this object's address for the hook, so the object must stay where it is while
    // the connection is open.
    sqlite3_update_hook(_db, &SqliteConnection::_onRowChanged, this);
    static std::atomic<quint64> opened { 0 };
    // Numbers connections from 1 across the whole process; atomic because connections may be
    // opened on several threads.
    _serial = ++opened;
}

SqliteConnection::~SqliteConnection()
{
    // Every statement goes first, or closing would leave the file open until they did.
    _cache.clear();
    sqlite3_close_v2(_db);
}

// Returns a statement marked as in use, either from the cache or, through `uncached`, owned by the
// caller. The cache matches the exact text, so a difference in spacing makes another entry.
SqliteConnection::Statement *SqliteConnection::_acquire(
    const QString &sql, std::unique_ptr<Statement> &uncached)
{
    ++_uses;
    if (const auto it = _cache.find(sql); it != _cache.end()) {
        Statement *kept = it->second.get();
        if (!kept->inUse) {
            kept->inUse = true;
            kept->lastUse = _uses;
            return kept;
        }
        // The same text runs inside a visit of its own rows: that one needs a statement of its
        // own.
        uncached = std::make_unique<Statement>(_db, sql);
        return uncached.get();
    }
    // Prepared before anything is evicted: invalid SQL throws here and leaves the cache as it was.
    auto made = std::make_unique<Statement>(_db, sql);
    if (_cache.size() >= kStatementCacheSize) {
        auto oldest = _cache.end();
        // Looks for the free statement with the smallest lastUse. With 3 (in use), 5 and 9, the
        // one at 5 goes. If all are in use none is evicted, and the cache grows past its limit for
        // now.
        for (auto it = _cache.begin(); it != _cache.end(); ++it) {
            if (!it->second->inUse
                && (oldest == _cache.end() || it->second->lastUse < oldest->second->lastUse))
                oldest = it;
        }
        if (oldest != _cache.end())
            _cache.erase(oldest);
    }
    Statement *kept = made.get();
    kept->inUse = true;
    kept->lastUse = _uses;
    // The statement itself stays in place on the heap when its owner moves into the map, so `kept`
    // remains valid.
    _cache.emplace(sql, std::move(made));
    return kept;
}

void SqliteConnection::_release(Statement *statement)
{
    // Reset comes before the mark is cleared, so a statement that is free never holds a pending
    // row or old values.
    statement->reset();
    statement->inUse = false;
}

template<typename Values>
QList<QVariantMap> SqliteConnection::_query(const QString &sql, const Values &values)
{
    Lease statement(*this, sql);
    statement->bind(values);
    if (!statement->readOnly() && !inTransaction())
        refuseIfMoved();
    QList<QVariantMap> rows;
    if (!statement->step())
        return rows;
    // Taken after the first step, since that step may re-prepare the statement after a schema
    // change and alter its columns.
    statement->columnNames();
    do
        rows.append(statement->row());
    while (statement->step());
    return rows;
}

template<typename Values>
qint64 SqliteConnection::_execute(const QString &sql, const Values &values)
{
    Lease statement(*this, sql);
    statement->bind(values);
    // A write on its own commits as it steps: asked before it, as a transaction asks before
    // its commit.
    if (!statement->readOnly() && !inTransaction())
        refuseIfMoved();
    // The total also counts rows changed by triggers, so it serves only to tell whether anything
    // changed. If an insert of 3 rows fires a trigger that writes 2, the total rises by 5 and the
    // result is 3.
    const sqlite3_int64 before = sqlite3_total_changes64(_db);
    while (statement->step()) { }
    // sqlite3_changes keeps the count of the last data change, so a DDL or PRAGMA would
    // otherwise report the count of an earlier statement.
    if (statement->readOnly() || sqlite3_total_changes64(_db) == before)
        return 0;
    return sqlite3_changes64(_db);
}

bool SqliteConnection::exists(const QString &sql, const QVariantList &values)
{
    Lease statement(*this, sql);
    statement->bind(values);
    // Stops at the first row; the Lease then resets the statement, so the remaining rows are never
    // computed.
    return statement->step();
}

// The row passed to `visit` reads straight from the statement and is valid only during that call.
// The visitor may run further requests, even the same SQL, and an exception from it ends the loop
// and still releases the statement.
void SqliteConnection::forEachRow(const QString &sql, const QVariantList &values,
    const std::function<void(const SqlRow &)> &visit)
{
    Lease statement(*this, sql);
    statement->bind(values);
    if (!statement->step())
        return;
    const SqlRow row(statement->handle(), statement->columnNames());
    do
        visit(row);
    while (statement->step());
}

QList<QVariantMap> SqliteConnection::query(const QString &sql, const QVariantList &values)
{
    return _query(sql, values);
}

QList<QVariantMap> SqliteConnection::query(const QString &sql, const QVariantMap &values)
{
    return _query(sql, values);
}

qint64 SqliteConnection::execute(const QString &sql, const QVariantList &values)
{
    return _execute(sql, values);
}

qint64 SqliteConnection::execute(const QString &sql, const QVariantMap &values)
{
    return _execute(sql, values);
}

// 0 until this connection has inserted a row.
qint64 SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(_db);
}

// Asked of SQLite and not tracked here, because some errors, such as a full disk, can roll a
// transaction back on their own.
bool SqliteConnection::inTransaction() const
{
    return sqlite3_get_autocommit(_db) == 0;
}

bool SqliteConnection::hasMoved() const
{
    int moved = 0;
    // A file layer that cannot tell (an in-memory database) answers other than SQLITE_OK.
    if (sqlite3_file_control(_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

void SqliteConnection::refuseIfMoved() const
{
    if (hasMoved())
        throw DatabaseError::fileMoved(_path);
}

// Combines counters that cover different changes: the change total rises with this connection's
// own row changes, data_version moves when another connection commits, and schema_version when the
// schema changes. The serial keeps apart connections whose counters happen to be equal.
DatabaseStamp SqliteConnection::stamp()
{
    static const QString dataVersion = QStringLiteral("PRAGMA data_version");
    static const QString schemaVersion = QStringLiteral("PRAGMA schema_version");
    DatabaseStamp now;
    now.connection = _serial;
#if SQLITE_VERSION_NUMBER >= 3037000
    now.changes = sqlite3_total_changes64(_db);
#else
    now.changes = sqlite3_total_changes(_db);
#endif
    forEachRow(dataVersion, {},
        [&now](const SqlRow &row) { now.dataVersion = row.value(0).toLongLong(); });
    forEachRow(schemaVersion, {},
        [&now](const SqlRow &row) { now.schemaVersion = row.value(0).toLongLong(); });
    return now;
}

// SQLite calls this in the middle of a step, once per changed row, so it must not use the
// connection for SQL.
void SqliteConnection::_onRowChanged(void *self, int, const char *database, const char *table, qint64)
{
    // Only the main file: a temporary table's rows are nobody else's.
    if (std::strcmp(database, "main") != 0)
        return;
    auto &connection = *static_cast<SqliteConnection *>(self);
    // Counts each reported row, including those whose table is already listed.
    ++connection._reported;
    auto &written = connection._writtenTables;
    // A statement writes row after row of one table: the last one named is the usual match.
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        if (*it == table)
            return;
    }
    // Copies the name, as SQLite's pointer is only good during the call.
    written.emplace_back(table);
}

// Hands over the tables in the order they were first written and empties the list, so a second
// call without a write between gives nothing.
std::vector<QString> SqliteConnection::takeWrittenTables()
{
    std::vector<QString> tables;
    tables.reserve(_writtenTables.size());
    for (const std::string &table : _writtenTables)
        tables.push_back(QString::fromUtf8(table.data(), qsizetype(table.size())));
    _writtenTables.clear();
    return tables;
}
