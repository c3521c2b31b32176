#include "shared/components/paged_list_view.h"

#include "shared/components/lazy_loading_footer.h"
#include "shared/components/linear_progress_bar.h"
#include "shared/components/load_error_state.h"
#include "shared/components/progress_spinner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// Holds the place of a missing card in the last row, so every column has the same width.
QWidget *placeholder()
{
    auto *gap = new QWidget;
    gap->setObjectName(QStringLiteral("pagedListGap"));
    gap->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return gap;
}

// The value `cardKey` gave when the card was made or last renewed.
constexpr const char *cardKeyProperty = "pagedListCardKey";

// How far out of its parent's sight a widget waiting for its deletion stands.
constexpr int parkedMargin = 1000;

} // namespace

// Showing a widget inside a shown one lays out every ancestor at once; with hundreds of rows that
// is a full pass per card. While a batch runs the two outer layouts stay still. At its end the
// blocks that changed tell their new size first, then the scroll area gives the list its new
// height, and the list lays out once: laid out at a stale height, the rows would be squeezed and
// every card laid out twice.
class PagedListView::Batch
{
public:
    explicit Batch(PagedListView &view)
        : _view(view)
    {
        if (_view._batchDepth++ == 0) {
            _view._rowsLayout->setEnabled(false);
            _view._column->setEnabled(false);
        }
    }
    ~Batch()
    {
        if (--_view._batchDepth > 0)
            return;
        const QList<QPointer<QWidget>> touched = std::exchange(_view._touchedBlocks, {});
        for (QWidget *block : touched) {
            if (!block)
                continue;
            block->layout()->setEnabled(true);
            block->layout()->invalidate();
            block->updateGeometry();
        }
        _view._gridBox->updateGeometry();
        _view._rowsLayout->setEnabled(true);
        _view._column->setEnabled(true);
        _view._rowsLayout->invalidate();
        _view._column->invalidate();
        // A list not shown yet is laid out when shown, as a whole: laying it out now would style
        // and measure every widget of the screen still being built around it.
        if (!_view.isVisible())
            return;
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(&_view, &request);
        // A block whose height did not change was not laid out by its new size.
        for (QWidget *block : touched) {
            if (block)
                block->layout()->activate();
        }
    }

private:
    PagedListView &_view;
};

PagedListView::PagedListView(Params params, QWidget *parent)
    : QScrollArea(parent)
    , _params(std::move(params))
    , _pager(new ListPager(_params.paging, _params.count, this))
{
    setObjectName(QStringLiteral("pagedListView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    _keepScrollLater.setSingleShot(true);
    _keepScrollLater.setInterval(0);
    connect(&_keepScrollLater, &QTimer::timeout, this, [this] { _keptScroll = -1; });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _restoreScroll(); });
    // The user's own scrolling wins.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        if (!_loading)
            _keptScroll = -1;
    });

    _content = new QWidget;
    _content->setObjectName(QStringLiteral("pagedListContent"));
    _content->setAutoFillBackground(false);
    // Cards are only added below: a taller list repaints only what it gained.
    _content->setAttribute(Qt::WA_StaticContents);
    _column = new QVBoxLayout(_content);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(_params.spacing);

    _spinnerBox = new QWidget(_content);
    auto *spinnerRow = new QHBoxLayout(_spinnerBox);
    spinnerRow->setContentsMargins(0, 48, 0, 48);
    _spinner = new ProgressSpinner(32, _spinnerBox);
    _spinner->setObjectName(QStringLiteral("pagedListSpinner"));
    spinnerRow->addWidget(_spinner, 0, Qt::AlignCenter);
    _column->addWidget(_spinnerBox);

    _gridBox = new QWidget(_content);
    _gridBox->setObjectName(QStringLiteral("pagedListCards"));
    _gridBox->setAttribute(Qt::WA_StaticContents);
    // Rows never give up height while the footer changes face: squeezing them would lay out
    // every card again.
    _gridBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (_params.columnsFollowGrid)
        _gridBox->installEventFilter(this);
    _rowsLayout = new QVBoxLayout(_gridBox);
    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _rowsLayout->setSpacing(_params.spacing);
    _column->addWidget(_gridBox);

    _footer = new LazyLoadingFooter({ .itemLabel = _params.itemLabel }, _content);
    _column->addWidget(_footer);
    _error = new LoadErrorState(
        _params.errorWhat.isEmpty() ? _params.itemLabel : _params.errorWhat,
        [this] {
            if (_params.onRetry)
                _params.onRetry();
        },
        _content);
    _error->hide();
    _column->addWidget(_error);
    _column->addStretch(1);
    setWidget(_content);
    setEmptyState(_params.empty);

    // Over the top edge of the view, not in the scrolled content: it stays in sight.
    _reloadLine = new LinearProgressBar(this);
    _reloadLine->setObjectName(QStringLiteral("pagedListReloadLine"));
    _reloadLine->setValue(std::nullopt);
    _reloadLine->hide();

    // The rest of a step, a refresh or the deletions go on in the next turns by timers, not by
    // posted calls: posted calls go before the repaint, which waits at a lower priority, so a
    // step's turns ran back to back and the window showed its cards only once all were made.
    for (QTimer *later : { &_moreLater, &_renewLater, &_buryLater }) {
        later->setSingleShot(true);
        later->setInterval(0);
    }
    connect(&_moreLater, &QTimer::timeout, this, [this] {
        _turnClock.invalidate();
        _sync();
    });
    connect(&_renewLater, &QTimer::timeout, this, &PagedListView::_renew);
    connect(&_buryLater, &QTimer::timeout, this, &PagedListView::_deleteBuried);

    _pager->attach(this);
    // The footer changes face inside a batch (see _sync), not when the pager says so.
    _footer->setOnLoadMore([this] { _pager->loadMore(); });
    connect(_pager, &ListPager::changed, this, &PagedListView::_sync);
    _updateColumns();
    _sync();
}

