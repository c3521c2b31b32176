/*
 * Runs the session against the account server as coroutines that end by emitting changed(), a
 * signal without data, so flags and user must be set before it goes out. Sign-in and registration
 * follow one path: read the reply, insist on a server id, switch to that user's database, then
 * store the token, id and user, and start a first pull in the background. Start-up tries the
 * cached user first and the stored token second. Sign-out closes the database before it drops the
 * session. Token and user live both in memory and in the preferences, and _clearSession empties
 * the two together.
 */
#include "features/auth/mock_auth_provider.h"

#include "core/errors/started_task.h"
#include "core/errors/error_handler.h"
#include "core/errors/failure.h"

#include "core/network/json_body.h"
#include "core/network/token_store.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/services/sync/first_pull.h"
#include "core/services/sync/sync_service.h"
#include "core/services/user_database_events.h"
#include "domain/repositories/tenant_repository.h"
#include "domain/repositories/user_database.h"
#include "domain/repositories/user_repository.h"
#include "features/auth/offline_session_cache.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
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

// An absent entry leaves its optional empty, which callers answer with their own message, while a
// token sent as the number 42 throws and lands in the caller's catch. The length of the token is
// not checked here, so callers test for an empty one as well.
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
    // A validation error wins over the general message even when both are present. For an entry
    // that holds a list, such as ["The email is taken.", "Too short."], only "The email is taken."
    // is shown.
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
    // The callbacks are stored in the shared client, which can outlive this object. Capturing a
    // QPointer instead of this makes a late call log its line and skip _notify once the provider
    // is gone.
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
    // The task starts running inside the constructor, so its first changed() is emitted before
    // anyone can be connected. That is why _isCheckingAuth already starts as true in the header.
    // Nobody awaits the task, so its failures are handed to the log.
    StartedTask::logFailures(checkAuthStatus(), kLog + QStringLiteral("Startup auth check"));
}

MockAuthProvider::~MockAuthProvider() = default;

QString MockAuthProvider::noTokenMessage()
{
    return QStringLiteral("The server accepted the sign-in but sent no session token, so you were "
                          "not signed in. Please try again.");
}

QString MockAuthProvider::noUserMessage()
{
    return QStringLiteral("The server accepted the sign-in but sent no account details, so you "
                          "were not signed in. Please try again.");
}

QString MockAuthProvider::noUserIdMessage()
{
    return QStringLiteral("The server's reply does not say which account this is (it has no user "
                          "id), so you were not signed in and nothing was saved. Please contact "
                          "the server's administrator.");
}

// The three key getters forward to the classes that read and write the entries, so each key is
// spelled in one place only.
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
    // Only a registration passes this pointer; for other callers the optional stays empty and the
    // mapping has the server's object alone. The birth date and the passwords are not handed on.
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

// Each new user resets the view, so a choice made with toggleRoleView does not carry over. Someone
// who is both owner and renter starts as owner; anyone who is not an owner starts as renter.
void MockAuthProvider::_takeUser(const User &user)
{
    _currentUser = user;
    _activeRole = user.isOwner() ? UserRole::owner : UserRole::renter;
}

// userId is a reference held across a suspension, so the caller's string must live until the task
// ends. The callers await at once and pass a string from their own coroutine frame.
QCoro::Task<void> MockAuthProvider::_switchDatabase(const QString &userId)
{
    co_await _userDatabase.switchUser(userId);
    // Announced only after the switch has finished: listeners that read on this event must find
    // the new user's file open. If switchUser throws, nothing is announced.
    UserDatabaseEvents::instance().announceSwitch(userId);
}

QCoro::Task<void> MockAuthProvider::_establish(
    const ServerUserMapping::Mapped &serverUser, const QString &token, bool fullCache)
{
    try {
        // The database switch has to come first, because saveUser below writes into whichever file
        // is open. setActiveUserId and storeUser throw a Failure when the preferences cannot be
        // written, which leads to the clean-up in the catch.
        ApiClient::instance().setToken(token);
        TokenStore::save(token);
        OfflineSessionCache::setActiveUserId(serverUser.user.id);
        _takeUser(serverUser.user);
        OfflineSessionCache::storeUser(serverUser, fullCache);
        co_await _userRepository.saveUser(serverUser.user);
    } catch (...) {
        // Never leave this user's token or identity paired with a half-made session.
        _clearSession();
        // Passed on so that loginWithApi or registerWithApi can turn it into an error message and
        // return false.
        throw;
    }
}

