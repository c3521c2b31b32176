/*
 * Lays out, paints and takes input for a scrolled grid of cards drawn by a delegate, or shows a
 * spinner, an error or an empty state in their place. Changes mark the layout dirty; _layOut()
 * runs on the next turn of the event loop, or at once when _ensureLayout() needs positions. Cards
 * far from sight stand in with estimated heights until _measureSome() measures them. The pager's
 * count sets the model's shown rows, whose signals come back here. The current index together with
 * _focusPart is the keyboard's place, read by painting, key handling and accessibility.
 */
#include "shared/components/card_list_view.h"

#include "shared/components/app_card.h"
#include "shared/components/card_list_accessible.h"
#include "shared/components/card_list_model.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/linear_progress_bar.h"
#include "shared/components/load_error_state.h"
#include "shared/components/progress_spinner.h"
#include "shared/theme/focus_ring.h"
#include "shared/theme/theme_controller.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace {

// Cards measured at once when they are not in sight; the rest follow a batch per turn of the
// event loop, as Qt's own list view lays out long lists in batches.
constexpr int measureBatch = 64;
// How far past the viewport, above and below, cards are measured before they are painted.
constexpr qreal measureAhead = 1.0;
// Radius of the ring around a focused card (the card's own) and a focused button.
constexpr int cardRingRadius = 8;
constexpr int partRingRadius = 8;

// The height a widget takes at `width` in a column of a layout.
int heightAt(QWidget *widget, int width)
{
    // The layout item applies the widget's size policy and minimum, so the height matches what a
    // real layout would give.
    const QWidgetItem item(widget);
    if (item.hasHeightForWidth())
        return qMax(item.minimumSize().height(), item.heightForWidth(width));
    return item.sizeHint().height();
}

// As a box layout shares a line among items of equal stretch: the fixed-point shares, each
// rounded, the rounding carried to the next.
QList<int> shares(int space, int count)
{
    QList<int> widths;
    // Space is counted in 256ths of a pixel so that rounding does not lose or add pixels. For 100
    // pixels and 3 items the shares are 33, 34 and 33: 33.33 rounds down, the third left over
    // lifts the next to 33.66, and the excess taken there brings the last back.
    const qint64 fpSpace = qint64(qMax(0, space)) * 256;
    qint64 fpWidth = 0;
    for (int i = 0; i < count; ++i) {
        fpWidth += fpSpace / count;
        const int width = fpWidth % 256 < 128 ? int(fpWidth / 256) : 1 + int(fpWidth / 256);
        widths << width;
        fpWidth -= qint64(width) * 256;
    }
    return widths;
}

} // namespace

// Calls made here may mark the layout dirty, but _layOut() does nothing until _ready is set at the
// end, when model, delegate, pager and widgets are in place.
CardListView::CardListView(
    Params params, CardListModel *model, CardDelegate *delegate, QWidget *parent)
    : QAbstractItemView(parent)
    , _params(std::move(params))
    , _model(model)
    , _delegate(delegate)
    , _pager(new ListPager(
          _params.paging, [model] { return model ? model->totalCount() : 0; }, this))
{
    CardListAccessible::install();
    setObjectName(QStringLiteral("cardListView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setAutoScroll(false);
    // The list rings what has the focus inside it itself: the card or the card's button.
    setProperty("focusRing", false);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("CardListView { background: transparent; border: none; }"));

    // Over the top edge of the view, not in the scrolled content: it stays in sight.
    _reloadLine = new LinearProgressBar(this);
    _reloadLine->setObjectName(QStringLiteral("cardListReloadLine"));
    _reloadLine->setValue(std::nullopt);
    _reloadLine->hide();

    _spinnerBox = new QWidget(viewport());
    auto *spinnerRow = new QHBoxLayout(_spinnerBox);
    spinnerRow->setContentsMargins(0, 48, 0, 48);
    _spinner = new ProgressSpinner(32, _spinnerBox);
    _spinner->setObjectName(QStringLiteral("cardListSpinner"));
    spinnerRow->addWidget(_spinner, 0, Qt::AlignCenter);
    _spinnerBox->hide();

    _footer = new LazyLoadingFooter({ .itemLabel = _params.itemLabel }, viewport());
    _error = new LoadErrorState(
        _params.errorWhat.isEmpty() ? _params.itemLabel : _params.errorWhat,
        [this] {
            if (_params.onRetry)
                _params.onRetry();
        },
        viewport());
    _error->hide();
    setEmptyState(_params.empty);

    // An interval of 0 runs the layout on the next turn of the event loop, so many changes in one
    // turn cost one layout.
    _layoutLater.setSingleShot(true);
    _layoutLater.setInterval(0);
    connect(&_layoutLater, &QTimer::timeout, this, [this] { _ensureLayout(); });
    _keepScrollLater.setSingleShot(true);
    _keepScrollLater.setInterval(0);
    // Gives up the kept scroll place a turn after _restoreScroll() first found too little room for
    // it.
    connect(&_keepScrollLater, &QTimer::timeout, this, [this] { _keptScroll = -1; });
    // The user's own scrolling wins over the place kept across a reload.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        // During a load the place is still waiting for its cards, so scrolling then does not
        // discard it.
        if (!_loading)
            _keptScroll = -1;
    });
    _measureTimer.setSingleShot(true);
    _measureTimer.setInterval(0);
    connect(&_measureTimer, &QTimer::timeout, this, &CardListView::_measureSome);

    setItemDelegate(_delegate);
    connect(_delegate, &CardDelegate::invalidated, this, [this] {
        _forgetHeights(0);
        viewport()->update();
    });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, viewport(),
        qOverload<>(&QWidget::update));
    setModel(_model);

    // Qt emits focusChanged after the focus events, so inside a FocusIn event _focusInside still
    // tells where the focus was before. focusInEvent() and eventFilter() depend on that to know a
    // Tab from outside.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        _focusInside = now && (now == this || isAncestorOf(now));
    });

    _pager->attach(this);
    _footer->setOnLoadMore([this] { _pager->loadMore(); });
    connect(_pager, &ListPager::changed, this, [this] {
        // The rows come first: _updateFaces() reads cardCount() to decide whether the view takes
        // the focus.
        _model->setShownLimit(_pager->displayCount());
        _footer->setCounts(_pager->totalCount(), _pager->shownCount(), _pager->isLoadingMore());
        _updateFaces();
    });
    connect(_model, &CardListModel::totalCountChanged, this, [this] {
        _footer->setCounts(_pager->totalCount(), _pager->shownCount(), _pager->isLoadingMore());
        _updateFaces();
    });
    _model->setShownLimit(_pager->displayCount());
    _footer->setCounts(_pager->totalCount(), _pager->shownCount(), _pager->isLoadingMore());
    _ready = true;
    _updateColumns();
    _updateFaces();
}

