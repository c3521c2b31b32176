#pragma once

#include "shared/components/app_card.h"

#include <QAbstractItemDelegate>

#include <QAbstractItemModel>
#include <QCache>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

class QMenu;

// One part of a card that acts on its own: a button, a button that opens a menu, or an area
// (a header) that a click opens something from, which the keyboard passes by (a button of the
// card does the same). Its rectangle is in the card's coordinates.
struct CardPart
{
    enum class Kind { button, menu, area };
    QString name {}; // what it runs, as the delegate's activate() knows it
    QRect rect {};
    Kind kind = Kind::button;
    QString toolTip {};
    QString accessibleName {};
};

// How a card looks at the moment the list paints it.
struct CardState
{
    bool hovered = false; // the pointer is over the card
    bool focused = false; // the card is the list's current one and the list has the focus
    bool pressed = false; // the card itself is held down
    bool ripple = false;
    QPointF rippleCenter {}; // in the card's coordinates
    qreal rippleProgress = 0;
    QString hoveredPart {};
    QString pressedPart {};
    QString focusedPart {}; // empty: the card itself, when focused
    bool focusRing = false; // the focus came by the keyboard: the focused part shows its ring
    bool active = true; // the list's window is the active one
};

// Measures, paints and runs one kind of card of a CardListView: the card of each row of the
// list's model, its parts (buttons, menus) as areas of the card, and what a click on them does.
class CardDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit CardDelegate(QObject *parent = nullptr);

    // The card's height at `width`, with the room for its shadow.
    virtual int heightFor(const QModelIndex &index, int width) const = 0;
    // Every card is as high as any other at one width: the list measures one.
    virtual bool uniformHeight() const { return false; }
    // The parts of the card at `index` in a card of `size`, in the order the keyboard visits.
    virtual QList<CardPart> parts(const QModelIndex &index, const QSize &size) const = 0;
    // A click (or Enter) on the card itself does something.
    virtual bool isTappable(const QModelIndex &index) const;
    // The card at `index` painted into `rect` (the card with the room for its shadow).
    virtual void paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
        const CardState &state) const
        = 0;
    // Runs the card's action (an empty `part`) or its part's: `list` is where dialogs and menus
    // open from, `partRect` where the part stands in `list`'s viewport.
    virtual void activate(const QModelIndex &index, const QString &part, QWidget *list,
        const QRect &partRect)
        = 0;

    // The places a delegate worked out for its cards are no longer right (the theme changed).
    void invalidate();

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    // The cards look otherwise now: the list measures and paints them again.
    void invalidated();

protected:
    virtual void _dropLayouts() { }

    // The card's surface in `rect` (with the room for its shadow) as an AppCard of `radius` would
    // look in `state`; returns the surface's rectangle.
    static QRect _paintSurface(
        QPainter &painter, const QRect &rect, const CardState &state, bool tappable, int radius = 14);
    // The colour under a part of the card: its fill, while no press or ripple shows over it.
    static std::optional<QColor> _backdrop(const CardState &state);
    // Opens `menu` as a button of the card that opens a menu would: under the part (`partRect`,
    // in the viewport of `list`), deleted once it closes, and closed when the card at `index`
    // changes or goes.
    static void _popUp(QMenu *menu, QWidget *list, const QRect &partRect, const QModelIndex &index);
    // The look of part `name` (an AppButton::State or IconButton::State) in `state`.
    template<typename PartState> static PartState _partState(const CardState &state, const QString &name)
    {
        PartState part;
        part.hovered = state.hoveredPart == name;
        part.pressed = state.pressedPart == name;
        part.focused = state.focusedPart == name;
        part.active = state.active;
        return part;
    }
};

// A delegate whose cards are laid out once per row and width into `Layout` (a value with a
// `height`), kept for the rows the list shows lately and dropped when their rows change.
template<typename Layout> class CardLayouts
{
public:
    explicit CardLayouts(int kept = 256)
        : _kept(kept)
    { }

    // The layout of `row` at `width`, made by `make` when not kept.
    template<typename Make> Layout get(int row, int width, Make &&make) const
    {
        if (const Slot *slot = _kept.object(row); slot && slot->width == width)
            return slot->layout;
        Layout made = make();
        _kept.insert(row, new Slot { width, made });
        return made;
    }
    void drop(int first, int last)
    {
        for (int row = first; row <= last; ++row)
            _kept.remove(row);
    }
    void dropFrom(int first)
    {
        const QList<int> rows = _kept.keys();
        for (int row : rows) {
            if (row >= first)
                _kept.remove(row);
        }
    }
    void clear() { _kept.clear(); }
    // The layout `row` was last given, at whatever width; null when none is kept.
    const Layout *kept(int row) const
    {
        const Slot *slot = _kept.object(row);
        return slot ? &slot->layout : nullptr;
    }
    // Drops the layouts of rows that change in `model`, as they change.
    void follow(const QAbstractItemModel *model, QObject *context);

private:
    struct Slot
    {
        int width;
        Layout layout;
    };
    mutable QCache<int, Slot> _kept;
};

template<typename Layout>
void CardLayouts<Layout>::follow(const QAbstractItemModel *model, QObject *context)
{
    QObject::connect(model, &QAbstractItemModel::dataChanged, context,
        [this](const QModelIndex &first, const QModelIndex &last) {
            drop(first.row(), last.row());
        });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, context,
        [this](const QModelIndex &, int first, int) { dropFrom(first); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, context,
        [this](const QModelIndex &, int first, int) { dropFrom(first); });
    QObject::connect(model, &QAbstractItemModel::modelReset, context, [this] { clear(); });
}
