/*
 * Declares a session that holds no sign-in state itself and forwards to a provider it does not
 * own.
 */
#pragma once

#include "shared/shell/shell_session.h"

#include <QPointer>

class MockAuthProvider;

// The frame's view of the real sign-in session.
class AuthShellSession final : public ShellSession
{
    Q_OBJECT
public:
    explicit AuthShellSession(MockAuthProvider &provider, QObject *parent = nullptr);

    bool isCheckingAuth() const override;
    std::optional<User> currentUser() const override;
    bool isRenterRoleActive() const override;
    bool isOwner() const override;
    bool isRenter() const override;
    bool hasMultipleRoles() const override;
    void toggleRoleView() override;
    QCoro::Task<void> logout() override;

private:
    // Held by reference, so the provider must outlive this object; queries do not check for it.
    MockAuthProvider &_provider;
};