void PagedListView::refresh()
{
    if (!_params.isCurrent && !_params.cardKey) {
        remakeAll();
        return;
    }
    const Batch batch(*this);
    _renewFrom = 0;
    _sync();
    _renew();
}

void PagedListView::remakeAll()
{
    const Batch batch(*this);
    _clearCards();
    _sync();
}

bool PagedListView::_isCurrent(QWidget *card, int index) const
{
    if (_params.isCurrent)
        return _params.isCurrent(card, index);
    if (_params.cardKey)
        return card->property(cardKeyProperty) == _params.cardKey(index);
    return false;
}

QWidget *PagedListView::_newCard(int index)
{
    QWidget *card = _params.makeCard ? _params.makeCard(index) : nullptr;
    if (!card)
        card = new QWidget;
    QSizePolicy policy = card->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    card->setSizePolicy(policy);
    if (_params.cardKey && !_params.isCurrent)
        card->setProperty(cardKeyProperty, _params.cardKey(index));
    return card;
}

bool PagedListView::_keepOrRenew(int index)
{
    QWidget *card = _cards.at(index);
    if (_isCurrent(card, index))
        return true;
    if (!_params.renewCard || !_params.renewCard(card, index))
        return false;
    if (_params.cardKey && !_params.isCurrent)
        card->setProperty(cardKeyProperty, _params.cardKey(index));
    return true;
}

// Cards whose item changed are made again in their places, a turn's budget at a time; until
// then the old card stays in sight.
void PagedListView::_renew()
{
    if (_renewFrom < 0)
        return;
    const Batch batch(*this);
    QElapsedTimer spent;
    spent.start();
    const int end = qMin(int(_cards.size()), _pager->shownCount());
    int next = _renewFrom;
    for (; next < end; ++next) {
        if (next > _renewFrom && spent.nsecsElapsed() > turnBudgetNs)
            break;
        if (!_keepOrRenew(next))
            _replaceCard(next);
    }
    if (next >= end) {
        _renewFrom = -1;
        return;
    }
    _renewFrom = next;
    _renewLater.start();
}

void PagedListView::_replaceCard(int index)
{
    QWidget *old = _cards.at(index);
    QWidget *card = _newCard(index);
    _cards[index] = card;
    QLayout *line = _rowAt(index / _columns)->layout();
    delete line->replaceWidget(old, card);
    card->setGeometry(old->geometry());
    card->show();
    _bury(old);
}

