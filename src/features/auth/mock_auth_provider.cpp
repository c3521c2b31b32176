#include "features/auth/mock_auth_provider.h"

#include "core/errors/started_task.h"
#include "core/network/json_body.h"
#include "core/network/token_store.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/services/sync/sync_service.h"
#include "core/services/user_database_events.h"
#include "domain/repositories/tenant_repository.h"
#include "domain/repositories/user_database.h"
#include "domain/repositories/user_repository.h"
#include "features/auth/offline_session_cache.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace {

const QString kLog = QStringLiteral("[MockAuthProvider] ");

// The "token" and "user" entries of a sign-in or registration reply; a present entry of the
// wrong type is a broken reply, not a refusal.
struct SessionReply
{
    std::optional<QString> token;
    std::optional<QJsonObject> user;
};

SessionReply readSessionReply(const QJsonObject &data)
{
    SessionReply result;
    const QJsonValue tokenValue = data.value(QLatin1String("token"));
    const QJsonValue userValue = data.value(QLatin1String("user"));
    if (ServerUserMapping::isPresent(tokenValue)) {
        if (!tokenValue.isString())
            throw std::runtime_error("the token of the reply is not a text");
        result.token = tokenValue.toString();
    }
    if (ServerUserMapping::isPresent(userValue)) {
        if (!userValue.isObject())
            throw std::runtime_error("the user of the reply is not an object");
        result.user = userValue.toObject();
    }
    return result;
}

// The first validation error as the server wrote it, else the message, else the fallback.
QString refusalText(
    const std::optional<QJsonValue> &firstError, const QString &message, const QString &fallback)
{
    if (firstError) {
        const QJsonValue &first = *firstError;
        if (first.isArray() && !first.toArray().isEmpty())
            return ServerUserMapping::jsonText(first.toArray().first());
        return ServerUserMapping::jsonText(first);
    }
    return message.isEmpty() ? fallback : message;
}

} // namespace

MockAuthProvider::MockAuthProvider(TenantRepository &tenantRepository,
    UserRepository &userRepository, UserDatabase &userDatabase, QObject *parent)
    : QObject(parent)
    , _tenantRepository(tenantRepository)
    , _userRepository(userRepository)
    , _userDatabase(userDatabase)
    , _apiService(ApiClient::instance())
{
    QPointer<MockAuthProvider> self(this);
    ApiClient::instance().onUnauthorized = [self] {
        qDebug().noquote() << kLog + QStringLiteral("ApiClient reported 401 Unauthorized.");
        if (self)
            self->_notify();
    };
    ApiClient::instance().onTokenRefreshed = [self](const QString &) {
        qDebug().noquote() << kLog
                + QStringLiteral("ApiClient token refreshed successfully on API request.");
        if (self)
            self->_notify();
    };
    StartedTask::logFailures(checkAuthStatus(), kLog + QStringLiteral("Startup auth check"));
}

MockAuthProvider::~MockAuthProvider() = default;

QString MockAuthProvider::tokenKey()
{
    return TokenStore::preferenceKey();
}

QString MockAuthProvider::userCacheKey()
{
    return OfflineSessionCache::userCacheKey();
}

QString MockAuthProvider::activeUserIdKey()
{
    return OfflineSessionCache::activeUserIdKey();
}

ServerUserMapping::Mapped MockAuthProvider::_userFromServer(
    const QJsonObject &object, const Registration *registration)
{
    std::optional<ServerUserMapping::Registered> registered;
    if (registration)
        registered = ServerUserMapping::Registered {
            .name = registration->name,
            .email = registration->email,
            .phone = registration->phone,
            .businessName = registration->businessName,
            .roles = registration->roles,
        };
    return ServerUserMapping::fromServer(object, registered, Platform::clock().now());
}

void MockAuthProvider::_takeUser(const User &user)
{
    _currentUser = user;
    _activeRole = user.isOwner() ? UserRole::owner : UserRole::renter;
}

QCoro::Task<void> MockAuthProvider::_switchDatabase(const QString &userId)
{
    co_await _userDatabase.switchUser(userId);
    UserDatabaseEvents::instance().announceSwitch(userId);
}

QCoro::Task<void> MockAuthProvider::_establish(
    const ServerUserMapping::Mapped &serverUser, const QString &token, bool fullCache)
{
    try {
        ApiClient::instance().setToken(token);
        TokenStore::save(token);
        OfflineSessionCache::setActiveUserId(serverUser.user.id);
        _takeUser(serverUser.user);
        OfflineSessionCache::storeUser(serverUser, fullCache);
        co_await _userRepository.saveUser(serverUser.user);
    } catch (...) {
        // Never leave this user's token or identity paired with a half-made session.
        _clearSession();
        throw;
    }
}

