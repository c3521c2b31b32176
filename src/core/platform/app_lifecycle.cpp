/*
 * Reduces Qt's application states to one foreground flag and signals only when that flag changes.
 * The constructor reads the current state and then subscribes, so the QGuiApplication must exist
 * first.
 */
#include "core/platform/app_lifecycle.h"

#include <QGuiApplication>

GuiAppLifecycle::GuiAppLifecycle(QObject *parent)
    : AppLifecycle(parent)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Without a GUI application the flag stays true and no change is signalled.
    if (!app)
        return;
    _foreground = app->applicationState() == Qt::ApplicationActive
                  || app->applicationState() == Qt::ApplicationInactive;
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // Inactive only means another window has focus; the app is still on screen.
        const bool foreground = s == Qt::ApplicationActive || s == Qt::ApplicationInactive;
        if (foreground == _foreground)
            return;
        // Updated before the signal, so a slot that calls isForeground sees the new state.
        _foreground = foreground;
        emit foregroundChanged(foreground);
    });
}
