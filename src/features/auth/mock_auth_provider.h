#pragma once

#include "core/constants/domain_enums.h"
#include "data/services/remote_api_service.h"
#include "domain/entities/user.h"
#include "features/auth/server_user_mapping.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class TenantRepository;
class UserDatabase;
class UserRepository;

// The sign-in session: the signed-in user, the view (owner or tenant) they work in, and the
// sign-in, registration, password reset, restore at start-up and sign-out against the account
// server. The signed-in user's own database file is open while they are signed in.
class MockAuthProvider : public QObject
{
    Q_OBJECT

public:
    struct Registration
    {
        QString name;
        QString email;
        std::optional<QString> phone;
        std::optional<QString> dob;
        QString password;
        QString passwordConfirmation;
        std::optional<QString> businessName;
        QStringList roles { QStringLiteral("owner") };
    };

    struct PasswordReset
    {
        QString email;
        QString phone;
        QString dob;
        QString password;
        QString passwordConfirmation;
    };

    // Starts restoring the session at once; isCheckingAuth() stays true until that ends.
    MockAuthProvider(TenantRepository &tenantRepository, UserRepository &userRepository,
        UserDatabase &userDatabase, QObject *parent = nullptr);
    ~MockAuthProvider() override;

    const std::optional<User> &currentUser() const { return _currentUser; }
    UserRole activeRole() const { return _activeRole; }
    bool isLoading() const { return _isLoading; }
    bool isCheckingAuth() const { return _isCheckingAuth; }
    const std::optional<QString> &errorMessage() const { return _errorMessage; }
    bool isOwner() const { return _currentUser && _currentUser->isOwner(); }
    bool isRenter() const { return _currentUser && _currentUser->isRenter(); }
    bool hasMultipleRoles() const { return _currentUser && _currentUser->hasMultipleRoles(); }
    // The users of the open database, as last read by refreshUsers().
    const QList<User> &users() const { return _users; }

    TenantRepository &tenantRepository() const { return _tenantRepository; }
    UserRepository &userRepository() const { return _userRepository; }

    QCoro::Task<void> checkAuthStatus();
    QCoro::Task<bool> loginWithApi(QString login, QString password);
    QCoro::Task<bool> registerWithApi(Registration registration);
    QCoro::Task<bool> resetPasswordWithDob(PasswordReset reset);
    QCoro::Task<void> logout();
    QCoro::Task<void> refreshUsers();
    void toggleRoleView();

    // Session keys of the preferences store.
    // What the session shows when the server accepts a sign-in but its reply cannot start one.
    static QString noTokenMessage();
    static QString noUserMessage();
    static QString noUserIdMessage();

    static QString tokenKey();
    static QString userCacheKey();
    static QString activeUserIdKey();

signals:
    void changed();

private:
    static ServerUserMapping::Mapped _userFromServer(
        const QJsonObject &object, const Registration *registration = nullptr);
    void _takeUser(const User &user);
    QCoro::Task<void> _switchDatabase(const QString &userId);
    // Stores the token, the active user id, the user and its cache, in that order, after the
    // database has been switched; on failure everything this sign-in set is cleared again.
    QCoro::Task<void> _establish(
        const ServerUserMapping::Mapped &serverUser, const QString &token, bool fullCache);
    // False when the stored session could not be removed from the preferences.
    bool _clearSession();
    // A restored session on a file that never pulled pulls it at once.
    void _pullIfRestoredFileNeverPulled();
    void _notify() { emit changed(); }

    TenantRepository &_tenantRepository;
    UserRepository &_userRepository;
    UserDatabase &_userDatabase;
    RemoteApiService _apiService;
    std::optional<User> _currentUser;
    bool _isLoading = false;
    bool _isCheckingAuth = true;
    std::optional<QString> _errorMessage;
    UserRole _activeRole = UserRole::owner;
    QList<User> _users;
};
