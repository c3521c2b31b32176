#pragma once

#include <QString>

// info: a finished action that is neither a failure nor the usual success (a push to the cloud).
enum class NoticeKind { error, success, info };

// Shows the floating notice at the bottom of the window. The main window installs the real one;
// tests install a recording one.
class NoticePresenter
{
public:
    virtual ~NoticePresenter() = default;
    virtual void showNotice(NoticeKind kind, const QString &message) = 0;
};
