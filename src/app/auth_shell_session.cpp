/*
 * Adapts the sign-in provider to the session interface the frame reads. It caches nothing: each
 * query asks the provider afresh, and the provider's change signal is passed straight on as the
 * session's own, telling listeners to read again.
 */
#include "app/auth_shell_session.h"

#include "core/constants/enum_meta.h"
#include "features/auth/mock_auth_provider.h"

AuthShellSession::AuthShellSession(MockAuthProvider &provider, QObject *parent)
    : ShellSession(parent)
    , _provider(provider)
{
    connect(&_provider, &MockAuthProvider::changed, this, &ShellSession::changed);
}

bool AuthShellSession::isCheckingAuth() const
{
    return _provider.isCheckingAuth();
}

std::optional<ShellSession::User> AuthShellSession::currentUser() const
{
    const auto &user = _provider.currentUser();
    if (!user)
        return std::nullopt;
    QStringList roles;
    // Roles leave as their enum names, in the provider's order, so readers of the session need no
    // UserRole; a user without roles gets an empty list.
    for (UserRole role : user->roles)
        roles << Enums::name(role);
    return User { user->id, user->name, user->email, roles };
}

bool AuthShellSession::isRenterRoleActive() const
{
    return _provider.activeRole() == UserRole::renter;
}

bool AuthShellSession::isOwner() const
{
    return _provider.isOwner();
}

bool AuthShellSession::isRenter() const
{
    return _provider.isRenter();
}

bool AuthShellSession::hasMultipleRoles() const
{
    return _provider.hasMultipleRoles();
}

void AuthShellSession::toggleRoleView()
{
    _provider.toggleRoleView();
}

QCoro::Task<void> AuthShellSession::logout()
{
    return _provider.logout();
}