CardListView::~CardListView() = default;

void CardListView::setModel(QAbstractItemModel *model)
{
    // The view reads _model directly, so another model would leave the base class and this class
    // on different rows.
    Q_ASSERT(model == _model);
    QAbstractItemView::setModel(model);
}

int CardListView::cardCount() const
{
    return _model->rowCount();
}

void CardListView::resetPaging()
{
    // A kept place still waiting to be restored would undo the return to the top.
    _keptScroll = -1;
    _pager->reset();
    _model->setShownLimit(_pager->displayCount());
    verticalScrollBar()->setValue(0);
}

void CardListView::setLoading(bool loading)
{
    if (loading == _loading)
        return;
    // The spinner stands in for the cards while the model reloads (after an action on one of
    // them, say): they come back where the user left them, not at the top.
    if (loading && showsCards() && cardCount() > 0)
        _keptScroll = verticalScrollBar()->value();
    // The scroll was read before this line: with _loading set, the cards leave the layout and the
    // shorter document clamps the scroll bar.
    _loading = loading;
    _updateFaces();
}

void CardListView::setReloading(bool reloading)
{
    if (reloading == _reloading)
        return;
    _reloading = reloading;
    _updateFaces();
}

void CardListView::setLoadError(const std::optional<QString> &message)
{
    if (message == _errorMessage)
        return;
    // An error with an empty text still counts as an error; just nullopt clears it.
    _errorMessage = message;
    _error->setMessage(message.value_or(QString()));
    _updateFaces();
}

void CardListView::setEmptyState(EmptyState::Params empty)
{
    // Deleted later, not at once, because the call may come from the old widget's own action;
    // hidden now so that layout and Tab order skip it.
    if (_empty) {
        _empty->hide();
        _empty->deleteLater();
    }
    _params.empty = std::move(empty);
    _empty = new EmptyState(_params.empty, viewport());
    _empty->setObjectName(QStringLiteral("cardListEmpty"));
    _empty->hide();
    _updateFaces();
    _updateTabOrder();
}

void CardListView::setLeadingWidget(QWidget *widget)
{
    if (_leading) {
        _leading->removeEventFilter(this);
        _leading->hide();
        _leading->deleteLater();
    }
    // The view takes the widget as a child of the viewport and will delete it when another, or
    // null, takes its place.
    _leading = widget;
    if (widget) {
        widget->setParent(viewport());
        widget->installEventFilter(this);
        widget->show();
    }
    _markDirty();
    _updateTabOrder();
}

void CardListView::setContentMargins(const QMargins &margins)
{
    if (margins == _margins)
        return;
    _margins = margins;
    _markDirty();
}

bool CardListView::showsEmptyState() const
{
    // The faces exclude each other: loading comes before an error, an error before the empty
    // state, and cards show when none of these hold. The total counts records, shown as rows or
    // not.
    return !_loading && !_errorMessage && _pager->totalCount() == 0;
}

bool CardListView::showsLoadError() const
{
    return !_loading && _errorMessage.has_value();
}

bool CardListView::showsCards() const
{
    return !_loading && !showsEmptyState() && !showsLoadError();
}

void CardListView::_updateFaces()
{
    if (!_footer || !_error || !_reloadLine)
        return;
    const bool cards = showsCards();
    _spinnerBox->setVisible(_loading);
    if (_empty)
        _empty->setVisible(showsEmptyState());
    _error->setVisible(showsLoadError());
    _footer->setVisible(cards);
    // Nothing to visit among no cards: Tab goes past the list to what the face offers.
    setFocusPolicy(cards && cardCount() > 0 ? Qt::StrongFocus : Qt::NoFocus);
    // The line marks a reload behind what is still shown, so the spinner and the error face turn
    // it off.
    const bool line = _reloading && !_loading && !showsLoadError();
    if (line)
        _placeReloadLine();
    _reloadLine->setVisible(line);
    _markDirty();
    viewport()->update();
}

void CardListView::_placeReloadLine()
{
    const QRect area = viewport()->geometry();
    _reloadLine->setGeometry(area.left(), area.top(), area.width(), 3);
    _reloadLine->raise();
}

// The keyboard visits what scrolls above the cards, then the cards, then what stands under them
// (the footer's Load More, the empty state's action, Try again). The view orders those itself:
// Tab from any of them reaches the view's focusNextPrevChild, as Qt passes it to the parents.
QList<QWidget *> CardListView::_tabbables(bool leading) const
{
    QList<QWidget *> groups;
    if (leading)
        groups << _leading.data();
    else
        groups << _footer << _empty << _error;
    QList<QWidget *> found;
    for (QWidget *group : std::as_const(groups)) {
        if (!group || !group->isVisibleTo(viewport()))
            continue;
        // A widget with a focus proxy hands its focus on, so it is no stop itself. Visibility is
        // asked relative to the viewport, which gives the right answer before the window is shown.
        const auto takes = [this](QWidget *w) {
            return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(viewport())
                && !w->focusProxy();
        };
        if (takes(group))
            found << group;
        // The focus chain is a ring through the whole window: the walk ends back at the group, and
        // widgets outside it are skipped.
        for (QWidget *w = group->nextInFocusChain(); w && w != group; w = w->nextInFocusChain()) {
            if (group->isAncestorOf(w) && takes(w) && !found.contains(w))
                found << w;
        }
    }
    return found;
}

void CardListView::_updateTabOrder()
{
    // Installing the same filter again moves it instead of adding a second one, so this may run
    // after each layout.
    for (QWidget *w : _tabbables(true) + _tabbables(false))
        w->installEventFilter(this);
}

bool CardListView::_takesCardFocus() const
{
    return focusPolicy() != Qt::NoFocus && isEnabled() && isVisible();
}

