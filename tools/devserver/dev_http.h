#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <chrono>
#include <optional>
#include <utility>

namespace DevServer {

// One parsed HTTP request. Header names are kept in lower case.
struct HttpRequest
{
    QByteArray method;
    QString path; // below the base path, e.g. "/auth/login"
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The token of an "Authorization: Bearer ..." header, empty when there is none.
    QString bearerToken() const;
    // The body as a JSON object; absent when it is not one.
    std::optional<QJsonObject> jsonObject() const;
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Without a Content-Length the body ends when the connection closes.
    bool sendContentLength = true;
    // When set, only the headers and this many bytes of the body are sent; the connection then
    // stays open and silent until the client gives up or the server stops.
    std::optional<qsizetype> stallAfterBytes {};
    // When set, the headers go out at once and the body one byte per interval.
    std::optional<std::chrono::milliseconds> trickleEvery {};
    // When set, the body is this many bytes: `body` followed by filler made as the client reads
    // it, so the server never holds it (a reply far larger than memory). It goes out as fast as
    // the client takes it, or with trickleEvery a small piece per interval; then the connection
    // closes. Content-Length announces the whole when sendContentLength is set.
    std::optional<qint64> streamBytes {};

    static HttpResponse json(int status, const QJsonObject &object);
    static HttpResponse html(int status, const QByteArray &page);
    // The envelope every account call answers with.
    static HttpResponse envelope(int status, bool success, const QString &message,
        const std::optional<QJsonValue> &data = std::nullopt,
        const std::optional<QJsonObject> &errors = std::nullopt);
    QByteArray serialise(bool keepAlive) const;
};

QByteArray reasonPhrase(int status);

} // namespace DevServer
