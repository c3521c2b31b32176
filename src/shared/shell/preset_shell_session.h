#pragma once

#include "shared/shell/shell_session.h"

// A session whose state is set from outside: the one in force while no sign-in session is wired
// in (nobody signed in), and the one tests and the gallery drive.
class PresetShellSession final : public ShellSession
{
    Q_OBJECT
public:
    using ShellSession::ShellSession;

    bool isCheckingAuth() const override { return _checking; }
    std::optional<User> currentUser() const override { return _user; }
    bool isRenterRoleActive() const override { return _renterActive; }
    bool isOwner() const override
    {
        return _user && _user->roleNames.contains(QLatin1String("owner"));
    }
    bool isRenter() const override
    {
        return _user && _user->roleNames.contains(QLatin1String("renter"));
    }
    bool hasMultipleRoles() const override
    {
        return _user && (_user->roleNames.size() > 1 || (isOwner() && isRenter()));
    }

    void toggleRoleView() override
    {
        _renterActive = !_renterActive;
        emit changed();
    }

    QCoro::Task<void> logout() override
    {
        ++logoutCount;
        _user.reset();
        _renterActive = false;
        emit changed();
        co_return;
    }

    void setCheckingAuth(bool checking)
    {
        _checking = checking;
        emit changed();
    }
    void setUser(std::optional<User> user)
    {
        _user = std::move(user);
        _renterActive = false;
        emit changed();
    }
    void setRenterRoleActive(bool active)
    {
        _renterActive = active;
        emit changed();
    }

    int logoutCount = 0;

private:
    bool _checking = false;
    std::optional<User> _user;
    bool _renterActive = false;
};
