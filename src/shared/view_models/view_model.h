#pragma once

#include "core/services/provider_scope.h"
#include "domain/repositories/record_list.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

// The base of every view model: the `changed()` signal screens re-render on, `isLoading`, the
// last load error, loads where the newest one wins, and the reload when the open database
// changes hands (a sign-in as another user), so one user's records never stay on screen.
//
// A derived model implements `load()` (its loadAllData, loadTenants, ...) and
// `clearLoadedData()`, and starts its first load at the end of its constructor with
// `startLoad()`. A load is written like this:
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
    // The model's full load: what the reload after a sign-in or a pull starts.
    virtual QCoro::Task<void> load() = 0;
    // The name under which the reload after a sign-in or a pull reaches it, if any.
    virtual std::optional<ProviderScope::Model> reloadKey() const { return std::nullopt; }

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

    QString _logName;
    quint64 _generation = 0; // the newest load
    quint64 _epoch = 0; // bumped when what loads in flight read must not be stored
    bool _isLoading = false;
    std::optional<QString> _lastError;
    QMap<QString, QList<UnreadableRow>> _unreadable; // list name -> rows it left out
    quint64 _unreadableNoticeSerial = 0;
};
