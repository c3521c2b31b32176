#pragma once

#include "core/network/api_response.h"
#include "core/network/json_body.h"
#include "core/network/json_key_order.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// What one call reads of its reply. A body past `maxReplyBytes` is not read: the transfer is
// stopped as soon as it passes the bound, or at once when its announced length does.
struct ApiCallOptions
{
    // Account calls answer with a user or a token.
    static constexpr qint64 kAccountReplyLimit = 1024 * 1024;
    // A page of 500 records at the longest texts the app stores, several times over.
    static constexpr qint64 kSyncReplyLimit = 32 * 1024 * 1024;

    qint64 maxReplyBytes = kAccountReplyLimit;
    // A 2xx reply without a body is unreadable rather than a success: every sync call answers
    // with an envelope.
    bool requiresBody = false;

    static ApiCallOptions sync() { return { kSyncReplyLimit, true }; }
};

// The one REST channel of the process: JSON over HTTP with a bearer token. get and post never
// throw; every outcome, a lost connection included, arrives as an ApiResponse.
class ApiClient : public QObject
{
    Q_OBJECT

public:
    static ApiClient &instance();
    ~ApiClient() override;

    // Loads and sets up the TLS library on the thread pool, once: the first request over TLS
    // otherwise does it on the thread that sends it. Done when the future is.
    static QFuture<void> prepareTls();

    // Messages of transport failures and refusals.
    static QString cannotConnectMessage();
    static QString invalidFormatMessage();
    static QString networkFailedMessage();
    static QString insecureAddressMessage();
    // The build was made without a server address, and no environment file names one.
    static QString serverNotConfiguredMessage();
    // A 2xx reply whose body is no envelope: an HTML page, invalid UTF-8, a value of the wrong
    // type.
    static QString unreadableReplyMessage();
    // "The server's reply was larger than 32 MB and was not read."
    static QString replyTooLargeMessage(qint64 limit);
    // A server that took the request but did not finish its answer within the time-out.
    static QString stoppedAnsweringMessage();
    // A redirect to another origin, which is never followed.
    static QString redirectRefusedMessage();

    void initFromEnv();
    void setBaseUrl(const QString &url);
    QString baseUrl() const { return _baseUrl; }

    std::optional<QString> token() const { return _token; }
    void setToken(const QString &token) { _token = token; }
    void clearToken() { _token.reset(); }
    bool hasToken() const { return _token && !_token->isEmpty(); }
    bool isRefreshing() const { return _isRefreshing; }

    // Whole-request limit; a request still running after it fails as a transport failure.
    void setRequestTimeout(std::chrono::milliseconds timeout) { _timeout = timeout; }
    std::chrono::milliseconds requestTimeout() const { return _timeout; }

    template<typename T = QJsonObject>
    QCoro::Task<ApiResponse<T>> get(QString path, ApiCallOptions options = {})
    {
        const RawReply reply
            = co_await _send(QByteArrayLiteral("GET"), path, std::nullopt, options);
        co_return _toResponse<T>(reply, options);
    }

    template<typename T = QJsonObject>
    QCoro::Task<ApiResponse<T>> post(
        QString path, std::optional<JsonBody> body = std::nullopt, ApiCallOptions options = {})
    {
        std::optional<QByteArray> bytes;
        if (body)
            bytes = body->encode();
        const RawReply reply = co_await _send(QByteArrayLiteral("POST"), path, bytes, options);
        co_return _toResponse<T>(reply, options);
    }

    // Run when a refresh could not cure a 401 reply.
    std::function<void()> onUnauthorized;
    // Run with the new token after a successful refresh.
    std::function<void(const QString &)> onTokenRefreshed;

signals:
    void refreshFinished(bool refreshed);

private:
    // What came back from one exchange: a read reply (status > 0) or a transport failure.
    struct RawReply
    {
        int status = 0;
        QString reasonPhrase;
        QByteArray body;
        std::optional<QString> failureMessage;

        static RawReply failed(const QString &message)
        {
            RawReply reply;
            reply.failureMessage = message;
            return reply;
        }
    };

    ApiClient();

    QCoro::Task<RawReply> _send(
        QByteArray method, QString path, std::optional<QByteArray> body, ApiCallOptions options);
    QCoro::Task<RawReply> _exchange(const QByteArray &method, const QUrl &url,
        const std::optional<QByteArray> &body, const ApiCallOptions &options);
    void _ensureTokenLoaded();
    QUrl _buildUri(const QString &path) const;
    bool _shouldAttemptRefresh(const QString &path) const;
    QCoro::Task<bool> _tryRefreshToken();
    QCoro::Task<bool> _executeTokenRefresh();
    bool _mayContact(const QUrl &url) const;

    template<typename T>
    static ApiResponse<T> _toResponse(const RawReply &reply, const ApiCallOptions &options)
    {
        if (reply.failureMessage)
            return ApiResponse<T>::failure(*reply.failureMessage);
        return _parseResponse<T>(reply, options);
    }

    template<typename T>
    static ApiResponse<T> _parseResponse(const RawReply &reply, const ApiCallOptions &options)
    {
        QString problem;
        try {
            const std::optional<QJsonObject> object = _decodeObject(reply.body);
            if (object) {
                ApiResponse<T> response = ApiResponse<T>::fromJson(*object, reply.status);
                response.body = reply.body;
                if (response.errors)
                    response.errorOrder
                        = JsonKeyOrder::keysOfMember(reply.body, QStringLiteral("errors"));
                return response;
            }
        } catch (const ApiFormatError &error) {
            problem = QString::fromUtf8(error.what());
        }
        ApiResponse<T> fallback;
        fallback.statusCode = reply.status;
        const bool ok = reply.status >= 200 && reply.status <= 299;
        // An error status says enough on its own; a "successful" body that cannot be read must
        // not pass for a success (a captive portal, a proxy's page, a broken server), nor may
        // an empty one where the call always has an answer.
        if (ok && (options.requiresBody || !reply.body.trimmed().isEmpty())) {
            _logUnreadable(reply, problem);
            fallback.message = unreadableReplyMessage();
            return fallback;
        }
        fallback.success = ok;
        fallback.message = QStringLiteral("HTTP %1: %2").arg(reply.status).arg(reply.reasonPhrase);
        return fallback;
    }

    // Logs why a reply could not be read and how its body starts, with anything that may be a
    // credential cut off.
    static void _logUnreadable(const RawReply &reply, QString problem);

    // The body as a JSON object, read as UTF-8 whatever charset the reply names.
    static std::optional<QJsonObject> _decodeObject(const QByteArray &body);

    static ApiClient *_instance;

    QNetworkAccessManager *_network = nullptr;
    QString _baseUrl;
    std::optional<QString> _token;
    bool _isRefreshing = false;
    std::chrono::milliseconds _timeout { 30000 };
};