// Tab (or Backtab) past the view: the next widget in the window's chain outside it.
bool CardListView::_leave(bool forward)
{
    QWidget *w = this;
    // The chain holds the view's own children too, so they are skipped. The count bounds the walk
    // in case the chain does not lead back here; false means no other widget takes Tab.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this)
            break;
        if (isAncestorOf(w) || w->window() != window())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()
            && !w->focusProxy()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

// The first (or last) of what the keyboard visits in the view.
bool CardListView::_enter(bool forward)
{
    // Forward the order is leading widget, cards, widgets below; backward it is the reverse. The
    // cards are tried second, and the far side's widgets last.
    const QList<QWidget *> before = _tabbables(true);
    const QList<QWidget *> after = _tabbables(false);
    if (forward && !before.isEmpty()) {
        before.first()->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (!forward && !after.isEmpty()) {
        after.last()->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (_takesCardFocus()) {
        // _entering tells focusInEvent() and eventFilter() that the view moves the focus itself,
        // so they do not send it through _enter() again.
        _entering = true;
        setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        _entering = false;
        return true;
    }
    const QList<QWidget *> rest = forward ? after : before;
    if (rest.isEmpty())
        return false;
    (forward ? rest.first() : rest.last())->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool CardListView::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    const QList<QWidget *> before = _tabbables(true);
    const QList<QWidget *> after = _tabbables(false);
    // The Tab reason makes focusInEvent() pick the first or last card in sight.
    const auto cards = [&](bool forward) {
        _entering = true;
        setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        _entering = false;
        return true;
    };
    const auto first = [](const QList<QWidget *> &list) {
        list.first()->setFocus(Qt::TabFocusReason);
        return true;
    };
    const auto last = [](const QList<QWidget *> &list) {
        list.last()->setFocus(Qt::BacktabFocusReason);
        return true;
    };
    // The view is one widget to Qt but many stops to the user: _stepFocus() goes through cards and
    // their buttons, and the focus moves on to widgets only when it runs out.
    if (focus == this) {
        if (_stepFocus(next))
            return true;
        if (next)
            return !after.isEmpty() ? first(after) : _leave(true);
        return !before.isEmpty() ? last(before) : _leave(false);
    }
    // The focus is on a widget above the cards: forward it goes to the next such widget, then the
    // cards, then those below, then out of the view.
    if (const int at = int(before.indexOf(focus)); at >= 0) {
        if (next) {
            if (at + 1 < before.size()) {
                before.at(at + 1)->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (_takesCardFocus())
                return cards(true);
            return !after.isEmpty() ? first(after) : _leave(true);
        }
        if (at > 0) {
            before.at(at - 1)->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        return _leave(false);
    }
    if (const int at = int(after.indexOf(focus)); at >= 0) {
        if (!next) {
            if (at > 0) {
                after.at(at - 1)->setFocus(Qt::BacktabFocusReason);
                return true;
            }
            if (_takesCardFocus())
                return cards(false);
            return !before.isEmpty() ? last(before) : _leave(false);
        }
        if (at + 1 < after.size()) {
            after.at(at + 1)->setFocus(Qt::TabFocusReason);
            return true;
        }
        return _leave(true);
    }
    // Inside a widget the view does not order (a group that takes Tab itself).
    return QWidget::focusNextPrevChild(next);
}

// Layout

void CardListView::_markDirty()
{
    _dirty = true;
    if (!_layoutLater.isActive())
        _layoutLater.start();
}

void CardListView::_ensureLayout() const
{
    // Const so that visualRect() and indexAt() can call it; the layout is a cache of what the
    // model and widths determine.
    if (_dirty && _ready)
        const_cast<CardListView *>(this)->_layOut();
}

int CardListView::_windowWidth() const
{
    if (_params.columnsFollowGrid)
        return _gridWidth();
    return window()->width();
}

// As a scroll area gives a resizable widget: never narrower than its widgets can be; what goes
// past the viewport is cut off at its right.
int CardListView::_gridWidth() const
{
    // With a viewport of 300, margins of 10 on both sides and a footer needing 320, the grid is
    // 320 wide, not 280.
    int least = 0;
    for (QWidget *widget : { _leading.data(), static_cast<QWidget *>(_footer),
             static_cast<QWidget *>(_empty), static_cast<QWidget *>(_error) }) {
        if (widget && !widget->isHidden())
            least = qMax(least, QWidgetItem(widget).minimumSize().width());
    }
    return qMax(least, viewport()->width() - _margins.left() - _margins.right());
}

void CardListView::_updateColumns()
{
    const int columns = _params.columns ? qMax(1, _params.columns(_windowWidth())) : 1;
    if (columns == _columns)
        return;
    _columns = columns;
    _forgetHeights(0);
}

int CardListView::_itemWidth(int column) const
{
    // The gaps come off first, the rest is shared. A width of 1000 with spacing 16 and 3 columns
    // leaves 968, shared as 323, 322 and 323; without a left margin the columns start at 0, 339
    // and 677.
    const QList<int> widths = shares(_contentWidth - _params.spacing * (_columns - 1), _columns);
    return widths.value(column);
}

int CardListView::_itemLeft(int column) const
{
    const QList<int> widths = shares(_contentWidth - _params.spacing * (_columns - 1), _columns);
    int x = _margins.left();
    for (int i = 0; i < column && i < widths.size(); ++i)
        x += widths[i] + _params.spacing;
    return x;
}

int CardListView::_heightOf(int item) const
{
    // One height per column, as columns may differ by a pixel. Before any measuring the answer is
    // 0.
    if (_delegate->uniformHeight())
        return _uniformHeights.value(item % _columns);
    return _heights.value(item);
}

void CardListView::_forgetHeights(int from)
{
    _uniformHeights.clear();
    for (int i = from; i < _measured.size(); ++i)
        _measured[i] = false;
    _markDirty();
}

// Measures the cards of [from, to) that are not measured yet.
void CardListView::_measure(int from, int to)
{
    to = qMin(to, int(_heights.size()));
    for (int i = qMax(0, from); i < to; ++i) {
        if (_measured[i])
            continue;
        // Needs _contentWidth and _columns of the current layout, as the height depends on the
        // column's width.
        _heights[i] = _delegate->heightFor(_model->index(i, 0), _itemWidth(i % _columns));
        _measured[i] = true;
        --_unmeasured;
    }
}

void CardListView::_measureLater()
{
    // _layOut() ends with this call, so batches follow one another until no card waits.
    if (_unmeasured > 0 && !_measureTimer.isActive())
        _measureTimer.start();
}

// A batch of the cards out of sight, measured on a later turn: the cards in sight keep their
// place in the viewport while those above them take their true heights.
void CardListView::_measureSome()
{
    _ensureLayout();
    if (_unmeasured <= 0 || _delegate->uniformHeight())
        return;
    // The scan starts from the top and skips measured cards: with 200 waiting, the batches are 64,
    // 64, 64 and 8.
    int done = 0;
    for (int i = 0; i < _measured.size() && done < measureBatch; ++i) {
        if (_measured[i])
            continue;
        _measure(i, i + 1);
        ++done;
    }
    // Out of sight, mostly: what the viewport shows is painted again only if it moved.
    const QList<QRect> sight = _sightRects();
    _dirty = true;
    _layOut(false);
    if (_sightRects() != sight)
        viewport()->update();
}

// Where the cards in sight stand in the viewport.
QList<QRect> CardListView::_sightRects() const
{
    QList<QRect> rects;
    if (!showsCards() || _rowTops.isEmpty())
        return rects;
    const int offset = verticalOffset();
    const int bottom = offset + viewport()->height();
    const int first = _rowAtY(offset);
    for (int row = first; row >= 0 && row < _rowTops.size(); ++row) {
        if (_rowTops[row] >= bottom)
            break;
        for (int c = 0; c < _columns; ++c) {
            const int item = row * _columns + c;
            if (item < cardCount())
                rects << _itemRect(item);
        }
    }
    return rects;
}

// The grid row at `y` of the scrolled document: the one it falls in, or the next below it when
// it falls in a gap; -1 below the last row.
int CardListView::_rowAtY(int y) const
{
    if (_rowTops.isEmpty())
        return -1;
    // upper_bound finds the first row starting after y, so the one before it starts at or above y.
    // With rows at 0 and 110, both 100 high, y 105 lies in the gap and gives row 1, and y 215
    // gives -1. A y above the first row gives 0.
    const auto after = std::upper_bound(_rowTops.cbegin(), _rowTops.cend(), y);
    int row = int(after - _rowTops.cbegin()) - 1;
    if (row < 0)
        return 0;
    if (y >= _rowTops[row] + _rowHeights[row])
        ++row;
    return row < _rowTops.size() ? row : -1;
}

// Places everything from scratch in document coordinates: anchor, widths, heights, then positions,
// scroll range and scroll value. Later steps read what the earlier ones set, so their order
// matters.
void CardListView::_layOut(bool repaint)
{
    if (_inLayout || !_ready)
        return;
    // Setting the scroll bar below calls scrollContentsBy(), and widget changes may ask for
    // positions; the flag keeps those from starting a layout inside this one.
    const QScopedValueRollback<bool> inLayout(_inLayout, true);
    _dirty = false;
    _layoutLater.stop();
    // The card at the top of the sight keeps its place while those above it change height.
    const int offset = verticalScrollBar()->value();
    _anchorItem = -1;
    _anchorShift = 0;
    // No anchor while what stands above the grid is at the top of the sight.
    if (offset > 0 && offset >= _gridTop && !_rowTops.isEmpty()) {
        const int row = _rowAtY(offset);
        if (row >= 0) {
            // Kept as a card, not a row, so that it survives a change of columns: row 4 of 3
            // columns starts with item 12, which is in row 6 of 2 columns.
            _anchorItem = row * _columns;
            _anchorShift = offset - _rowTops[row];
        }
    }
    _contentWidth = _gridWidth();
    _updateColumns();
    if (_contentWidth != _measuredWidth) {
        // Measured at another width: the heights stand in until measured at this one.
        _measuredWidth = _contentWidth;
        _forgetHeights(0);
    }
    // _updateColumns() and _forgetHeights() may have marked the layout dirty again; this pass
    // already covers it, and a timer they started finds nothing to do.
    _dirty = false;
    const int count = cardCount();
    if (_heights.size() != count) {
        _heights.resize(count);
        _measured.resize(count);
    }
    if (_delegate->uniformHeight()) {
        // The first card is measured once for each column and stands for every row.
        if (_uniformHeights.isEmpty() && count > 0) {
            for (int c = 0; c < _columns; ++c)
                _uniformHeights << _delegate->heightFor(_model->index(0, 0), _itemWidth(c));
        }
        _unmeasured = 0;
    } else {
        // Counted afresh, because several places clear flags without touching the count.
        _unmeasured = int(std::count(_measured.cbegin(), _measured.cend(), false));
    }

    // The widgets and the grid, one under the other, `spacing` apart.
    _placed.clear();
    _rowTops.clear();
    _rowHeights.clear();
    int y = _margins.top();
    bool any = false;
    const auto gap = [&] {
        if (any)
            y += _params.spacing;
        any = true;
    };
    const auto place = [&](QWidget *widget) {
        gap();
        const int height = heightAt(widget, _contentWidth);
        _placed.append({ widget, y, height });
        y += height;
    };
    if (_leading && !_leading->isHidden())
        place(_leading);
    if (_loading)
        place(_spinnerBox);
    else if (showsLoadError())
        place(_error);
    else if (showsEmptyState() && _empty)
        place(_empty);
    if (showsCards()) {
        if (count > 0) {
            gap();
            // Set before measuring: _measureInSight() places rows on trial, and _placeRows()
            // starts from here.
            _gridTop = y;
            if (!_delegate->uniformHeight() && _unmeasured > 0)
                _measureInSight(count);
            y = _placeRows(count);
        }
        place(_footer);
    }
    y += _margins.bottom();
    _documentHeight = y;

    QScrollBar *bar = verticalScrollBar();
    // The range comes before the value, which would otherwise be clamped to the old range.
    bar->setPageStep(viewport()->height());
    bar->setRange(0, qMax(0, _documentHeight - viewport()->height()));
    // Puts the anchor card back: scrolled to 530 with its row at 500, the shift is 30; if rows
    // above grow by 40 its row is at 540 and the scroll goes to 570.
    if (const int top = _anchoredOffset(); top >= 0)
        bar->setValue(top);
    _anchorItem = -1;
    // The place kept across a reload is applied after the anchor and so wins over it.
    if (_keptScroll >= 0 && !_loading)
        _restoreScroll();
    // Comes after the scroll value is final, since widget positions are the document's minus the
    // scroll.
    _placeWidgets();
    _updateTabOrder();
    _measureLater();
    if (repaint)
        viewport()->update();
}

// The first layout after a reload puts the scroll back where it stood before it; what the cards
// still lay out over the next turn of the event loop may give it the room it needs.
void CardListView::_restoreScroll()
{
    QScrollBar *bar = verticalScrollBar();
    // With 900 kept and room for 600 the bar goes to 600 and 900 stays wanted; if a layout before
    // the timer fires makes room for 1200, the bar goes to 900 and the place is dropped.
    if (showsCards())
        bar->setValue(qMin(_keptScroll, bar->maximum()));
    if (!showsCards() || bar->maximum() >= _keptScroll)
        _keptScroll = -1;
    else if (!_keepScrollLater.isActive())
        _keepScrollLater.start();
}

// Where the scroll stands with the anchor card back at its place; -1 without an anchor.
int CardListView::_anchoredOffset() const
{
    if (_anchorItem < 0 || _anchorItem >= cardCount() || !showsCards())
        return -1;
    const int row = _anchorItem / _columns;
    return row < _rowTops.size() ? _rowTops[row] + _anchorShift : -1;
}

// The tops and heights of the grid's rows from the cards' heights; returns the bottom of the
// last row.
int CardListView::_placeRows(int count)
{
    // Rounds up: 7 cards in 3 columns need 3 rows.
    const int rows = (count + _columns - 1) / _columns;
    _rowTops.resize(rows);
    _rowHeights.resize(rows);
    int top = _gridTop;
    for (int r = 0; r < rows; ++r) {
        int height = 0;
        for (int c = 0; c < _columns; ++c) {
            const int item = r * _columns + c;
            if (item >= count)
                break;
            height = qMax(height, _heightOf(item));
        }
        _rowTops[r] = top;
        _rowHeights[r] = height;
        // No spacing after the last row. From a grid top of 20 with spacing 10, rows of 100 and 80
        // start at 20 and 130, and 210 is returned.
        top += height + (r + 1 < rows ? _params.spacing : 0);
    }
    return top;
}

// Cards waiting to be measured stand in with their height from before, or the height of their
// kind so far; a few are measured at once, else those in sight and a screen around them.
void CardListView::_measureInSight(int count)
{
    int known = 0;
    qint64 sum = 0;
    for (int i = 0; i < count; ++i) {
        if (_heights[i] > 0) {
            sum += _heights[i];
            ++known;
        }
    }
    if (known == 0) {
        _measure(0, 1);
        sum = _heights[0];
        known = 1;
    }
    // The mean of the known heights: 100 and 120 give 110 to the cards still at 0, which makes the
    // scroll range plausible before they are measured.
    const int estimate = int(sum / known);
    for (int i = 0; i < count; ++i) {
        if (_heights[i] <= 0)
            _heights[i] = estimate;
    }
    if (_unmeasured <= measureBatch) {
        _measure(0, count);
        return;
    }
    const int viewportHeight = viewport()->height();
    const int ahead = int(viewportHeight * measureAhead);
    // Measured cards move those under them: until what is in sight is measured in its place.
    for (int pass = 0; pass < 3; ++pass) {
        // The rows are placed again in each pass with the heights the last one found. For a
        // viewport of 800 scrolled to 2000, the rows between 1200 and 3600 are measured.
        _placeRows(count);
        const int anchored = _anchoredOffset();
        const int offset = anchored >= 0 ? anchored : verticalScrollBar()->value();
        const int lastRow = int(_rowTops.size()) - 1;
        int first = _rowAtY(offset - ahead);
        int last = _rowAtY(offset + viewportHeight + ahead);
        if (first < 0)
            first = lastRow;
        if (last < 0)
            last = lastRow;
        bool measuredAny = false;
        for (int item = qMax(0, first) * _columns; item < qMin(count, (last + 1) * _columns);
             ++item) {
            if (!_measured[item]) {
                _measure(item, item + 1);
                measuredAny = true;
            }
        }
        // Nothing new was measured, so the positions no longer move.
        if (!measuredAny)
            break;
    }
}

// The widgets that scroll with the cards, at their places for the scroll position now.
void CardListView::_placeWidgets()
{
    const int offset = verticalOffset();
    for (const Placed &placed : std::as_const(_placed)) {
        if (placed.widget)
            placed.widget->setGeometry(
                _margins.left(), placed.top - offset, _contentWidth, placed.height);
    }
}

void CardListView::updateGeometries()
{
    _ensureLayout();
    QAbstractItemView::updateGeometries();
}

void CardListView::scrollContentsBy(int dx, int dy)
{
    QAbstractItemView::scrollContentsBy(dx, dy);
    // Scrolled to cards that wait to be measured (or to be laid out): they are, before they are
    // painted.
    if ((_unmeasured > 0 || _dirty) && !_inLayout) {
        // The layout's own scroll changes are kept out by _inLayout. With a threshold of 200 and a
        // maximum of 1000, 850 is near the end; if the layout raises the maximum to 2000, 850 no
        // longer is, so loadMore() is called here.
        QScrollBar *bar = verticalScrollBar();
        const int threshold = _params.paging.scrollThreshold;
        const bool nearEnd = dy != 0 && bar->value() >= bar->maximum() - threshold;
        _dirty = true;
        _layOut();
        // The scroll came within reach of the end as the cards stood; laid out, they may have
        // moved the end away from it, and the pager sees only the new end.
        if (nearEnd && bar->value() < bar->maximum() - threshold)
            _pager->loadMore();
    }
    // What the pointer is over now moved under it.
    if (viewport()->underMouse())
        _setHover(_spotAt(viewport()->mapFromGlobal(QCursor::pos())));
}

int CardListView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QRect CardListView::_itemRect(int item) const
{
    // There are no rows while the cards are not shown; the null rectangle then tells callers the
    // card has no place.
    const int row = item / _columns;
    if (row < 0 || row >= _rowTops.size())
        return {};
    // As a row of a box layout gives its widgets: the row's height, its tallest card's.
    const int column = item % _columns;
    return QRect(_itemLeft(column), _rowTops[row] - verticalOffset(), _itemWidth(column),
        _rowHeights[row]);
}

QRect CardListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != _model || index.row() >= cardCount())
        return {};
    _ensureLayout();
    return _itemRect(index.row());
}

QModelIndex CardListView::indexAt(const QPoint &point) const
{
    _ensureLayout();
    const int y = point.y() + verticalOffset();
    const int row = _rowAtY(y);
    // _rowAtY() gives the row below a gap, so a point above that row's top is on no card.
    if (row < 0 || y < _rowTops[row])
        return {};
    for (int c = 0; c < _columns; ++c) {
        const int item = row * _columns + c;
        if (item >= cardCount())
            break;
        if (_itemRect(item).contains(point))
            return _model->index(item, 0);
    }
    return {};
}

QRegion CardListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QModelIndex &index : selection.indexes())
        region += visualRect(index);
    return region;
}

void CardListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (rect.isEmpty())
        return;
    // Room for the focus ring around the card.
    const QRect wanted = rect.adjusted(0, -6, 0, 6);
    const int height = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    // The scroll moves as little as needed: a card with its margin from 544 to 655 in a viewport
    // of 600 adds 56, which puts its last line at 599. A card too tall to fit is aligned by its
    // top.
    int value = bar->value();
    if (hint == PositionAtTop || (hint == EnsureVisible && wanted.top() < 0))
        value += wanted.top();
    else if (hint == PositionAtBottom
        || (hint == EnsureVisible && wanted.bottom() >= height && wanted.height() <= height))
        value += wanted.bottom() + 1 - height;
    else if (hint == EnsureVisible && wanted.bottom() >= height)
        value += wanted.top();
    else if (hint == PositionAtCenter)
        value += wanted.center().y() - height / 2;
    bar->setValue(value);
}

