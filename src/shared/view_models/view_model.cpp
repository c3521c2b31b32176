#include "shared/view_models/view_model.h"

#include "core/errors/error_handler.h"
#include "core/database/connection/table_changes.h"
#include "core/errors/started_task.h"
#include "core/services/user_database_events.h"

#include <QDebug>
#include <algorithm>
#include <utility>

ViewModel::ViewModel(const QString &logName, QObject *parent)
    : QObject(parent)
    , _logName(logName)
{
    connect(&UserDatabaseEvents::instance(), &UserDatabaseEvents::switched, this,
        &ViewModel::_onDatabaseSwitched);
    connect(&TableChanges::instance(), &TableChanges::changed, this, &ViewModel::_onTablesChanged);
}

ViewModel::~ViewModel() = default;

void ViewModel::startLoad()
{
    StartedTask::logFailures(load(), QStringLiteral("[%1] Load").arg(_logName));
}

ViewModel::LoadRun ViewModel::beginLoad()
{
    ++_generation;
    _isLoading = true;
    _following = true;
    _missedWrite = false;
    _readsAfter = TableChanges::latest();
    emit changed();
    return LoadRun(this, _generation, _epoch);
}

QList<UnreadableRow> ViewModel::unreadableRows() const
{
    QList<UnreadableRow> rows;
    for (const QList<UnreadableRow> &list : _unreadable)
        rows += list;
    return rows;
}

int ViewModel::unreadableCount(const QString &table) const
{
    int count = 0;
    for (const QList<UnreadableRow> &list : _unreadable) {
        for (const UnreadableRow &row : list)
            count += row.table == table ? 1 : 0;
    }
    return count;
}

void ViewModel::setUnreadable(const QString &list, const QList<UnreadableRow> &rows)
{
    if (rows.isEmpty())
        _unreadable.remove(list);
    else
        _unreadable.insert(list, rows);
}

void ViewModel::discardLoadedData()
{
    // No load in flight stores or ends anything any more.
    ++_generation;
    invalidateLoads();
    clearLoadedData();
    _unreadable.clear();
    _lastError.reset();
    _isLoading = false;
    _following = false;
    _missedWrite = false;
    emit changed();
}

void ViewModel::_onDatabaseSwitched()
{
    // Whatever is in flight was read from the previous user's file.
    discardLoadedData();
    startLoad();
}

void ViewModel::_onTablesChanged(const QHash<QString, quint64> &tables)
{
    if (!_following)
        return;
    const bool missed = std::any_of(_tables.cbegin(), _tables.cend(),
        [&](const QString &table) { return tables.value(table) > _readsAfter; });
    if (!missed)
        return;
    // A load still running may have read before the write: it ends as it is, and one more
    // follows it (a caller awaiting it still gets a finished load).
    if (_isLoading)
        _missedWrite = true;
    else
        startLoad();
}

ViewModel::LoadRun::LoadRun(ViewModel *model, quint64 generation, quint64 epoch)
    : _model(model)
    , _generation(generation)
    , _epoch(epoch)
{ }

ViewModel::LoadRun::LoadRun(LoadRun &&other) noexcept
    : _model(other._model)
    , _generation(other._generation)
    , _epoch(other._epoch)
    , _failed(other._failed)
    , _finished(other._finished)
{
    other._finished = true;
}

ViewModel::LoadRun::~LoadRun()
{
    finish();
}

bool ViewModel::LoadRun::_isNewest() const
{
    return _model && _model->_generation == _generation;
}

bool ViewModel::LoadRun::isCurrent() const
{
    return _isNewest() && _model->_epoch == _epoch;
}

void ViewModel::LoadRun::fail(const std::exception &error)
{
    _record(ErrorHandler::getUserFriendlyMessage(error), QString::fromUtf8(error.what()));
}

void ViewModel::LoadRun::fail(const QString &message)
{
    _record(message, message);
}

void ViewModel::LoadRun::_record(const QString &message, const QString &detail)
{
    const QString name = _model ? _model->_logName : QStringLiteral("ViewModel");
    qDebug().noquote() << QStringLiteral("[%1] Load failed: %2").arg(name, detail);
    _failed = true;
    if (isCurrent())
        _model->_lastError = message;
}

void ViewModel::LoadRun::readsFromHere()
{
    if (!isCurrent())
        return;
    _model->_readsAfter = TableChanges::latest();
    _model->_missedWrite = false;
}

void ViewModel::LoadRun::finish()
{
    if (_finished)
        return;
    _finished = true;
    if (!_isNewest())
        return;
    ViewModel *model = _model;
    model->_isLoading = false;
    if (!_failed && isCurrent())
        model->_lastError.reset();
    if (isCurrent() && !model->_unreadable.isEmpty())
        ++model->_unreadableNoticeSerial;
    emit model->changed();
    // A table it reads was written while it ran, perhaps after it read it.
    if (_model && std::exchange(_model->_missedWrite, false))
        _model->startLoad();
}
