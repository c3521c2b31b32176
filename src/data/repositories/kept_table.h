#pragma once

#include "data/repositories/sql_rows.h"

#include <QMutex>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace SqlRows {

// A column of a list's ORDER BY. Rows the columns tie are put in the order of their rowids
// (see KeptOrder), so the order never rests on the plan SQLite picks.
struct SortColumn
{
    QString name;
    bool descending = false;
};

// Where a row stands in a list's order: its rowid, and where its sort columns' stored values
// are written among the list's key bytes (the keys of a list share one buffer, so a list of many
// rows costs no allocation per row).
struct SortKey
{
    qint64 rowid = 0;
    qsizetype offset = 0;
    qsizetype size = 0;
};

// The statements and the order of a kept table (see KeptTable), without its records.
class KeptOrder
{
public:
    // `where`, when given, keeps only the rows it holds for (our own condition, no values).
    // Rows the columns tie come in the order of their rowids, the newest first when asked.
    KeptOrder(QString table, QString where, QList<SortColumn> order, bool newestFirst = false);

    const QString &table() const { return _table; }
    // Every row, in order, each followed by its rowid in the last column.
    const QString &selectAll() const { return _selectAll; }
    // The one row with the rowid bound, when the condition holds for it.
    const QString &selectRow() const { return _selectRow; }
    const QString &count() const { return _count; }

    // Where the statement's sort columns are among its columns.
    QList<int> sortColumnsOf(const SqlRow &row) const;
    // The row's key, its values written at the end of `bytes`.
    SortKey keyOf(const SqlRow &row, const QList<int> &columns, QByteArray &bytes) const;
    // The same key with its values copied to the end of `to`.
    static SortKey copied(const SortKey &key, const QByteArray &from, QByteArray &to);
    // Whether `a` (its values in `aBytes`) comes before `b` in the list, as the ORDER BY puts
    // them.
    bool before(const SortKey &a, const QByteArray &aBytes, const SortKey &b,
        const QByteArray &bBytes) const;

    // Where the file and the table stand: kept rows are current while this stays the same.
    struct Mark
    {
        quint64 connection = 0;
        qint64 dataVersion = 0;
        qint64 schemaVersion = 0;
        // Rows changed that SQLite does not report one by one (a table emptied in one go).
        qint64 unreported = 0;
        qint64 generation = 0;

        bool sameFile(const Mark &other) const
        {
            return connection == other.connection && dataVersion == other.dataVersion
                && schemaVersion == other.schemaVersion && unreported == other.unreported;
        }
    };
    Mark markOf(Transaction &tx) const;

    // More changed rows than this, or than a quarter of the rows held, are read with the whole
    // table instead (a patch copies the whole list once, besides reading its rows).
    static constexpr qsizetype kPatchLimit = 512;

private:
    QString _table;
    QList<SortColumn> _order;
    bool _newestFirst;
    QString _selectAll;
    QString _selectRow;
    QString _count;
};