// Model changes

void CardListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // Makes room in step with the model, so heights already measured stay with their cards; 0
    // marks the new ones as unknown.
    if (!_delegate->uniformHeight()) {
        const int count = end - start + 1;
        _heights.insert(start, count, 0);
        _measured.insert(start, count, false);
    }
    _updateFaces();
}

void CardListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    if (!_delegate->uniformHeight() && start < _heights.size()) {
        const int count = qMin(end, int(_heights.size()) - 1) - start + 1;
        _heights.remove(start, count);
        _measured.remove(start, count);
    }
    // Rows from the first removed one on will name other cards or none, so state held by row is
    // dropped rather than shifted.
    if (_hover.row >= start)
        _hover = {};
    if (_press.row >= start)
        _press = {};
    if (_rippleRow >= start)
        _rippleRow = -1;
    _updateFaces();
}

void CardListView::dataChanged(
    const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!_delegate->uniformHeight()) {
        // Their old heights stand in until they are measured again.
        for (int i = topLeft.row(); i <= bottomRight.row() && i < _measured.size(); ++i)
            _measured[i] = false;
    }
    // A card whose record changed may have other parts: what had the focus in it starts over.
    const int current = currentIndex().row();
    if (current >= topLeft.row() && current <= bottomRight.row()
        && !_partNames(current).contains(_focusPart))
        _focusPart.clear();
    _markDirty();
    viewport()->update();
}

