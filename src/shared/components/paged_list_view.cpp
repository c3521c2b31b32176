#include "shared/components/paged_list_view.h"

#include "shared/components/lazy_loading_footer.h"
#include "shared/components/progress_spinner.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Holds the place of a missing card in the last row, so every column has the same width.
QWidget *placeholder()
{
    auto *gap = new QWidget;
    gap->setObjectName(QStringLiteral("pagedListGap"));
    gap->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return gap;
}

} // namespace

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

    _content = new QWidget;
    _content->setObjectName(QStringLiteral("pagedListContent"));
    _content->setAutoFillBackground(false);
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
    _rowsLayout = new QVBoxLayout(_gridBox);
    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _rowsLayout->setSpacing(_params.spacing);
    _column->addWidget(_gridBox);

    _footer = new LazyLoadingFooter({ .itemLabel = _params.itemLabel }, _content);
    _column->addWidget(_footer);
    _column->addStretch(1);
    setWidget(_content);
    setEmptyState(_params.empty);

    _pager->attach(this);
    _pager->bindFooter(_footer);
    connect(_pager, &ListPager::changed, this, &PagedListView::_sync);
    _updateColumns();
    _sync();
}

void PagedListView::refresh()
{
    _clearCards();
    _pager->refresh();
    _sync();
}

void PagedListView::resetPaging()
{
    _clearCards();
    _pager->reset();
    _sync();
    verticalScrollBar()->setValue(0);
}

void PagedListView::setLoading(bool loading)
{
    if (loading == _loading)
        return;
    _loading = loading;
    _updateFaces();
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

bool PagedListView::showsEmptyState() const
{
    return !_loading && _pager->totalCount() == 0;
}

void PagedListView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    _updateColumns();
}

void PagedListView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    _updateColumns();
}

int PagedListView::_windowWidth() const
{
    return window()->width();
}

void PagedListView::_sync()
{
    const int shown = _pager->shownCount();
    if (shown > _cards.size())
        _appendCards(shown);
    else if (shown < _cards.size())
        _trimCards(shown);
    _updateFaces();
}

void PagedListView::_appendCards(int upTo)
{
    const int from = int(_cards.size());
    for (int i = from; i < upTo; ++i) {
        QWidget *card = _params.makeCard ? _params.makeCard(i) : nullptr;
        if (!card)
            card = new QWidget;
        QSizePolicy policy = card->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        card->setSizePolicy(policy);
        _cards.append(card);
    }
    for (int row = from / _columns; row * _columns < upTo; ++row)
        _fillRow(row);
}

void PagedListView::_trimCards(int count)
{
    while (_cards.size() > count) {
        QWidget *card = _cards.takeLast();
        card->hide();
        card->deleteLater();
    }
    const int rowsNeeded = (count + _columns - 1) / _columns;
    while (_rows.size() > rowsNeeded) {
        QWidget *row = _rows.takeLast();
        _rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    if (count % _columns != 0)
        _fillRow(count / _columns);
}

void PagedListView::_clearCards()
{
    // Deleted later: the click that caused the reload may come from one of the cards.
    for (QWidget *row : std::as_const(_rows)) {
        _rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    _rows.clear();
    _cards.clear();
}

QWidget *PagedListView::_rowAt(int row)
{
    while (_rows.size() <= row) {
        auto *box = new QWidget(_gridBox);
        box->setObjectName(QStringLiteral("pagedListRow"));
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(_params.spacing);
        _rowsLayout->addWidget(box);
        box->show();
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
}

void PagedListView::_updateColumns()
{
    const int columns = _params.columns ? qMax(1, _params.columns(_windowWidth())) : 1;
    if (columns == _columns)
        return;
    _columns = columns;
    // Regroup the cards: take them out of their rows before the rows go.
    for (QWidget *card : std::as_const(_cards))
        card->setParent(_gridBox);
    for (QWidget *row : std::as_const(_rows)) {
        _rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    _rows.clear();
    for (int row = 0; row * _columns < _cards.size(); ++row)
        _fillRow(row);
}

void PagedListView::_updateFaces()
{
    const bool empty = showsEmptyState();
    _spinnerBox->setVisible(_loading);
    if (_empty)
        _empty->setVisible(empty);
    _gridBox->setVisible(!_loading && !empty);
    _footer->setVisible(!_loading && !empty);
}
