#pragma once

#include <QString>

enum class NoticeKind { error, success };

// Shows the floating notice at the bottom of the window. The main window installs the real one;
// tests install a recording one.
class NoticePresenter
{
public:
    virtual ~NoticePresenter() = default;
    virtual void showNotice(NoticeKind kind, const QString &message) = 0;
};
