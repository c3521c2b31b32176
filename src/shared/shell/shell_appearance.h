#pragma once

#include <QObject>

// The dark-mode flag of the settings, as the root screen and the header's theme toggle use it.
class ShellAppearance : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isDarkMode() const = 0;
    // Flips the flag, stores it and notifies.
    virtual void toggleDarkMode() = 0;

signals:
    void changed();
};
