/*
 * Gives assistive technology a tree for a CardListView: the list, then its cards by row, then the
 * parts of a card, followed at list level by the other widgets in the viewport. Qt calls factory()
 * to get the list's interface; that one makes card and part interfaces on demand, registers them
 * with Qt and keeps their ids by row and part name. Those interfaces hold no card data: they ask
 * the view and its model when called. Since a row number is their identity, model changes must
 * drop the ids of the rows they touch.
 */
#include "shared/components/card_list_accessible.h"

#include "shared/components/card_list_model.h"
#include "shared/components/card_list_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QScrollBar>

namespace {

class ListInterface;

// One card of the list, by its row; or one part of a card, by its row and name.
class CardInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    CardInterface(CardListView *view, int row, const QString &part = QString())
        : _view(view)
        , _row(row)
        , _part(part)
    { }

    // A row past the shown cards, or a part its card no longer has, is invalid. partsOf() gives
    // nothing for a card without a place in the layout, so parts are invalid too while the spinner
    // or an error replaces the cards.
    bool isValid() const override
    {
        return _view && _row >= 0 && _row < _view->cardCount()
            && (_part.isEmpty() || _partOf().has_value());
    }
    // There is no widget behind a card or a part, so no QObject; ListInterface::indexOfChild()
    // tells cards from widgets by this null.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _view ? _view->window()->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // A part without an accessible name is named by its tool tip, and then has no description, so
    // the same words are not read twice: a tool tip "Edit" alone gives the name "Edit" and an
    // empty description.
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (!_part.isEmpty()) {
            const std::optional<CardPart> part = _partOf();
            if (t == QAccessible::Name)
                return part->accessibleName.isEmpty() ? part->toolTip : part->accessibleName;
            if (t == QAccessible::Description && !part->accessibleName.isEmpty())
                return part->toolTip;
            return {};
        }
        const QModelIndex index = _view->model()->index(_row, 0);
        if (t == QAccessible::Name)
            return index.data(Qt::AccessibleTextRole).toString();
        if (t == QAccessible::Description)
            return index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }

    // Screen coordinates, as Qt expects them. The view gives cards and parts alike relative to its
    // viewport, so one mapping serves both; an unplaced card gives an empty rectangle.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = _part.isEmpty()
            ? _view->visualRect(_view->model()->index(_row, 0))
            : _partOf()->rect;
        if (local.isEmpty())
            return {};
        return QRect(_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        if (_part.isEmpty())
            return QAccessible::ListItem;
        return _partOf() && _partOf()->kind == CardPart::Kind::menu ? QAccessible::ButtonMenu
                                                                     : QAccessible::Button;
    }
    // The card is focused only while no part of it is, since the focused part's name must equal
    // this one's, which is empty for the card. A part counts as off screen by its card's
    // rectangle, not its own.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        const bool current = _view->currentIndex().row() == _row;
        state.focused = current && _view->hasFocus() && _view->focusedPart() == _part;
        const QRect shown = _view->visualRect(_view->model()->index(_row, 0));
        if (shown.isEmpty() || !shown.intersects(_view->viewport()->rect()))
            state.offscreen = true;
        if (!_part.isEmpty() && _partOf()->kind == CardPart::Kind::menu)
            state.hasPopup = true;
        return state;
    }

    // With two base classes the pointer must be cast to the action base before it becomes void *,
    // or Qt would read the wrong subobject.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // A part has one action. A card offers press when the delegate calls it tappable, show menu
    // once however many menus it has, and set focus last.
    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        if (!_part.isEmpty()) {
            return { _partOf()->kind == CardPart::Kind::menu ? showMenuAction() : pressAction() };
        }
        QStringList names;
        if (_view->delegate()->isTappable(_view->model()->index(_row, 0)))
            names << pressAction();
        for (const CardPart &part : _view->partsOf(_row)) {
            if (part.kind == CardPart::Kind::menu) {
                names << showMenuAction();
                break;
            }
        }
        names << setFocusAction();
        return names;
    }
    void doAction(const QString &action) override
    {
        if (!isValid())
            return;
        if (action == setFocusAction()) {
            // Focus first, then the row: currentChanged() announces the new card only if the view
            // has the focus already.
            _view->setFocus(Qt::OtherFocusReason);
            _view->setCurrentIndex(_view->model()->index(_row, 0));
            return;
        }
        if (!_part.isEmpty()) {
            _view->activateCard(_row, _part);
            return;
        }
        if (action == pressAction()) {
            _view->activateCard(_row);
        } else if (action == showMenuAction()) {
            // The first menu part stands for the card's menu, the same choice as the Menu key
            // makes in CardListView::keyPressEvent().
            for (const CardPart &part : _view->partsOf(_row)) {
                if (part.kind == CardPart::Kind::menu) {
                    _view->activateCard(_row, part.name);
                    break;
                }
            }
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    int row() const { return _row; }
    QString part() const { return _part; }

private:
    // Looked up by name on each call rather than stored, so the rectangle and tool tip follow
    // scrolling and changed records. A missing name gives nullopt, which isValid() tests before
    // others read the part.
    std::optional<CardPart> _partOf() const
    {
        if (!_view)
            return std::nullopt;
        for (const CardPart &part : _view->partsOf(_row)) {
            if (part.name == _part)
                return part;
        }
        return std::nullopt;
    }
    // Empty for a part, which makes parts the leaves of the tree.
    QStringList _partNames() const
    {
        QStringList names;
        if (_part.isEmpty() && _view) {
            for (const CardPart &part : _view->partsOf(_row))
                names << part.name;
        }
        return names;
    }

    QPointer<CardListView> _view;
    int _row;
    QString _part;
};

// The list: its cards first, then the widgets it shows besides (the footer, the empty state...).
class ListInterface : public QAccessibleWidget
{
public:
    explicit ListInterface(CardListView *view)
        : QAccessibleWidget(view, QAccessible::List)
    {
        // Rows are the cache's keys, so a card from the first touched row on would answer for
        // another record. Inserting at row 3 drops rows 3 and up and keeps 0 to 2; a reset drops
        // everything.
        QObject::connect(view->model(), &QAbstractItemModel::modelReset, view,
            [this] { dropCards(0); });
        QObject::connect(view->model(), &QAbstractItemModel::rowsRemoved, view,
            [this](const QModelIndex &, int first, int) { dropCards(first); });
        QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, view,
            [this](const QModelIndex &, int first, int) { dropCards(first); });
        QObject::connect(view->model(), &QAbstractItemModel::dataChanged, view,
            [this](const QModelIndex &first, const QModelIndex &last) {
                dropParts(first.row(), last.row());
            });
    }
    // The cached interfaces belong to Qt's accessibility registry, not to an object tree, so they
    // must be deleted by id here.
    ~ListInterface() override { dropCards(0); }

    CardListView *view() const { return static_cast<CardListView *>(widget()); }

    int childCount() const override { return view()->cardCount() + int(_widgets().size()); }
    // Cards take the first indexes and widgets follow: with 20 cards and 2 widgets, 19 is the last
    // card and 20 the first widget. Past the end gives null.
    QAccessibleInterface *child(int index) const override
    {
        const int cards = view()->cardCount();
        if (index < 0)
            return nullptr;
        if (index < cards)
            return card(index);
        const QList<QWidget *> widgets = _widgets();
        const int at = index - cards;
        return at < widgets.size() ? QAccessible::queryAccessibleInterface(widgets.at(at))
                                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (!child->object()) {
            const auto *found = dynamic_cast<const CardInterface *>(child);
            return found && found->part().isEmpty() ? found->row() : -1;
        }
        const int at = int(_widgets().indexOf(qobject_cast<QWidget *>(child->object())));
        return at < 0 ? -1 : view()->cardCount() + at;
    }
    // Takes screen coordinates. Cards are tried through the view's indexAt(), which needs viewport
    // coordinates; widgets are compared on screen.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(point);
        if (index.isValid())
            return card(index.row());
        for (QWidget *widget : _widgets()) {
            if (widget->isVisible()
                && QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(widget);
        }
        return nullptr;
    }
    // With the focus in one of its widgets the base class finds the child; with the focus on the
    // view itself the current row and focused part name it.
    QAccessibleInterface *focusChild() const override
    {
        if (!view()->hasFocus())
            return QAccessibleWidget::focusChild();
        const int row = view()->currentIndex().row();
        if (row < 0)
            return nullptr;
        const QString part = view()->focusedPart();
        return part.isEmpty() ? card(row) : partOf(row, part);
    }

    QAccessibleInterface *card(int row) const { return _cached(row, QString()); }
    QAccessibleInterface *partOf(int row, const QString &part) const { return _cached(row, part); }

    void dropCards(int first)
    {
        for (auto it = _ids.begin(); it != _ids.end();) {
            if (it.key().first >= first) {
                QAccessible::deleteAccessibleInterface(it.value());
                it = _ids.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The parts of changed cards may be others now; the cards stay.
    void dropParts(int first, int last)
    {
        for (auto it = _ids.begin(); it != _ids.end();) {
            if (it.key().first >= first && it.key().first <= last && !it.key().second.isEmpty()) {
                QAccessible::deleteAccessibleInterface(it.value());
                it = _ids.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    // Makes an interface the first time a row and part are asked for and returns the same one
    // afterwards, so assistive technology sees one object per card. The registry owns it; _ids is
    // mutable because const tree methods fill it.
    QAccessibleInterface *_cached(int row, const QString &part) const
    {
        const QPair<int, QString> key(row, part);
        if (const auto found = _ids.constFind(key); found != _ids.cend())
            return QAccessible::accessibleInterface(found.value());
        auto *made = new CardInterface(view(), row, part);
        _ids.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    // The widgets that scroll with the cards, and those over them.
    QList<QWidget *> _widgets() const
    {
        QList<QWidget *> widgets;
        for (QObject *child : view()->viewport()->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            if (widget && !widget->isWindow() && !widget->isHidden())
                widgets << widget;
        }
        return widgets;
    }

    mutable QHash<QPair<int, QString>, QAccessible::Id> _ids;
};

// A part's parent is its card, whose parent is the list. The cast holds because factory() makes a
// ListInterface for a CardListView.
QAccessibleInterface *CardInterface::parent() const
{
    return _view ? (_part.isEmpty() ? QAccessible::queryAccessibleInterface(_view.data())
                                    : static_cast<ListInterface *>(
                                          QAccessible::queryAccessibleInterface(_view.data()))
                                          ->card(_row))
                 : nullptr;
}

QAccessibleInterface *CardInterface::child(int index) const
{
    const QStringList names = _partNames();
    if (index < 0 || index >= names.size())
        return nullptr;
    auto *list = static_cast<ListInterface *>(QAccessible::queryAccessibleInterface(_view.data()));
    return list->partOf(_row, names.at(index));
}

int CardInterface::childCount() const
{
    return int(_partNames().size());
}

int CardInterface::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *found = dynamic_cast<const CardInterface *>(child);
    if (!found || found->row() != _row || found->part().isEmpty())
        return -1;
    return int(_partNames().indexOf(found->part()));
}

QAccessibleInterface *CardInterface::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface *part = child(i);
        if (part && part->rect().contains(x, y))
            return part;
    }
    return nullptr;
}

QAccessibleInterface *CardInterface::focusChild() const
{
    if (!_view || !_part.isEmpty() || !_view->hasFocus() || _view->currentIndex().row() != _row
        || _view->focusedPart().isEmpty())
        return nullptr;
    auto *list = static_cast<ListInterface *>(QAccessible::queryAccessibleInterface(_view.data()));
    return list->partOf(_row, _view->focusedPart());
}

// Qt asks with the class names of an object in turn; null lets another factory answer. The
// viewport is known by the object name Qt gives it and by its parent.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("CardListView")) {
        if (auto *view = qobject_cast<CardListView *>(object))
            return new ListInterface(view);
    }
    // The viewport is the list's own area, not a list of its own (as Qt's views would make it).
    if (className == QLatin1String("QWidget")
        && object->objectName() == QLatin1String("qt_scrollarea_viewport")
        && qobject_cast<CardListView *>(object->parent()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Client);
    return nullptr;
}

} // namespace

namespace CardListAccessible {

void install()
{
    // The static is set once, however many lists call this from their constructors, so the factory
    // is not installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void notifyFocus(CardListView *view, int row)
{
    if (!view || row < 0 || row >= view->cardCount())
        return;
    auto *list = static_cast<ListInterface *>(QAccessible::queryAccessibleInterface(view));
    if (!list)
        return;
    const QString part = view->focusedPart();
    QAccessibleInterface *target = part.isEmpty() ? list->card(row) : list->partOf(row, part);
    // Built from the interface, not a QObject, since cards and parts have none.
    QAccessibleEvent event(target, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace CardListAccessible
