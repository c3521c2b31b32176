/*
 * Reads a releases file into a list of DevRelease records, picks the one to offer a client, and
 * makes the bytes served as its file. fromFile hands the text to fromJson, which turns each list
 * entry into a release and throws on the first entry it can't accept, so a catalog is loaded whole
 * or not at all. newestAbove then searches that list without changing it. The ReleaseFiles
 * functions keep no link to the catalog: they map a release's file name to its content.
 */
#include "devserver/dev_release_catalog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace DevServer {

namespace {
[[noreturn]] void refuse(const QString &why)
{
    throw std::runtime_error(why.toStdString());
}

// An absent member and an explicit null both give the fallback, while a number, list or other type
// throws instead of being read as empty text.
QString textMember(const QJsonObject &object, const QString &key, const QString &fallback = {})
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        refuse(QStringLiteral("\"%1\" must be a text").arg(key));
    return value.toString();
}

// Members that are left out keep the defaults of DevRelease, because its own values are passed as
// fallbacks.
DevRelease releaseOf(const QJsonObject &object)
{
    DevRelease release;
    release.id = textMember(object, QStringLiteral("id"));
    release.product = textMember(object, QStringLiteral("product"), release.product);
    release.platform = textMember(object, QStringLiteral("platform"));
    release.channel = textMember(object, QStringLiteral("channel"), release.channel);
    release.versionName = textMember(object, QStringLiteral("version_name"));
    if (!object.value(QStringLiteral("version_code")).isDouble())
        refuse(QStringLiteral("every release needs a numeric \"version_code\""));
    // The check above only proves a JSON number; toInt gives 0 for a fraction such as 1.5 or a
    // number beyond the range of int.
    release.versionCode = object.value(QStringLiteral("version_code")).toInt();
    release.minRequiredVersionCode
        = object.value(QStringLiteral("min_required_version_code")).toInt();
    release.mandatory = object.value(QStringLiteral("mandatory")).toBool();
    release.fileExtension = textMember(object, QStringLiteral("file_extension"));
    release.fileSizeFormatted = textMember(object, QStringLiteral("file_size_formatted"));
    // Only an absent size keeps the -1 that stands for the served file's size. Unlike the text
    // members, a null here is refused.
    const QJsonValue size = object.value(QStringLiteral("file_size"));
    if (!size.isUndefined()) {
        if (!size.isDouble())
            refuse(QStringLiteral("\"file_size\" must be a number of bytes"));
        release.fileSize = qint64(size.toDouble());
    }
    for (const QJsonValue note : object.value(QStringLiteral("release_notes")).toArray())
        release.releaseNotes << note.toString();
    release.releaseDate = textMember(object, QStringLiteral("release_date"));
    release.file = textMember(object, QStringLiteral("file"), release.file);
    release.downloadUrl = textMember(object, QStringLiteral("download_url"));

    const QString digest = textMember(object, QStringLiteral("digest"), QStringLiteral("correct"));
    if (digest == QLatin1String("wrong"))
        release.digest = DevRelease::Digest::wrong;
    else if (digest == QLatin1String("missing"))
        release.digest = DevRelease::Digest::missing;
    else if (digest != QLatin1String("correct"))
        refuse(QStringLiteral("\"digest\" is one of correct, wrong, missing"));
    const QString spelling
        = textMember(object, QStringLiteral("spelling"), QStringLiteral("snake"));
    if (spelling == QLatin1String("camel"))
        release.spelling = DevRelease::Spelling::camel;
    else if (spelling != QLatin1String("snake"))
        refuse(QStringLiteral("\"spelling\" is snake or camel"));
    // Without either of these a client would have no address to fetch the release from.
    if (release.id.isEmpty() && release.downloadUrl.isEmpty())
        refuse(QStringLiteral("every release needs an \"id\" or a \"download_url\""));
    return release;
}
} // namespace

ReleaseCatalog ReleaseCatalog::fromJson(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        refuse(QStringLiteral("the releases file is not a JSON object"));
    const QJsonValue list = document.object().value(QStringLiteral("releases"));
    if (!list.isArray())
        refuse(QStringLiteral("the releases file needs a \"releases\" list"));
    ReleaseCatalog catalog;
    for (const QJsonValue entry : list.toArray()) {
        if (!entry.isObject())
            refuse(QStringLiteral("each release is an object"));
        catalog.releases << releaseOf(entry.toObject());
    }
    return catalog;
}

ReleaseCatalog ReleaseCatalog::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return fromJson(file.readAll());
}

// Equal codes are not offered, so a client that already has the newest gets nothing. With codes
// 10, 12 and 12 in the list and 10 asked, the first 12 is returned: the second is not greater and
// doesn't replace it.
std::optional<DevRelease> ReleaseCatalog::newestAbove(const QString &product,
    const QString &platform, const QString &channel, qint64 versionCode) const
{
    std::optional<DevRelease> newest;
    for (const DevRelease &release : releases) {
        if (release.product != product || release.channel != channel
            || (!release.platform.isEmpty() && release.platform != platform)
            || release.versionCode <= versionCode)
            continue;
        if (!newest || release.versionCode > newest->versionCode)
            newest = release;
    }
    return newest;
}

namespace ReleaseFiles {

QByteArray installerBody()
{
    // Built on the first call and kept, so later calls return the same bytes without generating
    // them again.
    static const QByteArray body = [] {
        constexpr qsizetype size = 1250000;
        // The bytes may start uninitialized because the loop below writes every one of them.
        QByteArray bytes(size, Qt::Uninitialized);
        quint32 state = 0x2545F491u;
        for (qsizetype i = 0; i < size; ++i) {
            // Unsigned arithmetic wraps at 32 bits, which makes the sequence the same on each run
            // and platform. The top byte is taken since the low bits of such a generator repeat
            // after short cycles.
            state = state * 1664525u + 1013904223u;
            bytes[i] = char(state >> 24);
        }
        // Windows executables begin with these two letters.
        bytes[0] = 'M';
        bytes[1] = 'Z';
        return bytes;
    }();
    return body;
}

QByteArray htmlPage()
{
    return QByteArrayLiteral("<!DOCTYPE html><html><head><title>Release</title></head>"
                             "<body><p>This release has no file yet.</p></body></html>");
}

// A file that is there but empty gives an empty array, which differs from the absent result for a
// relative name or a file that can't be opened.
std::optional<QByteArray> localFile(const QString &file)
{
    if (!QFileInfo(file).isAbsolute())
        return std::nullopt;
    QFile local(file);
    if (!local.open(QIODevice::ReadOnly))
        return std::nullopt;
    return local.readAll();
}

QByteArray bodyOf(const QString &file)
{
    // An absolute path that can't be read matches none of the names below either, so it ends as an
    // empty body.
    if (const std::optional<QByteArray> local = localFile(file))
        return *local;
    if (file == QLatin1String("page.html"))
        return htmlPage();
    // These names differ in how they are delivered, not in content; the number after "redirect/"
    // is not looked at here.
    if (file == QLatin1String("installer.bin") || file == QLatin1String("installer-unsized.bin")
        || file == QLatin1String("stall.bin") || file.startsWith(QLatin1String("redirect/")))
        return installerBody();
    return {};
}

} // namespace ReleaseFiles

} // namespace DevServer