void CardListView::reset()
{
    QAbstractItemView::reset();
    _heights.clear();
    _measured.clear();
    _unmeasured = 0;
    _hover = {};
    _press = {};
    _focusPart.clear();
    _rippleRow = -1;
    _uniformHeights.clear();
    if (_model) {
        const int count = _model->rowCount();
        _heights.fill(0, count);
        _measured.fill(false, count);
    }
    _updateFaces();
}

void CardListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (previous.isValid())
        _updateItem(previous.row());
    if (current.isValid()) {
        _updateItem(current.row());
        if (hasFocus() && QAccessible::isActive())
            CardListAccessible::notifyFocus(this, current.row());
    }
}

// Painting

CardState CardListView::_stateOf(int item, const QRect &rect) const
{
    CardState state;
    state.hovered = _hover.row == item;
    state.hoveredPart = state.hovered ? _hover.part : QString();
    const bool current = hasFocus() && currentIndex().row() == item;
    // Either the card or one part of it is focused, never both.
    state.focused = current && _focusPart.isEmpty();
    state.focusedPart = current ? _focusPart : QString();
    state.focusRing = current && _focusRing;
    if (_press.row == item) {
        // A press shows while the pointer stays on what it pressed.
        const bool over = _hover.row == item && _hover.part == _press.part;
        state.pressed = _press.part.isEmpty() && over;
        state.pressedPart = over ? _press.part : QString();
    }
    if (_rippleRow == item && _ripple) {
        state.ripple = true;
        state.rippleCenter = _rippleCenter;
        state.rippleProgress = _rippleProgress;
    }
    state.active = isActiveWindow();
    Q_UNUSED(rect);
    return state;
}