// A table's records as a list read whole would give them (readRecords over selectAll, rows that
// do not read left out and kept apart), held between reads on the database worker. A read over
// a file where nothing was written to the table gives the very list held; after a few rows were
// written through our connection, only those rows are read again and put in their places; any
// other change (another connection's commit, a schema change, a file opened again, many rows)
// reads the whole table again. The rows SQLite does not report (a REPLACE's removals) show in the
// table's row count, which is checked before each patch.
template<typename Record> class KeptTable
{
public:
    KeptTable(QString table, QString where, QList<SortColumn> order, bool newestFirst = false)
        : _order(std::move(table), std::move(where), std::move(order), newestFirst)
    { }

    // On the worker, inside a read or a transaction: the records in the list's order. A list read
    // inside a transaction after it wrote is read whole and not kept, since the transaction may
    // still be rolled back. `revision`, when given, names what was given: the same number means
    // the same list; 0 means a list not kept.
    RecordList<Record> read(Transaction &tx, quint64 *revision = nullptr)
    {
        const KeptOrder::Mark now = _order.markOf(tx);
        const bool keep = !tx.hasWritten();
        const QMutexLocker lock(&_mutex);
        if (_held && _mark.sameFile(now)) {
            if (_mark.generation == now.generation)
                return _given(revision);
            if (keep && _patch(tx, _mark.generation)) {
                _mark = now;
                ++_revision;
                return _given(revision);
            }
        }
        Held whole = _readWhole(tx);
        if (!keep) {
            if (revision)
                *revision = 0;
            return whole.records;
        }
        _held = true;
        _mark = now;
        _kept = std::move(whole);
        ++_revision;
        return _given(revision);
    }

private:
    struct Held
    {
        RecordList<Record> records;
        std::vector<SortKey> keys; // one per record
        std::vector<SortKey> unreadableKeys; // one per unreadable row
        QByteArray keyBytes; // the values of all keys
    };

    RecordList<Record> _given(quint64 *revision) const
    {
        if (revision)
            *revision = _revision;
        return _kept.records;
    }

    // A record of the row, or the row left out; false for the latter.
    static bool _readRow(Transaction &tx, const SqlRow &row, DateTimeMemo &memo,
        RecordList<Record> &records, QList<UnreadableRow> &unreadableRows)
    {
        try {
            records.append(Record::fromRow(RecordRow(row, &memo)));
            return true;
        } catch (const RecordFormatError &error) {
            QVariantMap map = mapOf(row);
            map.remove(QStringLiteral("rowid"));
            unreadableRows << unreadable(&tx, tableOf<Record>(), std::move(map), error);
            return false;
        }
    }

    qint64 _storedRows(Transaction &tx) const
    {
        qint64 stored = -1;
        tx.forEachRow(
            _order.count(), {}, [&stored](const SqlRow &row) { stored = row.integer(0); });
        return stored;
    }

    Held _readWhole(Transaction &tx) const
    {
        Held whole;
        // Room for every row at once: a list grown row by row copies its records many times.
        const qint64 rows = _storedRows(tx);
        whole.records.reserve(rows);
        whole.keys.reserve(size_t(std::max<qint64>(rows, 0)));
        DateTimeMemo memo;
        QList<int> columns;
        tx.forEachRow(_order.selectAll(), {}, [&](const SqlRow &row) {
            if (columns.isEmpty())
                columns = _order.sortColumnsOf(row);
            const SortKey key = _order.keyOf(row, columns, whole.keyBytes);
            if (_readRow(tx, row, memo, whole.records, whole.records.unreadable))
                whole.keys.push_back(key);
            else
                whole.unreadableKeys.push_back(key);
        });
        return whole;
    }

    // Reads again the rows changed since `generation` and puts each where the order wants it;
    // false when that cannot be done exactly (too many rows, rows the log lost, a count that
    // does not add up), and nothing held is changed then.
    bool _patch(Transaction &tx, qint64 generation)
    {
        const std::optional<std::vector<qint64>> changed
            = tx.rowsChangedSince(_order.table(), generation);
        const qsizetype held = _kept.records.size() + _kept.records.unreadable.size();
        if (!changed || qsizetype(changed->size()) > std::max(KeptOrder::kPatchLimit, held / 4))
            return false;
        Held fresh;
        DateTimeMemo memo;
        for (const qint64 rowid : *changed) {
            const QVariantList values { rowid };
            tx.forEachRow(_order.selectRow(), values, [&](const SqlRow &row) {
                const SortKey key = _order.keyOf(row, _order.sortColumnsOf(row), fresh.keyBytes);
                if (_readRow(tx, row, memo, fresh.records, fresh.records.unreadable))
                    fresh.keys.push_back(key);
                else
                    fresh.unreadableKeys.push_back(key);
            });
        }
        const auto isChanged = [&changed](const SortKey &key) {
            return std::binary_search(changed->cbegin(), changed->cend(), key.rowid);
        };
        const auto unchanged = [&isChanged](const std::vector<SortKey> &keys) {
            return qint64(std::count_if(keys.cbegin(), keys.cend(), std::not_fn(isChanged)));
        };
        const qint64 expected = unchanged(_kept.keys) + unchanged(_kept.unreadableKeys)
            + qint64(fresh.keys.size() + fresh.unreadableKeys.size());
        if (_storedRows(tx) != expected)
            return false;
        Held merged;
        merged.keyBytes.reserve(_kept.keyBytes.size() + fresh.keyBytes.size());
        _merge(isChanged, _kept.records, _kept.keys, fresh.records, fresh.keys, fresh.keyBytes,
            merged.records, merged.keys, merged.keyBytes);
        _merge(isChanged, _kept.records.unreadable, _kept.unreadableKeys, fresh.records.unreadable,
            fresh.unreadableKeys, fresh.keyBytes, merged.records.unreadable, merged.unreadableKeys,
            merged.keyBytes);
        _kept = std::move(merged);
        return true;
    }

    // The held items without the changed rows, and the fresh ones in their places.
    template<typename Item, typename IsChanged>
    void _merge(const IsChanged &isChanged, const QList<Item> &held,
        const std::vector<SortKey> &heldKeys, const QList<Item> &fresh,
        const std::vector<SortKey> &freshKeys, const QByteArray &freshBytes, QList<Item> &items,
        std::vector<SortKey> &keys, QByteArray &bytes) const
    {
        const QByteArray &heldBytes = _kept.keyBytes;
        std::vector<qsizetype> freshOrder(size_t(fresh.size()));
        for (qsizetype i = 0; i < fresh.size(); ++i)
            freshOrder[size_t(i)] = i;
        std::sort(freshOrder.begin(), freshOrder.end(), [&](qsizetype a, qsizetype b) {
            return _order.before(
                freshKeys[size_t(a)], freshBytes, freshKeys[size_t(b)], freshBytes);
        });
        items.reserve(held.size() + fresh.size());
        keys.reserve(heldKeys.size() + freshKeys.size());
        const auto takeFresh = [&](qsizetype i) {
            items.append(fresh.at(i));
            keys.push_back(KeptOrder::copied(freshKeys[size_t(i)], freshBytes, bytes));
        };
        auto next = freshOrder.cbegin();
        for (qsizetype i = 0; i < held.size(); ++i) {
            const SortKey &key = heldKeys[size_t(i)];
            while (next != freshOrder.cend()
                && _order.before(freshKeys[size_t(*next)], freshBytes, key, heldBytes)) {
                takeFresh(*next);
                ++next;
            }
            if (isChanged(key))
                continue;
            items.append(held.at(i));
            keys.push_back(KeptOrder::copied(key, heldBytes, bytes));
        }
        for (; next != freshOrder.cend(); ++next)
            takeFresh(*next);
    }

    KeptOrder _order;
    QMutex _mutex;
    bool _held = false;
    KeptOrder::Mark _mark;
    Held _kept;
    quint64 _revision = 0;
};

} // namespace SqlRows
