#pragma once

#include <QObject>

// Tells when the application moves into or out of the foreground.
class AppLifecycle : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isForeground() const = 0;

signals:
    void foregroundChanged(bool foreground);
};

// Follows the window system's application state.
class GuiAppLifecycle final : public AppLifecycle
{
    Q_OBJECT
public:
    explicit GuiAppLifecycle(QObject *parent = nullptr);
    bool isForeground() const override { return _foreground; }

private:
    bool _foreground = true;
};
