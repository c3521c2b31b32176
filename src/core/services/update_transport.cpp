/*
 * Builds the address a release is downloaded from, starts GET requests and puts their failures
 * into words. downloadAddress leans on serverRoot for relative and loopback addresses. get and
 * wasRedirectRefused share a dynamic property on the reply, which tells a refused hop from other
 * aborted requests; errorText looks at that mark first and passes Qt's own text through
 * withoutQueries.
 */
#include "core/services/update_transport.h"

#include "core/models/app_update_model.h"
#include "core/network/http_safety.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace UpdateTransport {

namespace {
constexpr char refusedRedirectProperty[] = "tolvexRefusedRedirect";

bool isAbsolute(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}
} // namespace

QString serverRoot(const QString &baseUrl)
{
    for (const QLatin1String suffix : { QLatin1String("/api/v1/"), QLatin1String("/api/v1") }) {
        if (baseUrl.endsWith(suffix))
            return baseUrl.left(baseUrl.size() - suffix.size());
    }
    return baseUrl;
}

QString downloadAddress(const QString &baseUrl, const AppUpdateModel &release)
{
    QString address;
    // The id wins over the manifest's own address. Encoding turns an id "a/b" into "a%2Fb", so it
    // cannot add a path segment.
    if (!release.releaseId.isEmpty()) {
        address = baseUrl + QStringLiteral("/releases/")
            + QString::fromLatin1(QUrl::toPercentEncoding(release.releaseId))
            + QStringLiteral("/download");
    } else {
        address = release.downloadUrl;
    }
    if (address.isEmpty())
        return {};

    const QString root = serverRoot(baseUrl);
    if (!isAbsolute(address))
        return root + (address.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
            + address;
    const QUrl url(address);
    if (HttpSafety::isLoopbackHost(url.host()) && !HttpSafety::isLoopbackHost(QUrl(baseUrl).host()))
        return root + url.path(QUrl::FullyEncoded);
    return address;
}

QString withoutQueries(const QString &text)
{
    static const QRegularExpression address(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^\\s?#\"'<>]*)[?#][^\\s\"'<>]*"));
    QString cleaned = text;
    cleaned.replace(address, QStringLiteral("\\1"));
    return cleaned;
}

QString insecureAddressMessage()
{
    return QStringLiteral("The update server must be reached over https.");
}

QNetworkReply *get(QNetworkAccessManager &network, const QUrl &url, const QByteArray &accept)
{
    // A bare request: no Authorization header, whatever the REST client holds.
    QNetworkRequest request(url);
    request.setRawHeader("Accept", accept);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = network.get(request);
    // Qt follows the hop right after this signal; aborting here stops it before it is sent.
    // (Qt 6.4 loses replies under the user-verified policy, so the check rides on this one.)
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (HttpSafety::mayContact(target))
            return;
        // Set before abort(), which emits finished() at once: a handler there may already ask why
        // the reply failed.
        reply->setProperty(refusedRedirectProperty, true);
        reply->abort();
    });
    return reply;
}

bool wasRedirectRefused(const QNetworkReply *reply)
{
    return reply->property(refusedRedirectProperty).toBool();
}

QString errorText(QNetworkReply *reply)
{
    // Must come first, as the abort leaves only a cancelled-operation error behind.
    if (wasRedirectRefused(reply))
        return QStringLiteral("A redirect to an address without https was refused.");
    if (reply->error() == QNetworkReply::TooManyRedirectsError)
        return QStringLiteral("More than %1 redirects.").arg(maxRedirects);
    return withoutQueries(reply->errorString());
}

} // namespace UpdateTransport
