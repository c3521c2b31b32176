#pragma once

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace TestSupport {

// The name a focused widget is known by: its own object name, else that of the nearest named
// ancestor (the field around an editor).
inline QString focusName(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty())
            return w->objectName();
    }
    return QString();
}

// What Tab reaches from the focused widget, in order. Stops after `steps` presses.
inline QStringList tabChain(int steps)
{
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        if (!focus)
            break;
        names << focusName(focus);
    }
    return names;
}

} // namespace TestSupport
