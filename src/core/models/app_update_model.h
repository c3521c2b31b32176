#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// A reply of the update server that cannot be read as a release manifest.
class ManifestFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The update server's answer to "is there a newer release?": the release it names and whether
// this application offers it.
struct AppUpdateModel
{
    bool updateAvailable = false;
    bool isMandatory = false;
    QString releaseId {};
    QString versionName {};
    int versionCode = 0;
    int minRequiredVersionCode = 0; // carried along; nothing decides on it
    QString downloadUrl {};
    QString fileSizeFormatted {};
    // The release file's size in bytes, when the manifest names it ("file_size").
    std::optional<qint64> fileSize {};
    std::optional<QString> sha256 {};
    QStringList releaseNotes {};
    QString releaseDate {};
    QString platform {}; // trimmed, lower case; empty when the server names none
    QString fileExtension {}; // without the point, trimmed, lower case

    // Reads the decoded reply; throws ManifestFormatError when a member has the wrong kind.
    static AppUpdateModel fromJson(const QJsonObject &top);

    // Whether the release suits the running platform (Platform::appInfo()).
    bool isCompatibleWithPlatform() const;
    bool isCompatibleWithPlatform(const QString &runningPlatform) const;

    // The same release, not offered: both flags false, every other field kept.
    AppUpdateModel withoutOffer() const;

    // A version name as it may be stored and shown: letters, digits and ". + _ -", no runs of
    // dots, nothing like a path ("../../x" becomes "x"), at most 32 characters.
    static QString cleanVersionName(const QString &name);

    // The size shown when the server names none (or an empty one).
    static QString fallbackSizeText();
};