void CardListView::paintEvent(QPaintEvent *event)
{
    _ensureLayout();
    if (!showsCards() || _rowTops.isEmpty())
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int offset = verticalOffset();
    int first = _rowAtY(area.top() + offset);
    if (first < 0)
        return;
    // A row whose cards are centred in it may start above the area.
    first = qMax(0, first - 1);
    const int count = cardCount();
    QRect ring;
    int ringRadius = cardRingRadius;
    for (int r = first; r < _rowTops.size(); ++r) {
        if (_rowTops[r] - offset > area.bottom())
            break;
        for (int c = 0; c < _columns; ++c) {
            const int item = r * _columns + c;
            if (item >= count)
                break;
            const QRect rect = _itemRect(item);
            // Widened by the same 6 pixels as _updateItem() uses, so a card whose ring alone
            // reaches into the area is painted too.
            if (!rect.intersects(area.adjusted(-6, -6, 6, 6)))
                continue;
            const CardState state = _stateOf(item, rect);
            _delegate->paintCard(painter, rect, _model->index(item, 0), state);
            if (state.focusRing) {
                if (state.focusedPart.isEmpty()) {
                    ring = rect;
                    ringRadius = cardRingRadius;
                } else {
                    ring = partRect(item, state.focusedPart);
                    ringRadius = partRingRadius;
                }
            }
        }
    }
    // Over the neighbours, as the window's own ring stands over everything.
    if (!ring.isEmpty())
        FocusRing::paint(painter, ring, ringRadius);
}

void CardListView::_updateItem(int item)
{
    // The 6 pixels around the card hold its focus ring; without them parts of an old ring would
    // stay on screen.
    const QRect rect = visualRect(_model->index(item, 0));
    if (!rect.isEmpty())
        viewport()->update(rect.adjusted(-6, -6, 6, 6));
}

// Parts, pointer and keys

QList<CardPart> CardListView::partsOf(int row) const
{
    const QRect rect = visualRect(_model->index(row, 0));
    if (rect.isEmpty())
        return {};
    // The delegate gives part rectangles relative to the card; they are moved to the viewport
    // here, so callers can compare them with pointer positions.
    QList<CardPart> parts = _delegate->parts(_model->index(row, 0), rect.size());
    for (CardPart &part : parts)
        part.rect.translate(rect.topLeft());
    return parts;
}

QRect CardListView::partRect(int row, const QString &part) const
{
    for (const CardPart &found : partsOf(row)) {
        if (found.name == part)
            return found.rect;
    }
    return {};
}

QStringList CardListView::_partNames(int row) const
{
    // The card's Tab stops in order, the empty name standing for the card itself. A tappable card
    // with a button "edit" and a menu "more" gives three: the empty name, "edit" and "more".
    QStringList names;
    if (row < 0 || row >= cardCount())
        return names;
    const QModelIndex index = _model->index(row, 0);
    if (_delegate->isTappable(index))
        names << QString();
    // Names are needed for cards without a place as well, so the size is then worked out from the
    // column.
    const QRect rect = visualRect(index);
    const QSize size = rect.isEmpty() ? QSize(_itemWidth(row % _columns), _heightOf(row))
                                      : rect.size();
    // An area is the pointer's way to what a button of the card does as well.
    for (const CardPart &part : _delegate->parts(index, size)) {
        if (part.kind != CardPart::Kind::area)
            names << part.name;
    }
    return names;
}

CardListView::Spot CardListView::_spotAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return {};
    // Starts as the card itself; the first part containing the point replaces it, so of
    // overlapping parts the earlier one wins.
    Spot spot { index.row(), QString() };
    for (const CardPart &part : partsOf(index.row())) {
        if (part.rect.contains(point)) {
            spot.part = part.name;
            break;
        }
    }
    return spot;
}

