#include "shared/forms/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QWheelEvent>

WheelGuard::WheelGuard()
    : QObject(QCoreApplication::instance())
{ }

void WheelGuard::install()
{
    static QPointer<WheelGuard> guard;
    if (guard || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    guard = new WheelGuard;
    qApp->installEventFilter(guard);
    // Controls polished before the guard was installed.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (guards(widget) && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    }
}

bool WheelGuard::guards(const QWidget *widget)
{
    return qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !guards(widget))
        return false;
    if (event->type() == QEvent::Polish) {
        // Qt's default for these controls lets the wheel itself give the focus.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    // Refused here, the event goes on to the parents, and the scroll area scrolls.
    event->ignore();
    return true;
}
