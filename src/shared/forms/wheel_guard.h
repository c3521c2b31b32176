#pragma once

#include <QObject>

class QWidget;

// A wheel turned over a closed drop-down, number box or date box scrolls the form around it
// instead of changing the value, with the keyboard focus or without: a user scrolling a long
// form must not change choices by passing over them, least of all the one just picked (which
// holds the focus). The value changes by opening the list, typing or the arrow keys; an open
// list scrolls with the wheel as ever. Such controls take the focus from a click or Tab, not
// from the wheel. Watches the whole application.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    // Safe to call more than once; does nothing without a QApplication.
    static void install();
    // Whether a wheel over this widget goes to the form around it.
    static bool guards(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WheelGuard();
};
