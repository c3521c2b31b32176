#include "features/auth/mock_auth_provider.h"

#include "core/network/json_body.h"
#include "core/network/token_store.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/services/sync/sync_service.h"
#include "core/services/user_database_events.h"
#include "data/database/app_database.h"
#include "domain/repositories/tenant_repository.h"
#include "domain/repositories/user_repository.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace {

const QString kLog = QStringLiteral("[MockAuthProvider] ");

bool isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// A JSON value as text: strings as they are, whole numbers without a fraction.
QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(JsonBody::encodeValue(value));
    default:
        return QString();
    }
}

QString roleName(UserRole role)
{
    return role == UserRole::renter ? QStringLiteral("renter") : QStringLiteral("owner");
}

// Each entry naming a role becomes that role, any other the primary role; a role is listed once.
QList<UserRole> readRoles(const QJsonArray &list, UserRole primary)
{
    QList<UserRole> roles;
    for (const QJsonValue &item : list) {
        const QString text = jsonText(item);
        const UserRole role = text == QLatin1String("owner") ? UserRole::owner
            : text == QLatin1String("renter")                ? UserRole::renter
                                                             : primary;
        if (!roles.contains(role))
            roles << role;
    }
    return roles;
}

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
    if (isPresent(tokenValue)) {
        if (!tokenValue.isString())
            throw std::runtime_error("the token of the reply is not a text");
        result.token = tokenValue.toString();
    }
    if (isPresent(userValue)) {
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
            return jsonText(first.toArray().first());
        return jsonText(first);
    }
    return message.isEmpty() ? fallback : message;
}

Preferences &preferences()
{
    return Platform::preferences();
}

} // namespace

MockAuthProvider::MockAuthProvider(
    TenantRepository &tenantRepository, UserRepository &userRepository, QObject *parent)
    : QObject(parent)
    , _tenantRepository(tenantRepository)
    , _userRepository(userRepository)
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
    checkAuthStatus().then([] {},
        [](const std::exception &error) {
            qDebug().noquote() << kLog + QStringLiteral("Startup auth check note: ")
                    + QString::fromUtf8(error.what());
        });
}

MockAuthProvider::~MockAuthProvider() = default;

QString MockAuthProvider::tokenKey()
{
    return TokenStore::preferenceKey();
}

QString MockAuthProvider::userCacheKey()
{
    return QStringLiteral("auth_user_cache");
}

QString MockAuthProvider::activeUserIdKey()
{
    return QStringLiteral("active_user_id");
}

MockAuthProvider::ServerUser MockAuthProvider::_userFromServer(
    const QJsonObject &object, const Registration *registration) const
{
    QString roleText = QStringLiteral("owner");
    for (const char *key : { "role", "type", "registration_type" }) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (isPresent(value)) {
            roleText = jsonText(value);
            break;
        }
    }
    roleText = roleText.toLower();
    const UserRole primary
        = roleText == QLatin1String("renter") ? UserRole::renter : UserRole::owner;

    QList<UserRole> roles;
    const QJsonValue rolesValue = object.value(QLatin1String("roles"));
    if (rolesValue.isArray())
        roles = readRoles(rolesValue.toArray(), primary);
    else if (registration && !object.contains(QLatin1String("roles")))
        roles = readRoles(QJsonArray::fromStringList(registration->roles), primary);
    if (roles.isEmpty())
        roles = { primary };

    const auto textOr = [&object](const char *key, const QString &fallback) {
        const QJsonValue value = object.value(QLatin1String(key));
        return isPresent(value) ? jsonText(value) : fallback;
    };
    const QDateTime now = Platform::clock().now();

    User user;
    const QJsonValue id = object.value(QLatin1String("id"));
    if (isPresent(id))
        user.id = QStringLiteral("API_") + jsonText(id);
    else if (registration)
        user.id = QStringLiteral("API_") + QString::number(now.toMSecsSinceEpoch());
    else
        user.id = QStringLiteral("API_user");
    user.name = textOr("name", registration ? registration->name : QString());
    user.email = textOr("email", registration ? registration->email : QString());
    user.phone
        = textOr("phone", registration ? registration->phone.value_or(QString()) : QString());
    user.role = primary;
    user.roles = roles;

    const QJsonObject profile = object.value(QLatin1String("profile")).toObject();
    const QJsonValue businessName = profile.value(QLatin1String("business_name"));
    if (isPresent(businessName))
        user.businessName = jsonText(businessName);
    else if (registration)
        user.businessName = registration->businessName;
    else
        user.businessName = QStringLiteral("Property Management");
    const QJsonValue currency = profile.value(QLatin1String("currency"));
    user.currency = isPresent(currency) ? jsonText(currency) : QStringLiteral("INR");

    user.status = QStringLiteral("active");
    user.defaultRentDueDay = 5;
    user.defaultGracePeriodDays = 5;
    user.defaultLateFee = 500;
    user.createdAt = now;
    user.updatedAt = now;
    user.profileImageUrl.reset();
    return { user, roleText };
}