void PagedListView::resetPaging()
{
    _keptScroll = -1;
    const Batch batch(*this);
    // Going back keeps the leading cards of the first page that still show their items (or that
    // show them once renewed in place), so it makes only what is new. From the first card that
    // is neither, the cards go and new ones follow: the page never shows another item's card
    // while they are made.
    _renewFrom = -1;
    int kept = 0;
    if (_params.isCurrent || _params.cardKey) {
        const int firstPage
            = qBound(0, _params.paging.pageSize, _params.count ? _params.count() : 0);
        const int end = qMin(int(_cards.size()), firstPage);
        while (kept < end && _keepOrRenew(kept))
            ++kept;
    }
    _trimCards(kept);
    _pager->reset();
    _sync();
    verticalScrollBar()->setValue(0);
}

void PagedListView::setLoading(bool loading)
{
    if (loading == _loading)
        return;
    // The spinner stands in for the rows while the model reloads (after an action on one of
    // them, say): they come back where the user left them, not at the top.
    if (loading && _gridBox->isVisible())
        _keptScroll = verticalScrollBar()->value();
    {
        const Batch batch(*this);
        _loading = loading;
        _updateFaces();
    }
    if (!loading && _keptScroll >= 0) {
        _restoreScroll();
        // What the rows still lay out over the next turn of the event loop.
        _keepScrollLater.start();
    }
}

void PagedListView::_restoreScroll()
{
    if (_keptScroll < 0 || _loading)
        return;
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(qMin(_keptScroll, bar->maximum()));
    if (bar->maximum() >= _keptScroll)
        _keptScroll = -1;
}

void PagedListView::setReloading(bool reloading)
{
    if (reloading == _reloading)
        return;
    _reloading = reloading;
    _updateFaces();
}

void PagedListView::_placeReloadLine()
{
    const QRect area = viewport()->geometry();
    _reloadLine->setGeometry(area.left(), area.top(), area.width(), 3);
    _reloadLine->raise();
}

void PagedListView::setEmptyState(EmptyState::Params empty)
{
    const int at = _empty ? _column->indexOf(_empty) : _column->indexOf(_gridBox);
    if (_empty) {
        _empty->hide();
        _empty->deleteLater();
    }
    _params.empty = std::move(empty);
    _empty = new EmptyState(_params.empty, _content);
    _empty->setObjectName(QStringLiteral("pagedListEmpty"));
    _column->insertWidget(at, _empty);
    _updateFaces();
}

void PagedListView::setLeadingWidget(QWidget *widget)
{
    if (_leading) {
        _leading->hide();
        _leading->deleteLater();
    }
    _leading = widget;
    if (widget)
        _column->insertWidget(0, widget);
}

void PagedListView::setLoadError(const std::optional<QString> &message)
{
    if (message == _errorMessage)
        return;
    _errorMessage = message;
    _error->setMessage(message.value_or(QString()));
    _updateFaces();
}

bool PagedListView::showsEmptyState() const
{
    return !_loading && !_errorMessage && _pager->totalCount() == 0;
}

bool PagedListView::showsLoadError() const
{
    return !_loading && _errorMessage.has_value();
}

void PagedListView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    _updateColumns();
    _placeReloadLine();
}

void PagedListView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    _updateColumns();
}

bool PagedListView::eventFilter(QObject *watched, QEvent *event)
{
    // The grid's width follows the list's and its margins, which a screen sets as it resizes.
    if (watched == _gridBox && event->type() == QEvent::Resize)
        _updateColumns();
    return QScrollArea::eventFilter(watched, event);
}

int PagedListView::_windowWidth() const
{
    if (_params.columnsFollowGrid)
        return _gridBox->width();
    return window()->width();
}

void PagedListView::_sync()
{
    const Batch batch(*this);
    const int shown = _pager->shownCount();
    if (shown > _cards.size()) {
        _appendCards(shown);
        // The rest on the next turns, so the loop keeps running while many cards are made.
        if (shown > _cards.size())
            _moreLater.start();
    } else if (shown < _cards.size()) {
        _trimCards(shown);
    }
    _footer->setCounts(_pager->totalCount(), shown, _pager->isLoadingMore());
    _updateFaces();
}