// Has to stay an ordinary function: _establish calls it from a catch block, where co_await is not
// allowed. It leaves the database as it is; closing that is the work of logout.
bool MockAuthProvider::_clearSession()
{
    bool cleared = false;
    try {
        // Both removals run before the results are combined. Written as one && expression, a token
        // that could not be removed would keep the cached user from being removed too.
        const bool token = TokenStore::remove();
        const bool cache = OfflineSessionCache::clear();
        cleared = token && cache;
    } catch (const std::exception &error) {
        qWarning().noquote() << kLog + QStringLiteral("Could not remove the stored session: ")
                + QString::fromUtf8(error.what());
    }
    // Placed after the catch so that the session ends in memory even when the preferences throw.
    // The false result then tells logout that the stored part may still be there.
    ApiClient::instance().clearToken();
    _currentUser.reset();
    return cleared;
}

namespace {
// The pointer is taken by value and so lives in the coroutine frame. A reference would dangle,
// since startFirstPull returns while the pull is still running.
QCoro::Task<void> pullOnce(QPointer<SyncService> sync)
{
    co_await FirstPull::pullIfNeverPulled(sync);
}

// A first sign-in (or a restored session) on a file that never pulled brings the user's records
// at once; the view models reading the tables it merges into reload once they are merged.
void startFirstPull(const QString &logName)
{
    SyncService *sync = SyncService::instance();
    if (!sync)
        return;
    // Not awaited, so the sign-in completes without waiting for the download, and a failed pull is
    // logged without undoing the sign-in.
    StartedTask::logFailures(pullOnce(sync), logName);
}
} // namespace

