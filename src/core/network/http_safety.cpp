/*
 * Answers yes-or-no questions about a host, a URL or a reply error, without keeping state or
 * touching the network. mayContact builds on isLoopbackHost to decide when plain http is allowed.
 */
#include "core/network/http_safety.h"

#include <QHostAddress>

namespace HttpSafety {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isPlaceholderHost(const QString &host)
{
    QString name = host.toLower();
    // A fully qualified name may end in a dot, so "api.example." is compared as "api.example".
    if (name.endsWith(u'.'))
        name.chop(1);
    for (const QLatin1String reserved : { QLatin1String("example"), QLatin1String("invalid") }) {
        // The added dot demands a whole label: "api.invalid" matches, "myinvalid" and
        // "example.com" do not.
        if (name == reserved || name.endsWith(u'.' + reserved))
            return true;
    }
    return false;
}

bool mayContact(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // The ranges rely on the numeric order of Qt's enum, where the content errors and the server
    // errors each form a block. ProtocolInvalidOperationError lies outside both and is what Qt
    // reports for status 400.
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied
            && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError
            && error <= QNetworkReply::UnknownServerError);
}

} // namespace HttpSafety