void PagedListView::_appendCards(int upTo)
{
    const int from = int(_cards.size());
    // One budget per turn: while the rest waits for its timer, a refresh or another change in the
    // same turn (a screen being built calls several) makes no more than the turn has left; a list
    // emptied meanwhile still makes its first card.
    const bool waiting = _moreLater.isActive() && _turnClock.isValid() && from > 0;
    if (!waiting)
        _turnClock.start();
    // Rows are filled (and their cards shown, styled and laid out) as they complete, inside the
    // turn's budget: that work costs as much as making the cards.
    const bool inViewOnly = _params.firstInView && from == 0 && !isVisible();
    int next = from;
    for (; next < upTo; ++next) {
        if ((next > from || waiting) && _turnClock.nsecsElapsed() > turnBudgetNs)
            break;
        if (inViewOnly && next > 0 && next >= _cardsInView(_cards.first()))
            break;
        _cards.append(_newCard(next));
        if ((next + 1) % _columns == 0)
            _fillRow(next / _columns);
    }
    if (next == from)
        return;
    if (next % _columns != 0)
        _fillRow(next / _columns);
    _showBlocks();
}

// At most what the window can show of cards as tall as `card`, as if they started at its top.
int PagedListView::_cardsInView(const QWidget *card) const
{
    const QWidget *top = window();
    int height = top->isVisible() || top->testAttribute(Qt::WA_Resized) ? top->height() : 0;
    if (height <= 0 && screen())
        height = screen()->availableGeometry().height();
    const int cardHeight = qMax(1, card->sizeHint().expandedTo(card->minimumSize()).height());
    const int rows = height / (cardHeight + _params.spacing) + 1;
    return rows * _columns;
}

void PagedListView::_trimCards(int count)
{
    const int rowsKept = (count + _columns - 1) / _columns;
    while (_cards.size() > count) {
        QWidget *card = _cards.takeLast();
        // Cards of rows that go are buried with their rows.
        if (int(_cards.size()) / _columns < rowsKept)
            _bury(card);
    }
    _dropRowsFrom(rowsKept);
    if (count % _columns != 0)
        _fillRow(count / _columns);
}

void PagedListView::_clearCards()
{
    _renewFrom = -1;
    _dropRowsFrom(0);
    _cards.clear();
}

void PagedListView::_dropRowsFrom(int rows)
{
    const int blocksKept = (rows + rowsPerBlock - 1) / rowsPerBlock;
    while (_blocks.size() > blocksKept) {
        QWidget *block = _blocks.takeLast();
        _rowsLayout->removeWidget(block);
        _bury(block);
    }
    while (_rows.size() > rows) {
        QWidget *row = _rows.takeLast();
        if (int(_rows.size()) / rowsPerBlock < blocksKept) {
            // The block is shorter now: it tells so at the batch's end, before the list is laid
            // out, or the list would stay as high and centre the block in it for a moment.
            QWidget *block = row->parentWidget();
            _touchBlock(block);
            block->layout()->removeWidget(row);
            _bury(row);
        }
    }
}

void PagedListView::_bury(QWidget *widget)
{
    // Hiding a block hides every widget inside it, an event each: thousands when a long list goes
    // back to its first page. Moved out of its parent's sight it is not painted either, at the
    // cost of one move. What holds the focus is hidden, so that the focus moves on.
    const QWidget *focus = QApplication::focusWidget();
    if (widget->isVisible() && !(focus && (focus == widget || widget->isAncestorOf(focus))))
        widget->move(-widget->width() - parkedMargin, -widget->height() - parkedMargin);
    else
        widget->hide();
    // Deleted a few at a time on later turns: deleting thousands of cards at once would stall
    // the window, and the click that caused the reload may come from one of them.
    _buried.append(widget);
    if (!_buryLater.isActive())
        _buryLater.start();
}

