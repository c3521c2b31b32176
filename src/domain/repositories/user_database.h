#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Which user's database file is open: the sign-in session switches and closes it, the settings
// show where it lies.
class UserDatabase
{
public:
    virtual ~UserDatabase() = default;

    // Opens the user's own file (at sign-in); the file open before is closed.
    virtual QCoro::Task<void> switchUser(QString userId) = 0;
    // At sign-out.
    virtual QCoro::Task<void> close() = 0;
    // The file that is (or would be) open, without opening anything.
    virtual QCoro::Task<QString> path() = 0;
};
