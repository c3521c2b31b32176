#pragma once

#include "domain/repositories/record_list.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

// The base of every view model: the `changed()` signal screens re-render on, `isLoading`, the
// last load error, loads where the newest one wins, the reload when the open database changes
// hands (a sign-in as another user), so one user's records never stay on screen, and the reload
// when a table the model reads is written, whoever wrote it (see readsTables).
//
// A derived model implements `load()` (its loadAllData, loadTenants, ...) and
// `clearLoadedData()`, names its tables with `readsTables()` and starts its first load at the end
// of its constructor with `startLoad()`. A load is written like this:
//
//     QCoro::Task<void> PropertyViewModel::loadAllData()
//     {
//         LoadRun run = beginLoad();                  // isLoading, notified; ends on every path
//         PropertyRepository &repository = _properties; // reach members only before an await...
//         try {
//             const QList<Property> read = co_await repository.getAllProperties();
//             if (!run.isCurrent())                   // ...or after this check: the model may
//                 co_return;                          // be gone, or a newer load has started
//             _propertyList = read;
//         } catch (const std::exception &error) {
//             run.fail(error);                        // swallowed: the old lists stay
//         }
//     }
//
// `LoadRun` clears `isLoading` and notifies when it goes out of scope, but only for the newest
// load of a model that still exists: an older load that ends late changes nothing. A write that
// must not be undone by a read already in flight calls `invalidateLoads()`.
//
// Rows that do not read are left out of the lists (see RecordList); where a load stores a list it
// also stores what that list left out, `setUnreadable(u"bills"_s, bills.unreadable)`, so the
// screens can say what is missing (see UnreadableNotice).
class ViewModel : public QObject
{
    Q_OBJECT

public:
    ~ViewModel() override;

    bool isLoading() const { return _isLoading; }
    // The sentence for the user of the last failed load; cleared when a load succeeds.
    const std::optional<QString> &lastError() const { return _lastError; }

    // Starts `load()` without waiting for it; nothing escapes.
    void startLoad();
    // The model's full load: what a change of the database or of a table it reads starts.
    virtual QCoro::Task<void> load() = 0;
    // The tables named with readsTables().
    const QStringList &tablesRead() const { return _tables; }

    // The rows that the stored lists left out because they could not be read.
    QList<UnreadableRow> unreadableRows() const;
    // How many rows of the table the stored lists left out.
    int unreadableCount(const QString &table) const;
    // Counts the finished loads whose lists left rows out: a screen says so once for each, and a
    // repaint or a second showing of the same load does not repeat it.
    quint64 unreadableNoticeSerial() const { return _unreadableNoticeSerial; }

signals:
    void changed();

protected:
    // One running load. Move-only; ends the load when destroyed.
    class LoadRun
    {
    public:
        LoadRun(LoadRun &&other) noexcept;
        LoadRun &operator=(LoadRun &&) = delete;
        LoadRun(const LoadRun &) = delete;
        ~LoadRun();

        // The model still exists and no newer load (or invalidation) has started since.
        bool isCurrent() const;
        // Records a swallowed error as the model's last error (its sentence for the user, when
        // still current) and logs it.
        void fail(const std::exception &error);
        void fail(const QString &message);
        // Ends the load now: clears isLoading and notifies when current; idempotent.
        void finish();
        // What the load reads from here on includes every write so far: a write it made itself
        // before reading (a status refresh) starts no further load.
        void readsFromHere();

    private:
        friend class ViewModel;
        LoadRun(ViewModel *model, quint64 generation, quint64 epoch);
        bool _isNewest() const;
        void _record(const QString &message, const QString &detail);

        QPointer<ViewModel> _model;
        quint64 _generation = 0;
        quint64 _epoch = 0;
        bool _failed = false;
        bool _finished = false;
    };

    explicit ViewModel(const QString &logName, QObject *parent = nullptr);

    // The tables the model's lists are read from. Once its first load has begun, a write to any
    // of them by anyone (a save here or through another model, a merged page of a scheduled or
    // manual pull, a dues run) starts load() again: once for all the writes of one turn of the
    // event loop, and not for writes the newest load began after; a write while a load runs
    // starts the next one once that load has ended. Screens keep their scroll and selection
    // across it, as across any reload over rows they show.
    void readsTables(QStringList tables) { _tables = std::move(tables); }

    // Starts a load: it becomes the newest, isLoading turns true and listeners are notified.
    LoadRun beginLoad();
    // Makes every load in flight stale, so that none of them stores what it read. The newest
    // one still clears isLoading when it ends.
    void invalidateLoads() { ++_epoch; }
    // Drops every list read from the database; called when the database changes hands, right
    // before the reload. Listeners are notified by the caller.
    virtual void clearLoadedData() = 0;
    // Forgets everything read so far and every load in flight (none of them stores or ends
    // anything any more): the data is cleared, isLoading and the last error too, and listeners
    // are notified. For a model whose data belongs to a user who is no longer signed in.
    void discardLoadedData();
    void notifyChanged() { emit changed(); }
    const QString &logName() const { return _logName; }
    // What the list stored under the name `list` left out; called where the list is stored, so
    // the rows always match what is shown. An empty list clears it.
    void setUnreadable(const QString &list, const QList<UnreadableRow> &rows);

private:
    void _onDatabaseSwitched();
    void _onTablesChanged(const QHash<QString, quint64> &tables);

    QString _logName;
    quint64 _generation = 0; // the newest load
    quint64 _epoch = 0; // bumped when what loads in flight read must not be stored
    bool _isLoading = false;
    std::optional<QString> _lastError;
    QMap<QString, QList<UnreadableRow>> _unreadable; // list name -> rows it left out
    quint64 _unreadableNoticeSerial = 0;
    QStringList _tables;
    // Writes up to this number (TableChanges::latest) are read by the newest load.
    quint64 _readsAfter = 0;
    // A load has begun since the data was last discarded: table writes start reloads.
    bool _following = false;
    // A table was written while the newest load ran: another load follows it.
    bool _missedWrite = false;
};
