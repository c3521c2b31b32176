#include "shared/view_models/reload_while_shown.h"

#include "core/services/record_change_events.h"
#include "shared/view_models/view_model.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

ReloadWhileShown::ReloadWhileShown(QWidget *page, const QList<Watched> &models)
    : QObject(page)
    , _page(page)
{
    for (const Watched &watched : models) {
        _entries.append({ watched.model, watched.tables, false, watched.model->isLoading() });
        // A load that begins reads what changed before it.
        connect(watched.model, &ViewModel::changed, this, [this, model = watched.model] {
            for (Entry &entry : _entries) {
                if (entry.model != model)
                    continue;
                if (model->isLoading() && !entry.wasLoading)
                    entry.stale = false;
                entry.wasLoading = model->isLoading();
            }
        });
    }
    connect(&RecordChangeEvents::instance(), &RecordChangeEvents::changed, this,
        &ReloadWhileShown::_onRecordsChanged);
    page->installEventFilter(this);
}

bool ReloadWhileShown::isStale(const ViewModel *model) const
{
    for (const Entry &entry : _entries) {
        if (entry.model == model)
            return entry.stale;
    }
    return false;
}

bool ReloadWhileShown::eventFilter(QObject *watched, QEvent *event)
{
    // A window coming back from the task bar is not a new visit.
    if (watched == _page && event->type() == QEvent::Show && !event->spontaneous())
        _reload(true);
    return QObject::eventFilter(watched, event);
}

void ReloadWhileShown::_onRecordsChanged(const QString &table)
{
    bool any = false;
    for (Entry &entry : _entries) {
        if (entry.tables.contains(table)) {
            entry.stale = true;
            any = true;
        }
    }
    if (any)
        _reloadSoon();
}

void ReloadWhileShown::_reloadSoon()
{
    if (_queued || !_page || !_page->isVisible())
        return;
    // One load for the changes of one turn (a batch of dues announces each bill).
    _queued = true;
    QTimer::singleShot(0, this, [this] {
        _queued = false;
        if (_page && _page->isVisible())
            _reload(false);
    });
}

void ReloadWhileShown::_reload(bool shownAnew)
{
    // Copied: a load may notify at once and touch the entries.
    const QList<Entry> entries = _entries;
    for (const Entry &entry : entries) {
        if (!entry.model)
            continue;
        if (entry.stale || (shownAnew && !entry.model->isLoading()))
            entry.model->startLoad();
    }
}
