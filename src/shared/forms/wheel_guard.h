#pragma once

#include <QObject>

class QWidget;

// A wheel turned over a drop-down, number box or date box that does not have the keyboard focus
// scrolls the form around it instead of changing the value: a user scrolling a long form must
// not change choices by passing over them. Such controls take the focus from a click or Tab, not
// from the wheel. Watches the whole application.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    // Safe to call more than once; does nothing without a QApplication.
    static void install();
    // Whether a wheel over this widget changes a value only while it has the focus.
    static bool guards(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WheelGuard();
};
