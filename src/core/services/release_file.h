#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct AppUpdateModel;

// Where and under which name a downloaded release is kept, and the checks on the saved file.
namespace ReleaseFile {

// A smaller file is no installer package.
constexpr qint64 minimumSize = 1000000;

// The release's extension ("exe" when it names none), or none when it is not one we install.
std::optional<QString> extensionOf(const AppUpdateModel &release);
// The text with every character other than [A-Za-z0-9._-] removed.
QString safePart(const QString &text);
// "real_estate_v<name>_b<code>.<extension>", each part made safe; none for a refused extension.
std::optional<QString> fileNameOf(const AppUpdateModel &release);

// Our folder below the system's temporary folder.
QString defaultFolder();
// Makes the folder when missing (owner only) and gives its canonical path. Throws Failure when
// it cannot be made or is not a private folder of this user.
QString prepareFolder(const QString &folder);
// The folder's path joined with the name, refused (Failure) unless it lies right inside it.
QString pathInside(const QString &canonicalFolder, const QString &name);

// The content of a small file looks like a web page, an error reply or release metadata.
bool looksLikeStub(const QByteArray &content);
// SHA-256 of the file as lower-case hexadecimal; throws Failure when it cannot be read.
QString sha256Of(const QString &path);

} // namespace ReleaseFile
