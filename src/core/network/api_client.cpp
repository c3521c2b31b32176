/*
 * Carries each call from path to RawReply, which the header's templates turn into an ApiResponse.
 * _send loads the token, vets the address and leaves the transfer to _exchange; a 401 leads
 * through _tryRefreshToken to at most one resend. The token, base address and refresh flag are
 * plain members shared by all running coroutines without a lock, so calls belong on the thread
 * that owns the object. Failures travel as a message inside RawReply.
 */
#include "core/network/api_client.h"

#include "core/network/api_endpoints.h"
#include "core/network/http_safety.h"
#include "core/network/token_store.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtNetwork/qtnetwork-config.h>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif
#include <algorithm>
#include <memory>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

ApiClient *ApiClient::_instance = nullptr;

namespace {

// Deletes through the event loop, because the coroutine that owns a reply may be resumed from
// inside that reply's own signal.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Tells failures to reach the server from other errors. The proxy codes form one range, so
// ProxyTimeoutError counts, while ContentNotFoundError (a 404) lies outside it.
bool isSocketError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return error >= QNetworkReply::ProxyConnectionRefusedError
            && error <= QNetworkReply::UnknownProxyError;
    }
}

bool isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

} // namespace

// Created on first use. The parent is given only at creation, so the application object should
// exist before the first call.
ApiClient &ApiClient::instance()
{
    if (!_instance) {
        _instance = new ApiClient();
        // Torn down with the application, while the network stack still exists.
        if (QCoreApplication *app = QCoreApplication::instance())
            _instance->setParent(app);
    }
    return *_instance;
}

QFuture<void> ApiClient::prepareTls()
{
    // The static local starts the job once; later callers get the same future. Without SSL support
    // the job is empty and the future still finishes.
    static const QFuture<void> preparing = QtConcurrent::run([] {
#if QT_CONFIG(ssl)
        (void)QSslConfiguration::defaultConfiguration();
#endif
    });
    return preparing;
}

ApiClient::ApiClient()
    : _network(new QNetworkAccessManager(this))
    , _baseUrl(ApiEndpoints::defaultBaseUrl())
{
    _network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // The initialiser took the address as it stands; this passes it through setBaseUrl, which
    // drops a trailing slash.
    initFromEnv();
}

ApiClient::~ApiClient()
{
    if (_instance == this)
        _instance = nullptr;
}

QString ApiClient::cannotConnectMessage()
{
    return QStringLiteral("Cannot connect to server. Please check your backend connection.");
}

QString ApiClient::invalidFormatMessage()
{
    return QStringLiteral("Invalid response format from server.");
}

QString ApiClient::networkFailedMessage()
{
    return QStringLiteral("Network connection failed.");
}

QString ApiClient::insecureAddressMessage()
{
    return QStringLiteral("The server address must use https: sign-in details and session tokens "
                          "are never sent over an unencrypted connection.");
}

QString ApiClient::serverNotConfiguredMessage()
{
    const QString program = QCoreApplication::instance()
        ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
        : QStringLiteral("the program");
    return QStringLiteral("No server is set up for this copy of Tolvex Ivrel. To set one, put a "
                          "file named .env beside %1 with the line "
                          "API_BASE_URL=https://your-server/api/v1 and start the app again.")
        .arg(program);
}

QString ApiClient::unreadableReplyMessage()
{
    return QStringLiteral("The server sent a reply this app cannot read.");
}

QString ApiClient::replyTooLargeMessage(qint64 limit)
{
    const qint64 megabyte = 1024 * 1024;
    // Only whole megabytes are shown as MB: 33554432 gives "32 MB", 1500000 gives "1500000 bytes".
    const QString size = limit >= megabyte && limit % megabyte == 0
        ? QStringLiteral("%1 MB").arg(limit / megabyte)
        : QStringLiteral("%1 bytes").arg(limit);
    return QStringLiteral("The server's reply was larger than %1 and was not read.").arg(size);
}

QString ApiClient::stoppedAnsweringMessage()
{
    return QStringLiteral("The server stopped answering in time, so the request was given up. "
                          "Please try again later.");
}

