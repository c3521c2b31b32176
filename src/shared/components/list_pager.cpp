/*
 * Decides how many items of a list are shown and raises that number step by step. A scroll near
 * the end or the footer's button calls loadMore, which marks the step as pending and starts a
 * one-shot timer; _finishStep then raises the count. Both halves refresh the footer and emit
 * changed, so listeners hear of the pause as well as of the new count.
 */
#include "shared/components/list_pager.h"

#include "shared/components/lazy_loading_footer.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

ListPager::ListPager(Options options, std::function<int()> totalCount, QObject *parent)
    : QObject(parent)
    , _options(options)
    , _totalCount(std::move(totalCount))
    , _displayCount(options.pageSize)
{
    _pause.setSingleShot(true);
    connect(&_pause, &QTimer::timeout, this, &ListPager::_finishStep);
}

int ListPager::shownCount() const
{
    // A display count of 15 over 7 items gives 7.
    return qBound(0, _displayCount, totalCount());
}

void ListPager::loadMore()
{
    if (_loadingMore)
        return;
    if (_options.clampToTotal && _displayCount >= totalCount())
        return;
    // Set before the refresh so the footer shows its spinner, and it blocks further scroll events
    // from starting a second step.
    _loadingMore = true;
    refresh();
    emit changed();
    _pause.start(qMax(0, _options.pauseMs));
}

void ListPager::_finishStep()
{
    int next = _displayCount + _options.step;
    // From 15 with a step of 15 and 22 items the count becomes 22, not 30.
    if (_options.clampToTotal)
        next = qBound(0, next, totalCount());
    _displayCount = next;
    _loadingMore = false;
    refresh();
    emit changed();
}

void ListPager::reset()
{
    // Otherwise a pending step would still fire and enlarge the fresh first page.
    _pause.stop();
    const bool changedAny = _displayCount != _options.pageSize || _loadingMore;
    _displayCount = _options.pageSize;
    _loadingMore = false;
    refresh();
    if (changedAny)
        emit changed();
}

// Item views must scroll per pixel for the threshold to mean pixels.
void ListPager::attach(QAbstractScrollArea *area)
{
    attach(area->verticalScrollBar());
}

void ListPager::attach(QScrollBar *bar)
{
    // The previous bar must no longer trigger steps here.
    if (_bar)
        disconnect(_bar, nullptr, this, nullptr);
    _bar = bar;
    if (bar)
        connect(bar, &QScrollBar::valueChanged, this, &ListPager::_onScroll);
}

void ListPager::_onScroll(int value)
{
    if (!_bar)
        return;
    // With a maximum of 1000 and a threshold of 250, values from 750 on load more.
    if (value >= _bar->maximum() - _options.scrollThreshold)
        loadMore();
}

void ListPager::bindFooter(LazyLoadingFooter *footer)
{
    _footer = footer;
    if (footer)
        footer->setOnLoadMore([this] { loadMore(); });
    refresh();
}

void ListPager::refresh()
{
    if (_footer)
        _footer->setCounts(totalCount(), shownCount(), _loadingMore);
}
