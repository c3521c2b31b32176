#pragma once

#include "shared/components/empty_state.h"
#include "shared/components/list_pager.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <optional>

class QVBoxLayout;
class LazyLoadingFooter;
class LinearProgressBar;
class LoadErrorState;
class ProgressSpinner;

// A list screen's body: cards in a grid shown a page at a time, the LazyLoadingFooter under them,
// the empty state when there is nothing to show, a spinner while the model loads, and the load
// error state ("Try again") instead of all of them when the model's last load failed. Scrolling
// within 250 pixels of the end (or Load More) shows the next page after 200 ms (ListPager); a
// step only makes the cards that are new. Cards are made a few milliseconds' worth per turn of
// the event loop, so a long list never freezes the window: cardCount() reaches the shown count
// over the next turns (tests wait for it with QTRY_COMPARE).
//
//     _list = new PagedListView({
//         .paging = { .pageSize = 12, .step = 12 },
//         .itemLabel = QStringLiteral("properties"),
//         .count = [this] { return int(_shown.size()); },   // the filtered list, now
//         .makeCard = [this](int i) { return _makeCard(_shown.at(i)); },
//         .columns = [](int width) { return width > 1200 ? 3 : width > 700 ? 2 : 1; },
//         .empty = { .icon = ..., .title = QStringLiteral("No properties found"), ... },
//     }, this);
//     // New data from the model: the same page, cards made again.
//     connect(&model, &ViewModel::changed, this, [this] {
//         _shown = model.filteredProperties();
//         _list->setLoading(model.isLoading());
//         _list->setLoadError(model.lastError());
//         _list->refresh();
//     });
//     // A search or filter change: _shown = ...; _list->resetPaging();
//
// The view owns the cards it made; `makeCard` returns a new widget without a parent.
class PagedListView : public QScrollArea
{
    Q_OBJECT

public:
    struct Params
    {
        ListPager::Options paging {};
        QString itemLabel {}; // the footer's noun, e.g. "units"
        // "Try again" of the load error state, whose headline names the list ("Couldn't load
        // <errorWhat>"; the item label when empty).
        std::function<void()> onRetry {};
        QString errorWhat {};
        std::function<int()> count {}; // the number of items of the list as it is now
        std::function<QWidget *(int index)> makeCard {};
        // True when a card made before still shows item `index` as the list has it now: a
        // refresh keeps such cards and makes only the others again. Without it a refresh makes
        // every shown card again.
        std::function<bool(QWidget *card, int index)> isCurrent {};
        // Without `isCurrent`: what the card of item `index` shows and acts on, as one value
        // (the item's fields and whatever else the card reads). A refresh keeps a card whose
        // value did not change.
        std::function<QVariant(int index)> cardKey {};
        // Makes a card that no longer shows item `index` show it, in place; false when it
        // cannot, and a new card is made instead. Cheaper than a new card: nothing is laid out.
        std::function<bool(QWidget *card, int index)> renewCard {};
        std::function<int(int windowWidth)> columns {}; // grid columns; one when not given
        // `columns` is given the width the grid has (the list's less its margins), not the
        // window's: a docked sidebar leaves the grid less room than the window has.
        bool columnsFollowGrid = false;
        EmptyState::Params empty {};
        int spacing = 16;
        // The first page of a list not drawn yet makes only the cards its window can show in the
        // first turn and the rest on the next ones, so the first frame waits for no hidden card.
        bool firstInView = false;
    };

    explicit PagedListView(Params params, QWidget *parent = nullptr);

    // The items changed (a reload): the shown cards are made again (only those that changed,
    // with `isCurrent`, a turn's budget at a time), the page stays.
    void refresh();
    // Every shown card is made again, changed or not (say, in the other theme), the page stays.
    void remakeAll();
    // A refresh is still making changed cards again over the next turns.
    bool isRefreshing() const { return _renewFrom >= 0; }
    // The search or a filter changed: back to the first page, at the top.
    void resetPaging();
    // A spinner instead of the cards while the model loads; the cards come back at the scroll
    // position they had.
    void setLoading(bool loading);
    // A reload of a list that has rows: they stay, with a thin running line above them.
    void setReloading(bool reloading);
    bool isReloading() const { return _reloading; }
    LinearProgressBar *reloadLine() const { return _reloadLine; }
    // The sentence of the failed load, shown with "Try again" instead of the cards and the empty
    // state; nothing once a load succeeds.
    void setLoadError(const std::optional<QString> &message);
    // Replaces the empty state, e.g. when its action depends on the data.
    void setEmptyState(EmptyState::Params empty);
    // A widget that scrolls above the cards (a header, counters); owned by the view.
    void setLeadingWidget(QWidget *widget);

    ListPager &pager() { return *_pager; }
    LazyLoadingFooter *footer() const { return _footer; }
    // The cards made so far; the rest of the shown page follows over the next turns.
    int cardCount() const { return int(_cards.size()); }
    QWidget *cardAt(int index) const { return _cards.value(index); }
    int columnCount() const { return _columns; }
    bool isLoading() const { return _loading; }
    bool showsEmptyState() const;
    bool showsLoadError() const;
    EmptyState *emptyState() const { return _empty; }
    LoadErrorState *loadErrorState() const { return _error; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Batch;
    void _sync();
    void _clearCards();
    void _appendCards(int upTo);
    int _cardsInView(const QWidget *card) const;
    void _renew();
    QWidget *_newCard(int index);
    bool _isCurrent(QWidget *card, int index) const;
    // True when card `index` shows its item, as it was or renewed in place.
    bool _keepOrRenew(int index);
    void _replaceCard(int index);
    void _trimCards(int count);
    void _dropRowsFrom(int rows);
    void _bury(QWidget *widget);
    void _deleteBuried();
    void _fillRow(int row);
    QWidget *_rowAt(int row);
    void _touchBlock(QWidget *block);
    void _showBlocks();
    void _updateColumns();
    void _updateFaces();
    void _placeReloadLine();
    void _restoreScroll();
    int _windowWidth() const;

    Params _params;
    ListPager *_pager;
    QWidget *_content;
    QVBoxLayout *_column;
    QPointer<QWidget> _leading;
    // Cards stand in rows of `_columns`, rows in blocks of `rowsPerBlock`, each a widget of its
    // own, so that a step lays out only the rows and the block it touches.
    static constexpr int rowsPerBlock = 16;
    // Card making per turn of the event loop before the rest waits for the next turn.
    static constexpr qint64 turnBudgetNs = 3'000'000;
    QWidget *_gridBox;
    QVBoxLayout *_rowsLayout;
    QList<QWidget *> _blocks;
    QList<QWidget *> _rows;
    LazyLoadingFooter *_footer;
    EmptyState *_empty = nullptr;
    LoadErrorState *_error = nullptr;
    std::optional<QString> _errorMessage;
    ProgressSpinner *_spinner;
    QWidget *_spinnerBox;
    QList<QWidget *> _cards;
    QList<QPointer<QWidget>> _touchedBlocks;
    int _batchDepth = 0;
    QTimer _moreLater; // makes the rest of the shown cards
    QElapsedTimer _turnClock; // since the turn's first card
    int _renewFrom = -1; // the first card a refresh has not looked at yet
    QTimer _renewLater;
    QList<QPointer<QWidget>> _buried;
    QTimer _buryLater;
    int _columns = 1;
    bool _loading = false;
    bool _reloading = false;
    int _keptScroll = -1; // while the spinner stands in for the cards, and just after
    QTimer _keepScrollLater;
    LinearProgressBar *_reloadLine = nullptr;
};