QString ApiClient::redirectRefusedMessage()
{
    return QStringLiteral("The server redirected the request to another address. The redirect "
                          "was refused and nothing was sent there.");
}

void ApiClient::initFromEnv()
{
    setBaseUrl(ApiEndpoints::defaultBaseUrl());
}

void ApiClient::setBaseUrl(const QString &url)
{
    _baseUrl = url.endsWith(QLatin1Char('/')) ? url.left(url.size() - 1) : url;
}

// A token in memory wins over the stored one. After clearToken the next request reads the store
// again, so a token must be removed there too to stay gone.
void ApiClient::_ensureTokenLoaded()
{
    if (hasToken())
        return;
    const std::optional<QString> stored = TokenStore::load();
    if (stored && !stored->isEmpty())
        _token = *stored;
}

QUrl ApiClient::_buildUri(const QString &path) const
{
    const QString normalised = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    // StrictMode makes a malformed address invalid instead of repairing it, and _send then refuses
    // it.
    return QUrl(_baseUrl + normalised, QUrl::StrictMode);
}

// A 401 from these paths is an answer to the call itself, not a sign of an expired session. The
// match ignores case and finds the fragment anywhere in the path. On false, _send returns the 401
// without running onUnauthorized.
bool ApiClient::_shouldAttemptRefresh(const QString &path) const
{
    if (!hasToken())
        return false;
    const QString lower = path.toLower();
    static const QLatin1String neverRefresh[]
        = { QLatin1String("/auth/login"), QLatin1String("/auth/register"),
              QLatin1String("/auth/refresh"), QLatin1String("/auth/forgot-password") };
    for (const QLatin1String &fragment : neverRefresh) {
        if (lower.contains(fragment))
            return false;
    }
    return true;
}

bool ApiClient::_mayContact(const QUrl &url) const
{
    return HttpSafety::mayContact(url);
}

QCoro::Task<ApiClient::RawReply> ApiClient::_send(
    QByteArray method, QString path, std::optional<QByteArray> body, ApiCallOptions options)
{
    // The handler at the end also covers the token store and onUnauthorized: if either throws, the
    // caller gets a transport failure instead of an exception.
    try {
        _ensureTokenLoaded();
        const QUrl url = _buildUri(path);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty()
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            co_return RawReply::failed(invalidFormatMessage());
        }
        // Never looked up: the sentence says what to do instead of "Cannot connect".
        if (HttpSafety::isPlaceholderHost(url.host()))
            co_return RawReply::failed(serverNotConfiguredMessage());
        if (!_mayContact(url))
            co_return RawReply::failed(insecureAddressMessage());

        RawReply first = co_await _exchange(method, url, body, options);
        if (first.failureMessage || first.status != 401 || !_shouldAttemptRefresh(path))
            co_return first;
        // The second answer is returned whatever it is, so a server that keeps replying 401 cannot
        // cause a loop.
        if (co_await _tryRefreshToken())
            co_return co_await _exchange(method, url, body, options);
        // Each request that waited for the same failed refresh gets here, so three of them run the
        // handler three times. The caller still receives the original 401.
        if (onUnauthorized)
            onUnauthorized();
        co_return first;
    } catch (...) {
        co_return RawReply::failed(networkFailedMessage());
    }
}