void MockAuthProvider::_clearSession()
{
    try {
        TokenStore::remove();
        OfflineSessionCache::clear();
    } catch (...) {
        // Sign-out goes on whatever the stored copies do.
    }
    ApiClient::instance().clearToken();
    _currentUser.reset();
}

void MockAuthProvider::_reloadViewModels(const std::optional<ScreenContext> &context)
{
    if (!context || !context->providers || !context->screen || !context->screen->isVisible())
        return;
    SyncService::refreshAllProviders(*context->providers);
}

QCoro::Task<void> MockAuthProvider::checkAuthStatus()
{
    _isCheckingAuth = true;
    _notify();
    try {
        const QString token = TokenStore::load().value_or(QString());

        // Offline first: the cached user of the last sign-in, in its own database.
        bool restored = false;
        try {
            if (const std::optional<User> cached
                = OfflineSessionCache::restore(Platform::clock().now())) {
                co_await _switchDatabase(cached->id);
                _takeUser(*cached);
                if (!token.isEmpty())
                    ApiClient::instance().setToken(token);
                restored = true;
            }
        } catch (const std::exception &error) {
            qDebug().noquote() << kLog + QStringLiteral("Note restoring offline user: ")
                    + QString::fromUtf8(error.what());
        }
        if (restored) {
            _isCheckingAuth = false;
            _notify();
            co_return;
        }

        if (!token.isEmpty()) {
            ApiClient::instance().setToken(token);
            const QString userId = OfflineSessionCache::activeUserId();
            std::optional<User> local;
            if (!userId.isEmpty())
                local = co_await _userRepository.getUserById(userId);
            if (local) {
                _takeUser(*local);
            } else {
                const ApiResponse<QJsonObject> reply = co_await _apiService.getMe();
                if (!reply.success || !reply.isEnvelope || !reply.data) {
                    _clearSession();
                } else {
                    const ServerUserMapping::Mapped serverUser = _userFromServer(*reply.data);
                    co_await _switchDatabase(serverUser.user.id);
                    OfflineSessionCache::setActiveUserId(serverUser.user.id);
                    _takeUser(serverUser.user);
                    OfflineSessionCache::storeUser(serverUser, true);
                    co_await _userRepository.saveUser(serverUser.user);
                }
            }
        } else {
            _currentUser.reset();
            ApiClient::instance().clearToken();
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << kLog + QStringLiteral("Startup auth check note: ")
                + QString::fromUtf8(error.what());
    }
    _isCheckingAuth = false;
    _notify();
}

QCoro::Task<bool> MockAuthProvider::loginWithApi(
    QString login, QString password, std::optional<ScreenContext> context)
{
    _isLoading = true;
    _errorMessage.reset();
    _notify();
    try {
        const ApiResponse<QJsonObject> reply = co_await _apiService.login(login, password);
        std::optional<QString> token;
        std::optional<QJsonObject> userObject;
        if (reply.success && reply.isEnvelope && reply.data) {
            const SessionReply session = readSessionReply(*reply.data);
            token = session.token;
            userObject = session.user;
        }
        if (token && userObject) {
            const ServerUserMapping::Mapped serverUser = _userFromServer(*userObject);
            co_await _switchDatabase(serverUser.user.id);
            co_await _establish(serverUser, *token, true);
            _reloadViewModels(context);
            _isLoading = false;
            _notify();
            co_return true;
        }
        if (reply.success && !reply.isEnvelope)
            _errorMessage = ApiClient::invalidFormatMessage();
        else
            _errorMessage = reply.message.isEmpty() ? QStringLiteral("Invalid login credentials.")
                                                    : reply.message;
    } catch (const std::exception &error) {
        _errorMessage
            = QStringLiteral("Failed to connect to API: ") + QString::fromUtf8(error.what());
    }
    _isLoading = false;
    _notify();
    co_return false;
}

QCoro::Task<bool> MockAuthProvider::registerWithApi(
    Registration registration, std::optional<ScreenContext> context)
{
    _isLoading = true;
    _errorMessage.reset();
    _notify();
    bool signInInstead = false;
    try {
        const auto optionalText = [](const std::optional<QString> &text) {
            return text ? QJsonValue(*text) : QJsonValue();
        };
        const QString businessName = registration.businessName.value_or(QString()).trimmed();
        QList<JsonBody::Member> request {
            { QStringLiteral("name"), registration.name },
            { QStringLiteral("email"), registration.email },
            { QStringLiteral("phone"), optionalText(registration.phone) },
            { QStringLiteral("dob"), optionalText(registration.dob) },
            { QStringLiteral("password"), registration.password },
            { QStringLiteral("password_confirmation"), registration.passwordConfirmation },
            { QStringLiteral("role"), QStringLiteral("owner") },
            { QStringLiteral("business_name"),
                businessName.isEmpty() ? QJsonValue() : QJsonValue(businessName) },
        };
        if (!registration.roles.isEmpty())
            request.append(
                { QStringLiteral("roles"), QJsonArray::fromStringList(registration.roles) });
        registration.businessName
            = businessName.isEmpty() ? std::nullopt : std::optional<QString>(businessName);

        const ApiResponse<QJsonObject> reply
            = co_await _apiService.registerUser(JsonBody::orderedObject(request));
        if (!reply.success || !reply.isEnvelope) {
            _errorMessage = reply.success ? ApiClient::invalidFormatMessage()
                                          : refusalText(reply.firstError(), reply.message,
                                              QStringLiteral("Registration failed."));
            _isLoading = false;
            _notify();
            co_return false;
        }

        std::optional<QString> token;
        std::optional<QJsonObject> userObject;
        bool hasUserKey = false;
        if (reply.data) {
            const SessionReply session = readSessionReply(*reply.data);
            token = session.token;
            hasUserKey = session.user.has_value();
            userObject = hasUserKey ? session.user : reply.data;
        }
        if (token && userObject && (userObject->contains(QLatin1String("id")) || hasUserKey)) {
            const ServerUserMapping::Mapped serverUser
                = _userFromServer(*userObject, &registration);
            co_await _switchDatabase(serverUser.user.id);
            co_await _establish(serverUser, *token, false);
            // As after a login: the previous user's records must not stay on screen.
            _reloadViewModels(context);
            _isLoading = false;
            _notify();
            co_return true;
        }
        signInInstead = true;
    } catch (const std::exception &error) {
        _errorMessage = QStringLiteral("Registration error: ") + QString::fromUtf8(error.what());
    }
    _isLoading = false;
    _notify();
    if (!signInInstead)
        co_return false;
    co_return co_await loginWithApi(registration.email, registration.password, context);
}

QCoro::Task<bool> MockAuthProvider::resetPasswordWithDob(PasswordReset reset)
{
    _isLoading = true;
    _errorMessage.reset();
    _notify();
    bool done = false;
    try {
        const ApiResponse<QJsonObject> reply = co_await _apiService.resetPasswordWithDob(
            reset.email, reset.phone, reset.dob, reset.password, reset.passwordConfirmation);
        if (reply.success && reply.isEnvelope)
            done = true;
        else if (reply.success)
            _errorMessage = ApiClient::invalidFormatMessage();
        else
            _errorMessage = refusalText(
                reply.firstError(), reply.message, QStringLiteral("Password reset failed."));
    } catch (const std::exception &error) {
        _errorMessage = QStringLiteral("Password reset error: ") + QString::fromUtf8(error.what());
    }
    _isLoading = false;
    _notify();
    co_return done;
}

QCoro::Task<void> MockAuthProvider::logout()
{
    _isLoading = true;
    _notify();
    if (ApiClient::instance().hasToken()) {
        try {
            co_await _apiService.logout();
        } catch (...) {
            // The server may be out of reach; the local sign-out goes on.
        }
    }
    try {
        co_await _userDatabase.close();
    } catch (const std::exception &error) {
        qDebug().noquote() << kLog + QStringLiteral("Note closing the database: ")
                + QString::fromUtf8(error.what());
    }
    _clearSession();
    _isLoading = false;
    _notify();
}

QCoro::Task<void> MockAuthProvider::refreshUsers()
{
    try {
        _users = co_await _userRepository.getAllUsers();
    } catch (const std::exception &error) {
        qDebug().noquote() << kLog + QStringLiteral("Note reading users: ")
                + QString::fromUtf8(error.what());
    }
    _notify();
}

void MockAuthProvider::toggleRoleView()
{
    if (!isOwner() || !isRenter())
        return;
    _activeRole = _activeRole == UserRole::owner ? UserRole::renter : UserRole::owner;
    _notify();
}