void PagedListView::_deleteBuried()
{
    QElapsedTimer spent;
    spent.start();
    while (!_buried.isEmpty() && spent.nsecsElapsed() < turnBudgetNs) {
        QWidget *widget = _buried.first();
        // A block or a row goes a child at a time: deleting a block at once deletes all of its
        // cards in one turn.
        const QString name = widget ? widget->objectName() : QString();
        if (name == QLatin1String("pagedListBlock") || name == QLatin1String("pagedListRow")) {
            if (auto *child = widget->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                delete child;
                continue;
            }
        }
        _buried.removeFirst();
        delete widget;
    }
    if (!_buried.isEmpty()) {
        _buryLater.start();
    }
}

// A block that gains or loses rows stays still until the batch ends: showing a row in a shown
// block lays out the block at once, at its old height, squeezing every row and card in it (and
// repainting them) for each row added.
void PagedListView::_touchBlock(QWidget *block)
{
    if (!_touchedBlocks.isEmpty() && _touchedBlocks.last() == block)
        return;
    if (_touchedBlocks.contains(block))
        return;
    _touchedBlocks.append(block);
    if (_batchDepth > 0)
        block->layout()->setEnabled(false);
}

QWidget *PagedListView::_rowAt(int row)
{
    while (_rows.size() <= row) {
        const int blockIndex = int(_rows.size()) / rowsPerBlock;
        if (blockIndex >= _blocks.size()) {
            auto *block = new QWidget(_gridBox);
            block->setObjectName(QStringLiteral("pagedListBlock"));
            block->setAttribute(Qt::WA_StaticContents);
            block->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            auto *rows = new QVBoxLayout(block);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(_params.spacing);
            _rowsLayout->addWidget(block);
            _blocks.append(block);
        }
        QWidget *block = _blocks.at(blockIndex);
        _touchBlock(block);
        auto *box = new QWidget(block);
        box->setObjectName(QStringLiteral("pagedListRow"));
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(_params.spacing);
        // As wide as it will be, and of no height until its block places it: the row lays out
        // its cards once at their own width when shown, instead of first at a made-up one (which
        // cards that measure themselves by their width would measure again).
        box->setGeometry(0, 0, _gridBox->width(), 0);
        block->layout()->addWidget(box);
        _rows.append(box);
    }
    return _rows.at(row);
}

void PagedListView::_fillRow(int row)
{
    QWidget *box = _rowAt(row);
    auto *line = static_cast<QHBoxLayout *>(box->layout());
    while (QLayoutItem *item = line->takeAt(0)) {
        if (QWidget *widget = item->widget(); widget && widget->objectName() == "pagedListGap")
            widget->deleteLater();
        delete item;
    }
    const int first = row * _columns;
    for (int c = 0; c < _columns; ++c) {
        const int index = first + c;
        QWidget *cell = index < _cards.size() ? _cards.at(index) : placeholder();
        line->addWidget(cell, 1);
        cell->show();
    }
    // Shown once filled: showing a card inside a shown row would lay out its block each time.
    box->show();
}

void PagedListView::_showBlocks()
{
    for (QWidget *block : std::as_const(_blocks))
        block->show();
}

void PagedListView::_updateColumns()
{
    const int columns = _params.columns ? qMax(1, _params.columns(_windowWidth())) : 1;
    if (columns == _columns)
        return;
    _columns = columns;
    const Batch batch(*this);
    // Regroup the cards: take them out of their rows before the rows go.
    for (QWidget *card : std::as_const(_cards))
        card->setParent(_gridBox);
    _dropRowsFrom(0);
    for (int row = 0; row * _columns < _cards.size(); ++row)
        _fillRow(row);
    _showBlocks();
}

void PagedListView::_updateFaces()
{
    const bool empty = showsEmptyState();
    const bool failed = showsLoadError();
    _spinnerBox->setVisible(_loading);
    if (_empty)
        _empty->setVisible(empty);
    _error->setVisible(failed);
    _gridBox->setVisible(!_loading && !empty && !failed);
    _footer->setVisible(!_loading && !empty && !failed);
    if (!_reloadLine)
        return;
    const bool line = _reloading && !_loading && !failed;
    if (line)
        _placeReloadLine();
    _reloadLine->setVisible(line);
}
