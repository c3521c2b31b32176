/*
 * Answers the account requests of a Server: signing up and in, reading the current user,
 * exchanging and revoking tokens, and resetting a password. The handlers keep no account state
 * themselves; accounts and tokens live in server.accounts(), and hashing goes through
 * server.passwords(). Handlers that need a hash get a Reply and answer later from a callback,
 * while the others return their response at once. Input errors are gathered and answered before
 * any hash is started. As the accounts may change while a hash is made, registration learns only
 * on creating the account whether its address is still free.
 */
#include "devserver/dev_server.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

// The account API as the application's REST client expects it: every reply is the envelope
// {success, message, data?, errors?}; a missing or stale bearer token is answered with 401, and
// an expired (not revoked) token can be exchanged once at /auth/refresh.
namespace DevServer {

namespace {

// A missing field, null or a value of another type all become an empty string, so the handlers
// only have to test for emptiness. A phone sent as a number therefore counts as not given.
QString text(const QJsonObject &body, const char *key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

HttpResponse invalidBody()
{
    return HttpResponse::envelope(
        400, false, QStringLiteral("The request body must be a JSON object."));
}

HttpResponse unauthenticated()
{
    return HttpResponse::envelope(401, false, QStringLiteral("Unauthenticated."));
}

// The errors map each field name to a list of messages, as addError() builds them; the data part
// stays out of the envelope.
HttpResponse validationFailed(const QJsonObject &errors)
{
    return HttpResponse::envelope(
        422, false, QStringLiteral("The given data was invalid."), std::nullopt, errors);
}

// Works on a copy of the list and must put it back. A field without errors starts with an empty
// list, and further messages are added behind earlier ones.
void addError(QJsonObject &errors, const QString &field, const QString &message)
{
    QJsonArray list = errors.value(field).toArray();
    list.append(message);
    errors.insert(field, list);
}

// The application's forms ask for at least this many characters; the server agrees with them.
constexpr int minimumPasswordLength = 6;

// The two checks are independent: "abc" confirmed as "abd" yields two messages under "password",
// while two empty strings yield only the one that it is required.
void checkPassword(QJsonObject &errors, const QString &password, const QString &confirmation)
{
    if (password.isEmpty())
        addError(
            errors, QStringLiteral("password"), QStringLiteral("The password field is required."));
    else if (password.size() < minimumPasswordLength)
        addError(errors, QStringLiteral("password"),
            QStringLiteral("The password must be at least %1 characters.")
                .arg(minimumPasswordLength));
    if (password != confirmation)
        addError(errors, QStringLiteral("password"),
            QStringLiteral("The password confirmation does not match."));
}

// Issues a new token on every call, so it may only be called once the account has been created or
// its password has matched.
QJsonObject session(Server &server, const Account &account)
{
    return QJsonObject {
        { QStringLiteral("token"), server.accounts().issueToken(account.id) },
        { QStringLiteral("token_type"), QStringLiteral("Bearer") },
        { QStringLiteral("expires_in"), server.accounts().tokenLifetimeSeconds() },
        { QStringLiteral("user"), account.toJson() },
    };
}

// The answer when no hash could be made; the account or password is then left as it was.
HttpResponse hashingFailed()
{
    return HttpResponse::envelope(
        503, false, QStringLiteral("The server is busy. Please try again."));
}

void registerAccount(Server &server, const HttpRequest &request, Server::Reply reply)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return reply(invalidBody());
    Account account;
    account.name = text(*body, "name").trimmed();
    account.email = text(*body, "email").trimmed();
    account.phone = text(*body, "phone").trimmed();
    account.dob = text(*body, "dob").trimmed();
    account.businessName = text(*body, "business_name").trimmed();
    // Not trimmed, unlike the other fields: spaces at either end belong to the password.
    const QString password = text(*body, "password");

    QJsonObject errors;
    if (account.name.isEmpty())
        addError(errors, QStringLiteral("name"), QStringLiteral("The name field is required."));
    static const QRegularExpression emailPattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    if (account.email.isEmpty())
        addError(errors, QStringLiteral("email"), QStringLiteral("The email field is required."));
    else if (!emailPattern.match(account.email).hasMatch())
        addError(errors, QStringLiteral("email"),
            QStringLiteral("The email must be a valid email address."));
    else if (server.accounts().findByEmail(account.email))
        addError(
            errors, QStringLiteral("email"), QStringLiteral("The email has already been taken."));
    if (!account.phone.isEmpty() && server.accounts().findByPhone(account.phone))
        addError(
            errors, QStringLiteral("phone"), QStringLiteral("The phone has already been taken."));
    // The date may be left out, but one that is given must exist: 2024-02-30 is refused. It is
    // stored as the text that was sent, and resetPassword() compares that text.
    if (!account.dob.isEmpty() && !QDate::fromString(account.dob, Qt::ISODate).isValid())
        addError(errors, QStringLiteral("dob"), QStringLiteral("The dob is not a valid date."));
    checkPassword(errors, password, text(*body, "password_confirmation"));
    if (!errors.isEmpty())
        return reply(validationFailed(errors));

    // Registration makes owners only, whatever "role" or "roles" ask for: a renter account
    // comes from an owner (its tenant record), or anyone could read an owner's portal data.
    account.role = QStringLiteral("owner");
    account.roles = { QStringLiteral("owner") };
    // The account and the reply are captured by value because this function has returned by the
    // time the callback runs. The server is captured by reference and must outlive the hashing.
    server.passwords().hash(password, [&server, account, reply](std::optional<QString> hash) {
        if (!hash)
            return reply(hashingFailed());
        // The address may have been taken while the hash was made.
        const std::optional<Account> created = server.accounts().createWithHash(account, *hash);
        // Two requests for one address can both pass the check above and both be hashed; the later
        // one ends here, with the same answer as if the address had been taken from the start.
        if (!created) {
            QJsonObject taken;
            addError(taken, QStringLiteral("email"),
                QStringLiteral("The email has already been taken."));
            return reply(validationFailed(taken));
        }
        reply(HttpResponse::envelope(
            201, true, QStringLiteral("Registration successful."), session(server, *created)));
    });
}

// The login field takes an email address or a phone number.
void login(Server &server, const HttpRequest &request, Server::Reply reply)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return reply(invalidBody());
    const QString login = text(*body, "login").trimmed();
    const QString password = text(*body, "password");
    // Only emptiness is checked; the minimum length is left to registration and reset, and a short
    // password simply fails to match.
    if (login.isEmpty() || password.isEmpty()) {
        QJsonObject errors;
        if (login.isEmpty())
            addError(
                errors, QStringLiteral("login"), QStringLiteral("The login field is required."));
        if (password.isEmpty())
            addError(errors, QStringLiteral("password"),
                QStringLiteral("The password field is required."));
        return reply(validationFailed(errors));
    }
    std::optional<Account> account = server.accounts().findByEmail(login);
    // The phone is tried only when no address matched and the text has no @.
    if (!account && !login.contains(QLatin1Char('@')))
        account = server.accounts().findByPhone(login);
    // Unknown accounts are checked against a dummy hash of the same cost.
    const QByteArray hash = server.accounts().loginHash(account);
    server.passwords().verify(hash, password, [&server, account, reply](bool matches) {
        // Both conditions are needed: with the dummy hash there is no account to open a session
        // for, whatever the comparison says. Unknown logins and wrong passwords get the same
        // answer.
        if (!account || !matches)
            return reply(
                HttpResponse::envelope(401, false, QStringLiteral("Invalid login credentials.")));
        reply(HttpResponse::envelope(
            200, true, QStringLiteral("Login successful."), session(server, *account)));
    });
}

// A token whose account can no longer be found is answered like an unknown token, with 401.
HttpResponse me(Server &server, const HttpRequest &request)
{
    const std::optional<qint64> id = server.accounts().accountForToken(request.bearerToken());
    const std::optional<Account> account = id ? server.accounts().findById(*id) : std::nullopt;
    if (!account)
        return unauthenticated();
    return HttpResponse::envelope(200, true, QString(), account->toJson());
}

HttpResponse refresh(Server &server, const HttpRequest &request)
{
    const QString token = request.bearerToken();
    const std::optional<qint64> id = server.accounts().accountForRefresh(token);
    // The account is looked up before the token is revoked, so a refused exchange changes nothing.
    if (!id || !server.accounts().findById(*id))
        return unauthenticated();
    // The old token is given up before the new one is issued, which is what limits it to a single
    // exchange.
    server.accounts().revokeToken(token);
    return HttpResponse::envelope(200, true, QStringLiteral("Token refreshed."),
        QJsonObject { { QStringLiteral("token"), server.accounts().issueToken(*id) },
            { QStringLiteral("token_type"), QStringLiteral("Bearer") },
            { QStringLiteral("expires_in"), server.accounts().tokenLifetimeSeconds() } });
}

// Ends only the session of the token presented; other tokens of the account stay, unlike after a
// password reset.
HttpResponse logout(Server &server, const HttpRequest &request)
{
    const QString token = request.bearerToken();
    if (!server.accounts().accountForToken(token))
        return unauthenticated();
    server.accounts().revokeToken(token);
    return HttpResponse::envelope(200, true, QStringLiteral("Successfully logged out."));
}

// Proves the owner by email, phone and date of birth together instead of a token, so all three
// must be given.
void resetPassword(Server &server, const HttpRequest &request, Server::Reply reply)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return reply(invalidBody());
    const QString email = text(*body, "email").trimmed();
    const QString phone = text(*body, "phone").trimmed();
    const QString dob = text(*body, "dob").trimmed();
    const QString password = text(*body, "password");
    QJsonObject errors;
    if (email.isEmpty())
        addError(errors, QStringLiteral("email"), QStringLiteral("The email field is required."));
    if (phone.isEmpty())
        addError(errors, QStringLiteral("phone"), QStringLiteral("The phone field is required."));
    if (dob.isEmpty())
        addError(errors, QStringLiteral("dob"), QStringLiteral("The dob field is required."));
    checkPassword(errors, password, text(*body, "password_confirmation"));
    if (!errors.isEmpty())
        return reply(validationFailed(errors));

