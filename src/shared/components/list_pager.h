#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QAbstractScrollArea;
class QScrollBar;
class LazyLoadingFooter;

// The paging rule the list screens share: a first page, and one step more when the user
// scrolls within 250 pixels of the end (or presses Load More), after a short pause during which
// the footer shows its spinner. The screen owns the pager; deleting it cancels a pending step.
class ListPager : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int pageSize = 15;
        int step = 15;
        // Most lists step only while items remain and never past the total; the service
        // catalogue steps unconditionally.
        bool clampToTotal = true;
        int pauseMs = 200;
        int scrollThreshold = 250;
    };

    ListPager(Options options, std::function<int()> totalCount, QObject *parent = nullptr);

    int displayCount() const { return _displayCount; }
    // The number of items to show: the display count, no more than there are.
    int shownCount() const;
    int totalCount() const { return _totalCount ? _totalCount() : 0; }
    bool isLoadingMore() const { return _loadingMore; }
    // The pause before a step shows its items (a test steps on the next turn instead).
    void setPauseMs(int ms) { _options.pauseMs = ms; }

    // One paging step (after the pause). Ignored while a step is pending.
    void loadMore();
    // Back to the first page, as before each change of search text or filter.
    void reset();

    // Steps when the scroll area's vertical bar comes within the threshold of its end.
    void attach(QAbstractScrollArea *area);
    void attach(QScrollBar *bar);
    // Keeps the footer's counts current and wires its Load More to loadMore().
    void bindFooter(LazyLoadingFooter *footer);
    // Refreshes the bound footer, e.g. after the list's items changed.
    void refresh();

signals:
    void changed();

private:
    void _onScroll(int value);
    void _finishStep();

    Options _options;
    std::function<int()> _totalCount;
    int _displayCount;
    bool _loadingMore = false;
    QTimer _pause;
    QPointer<QScrollBar> _bar;
    QPointer<LazyLoadingFooter> _footer;
};
