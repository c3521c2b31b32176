#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

struct AppUpdateModel;
class QNetworkAccessManager;
class QNetworkReply;

// The rules every request to the update server follows: https (plain http only to this
// machine, HttpSafety::mayContact), no session token, no cache, at most five redirects, each hop
// held to the same rule.
namespace UpdateTransport {

constexpr int maxRedirects = 5;

// The base address with one trailing "/api/v1" (or "/api/v1/") removed.
QString serverRoot(const QString &baseUrl);
// Where a release's file is fetched from; empty when the manifest names no address. The release
// id becomes one percent-encoded path segment; a relative address hangs below the server root;
// an address on this machine is moved to the server root when the base address is elsewhere.
QString downloadAddress(const QString &baseUrl, const AppUpdateModel &release);

// The text with the query and fragment of every address in it removed: signed links must not
// reach a log or a message.
QString withoutQueries(const QString &text);

// Starts a GET under the rules above. A redirect to an address that may not be contacted is
// refused (the reply is aborted; refusedRedirect() then tells why).
QNetworkReply *get(QNetworkAccessManager &network, const QUrl &url, const QByteArray &accept);
// Why the reply failed in words for the user, addresses without their queries.
QString errorText(QNetworkReply *reply);
bool wasRedirectRefused(const QNetworkReply *reply);
QString insecureAddressMessage();

} // namespace UpdateTransport