void CardListView::_setHover(const Spot &spot)
{
    if (spot == _hover)
        return;
    const Spot old = _hover;
    _hover = spot;
    if (old.row >= 0)
        _updateItem(old.row);
    if (spot.row >= 0)
        _updateItem(spot.row);
    const bool pointing = spot.row >= 0
        && (!spot.part.isEmpty() || _delegate->isTappable(_model->index(spot.row, 0)));
    if (pointing)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

bool CardListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Leave:
        _setHover({});
        break;
    // The viewport has no layout, so Qt sends it this event when a widget in it wants another
    // size.
    case QEvent::LayoutRequest:
        _markDirty();
        break;
    case QEvent::ToolTip: {
        const auto *help = static_cast<QHelpEvent *>(event);
        const Spot spot = _spotAt(help->pos());
        for (const CardPart &part : partsOf(spot.row)) {
            if (part.name == spot.part && !part.toolTip.isEmpty()) {
                QToolTip::showText(help->globalPos(), part.toolTip, viewport(), part.rect);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void CardListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const Spot spot = _spotAt(event->position().toPoint());
    // The pressed look needs hover and press on the same spot, and a press may come without a move
    // before it.
    _setHover(spot);
    if (spot.row < 0) {
        event->ignore();
        return;
    }
    const QModelIndex index = _model->index(spot.row, 0);
    const bool tappable = _delegate->isTappable(index);
    if (spot.part.isEmpty() && !tappable) {
        event->accept();
        return;
    }
    _press = spot;
    // A click gives the focus to what it pressed, without the keyboard's ring.
    _focusCard(spot.row, spot.part, false);
    // The card was made current first, so focusInEvent() finds a current index and reports the
    // pressed card.
    setFocus(Qt::MouseFocusReason);
    if (spot.part.isEmpty())
        _startRipple(spot.row, event->position() - QPointF(visualRect(index).topLeft()));
    _updateItem(spot.row);
    event->accept();
}

void CardListView::mouseMoveEvent(QMouseEvent *event)
{
    _setHover(_spotAt(event->position().toPoint()));
    event->accept();
}

void CardListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || _press.row < 0) {
        event->ignore();
        return;
    }
    const Spot pressed = _press;
    // Cleared before activateCard(), whose effects may remove this row or paint it again.
    _press = {};
    _updateItem(pressed.row);
    const QPoint point = event->position().toPoint();
    const Spot spot = _spotAt(point);
    // Released elsewhere, even on another part of the same card, the press is called off.
    if (spot != pressed)
        return;
    if (pressed.part.isEmpty()) {
        // A card reacts to a release on itself, not on the room kept for its shadow.
        const QRect surface
            = visualRect(_model->index(pressed.row, 0)).marginsRemoved(AppCard::shadowMargins());
        if (!surface.contains(point))
            return;
    }
    activateCard(pressed.row, pressed.part);
}

void CardListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a quick pair as a double click; without this, every other fast
    // click would be lost.
    mousePressEvent(event);
}

void CardListView::activateCard(int row, const QString &part)
{
    // Pointer, keys and accessibility end here, and the row may have changed since they read it,
    // so it is checked again.
    if (row < 0 || row >= cardCount())
        return;
    const QModelIndex index = _model->index(row, 0);
    if (part.isEmpty() && !_delegate->isTappable(index))
        return;
    const QRect rect = part.isEmpty() ? visualRect(index) : partRect(row, part);
    _delegate->activate(index, part, this, rect);
}

void CardListView::_startRipple(int row, const QPointF &center)
{
    _rippleRow = row;
    _rippleCenter = center;
    _rippleProgress = 0;
    if (_ripple)
        _ripple->stop();
    _ripple = AppCard::startRipple(
        this,
        [this](qreal progress) {
            // A removed row sets _rippleRow to -1, after which the running animation repaints
            // nothing.
            _rippleProgress = progress;
            if (_rippleRow >= 0)
                _updateItem(_rippleRow);
        },
        [this] {
            _rippleProgress = 0;
            if (_rippleRow >= 0)
                _updateItem(_rippleRow);
            _rippleRow = -1;
        });
}

void CardListView::_focusCard(int row, const QString &part, bool byKeyboard)
{
    if (row < 0 || row >= cardCount())
        return;
    const QModelIndex index = _model->index(row, 0);
    const int before = currentIndex().row();
    // Part and ring are set before the current index, because currentChanged() repaints and
    // announces with them at once. When the row stays the same that call does not come, so the
    // card is repainted here.
    _focusPart = part;
    _focusRing = byKeyboard;
    if (before != row)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else
        _updateItem(row);
    // A click does not scroll, which would move the card away under the pointer.
    if (byKeyboard)
        _ensurePartVisible();
}

void CardListView::_ensurePartVisible()
{
    const int row = currentIndex().row();
    if (row < 0)
        return;
    scrollTo(_model->index(row, 0), EnsureVisible);
    if (_focusPart.isEmpty())
        return;
    const QRect part = partRect(row, _focusPart);
    if (part.isEmpty())
        return;
    QScrollBar *bar = verticalScrollBar();
    // Keeps 6 pixels for the ring. In a viewport of 600 a part ending at 620 scrolls by 27 and
    // ends at 593, with the ring down to 599.
    if (part.top() - 6 < 0)
        bar->setValue(bar->value() + part.top() - 6);
    else if (part.bottom() + 6 >= viewport()->height())
        bar->setValue(bar->value() + part.bottom() + 7 - viewport()->height());
}

// The first card in sight, or the last.
static int cardInSight(const CardListView &view, bool last)
{
    const int count = view.cardCount();
    if (count == 0)
        return -1;
    const QRect sight = view.viewport()->rect();
    // A card partly in sight counts. The lookups go through visualRect(), which brings the layout
    // up to date first.
    if (!last) {
        for (int i = 0; i < count; ++i) {
            const QRect rect = view.visualRect(view.model()->index(i, 0));
            if (rect.bottom() >= sight.top())
                return i;
        }
        return 0;
    }
    for (int i = count - 1; i >= 0; --i) {
        const QRect rect = view.visualRect(view.model()->index(i, 0));
        if (rect.top() <= sight.bottom())
            return i;
    }
    return count - 1;
}

bool CardListView::_stepFocus(bool forward)
{
    const int count = cardCount();
    if (count == 0)
        return false;
    int row = currentIndex().row();
    // Without a current card the walk starts from what is in sight, not from the first record.
    if (row < 0 || row >= count) {
        row = cardInSight(*this, !forward);
        const QStringList names = _partNames(row);
        _focusCard(row, forward ? names.value(0) : names.value(names.size() - 1), true);
        return true;
    }
    const QStringList names = _partNames(row);
    // -1 when the focus is on a card that is no stop itself, as after an arrow key onto one that
    // is not tappable. Forward then goes to its first button, backward to the card before.
    const int at = int(names.indexOf(_focusPart));
    if (forward) {
        if (at + 1 < names.size()) {
            _focusCard(row, names[at + 1], true);
            return true;
        }
        // A card without stops gives an empty name and takes the focus as a whole, so the walk
        // does not skip it.
        if (row + 1 < count) {
            _focusCard(row + 1, _partNames(row + 1).value(0), true);
            return true;
        }
        // At either end, false lets focusNextPrevChild() move on to the widgets around the cards.
        return false;
    }
    if (at > 0) {
        _focusCard(row, names[at - 1], true);
        return true;
    }
    if (row > 0) {
        const QStringList before = _partNames(row - 1);
        _focusCard(row - 1, before.value(before.size() - 1), true);
        return true;
    }
    return false;
}

