#pragma once

#include <QObject>
#include <QPointer>

class QPainter;
class QRect;
class QWidget;

// Shows keyboard focus the same way on every control: a ring in the theme's focus colour around
// the control that Tab, Backtab or a shortcut moved the focus to (a click gives none). Text
// fields, drop-downs and number boxes show focus with their own frame and get no ring. A widget
// opts out with the property "focusRing" set to false; "focusRadius" gives the ring's corner
// radius (8 when unset). One ring per window, above everything in it.
class FocusRing : public QObject
{
    Q_OBJECT

public:
    // Watches the whole application; safe to call more than once.
    static void install();
    static FocusRing *instance();

    // The control the ring is drawn around, if any.
    QWidget *target() const { return _target; }
    // The ring widget of a window ("focusRing"), if one was made.
    static QWidget *ringOf(const QWidget *window);
    static bool drawsRingFor(const QWidget *widget);
    // The ring around `target` (in the painter's coordinates) as it stands around a control
    // whose corners have `radius`: for the parts of a control that paints them itself.
    static void paint(QPainter &painter, const QRect &target, int radius = 8);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FocusRing();
    void _setTarget(QWidget *widget);
    void _watchChain(bool watch);
    void _scheduleUpdate();
    void _update();

    QPointer<QWidget> _target;
    QList<QPointer<QWidget>> _chain;
    bool _updateQueued = false;
    // The last input was a click: a focus that Qt then passes on "by Tab" (the focused control
    // was hidden or rebuilt) is no keyboard navigation.
    bool _afterClick = false;
};
