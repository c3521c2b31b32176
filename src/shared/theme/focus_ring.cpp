/*
 * Follows focus, key and mouse events of the whole application and keeps a ring around the control
 * reached by keyboard. eventFilter() decides which control is the target, _setTarget() records it
 * with its ancestors, and _update() places or hides the ring widget of each window. Changes of
 * geometry or visibility along that ancestor chain go through _scheduleUpdate(), which defers the
 * work to the event loop. The filter only observes: it passes events on to their receivers.
 */
#include "shared/theme/focus_ring.h"

#include "shared/theme/theme_controller.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace {
constexpr int gap = 2; // between the control and the ring
constexpr int ringWidth = 2;
constexpr int outset = gap + ringWidth;

// An overlay that is a child of the window, not of the control, so the ring can extend beyond the
// control's own area. It lets mouse events through to what lies beneath.
class RingWidget : public QWidget
{
public:
    explicit RingWidget(QWidget *window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    // Both rectangles are in window coordinates. The visible one is shifted to the ring's own
    // origin, because paintEvent() clips in local coordinates.
    void place(const QRect &ring, const QRect &visible, int radius)
    {
        _clip = visible.translated(-ring.topLeft());
        _radius = radius;
        setGeometry(ring);
        raise();
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setClipRect(_clip);
        drawRing(p, rect(), _radius);
    }

public:
    static void drawRing(QPainter &p, const QRect &ring, int radius)
    {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemeController::roles().focusRing, ringWidth));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so moving the path in by half the width keeps the whole
        // stroke inside the rectangle.
        const qreal half = ringWidth / 2.0;
        p.drawRoundedRect(QRectF(ring).adjusted(half, half, -half, -half), radius, radius);
        p.restore();
    }

private:
    QRect _clip;
    int _radius = 8;
};

bool isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

// Focus that leaves and comes back with the window or a popup keeps its ring.
bool isPassingReason(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// Looks among the window's direct children, which is where the constructor puts the ring, so a
// second one is not made. RingWidget has no Q_OBJECT, hence dynamic_cast. A new ring belongs to
// the window and is deleted with it.
RingWidget *ringFor(QWidget *window, bool make)
{
    for (QObject *child : window->children()) {
        if (auto *ring = dynamic_cast<RingWidget *>(child))
            return ring;
    }
    return make ? new RingWidget(window) : nullptr;
}
} // namespace

FocusRing::FocusRing()
    : QObject(QCoreApplication::instance())
{ }

// Null while there is no QApplication. The object is a child of the application, and the QPointer
// clears when it is destroyed.
FocusRing *FocusRing::instance()
{
    static QPointer<FocusRing> ring;
    if (!ring && qobject_cast<QApplication *>(QCoreApplication::instance()))
        ring = new FocusRing;
    return ring;
}

void FocusRing::install()
{
    static bool installed = false;
    if (installed)
        return;
    // The flag is set only once the filter is in place, so a call made before the QApplication
    // exists can be repeated later.
    if (FocusRing *ring = instance()) {
        qApp->installEventFilter(ring);
        installed = true;
    }
}

QWidget *FocusRing::ringOf(const QWidget *window)
{
    return window ? ringFor(const_cast<QWidget *>(window), false) : nullptr;
}

// Paints up to 4 pixels outside the target on each side, so the painter needs that much room
// around it.
void FocusRing::paint(QPainter &painter, const QRect &target, int radius)
{
    RingWidget::drawRing(
        painter, target.adjusted(-outset, -outset, outset, outset), radius + gap);
}

bool FocusRing::drawsRingFor(const QWidget *widget)
{
    if (!widget)
        return false;
    const QVariant optIn = widget->property("focusRing");
    // Only a false value has an effect: setting the property to true does not give a text field or
    // drop-down a ring.
    if (optIn.isValid() && !optIn.toBool())
        return false;
    return !(qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QComboBox *>(widget));
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Returning to the same control with its window or after a popup keeps the target. With
        // such a reason any other control clears it, since that is no keyboard navigation.
        if (isPassingReason(reason) && widget == _target)
            _scheduleUpdate();
        else
            _setTarget(isKeyboardReason(reason) && !_afterClick && drawsRingFor(widget) ? widget
                                                                                        : nullptr);
        break;
    }
    case QEvent::KeyPress:
        // The application filter sees the key before the control does, so a Tab press has cleared
        // the flag by the time it moves the focus.
        _afterClick = false;
        break;
    case QEvent::MouseButtonPress:
        // A click ends keyboard navigation, also on what takes no focus (a card, the page):
        // the ring would otherwise stay on the control that Tab last reached.
        if (watched->isWidgetType()) {
            _afterClick = true;
            if (_target)
                _setTarget(nullptr);
        }
        break;
    case QEvent::FocusOut:
        if (watched == _target) {
            if (isPassingReason(static_cast<QFocusEvent *>(event)->reason()))
                _scheduleUpdate();
            else
                _setTarget(nullptr);
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        // A control gets no Move event when an ancestor moves, for example when a page scrolls, so
        // the ancestors are watched as well. A link whose widget was destroyed is null and matches
        // nothing.
        for (const auto &link : std::as_const(_chain)) {
            if (link == watched) {
                _scheduleUpdate();
                break;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRing::_setTarget(QWidget *widget)
{
    if (widget == _target)
        return;
    _target = widget;
    _chain.clear();
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        _chain << w;
    _update();
}

void FocusRing::_scheduleUpdate()
{
    if (_updateQueued)
        return;
    // Several events in one turn, such as a layout moving the control and its parents, lead to one
    // update after they have been handled.
    _updateQueued = true;
    QTimer::singleShot(0, this, [this] {
        _updateQueued = false;
        _update();
    });
}

void FocusRing::_update()
{
    QWidget *window = _target ? _target->window() : nullptr;
    // Clears rings left in other windows, or in all of them when there is no target, without
    // creating any.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window)
            continue;
        if (RingWidget *ring = ringFor(top, false))
            ring->hide();
    }
    if (!window)
        return;
    RingWidget *ring = ringFor(window, true);
    const bool shown = _target->isVisible() && _target->hasFocus() && window->isActiveWindow();
    // Scroll areas and other ancestors cut this region, and it is empty once the control is
    // scrolled out of sight.
    const QRect visible = _target->visibleRegion().boundingRect();
    if (!shown || visible.isEmpty()) {
        ring->hide();
        return;
    }
    const QPoint origin = _target->mapTo(window, QPoint(0, 0));
    const QRect box(origin, _target->size());
    const QVariant radius = _target->property("focusRadius");
    // A 100 by 30 control at (20, 40) gets a ring at (16, 36) of 108 by 38, with the default
    // radius 8 becoming 10. If only its lower 10 pixels are visible, the clip starts at y 56 in
    // the window, so the ring's top edge is not drawn over what covers the control.
    ring->place(box.adjusted(-outset, -outset, outset, outset),
        visible.translated(origin).adjusted(-outset, -outset, outset, outset),
        (radius.isValid() ? radius.toInt() : 8) + gap);
}
