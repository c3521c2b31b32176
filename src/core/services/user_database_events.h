#pragma once

#include <QObject>
#include <QString>

// Tells whoever holds per-user state that the open database now belongs to another user, so
// that nothing read from one user's file is written into another's.
class UserDatabaseEvents : public QObject
{
    Q_OBJECT

public:
    static UserDatabaseEvents &instance();

    void announceSwitch(const QString &userId) { emit switched(userId); }

signals:
    void switched(const QString &userId);

private:
    using QObject::QObject;
};
