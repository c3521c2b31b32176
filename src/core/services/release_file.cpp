/*
 * Turns a release's metadata into a local file name, prepares the folder for it and inspects what
 * was saved. The extension check feeds the file name, and the canonical path from prepareFolder is
 * what pathInside expects, because it compares folders as exact text. A refused extension comes
 * back as an empty optional, while folder, path and read problems throw Failure.
 */
#include "core/services/release_file.h"

#include "core/errors/failure.h"
#include "core/models/app_update_model.h"
#include "core/platform/private_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace ReleaseFile {

namespace {
Failure folderFailure(const QString &folder, const QString &why)
{
    return Failure(
        QStringLiteral("The update folder %1 %2.").arg(QDir::toNativeSeparators(folder), why));
}
} // namespace

std::optional<QString> extensionOf(const AppUpdateModel &release)
{
    const QString extension
        = release.fileExtension.isEmpty() ? QStringLiteral("exe") : release.fileExtension;
    static const QStringList installers
        = { QStringLiteral("exe"), QStringLiteral("msi"), QStringLiteral("zip") };
    // The match is exact and case-sensitive, so "EXE" or ".exe" is refused.
    if (!installers.contains(extension))
        return std::nullopt;
    return extension;
}

QString safePart(const QString &text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString cleaned = text;
    // Separators go but dots stay: "../1.2 beta" becomes "..1.2beta".
    cleaned.remove(unsafe);
    return cleaned;
}

std::optional<QString> fileNameOf(const AppUpdateModel &release)
{
    const std::optional<QString> extension = extensionOf(release);
    if (!extension)
        return std::nullopt;
    // Version name "1.4 (beta)" with code 12 and no extension gives
    // "real_estate_v1.4beta_b12.exe".
    return QStringLiteral("real_estate_v") + safePart(release.versionName) + QStringLiteral("_b")
        + QString::number(release.versionCode) + QLatin1Char('.') + *extension;
}

QString defaultFolder()
{
    QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (temp.isEmpty())
        temp = QDir::tempPath();
    return QDir(temp).filePath(QStringLiteral("tolvex-ivrel-updates"));
}

QString prepareFolder(const QString &folder)
{
    // Tested before ensureOwnFolder, so that call is not handed a path already known to be a link.
    if (QFileInfo(folder).isSymLink())
        throw folderFailure(folder, QStringLiteral("is a link, not a folder of its own"));
    if (!PrivateFiles::ensureOwnFolder(folder))
        throw folderFailure(folder, QStringLiteral("cannot be made private to this user"));
    // Read afresh, since the first test says nothing about what stands at the path now.
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        throw folderFailure(folder, QStringLiteral("is not a folder"));
#ifdef Q_OS_UNIX
    // The temporary folder is shared: one that someone else made first is not ours.
    if (info.ownerId() != ::geteuid())
        throw folderFailure(folder, QStringLiteral("belongs to another user"));
#endif
    // Links in the parent folders are resolved here; otherwise the comparison in pathInside could
    // fail for a valid name.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        throw folderFailure(folder, QStringLiteral("cannot be resolved"));
    return canonical;
}

QString pathInside(const QString &canonicalFolder, const QString &name)
{
    // Cleaning folds dot segments: in "/tmp/u" the name "." yields "/tmp/u", whose parent "/tmp"
    // is not the folder, so it is refused.
    const QString path = QDir::cleanPath(canonicalFolder + QLatin1Char('/') + name);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String("..") || QFileInfo(path).absolutePath() != canonicalFolder)
        throw Failure(QStringLiteral("The release file name is not safe to use."));
    return path;
}

bool looksLikeStub(const QByteArray &content)
{
    const QString text = QString::fromUtf8(content);
    // Matches only when the key comes first after an opening brace, with or without whitespace
    // between them.
    static const QRegularExpression jsonStatus(QStringLiteral("\\{\\s*\"(status|message)\""));
    return text.contains(QLatin1String("RELEASE-MANIFEST"))
        || text.contains(QLatin1String("<!DOCTYPE html>")) || text.contains(QLatin1String("<html"))
        || jsonStatus.match(text).hasMatch();
}

QString sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("The downloaded file cannot be read: ") + file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The device is read through to its end, and a failed read throws, so a hash of partial
    // content is not returned.
    if (!hash.addData(&file))
        throw Failure(QStringLiteral("The downloaded file cannot be read: ") + file.errorString());
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace ReleaseFile