QCoro::Task<void> MockAuthProvider::checkAuthStatus()
{
    _isCheckingAuth = true;
    _notify();
    try {
        const QString token = TokenStore::load().value_or(QString());

        // Offline first: the cached user of the last sign-in, in its own database.
        bool restored = false;
        // This try has its own catch so that a damaged cache or a file that will not open only
        // costs the shortcut: restored stays false and the stored token gets its turn below.
        try {
            if (const std::optional<User> cached
                = OfflineSessionCache::restore(Platform::clock().now())) {
                // The file is opened before the user becomes current. If opening fails, no user is
                // shown on top of another user's data.
                co_await _switchDatabase(cached->id);
                _takeUser(*cached);
                // A cached user without a stored token is restored all the same and works offline;
                // the first pull is then skipped because the client has no token.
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
            _pullIfRestoredFileNeverPulled();
            // The server is not asked here, so a start with a usable cache needs no connection.
            co_return;
        }

        if (!token.isEmpty()) {
            // Set before getMe, which goes through this same client and asks whose token it is.
            ApiClient::instance().setToken(token);
            // With a token but no usable cache, the user row saved at an earlier sign-in can still
            // spare the request to the server.
            const QString userId = OfflineSessionCache::activeUserId();
            std::optional<User> local;
            if (!userId.isEmpty())
                local = co_await _userRepository.getUserById(userId);
            if (local) {
                _takeUser(*local);
            } else {
                const ApiResponse<QJsonObject> reply = co_await _apiService.getMe();
                // The server's id names the database file, so a reply without one cannot be turned
                // into a session and the stored one is dropped.
                if (!reply.success || !reply.isEnvelope || !reply.data
                    || !ServerUserMapping::serverId(*reply.data)) {
                    if (reply.success && reply.data)
                        qWarning().noquote() << kLog
                                + QStringLiteral("The server's user has no "
                                                 "id; signed out.");
                    _clearSession();
                } else {
                    // Much the same steps as _establish, but the token came out of TokenStore and
                    // is not saved again.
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
    // Lowered on this path too, after failures included; otherwise isCheckingAuth() would stay
    // true and the start would seem never to end.
    _isCheckingAuth = false;
    _notify();
    _pullIfRestoredFileNeverPulled();
}

void MockAuthProvider::_pullIfRestoredFileNeverPulled()
{
    // A restored session on a file with nothing pulled yet would show empty books as if they
    // were all there is; the view models reading what it merges reload as it lands.
    if (!_currentUser || !ApiClient::instance().hasToken())
        return;
    startFirstPull(QStringLiteral("[MockAuthProvider] First pull of a restored session"));
}

// Both texts are taken by value because the coroutine outlives the call expression: it suspends at
// the request and may resume after the caller's strings are gone. False means the reason is in
// errorMessage().
QCoro::Task<bool> MockAuthProvider::loginWithApi(QString login, QString password)
{
    _isLoading = true;
    _errorMessage.reset();
    _notify();
    try {
        const ApiResponse<QJsonObject> reply = co_await _apiService.login(login, password);
        std::optional<QString> token;
        std::optional<QJsonObject> userObject;
        // Data is read only from a successful reply in the expected envelope; the other cases are
        // told apart below, so each gets its own message.
        if (reply.success && reply.isEnvelope && reply.data) {
            const SessionReply session = readSessionReply(*reply.data);
            token = session.token;
            userObject = session.user;
        }
        // A reply that says yes without what a session needs is no sign-in; without the
        // server's id the user would land in a file other accounts share.
        if (reply.success && reply.isEnvelope) {
            // The checks run from token to user to id, and the first one missing decides the
            // message. A reply lacking both token and user is reported as lacking the token.
            if (!token || token->isEmpty()) {
                _errorMessage = noTokenMessage();
            } else if (!userObject) {
                _errorMessage = noUserMessage();
            } else if (!ServerUserMapping::serverId(*userObject)) {
                qWarning().noquote() << kLog
                        + QStringLiteral("Sign-in refused: the reply's user "
                                         "has no id.");
                _errorMessage = noUserIdMessage();
            } else {
                const ServerUserMapping::Mapped serverUser = _userFromServer(*userObject);
                // From here an exception reaches the catch blocks below. Success is reported only
                // after both steps have ended, with the user's file open and the session stored.
                co_await _switchDatabase(serverUser.user.id);
                co_await _establish(serverUser, *token, true);
                startFirstPull(QStringLiteral("[MockAuthProvider] First pull after sign-in"));
                _isLoading = false;
                _notify();
                co_return true;
            }
        } else if (reply.success) {
            _errorMessage = ApiClient::invalidFormatMessage();
        } else {
            _errorMessage = reply.message.isEmpty() ? QStringLiteral("Invalid login credentials.")
                                                    : reply.message;
        }
    } catch (const Failure &failure) {
        // Our own sentence (a session that could not be stored), not a connection problem.
        _errorMessage = failure.message();
    } catch (const std::exception &error) {
        _errorMessage
            = QStringLiteral("Failed to connect to API: ") + QString::fromUtf8(error.what());
    }
    // What the screen says, for support: never the details typed in.
    qDebug().noquote() << kLog + QStringLiteral("Sign-in failed: ")
            + _errorMessage.value_or(QString());
    _isLoading = false;
    _notify();
    co_return false;
}

QCoro::Task<bool> MockAuthProvider::registerWithApi(Registration registration)
{
    _isLoading = true;
    _errorMessage.reset();
    _notify();
    bool signInInstead = false;
    try {
        // An optional field left blank is sent as an explicit JSON null; its key is not left out.
        const auto optionalText = [](const std::optional<QString> &text) {
            return text ? QJsonValue(*text) : QJsonValue();
        };
        // "  Hill House " is sent as "Hill House", and a name of blanks only is sent as null.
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
        // Unlike the optional texts, an empty role list drops the key altogether.
        if (!registration.roles.isEmpty())
            request.append(
                { QStringLiteral("roles"), QJsonArray::fromStringList(registration.roles) });
        // The trimmed name is written back because _userFromServer reads this same registration
        // later; the user then gets the name that was sent, not the one typed.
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
            // Some replies carry the account fields beside the token instead of under "user". The
            // whole data object then stands in as the user, and the id check below decides whether
            // it really describes one.
            userObject = hasUserKey ? session.user : reply.data;
        }
        // Without the server's id the new account has no file of its own yet: signing in with
        // what was entered asks the server who it is.
        if (token && !token->isEmpty() && userObject && ServerUserMapping::serverId(*userObject)) {
            const ServerUserMapping::Mapped serverUser
                = _userFromServer(*userObject, &registration);
            co_await _switchDatabase(serverUser.user.id);
            // False asks for the shorter cache, which leaves out phone, business name and
            // currency.
            co_await _establish(serverUser, *token, false);
            startFirstPull(QStringLiteral("[MockAuthProvider] First pull after sign-in"));
            _isLoading = false;
            _notify();
            co_return true;
        }
        // Only noted here, because loginWithApi raises and lowers the loading flag itself and
        // should start after this call has lowered its own. On this route changed() goes out four
        // times, twice from each method.
        signInInstead = true;
    } catch (const std::exception &error) {
        _errorMessage = QStringLiteral("Registration error: ") + QString::fromUtf8(error.what());
    }
    _isLoading = false;
    _notify();
    if (!signInInstead)
        co_return false;
    // The outcome and any error text are now those of the sign-in, which clears _errorMessage when
    // it begins. The account already exists on the server, even if this returns false.
    co_return co_await loginWithApi(registration.email, registration.password);
}

// Leaves the session untouched: no token or user is taken from the reply, so the person still has
// to sign in with the new password.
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
    // Signing out here never waits on the server: a server that cannot be told is only named.
    std::optional<QString> serverProblem;
    // Asked while the client still holds the token, since _clearSession removes it further down.
    // Without a token there is no server session to end and the request is skipped.
    if (ApiClient::instance().hasToken()) {
        try {
            const ApiResponse<ApiNoData> reply = co_await _apiService.logout();
            if (!reply.success)
                serverProblem = reply.message;
        } catch (const std::exception &error) {
            serverProblem = QString::fromUtf8(error.what());
        }
    }
    try {
        // Closed while the session still exists, so no signed-out state is announced with the
        // user's file open. A failure to close is logged and does not stop the sign-out.
        co_await _userDatabase.close();
    } catch (const std::exception &error) {
        qDebug().noquote() << kLog + QStringLiteral("Note closing the database: ")
                + QString::fromUtf8(error.what());
    }
    const bool cleared = _clearSession();
    _isLoading = false;
    _notify();
    // At most one message is shown. The stored session comes first because it can bring the user
    // back at the next start.
    if (!cleared) {
        ErrorHandler::showErrorSnackBar(QStringLiteral(
            "You are signed out, but the saved sign-in could not be removed because this app's "
            "settings file cannot be written. It may sign you in again at the next start."));
    } else if (serverProblem) {
        qWarning().noquote() << kLog + QStringLiteral("Server sign-out failed: ") + *serverProblem;
        // "Timed out" becomes ": Timed out.", "Timed out." gets no second full stop, and a blank
        // reason leaves just the sentence with its full stop.
        const QString reason = serverProblem->trimmed();
        ErrorHandler::showInfoSnackBar(
            QStringLiteral("Signed out on this computer. The server could not be told")
            + (reason.isEmpty() ? QStringLiteral(".")
                                : QStringLiteral(": ") + reason
                        + (reason.endsWith(u'.') ? QString() : QStringLiteral("."))));
    }
}

QCoro::Task<void> MockAuthProvider::refreshUsers()
{
    try {
        // The list is replaced only once the read has succeeded, so after a failure users() still
        // returns the previous one. Listeners are notified either way.
        _users = co_await _userRepository.getAllUsers();
    } catch (const std::exception &error) {
        qDebug().noquote() << kLog + QStringLiteral("Note reading users: ")
                + QString::fromUtf8(error.what());
    }
    _notify();
}

void MockAuthProvider::toggleRoleView()
{
    // Switching needs both roles. For anyone else, or with nobody signed in, the view stays as it
    // is and no signal is sent.
    if (!isOwner() || !isRenter())
        return;
    _activeRole = _activeRole == UserRole::owner ? UserRole::renter : UserRole::owner;
    _notify();
}
