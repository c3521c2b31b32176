#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// What the root screen, the frame and the sidebar read of the sign-in session, and the two
// operations they call. The application's implementation forwards to the real session; tests and
// the gallery use a settable one.
class ShellSession : public QObject
{
    Q_OBJECT
public:
    struct User
    {
        QString id;
        QString name;
        QString email;
        QStringList roleNames; // "owner", "renter"
    };

    // Recorded for what is written while nobody is signed in: the owner of a new property, the
    // recorder of a payment.
    static inline const QString nobodySignedInId = QStringLiteral("DKM_PABNF_98");

    using QObject::QObject;

    // True while the session is being restored at start-up.
    virtual bool isCheckingAuth() const = 0;
    virtual std::optional<User> currentUser() const = 0;
    // True when the active role (the view the user works in) is the renter's.
    virtual bool isRenterRoleActive() const = 0;
    virtual bool isOwner() const = 0;
    virtual bool isRenter() const = 0;
    virtual bool hasMultipleRoles() const = 0;

    virtual void toggleRoleView() = 0;
    virtual QCoro::Task<void> logout() = 0;

signals:
    void changed();
};