void CardListView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    const bool byTab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    // Tabbed into from outside: the view's first (or last) stop may be a widget above the cards.
    if (byTab && !_entering && !_focusInside) {
        const bool forward = reason == Qt::TabFocusReason;
        if (!(forward ? _tabbables(true) : _tabbables(false)).isEmpty()) {
            _enter(forward);
            return;
        }
    }
    if (byTab) {
        const bool forward = reason == Qt::TabFocusReason;
        // A Tab starts at the cards in sight, not at the card that was current before, so the list
        // does not jump.
        const int row = cardInSight(*this, !forward);
        if (row >= 0) {
            const QStringList names = _partNames(row);
            _focusCard(row, forward ? names.value(0) : names.value(names.size() - 1), true);
        }
    } else if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason
        && reason != Qt::PopupFocusReason && !currentIndex().isValid() && cardCount() > 0) {
        // Other ways in, such as a shortcut, get a current card without a ring. Clicks, popups and
        // window changes are left out because they bring their own card or return to the old one.
        _focusCard(cardInSight(*this, false), QString(), false);
    }
    if (currentIndex().isValid()) {
        _updateItem(currentIndex().row());
        if (QAccessible::isActive())
            CardListAccessible::notifyFocus(this, currentIndex().row());
    }
}

void CardListView::focusOutEvent(QFocusEvent *event)
{
    QAbstractItemView::focusOutEvent(event);
    // A popup or another window gives the focus back later, so the ring is kept for that.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        _focusRing = false;
    if (currentIndex().isValid())
        _updateItem(currentIndex().row());
}

QModelIndex CardListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    _ensureLayout();
    const int count = cardCount();
    if (count == 0)
        return {};
    int row = currentIndex().row();
    // With no current card a key first picks one in sight instead of moving.
    if (row < 0)
        return _model->index(cardInSight(*this, false), 0);
    switch (action) {
    case MoveUp:
        // Up and down keep the column and stay put where it has no further card: with 8 cards in 3
        // columns, 4 goes down to 7, and 7 stays.
        row = row >= _columns ? row - _columns : row;
        break;
    case MoveDown:
        row = row + _columns < count ? row + _columns : row;
        break;
    case MoveLeft:
    case MovePrevious:
        row = qMax(0, row - 1);
        break;
    case MoveRight:
    case MoveNext:
        row = qMin(count - 1, row + 1);
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MovePageUp:
    case MovePageDown: {
        const QRect now = visualRect(_model->index(row, 0));
        const int step = viewport()->height() * (action == MovePageUp ? -1 : 1);
        const QPoint target(now.center().x(), now.center().y() + step);
        const int y = target.y() + verticalOffset();
        int gridRow = _rowAtY(qMax(_gridTop, y));
        if (gridRow < 0)
            gridRow = int(_rowTops.size()) - 1;
        // Keeps the column where the last row has one: from item 5 of 8 in 3 columns a page past
        // the end aims at 8 and is held to 7.
        row = qMin(count - 1, gridRow * _columns + row % _columns);
        break;
    }
    }
    return _model->index(row, 0);
}

void CardListView::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().row();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            break;
        static const QHash<int, CursorAction> actions { { Qt::Key_Up, MoveUp },
            { Qt::Key_Down, MoveDown }, { Qt::Key_Left, MoveLeft }, { Qt::Key_Right, MoveRight },
            { Qt::Key_Home, MoveHome }, { Qt::Key_End, MoveEnd }, { Qt::Key_PageUp, MovePageUp },
            { Qt::Key_PageDown, MovePageDown } };
        const QModelIndex target = moveCursor(actions.value(event->key()), event->modifiers());
        // The arrow keys move between whole cards, so the focus leaves a button for the card
        // itself.
        if (target.isValid())
            _focusCard(target.row(), QString(), true);
        event->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key does not activate again and again.
        if (row >= 0 && !event->isAutoRepeat()) {
            if (_focusPart.isEmpty() && _delegate->isTappable(_model->index(row, 0))) {
                const QRect rect = visualRect(_model->index(row, 0));
                // No pointer gives a centre here, so the ripple starts from the middle of the
                // card's surface, in the card's own coordinates.
                _startRipple(row, QRectF(rect.marginsRemoved(AppCard::shadowMargins()))
                                      .translated(-rect.topLeft())
                                      .center());
            }
            activateCard(row, _focusPart);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        // F10 counts with Shift and no other modifier. The focus goes to the menu's button before
        // the menu is activated, and the key is taken even when the card has no menu.
        if (row >= 0
            && (event->key() == Qt::Key_Menu || event->modifiers() == Qt::ShiftModifier)) {
            for (const CardPart &part : partsOf(row)) {
                if (part.kind == CardPart::Kind::menu) {
                    _focusCard(row, part.name, true);
                    activateCard(row, part.name);
                    break;
                }
            }
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractItemView::keyPressEvent(event);
}

bool CardListView::eventFilter(QObject *watched, QEvent *event)
{
    // Watches the Tab stops and the leading widget. Focus that the view moves itself, or that was
    // inside before, is left alone.
    if (event->type() == QEvent::FocusIn && !_entering && !_focusInside) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Tabbed into from outside onto a widget that is not the view's first (or last) stop:
        // the focus moves on to that stop, and the widget never takes it.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            const bool forward = reason == Qt::TabFocusReason;
            const QList<QWidget *> stops = _tabbables(forward);
            QWidget *target = forward ? stops.value(0)
                                      : (stops.isEmpty() ? nullptr : stops.last());
            // Without a stop on that side and without cards to visit, the widget keeps the focus.
            if (target != watched && (target || _takesCardFocus())) {
                _enter(forward);
                return true;
            }
        }
    }
    if (watched == _leading) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Show:
        case QEvent::Hide:
            _markDirty();
            break;
        default:
            break;
        }
    }
    return QAbstractItemView::eventFilter(watched, event);
}

void CardListView::resizeEvent(QResizeEvent *event)
{
    QAbstractItemView::resizeEvent(event);
    _updateColumns();
    _placeReloadLine();
    _markDirty();
}

void CardListView::showEvent(QShowEvent *event)
{
    QAbstractItemView::showEvent(event);
    // The window may have been resized or the widgets changed while the view was hidden, so
    // columns, layout and Tab stops are checked again.
    _updateColumns();
    _markDirty();
    _updateTabOrder();
}