// The reference parameters are used across a suspension, so callers must await the call at once,
// while the arguments live.
QCoro::Task<ApiClient::RawReply> ApiClient::_exchange(const QByteArray &method, const QUrl &url,
    const std::optional<QByteArray> &body, const ApiCallOptions &options)
{
    // A fresh header set for every request, so a resend carries the token current at that time.
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    if (hasToken())
        request.setRawHeader("Authorization", "Bearer " + _token->toUtf8());
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply *raw = nullptr;
    if (method == "GET")
        raw = _network->get(request);
    else
        raw = _network->sendCustomRequest(request, method, body.value_or(QByteArray()));
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);

    bool timedOut = false;
    // The server took the request: a time-out then means it stopped answering, not that it
    // cannot be reached.
    bool reached = false;
    bool tooLarge = false;
    QByteArray received;
    // A negative bound becomes 0, which refuses a reply with any body at all.
    const qint64 limit = std::max<qint64>(0, options.maxReplyBytes);
    QTimer timer;
    timer.setSingleShot(true);
    // The flag is set before abort(), which can finish the reply and resume the coroutine within
    // that call.
    connect(&timer, &QTimer::timeout, raw, [&timedOut, raw] {
        timedOut = true;
        raw->abort();
    });
    const auto refuseTooLarge = [&tooLarge, &received, raw] {
        if (tooLarge)
            return;
        // Set first, so that pieces arriving before the queued abort are dropped by the handler
        // below.
        tooLarge = true;
        received.clear();
        received.squeeze();
        // Not from inside the reply's own signal.
        QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    connect(raw, &QNetworkReply::requestSent, raw, [&reached] { reached = true; });
    connect(raw, &QNetworkReply::metaDataChanged, raw, [&reached, &refuseTooLarge, raw, limit] {
        reached = true;
        // An announced length past the bound ends the transfer before the body is collected. A
        // reply without this header is caught by the running count instead.
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            refuseTooLarge();
    });
    // The body is taken as it comes, so the reply never holds more than one piece of it.
    const auto take = [&] {
        reached = true;
        const QByteArray piece = raw->readAll();
        if (tooLarge)
            return;
        // The bound itself is allowed: with a limit of 100 and 90 bytes held, 10 more are kept and
        // 11 are refused.
        if (received.size() + piece.size() > limit) {
            refuseTooLarge();
            return;
        }
        received += piece;
    };
    connect(raw, &QNetworkReply::readyRead, raw, take);
    // Started once and not restarted by incoming data, so a slow but steady transfer is stopped as
    // well.
    timer.start(_timeout);
    co_await raw;
    timer.stop();
    // Picks up bytes still buffered when the reply finished, under the same bound.
    if (!tooLarge && raw->bytesAvailable() > 0)
        take();
    // The handlers above refer to this frame, which ends before the reply is deleted.
    QObject::disconnect(raw, nullptr, raw, nullptr);

    // The local flags are tested before the reply's own error, because abort() leaves only a
    // general "cancelled" code that hides the reason.
    if (tooLarge) {
        qWarning().noquote()
            << QStringLiteral("[ApiClient] A reply past %1 bytes was stopped.").arg(limit);
        co_return RawReply::failed(replyTooLargeMessage(limit));
    }
    if (timedOut)
        co_return RawReply::failed(reached ? stoppedAnsweringMessage() : cannotConnectMessage());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Qt stops at a redirect to another origin (the policy above) with this error.
    if (error == QNetworkReply::InsecureRedirectError)
        co_return RawReply::failed(redirectRefusedMessage());
    // A status alone is not enough: a connection lost in mid-body can have one too, and its
    // partial body must not pass for a reply.
    if (status.isValid() && status.toInt() > 0 && HttpSafety::isHttpStatusError(error)) {
        co_return RawReply {
            .status = status.toInt(),
            .reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
            .body = received,
            .failureMessage = std::nullopt,
        };
    }
    if (isSocketError(error))
        co_return RawReply::failed(cannotConnectMessage());
    if (error == QNetworkReply::ProtocolUnknownError)
        co_return RawReply::failed(invalidFormatMessage());
    co_return RawReply::failed(networkFailedMessage());
}

// Lets one refresh run at a time. If requests A and B both get a 401, A refreshes while B waits
// for the signal, and both then act on the same result.
QCoro::Task<bool> ApiClient::_tryRefreshToken()
{
    if (_isRefreshing) {
        // Join the running refresh instead of starting another one.
        const bool refreshed = co_await qCoro(this, &ApiClient::refreshFinished);
        co_return refreshed;
    }
    _isRefreshing = true;
    bool refreshed = false;
    // An exception leaving here would keep _isRefreshing set and the waiting requests suspended
    // for good.
    try {
        refreshed = co_await _executeTokenRefresh();
    } catch (...) {
        refreshed = false;
    }
    // Cleared before the signal, since waiters may resume during the emit and must not find a
    // refresh that is already over.
    _isRefreshing = false;
    emit refreshFinished(refreshed);
    co_return refreshed;
}