    const std::optional<Account> account = server.accounts().findByEmail(email);
    // One answer for an unknown address and for wrong details, so it does not tell which of them
    // failed. Phones are compared by samePhone(), dates as plain text: "1990-1-5" does not match
    // "1990-01-05". An account without a date of birth cannot be reset here, since an empty one
    // was refused above.
    if (!account || !AccountStore::samePhone(account->phone, phone) || account->dob != dob) {
        return reply(HttpResponse::envelope(
            422, false, QStringLiteral("The provided details do not match our records.")));
    }
    // Only the id is needed later, so the callback does not carry a copy of the account.
    const qint64 id = account->id;
    server.passwords().hash(password, [&server, id, reply](std::optional<QString> hash) {
        if (!hash)
            return reply(hashingFailed());
        server.accounts().setPasswordHash(id, *hash);
        // Sessions opened with the old password end here, so each device has to sign in again.
        server.accounts().revokeTokensOf(id);
        reply(HttpResponse::envelope(200, true, QStringLiteral("Password Updated!")));
    });
}

} // namespace

// The routes refer to the server by reference, so it must live as long as they can be called.
void installAccountApi(Server &server)
{
    using Handler = Server::Handler;
    // Turns a plain function into a handler by adding the server as its first argument; bindAsync
    // does the same for functions that answer through a Reply.
    auto bind = [&server](HttpResponse (*fn)(Server &, const HttpRequest &)) -> Handler {
        return [&server, fn](const HttpRequest &request) { return fn(server, request); };
    };
    auto bindAsync = [&server](void (*fn)(
                         Server &, const HttpRequest &, Server::Reply)) -> Server::AsyncHandler {
        return [&server, fn](const HttpRequest &request, Server::Reply reply) {
            fn(server, request, std::move(reply));
        };
    };
    // Password hashes run on worker threads: the event thread keeps answering meanwhile.
    server.addAsyncRoute("POST", QStringLiteral("/auth/register"), bindAsync(registerAccount));
    server.addAsyncRoute("POST", QStringLiteral("/auth/login"), bindAsync(login));
    // This route and the next two do no hashing, so they can answer directly.
    server.addRoute("GET", QStringLiteral("/auth/me"), bind(me));
    server.addRoute("POST", QStringLiteral("/auth/refresh"), bind(refresh));
    server.addRoute("POST", QStringLiteral("/auth/logout"), bind(logout));
    server.addAsyncRoute(
        "POST", QStringLiteral("/auth/forgot-password/reset"), bindAsync(resetPassword));
}

} // namespace DevServer
