/*
 * Reads the token and JSON body out of parsed requests and builds the replies to them. The
 * factories json, html and envelope fill an HttpResponse, and serialise writes it out as HTTP/1.1
 * bytes. The stall, trickle and stream settings are not read here, so they are left to the code
 * that sends the bytes.
 */
#include "devserver/dev_http.h"

#include <QJsonDocument>

namespace DevServer {

QString HttpRequest::bearerToken() const
{
    const QByteArray value = header("authorization").trimmed();
    // Lower-casing is for the comparison alone; the token keeps its case. "bearer " is seven
    // characters, so "Bearer abc" gives "abc" from position 7.
    if (!value.toLower().startsWith("bearer "))
        return {};
    return QString::fromUtf8(value.mid(7).trimmed());
}

std::optional<QJsonObject> HttpRequest::jsonObject() const
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An array is valid JSON but still gives absent, as does an empty body, while {} gives a
    // present, empty object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

HttpResponse HttpResponse::json(int status, const QJsonObject &object)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "application/json; charset=utf-8";
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

HttpResponse HttpResponse::html(int status, const QByteArray &page)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "text/html; charset=utf-8";
    response.body = page;
    return response;
}

HttpResponse HttpResponse::envelope(int status, bool success, const QString &message,
    const std::optional<QJsonValue> &data, const std::optional<QJsonObject> &errors)
{
    QJsonObject object { { QStringLiteral("success"), success },
        { QStringLiteral("message"), message } };
    // Absent data leaves the key out, whereas a present null value is written as "data":null.
    if (data)
        object.insert(QStringLiteral("data"), *data);
    if (errors)
        object.insert(QStringLiteral("errors"), *errors);
    return json(status, object);
}

QByteArray HttpResponse::serialise(bool keepAlive) const
{
    QByteArray out;
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    if (sendContentLength)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Without a length the client finds the end of the body by the close, so keepAlive is
    // overridden.
    out += keepAlive && sendContentLength ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    // An unlisted code still gets a word on the status line; clients go by the number.
    default:
        return "Status";
    }
}

} // namespace DevServer
