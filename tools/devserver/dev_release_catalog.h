#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace DevServer {

// One release the server offers. The manifest names its id (so the client fetches
// "/releases/{id}/download"), or, when downloadUrl is set, that address instead.
struct DevRelease
{
    enum class Digest { correct, wrong, missing };
    enum class Spelling { snake, camel };

    QString id;
    QString product = QStringLiteral("real-estate");
    QString platform; // empty: offered to every platform
    QString channel = QStringLiteral("stable");
    QString versionName;
    int versionCode = 0;
    int minRequiredVersionCode = 0;
    bool mandatory = false;
    QString fileExtension;
    QString fileSizeFormatted; // empty: the served file's size
    qint64 fileSize = -1; // bytes named in the manifest; -1: the served file's size, 0: none
    QStringList releaseNotes;
    QString releaseDate;
    // One of the plain files below "/files/", or the absolute path of a file on this machine (a
    // real installer, to try an update end to end).
    QString file = QStringLiteral("installer.bin");
    QString downloadUrl;
    Digest digest = Digest::correct;
    Spelling spelling = Spelling::snake;
};

// The releases of a "--releases FILE": {"releases": [{...}, ...]} with the member names of
// the manifest ("id", "version_name", "version_code", "platform", "channel", "mandatory",
// "file_extension", "file_size_formatted", "file_size", "release_notes", "release_date",
// "download_url")
// and three of the server's own: "file" (which plain file to serve), "digest" ("correct",
// "wrong" or "missing") and "spelling" ("snake" or "camel" manifest keys).
struct ReleaseCatalog
{
    QList<DevRelease> releases;

    // Throws std::runtime_error with the reason when the text is not such a file.
    static ReleaseCatalog fromJson(const QByteArray &json);
    static ReleaseCatalog fromFile(const QString &path);

    // The newest release for the asked product, platform and channel above the version code.
    std::optional<DevRelease> newestAbove(const QString &product, const QString &platform,
        const QString &channel, qint64 versionCode) const;
};

// The plain files the release routes serve: a deterministic installer of about 1.2 MB and a
// small web page.
namespace ReleaseFiles {
QByteArray installerBody();
QByteArray htmlPage();
// The body a plain file name ends in after its redirects, or the content of the file an
// absolute path names; empty for an unknown name.
QByteArray bodyOf(const QString &file);
// The content of the file an absolute path names; none for any other name.
std::optional<QByteArray> localFile(const QString &file);
} // namespace ReleaseFiles

} // namespace DevServer
