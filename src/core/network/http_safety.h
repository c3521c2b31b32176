#pragma once

#include <QNetworkReply>
#include <QString>
#include <QUrl>

// The transport rules every HTTP call of the application shares.
namespace HttpSafety {

// "localhost" or a loopback address; "localhost.example.com" is not.
bool isLoopbackHost(const QString &host);
// A host under a name reserved never to resolve ("example", "invalid"): what a build that was
// given no server address carries in its place.
bool isPlaceholderHost(const QString &host);
// https anywhere, plain http only to this machine.
bool mayContact(const QUrl &url);
// Errors Qt raises for a reply it did read, whose HTTP status then tells the story.
bool isHttpStatusError(QNetworkReply::NetworkError error);

} // namespace HttpSafety