// Calls _exchange directly: through _send, a 401 to the refresh would join the running refresh and
// wait for itself.
QCoro::Task<bool> ApiClient::_executeTokenRefresh()
{
    if (!hasToken())
        co_return false;
    const QUrl url(_baseUrl + QStringLiteral("/auth/refresh"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !_mayContact(url))
        co_return false;
    const ApiCallOptions options;
    const RawReply reply
        = co_await _exchange(QByteArrayLiteral("POST"), url, std::nullopt, options);
    if (reply.failureMessage || reply.status < 200 || reply.status > 299)
        co_return false;
    const std::optional<QJsonObject> json = _decodeObject(reply.body);
    if (!json)
        co_return false;

    // The token is looked for in data.token, then data.authorization.token, then the top-level
    // token. Null moves on to the next place, but a value of another type, such as data.token = 5,
    // ends the search and fails the refresh.
    QJsonValue found;
    const QJsonValue data = json->value(QLatin1String("data"));
    if (data.isObject()) {
        const QJsonObject dataObject = data.toObject();
        const QJsonValue direct = dataObject.value(QLatin1String("token"));
        const QJsonValue authorization = dataObject.value(QLatin1String("authorization"));
        if (isPresent(direct))
            found = direct;
        else if (authorization.isObject()
            && isPresent(authorization.toObject().value(QLatin1String("token"))))
            found = authorization.toObject().value(QLatin1String("token"));
    }
    if (!isPresent(found))
        found = json->value(QLatin1String("token"));
    if (!found.isString() || found.toString().isEmpty())
        co_return false;

    // Set in memory before saving, so the session goes on with the new token even when the store
    // fails.
    _token = found.toString();
    try {
        TokenStore::save(*_token);
    } catch (...) {
        qWarning("[ApiClient] The renewed session token could not be stored.");
    }
    if (onTokenRefreshed) {
        try {
            onTokenRefreshed(*_token);
        } catch (...) {
            // A listener's failure does not undo the renewed token.
        }
    }
    co_return true;
}

void ApiClient::_logUnreadable(const RawReply &reply, QString problem)
{
    if (problem.isEmpty() && reply.body.trimmed().isEmpty()) {
        problem = QStringLiteral("an empty body");
    } else if (problem.isEmpty()) {
        QByteArray bytes = reply.body;
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // Parsed a second time for the error text, which _decodeObject does not hand out.
        QJsonParseError error {};
        QJsonDocument::fromJson(bytes, &error);
        problem = error.error != QJsonParseError::NoError ? error.errorString()
                                                          : QStringLiteral("not a JSON object");
    }
    constexpr qsizetype kShown = 160;
    QString start = QString::fromUtf8(reply.body.left(kShown));
    // Line breaks and other control characters become spaces, which keeps the excerpt on one log
    // line.
    for (QChar &c : start) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QLatin1Char(' ');
    }
    // The log outlives the session: nothing after a word that announces a secret is kept.
    static const QLatin1String secretWords[] = { QLatin1String("token"), QLatin1String("bearer"),
        QLatin1String("authorization"), QLatin1String("password"), QLatin1String("secret") };
    // The earliest word decides: {"user":1,"token":"abc"} is cut at index 11, leaving {"user":1,"
    // and the dots.
    qsizetype cut = start.size();
    for (const QLatin1String &word : secretWords) {
        const qsizetype at = start.indexOf(word, 0, Qt::CaseInsensitive);
        if (at >= 0)
            cut = std::min(cut, at);
    }
    const bool shortened = cut < start.size() || reply.body.size() > kShown;
    start.truncate(cut);
    qWarning().noquote() << QStringLiteral("[ApiClient] Unreadable reply (HTTP %1, %2 bytes, %3): "
                                           "%4%5")
                                .arg(reply.status)
                                .arg(reply.body.size())
                                .arg(problem, start, shortened ? QStringLiteral("...") : QString());
}

// Drops a leading byte order mark before parsing. An empty body, broken JSON and valid JSON that
// is no object, such as [], all give nullopt.
std::optional<QJsonObject> ApiClient::_decodeObject(const QByteArray &body)
{
    QByteArray bytes = body;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}
