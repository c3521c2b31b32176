#pragma once

#include "shared/components/card_delegate.h"
#include "shared/components/empty_state.h"
#include "shared/components/list_pager.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <functional>
#include <optional>

class CardListModel;
class LazyLoadingFooter;
class LinearProgressBar;
class LoadErrorState;
class ProgressSpinner;

// A list screen's body on Qt's model/view: the cards of a CardListModel in a grid, painted by a
// CardDelegate, shown a page at a time with the LazyLoadingFooter under them; the empty state
// when there is nothing to show, a spinner while the model loads, and the load error state
// ("Try again") instead of all of them when the last load failed. Scrolling within 250 pixels of
// the end (or Load More) shows the next page after 200 ms (ListPager). Only the cards in sight
// are painted; a card's buttons and menus are areas of it that the delegate runs. A widget may
// scroll above the cards (a header, filters).
//
// The keyboard: Tab and Backtab visit each card and then its buttons, and leave the list after
// the last; the arrows, Home, End and the page keys move between cards; Enter or Space runs what
// has the focus, the menu key opens the card's menu.
//
//     _rows = new CardRows<PropertyCardDelegate::Row>(&PropertyCardDelegate::readOut, this);
//     _list = new CardListView({ .paging = { .pageSize = 12, .step = 12 },
//         .itemLabel = QStringLiteral("properties"), .columns = ..., .empty = ... },
//         _rows, new PropertyCardDelegate(*_rows, actions, this), this);
//     // New data from the model: the rows that changed are painted again, the page stays.
//     _rows->setRows(rowsFrom(model));
//     // A search or filter change: _list->resetPaging() (back to the first page, at the top).
class CardListView : public QAbstractItemView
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
        std::function<int(int windowWidth)> columns {}; // grid columns; one when not given
        // `columns` is given the width the grid has (the list's less its margins), not the
        // window's: a docked sidebar leaves the grid less room than the window has.
        bool columnsFollowGrid = false;
        EmptyState::Params empty {};
        int spacing = 16;
    };

    // The view owns neither the model nor the delegate; both outlive it (its parent's children).
    CardListView(Params params, CardListModel *model, CardDelegate *delegate,
        QWidget *parent = nullptr);
    ~CardListView() override;

    CardListModel *cards() const { return _model; }
    CardDelegate *delegate() const { return _delegate; }

    // The search or a filter changed: back to the first page, at the top.
    void resetPaging();
    // A spinner instead of the cards while the model loads; the cards come back at the scroll
    // position they had.
    void setLoading(bool loading);
    bool isLoading() const { return _loading; }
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
    QWidget *leadingWidget() const { return _leading; }
    // Space around everything the view scrolls.
    void setContentMargins(const QMargins &margins);
    QMargins contentMargins() const { return _margins; }

    ListPager &pager() { return *_pager; }
    LazyLoadingFooter *footer() const { return _footer; }
    // The cards shown: the model's rows.
    int cardCount() const;
    int columnCount() const { return _columns; }
    // Every card is laid out and measured: nothing waits for a later turn.
    bool isSettled() const { return !_dirty && _unmeasured == 0; }
    bool showsEmptyState() const;
    bool showsLoadError() const;
    bool showsCards() const;
    EmptyState *emptyState() const { return _empty; }
    LoadErrorState *loadErrorState() const { return _error; }

    // The parts of card `row` where they stand in the viewport (empty while the card is not
    // laid out), and one of them by name (an empty rectangle when the card has none of it).
    QList<CardPart> partsOf(int row) const;
    QRect partRect(int row, const QString &part) const;
    // What has the keyboard's focus in the current card: a part's name, or empty for the card.
    QString focusedPart() const { return _focusPart; }
    // The card under the pointer, and its part there (-1 and empty for none).
    int hoveredRow() const { return _hover.row; }
    QString hoveredPart() const { return _hover.part; }
    // Runs what a click on card `row` (an empty `part`) or on its part does.
    void activateCard(int row, const QString &part = QString());

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void setModel(QAbstractItemModel *model) override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &, QItemSelectionModel::SelectionFlags) override { }
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
        const QList<int> &roles = QList<int>()) override;
    void reset() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where a card or its part is, from a point in the viewport.
    struct Spot
    {
        int row = -1;
        QString part;
        bool operator==(const Spot &) const = default;
    };

    void _markDirty();
    void _ensureLayout() const;
    // Lays the grid out; `repaint`: the viewport is painted again.
    void _layOut(bool repaint = true);
    QList<QRect> _sightRects() const;
    int _placeRows(int count);
    int _anchoredOffset() const;
    void _restoreScroll();
    void _measureInSight(int count);
    void _placeWidgets();
    void _updateColumns();
    int _windowWidth() const;
    int _gridWidth() const;
    int _itemWidth(int column) const;
    int _itemLeft(int column) const;
    int _heightOf(int item) const;
    void _measure(int from, int to);
    void _measureLater();
    void _measureSome();
    void _forgetHeights(int from);
    int _rowAtY(int y) const;
    QRect _itemRect(int item) const;
    Spot _spotAt(const QPoint &point) const;
    CardState _stateOf(int item, const QRect &rect) const;
    void _updateItem(int item);
    void _setHover(const Spot &spot);
    void _startRipple(int row, const QPointF &center);
    bool _stepFocus(bool forward);
    void _focusCard(int row, const QString &part, bool byKeyboard);
    QStringList _partNames(int row) const;
    void _ensurePartVisible();
    void _updateFaces();
    void _placeReloadLine();
    void _updateTabOrder();
    QList<QWidget *> _tabbables(bool leading) const;
    bool _takesCardFocus() const;
    bool _leave(bool forward);
    bool _enter(bool forward);

    Params _params;
    CardListModel *_model;
    CardDelegate *_delegate;
    ListPager *_pager;
    QPointer<QWidget> _leading;
    QMargins _margins;
    LazyLoadingFooter *_footer = nullptr;
    EmptyState *_empty = nullptr;
    LoadErrorState *_error = nullptr;
    std::optional<QString> _errorMessage;
    ProgressSpinner *_spinner = nullptr;
    QWidget *_spinnerBox = nullptr;
    LinearProgressBar *_reloadLine = nullptr;
    bool _loading = false;
    bool _reloading = false;

    // The grid: `_columns` cards to a row; each card as high as its delegate says at the column's
    // width (measured ones, and estimates for those waiting to be measured), each row as high as
    // its highest card.
    int _columns = 1;
    int _contentWidth = 0;
    QList<int> _heights; // per card
    QList<bool> _measured; // per card
    QList<int> _uniformHeights; // per column, with a delegate of uniform heights
    int _measuredWidth = -1; // the content width the heights were measured at
    QList<int> _rowTops; // per grid row, in the scrolled document
    QList<int> _rowHeights;
    int _gridTop = 0;
    int _documentHeight = 0;
    struct Placed
    {
        QPointer<QWidget> widget;
        int top = 0;
        int height = 0;
    };
    QList<Placed> _placed; // the widgets that scroll with the cards
    bool _dirty = true;
    bool _ready = false; // built: the view lays out from here on
    bool _inLayout = false;
    int _anchorItem = -1; // while laying out: the card kept in place, and the sight's top above it
    int _anchorShift = 0;
    QTimer _layoutLater;
    QTimer _measureTimer;
    int _keptScroll = -1; // while the spinner stands in for the cards, and just after
    QTimer _keepScrollLater;
    int _unmeasured = 0;

    Spot _hover;
    Spot _press;
    QString _focusPart;
    bool _focusRing = false;
    bool _focusInside = false; // the focus is in the view or a widget it holds
    bool _entering = false; // the view gives the focus to its cards itself
    int _rippleRow = -1;
    QPointF _rippleCenter;
    qreal _rippleProgress = 0;
    QPointer<QVariantAnimation> _ripple;
};