void MockAuthProvider::_takeUser(const User &user)
{
    _currentUser = user;
    _activeRole = user.isOwner() ? UserRole::owner : UserRole::renter;
}

QCoro::Task<void> MockAuthProvider::_switchDatabase(const QString &userId)
{
    co_await AppDatabase::switchUser(userId);
    UserDatabaseEvents::instance().announceSwitch(userId);
}

QString MockAuthProvider::_cacheText(const ServerUser &serverUser, bool fullCache)
{
    const User &user = serverUser.user;
    QJsonArray roles;
    for (UserRole role : user.roles)
        roles.append(roleName(role));
    QList<JsonBody::Member> members { { QStringLiteral("id"), user.id },
        { QStringLiteral("name"), user.name }, { QStringLiteral("email"), user.email } };
    if (fullCache)
        members.append({ QStringLiteral("phone"), user.phone });
    members.append({ QStringLiteral("role"), serverUser.roleText });
    members.append({ QStringLiteral("roles"), roles });
    if (fullCache) {
        members.append({ QStringLiteral("business_name"),
            user.businessName ? QJsonValue(*user.businessName) : QJsonValue() });
        members.append({ QStringLiteral("currency"), user.currency });
    }
    return QString::fromUtf8(JsonBody::orderedObject(members).encode());
}

QCoro::Task<void> MockAuthProvider::_establish(
    const ServerUser &serverUser, const QString &token, bool fullCache)
{
    try {
        ApiClient::instance().setToken(token);
        TokenStore::save(token);
        preferences().setString(activeUserIdKey(), serverUser.user.id);
        _takeUser(serverUser.user);
        preferences().setString(userCacheKey(), _cacheText(serverUser, fullCache));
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
        preferences().remove(userCacheKey());
        preferences().remove(activeUserIdKey());
    } catch (...) { }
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
        const QString cached = preferences().getString(userCacheKey()).value_or(QString());
        const QString activeUserId = preferences().getString(activeUserIdKey()).value_or(QString());

        if (!cached.isEmpty()) {
            bool restored = false;
            try {
                QJsonParseError parseError {};
                const QJsonDocument document
                    = QJsonDocument::fromJson(cached.toUtf8(), &parseError);
                if (parseError.error != QJsonParseError::NoError || !document.isObject())
                    throw std::runtime_error("the cached user is not a JSON object");
                const QJsonObject object = document.object();
                const auto textOr = [&object](const char *key, const QString &fallback) {
                    const QJsonValue value = object.value(QLatin1String(key));
                    return isPresent(value) ? jsonText(value) : fallback;
                };
                const UserRole primary
                    = textOr("role", QStringLiteral("owner")).toLower() == QLatin1String("renter")
                    ? UserRole::renter
                    : UserRole::owner;
                QList<UserRole> roles;
                if (object.value(QLatin1String("roles")).isArray())
                    roles = readRoles(object.value(QLatin1String("roles")).toArray(), primary);
                if (roles.isEmpty())
                    roles = { primary };
                const QString id = textOr(
                    "id", activeUserId.isEmpty() ? QStringLiteral("offline_user") : activeUserId);

                co_await _switchDatabase(id);

                const QDateTime now = Platform::clock().now();
                User user;
                user.id = id;
                user.name = textOr("name", QStringLiteral("User"));
                user.email = textOr("email", QString());
                user.phone = textOr("phone", QString());
                user.role = primary;
                user.roles = roles;
                user.businessName = textOr("business_name", QStringLiteral("Property Management"));
                user.currency = textOr("currency", QStringLiteral("INR"));
                user.status = QStringLiteral("active");
                user.createdAt = now;
                user.updatedAt = now;
                _takeUser(user);
                if (!token.isEmpty())
                    ApiClient::instance().setToken(token);
                restored = true;
            } catch (const std::exception &error) {
                qDebug().noquote() << kLog + QStringLiteral("Note restoring offline user: ")
                        + QString::fromUtf8(error.what());
            }
            if (restored) {
                _isCheckingAuth = false;
                _notify();
                co_return;
            }
        }

        if (!token.isEmpty()) {
            ApiClient::instance().setToken(token);
            const QString userId = preferences().getString(activeUserIdKey()).value_or(QString());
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
                    const ServerUser serverUser = _userFromServer(*reply.data);
                    co_await _switchDatabase(serverUser.user.id);
                    preferences().setString(activeUserIdKey(), serverUser.user.id);
                    _takeUser(serverUser.user);
                    preferences().setString(userCacheKey(), _cacheText(serverUser, true));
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
            const ServerUser serverUser = _userFromServer(*userObject);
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
            const ServerUser serverUser = _userFromServer(*userObject, &registration);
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
        } catch (...) { }
    }
    try {
        co_await AppDatabase::close();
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
