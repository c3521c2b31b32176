/*
 * Answers update checks from a release catalog and serves the downloads, some of which stall,
 * trickle or redirect. installReleaseApi adds the routes: the check picks a release and manifestOf
 * turns it into JSON, while the download and /files/ routes all end in plainFile, which picks the
 * reply by name. A release can override the digest and size that are otherwise taken from its
 * file. The file handlers keep a reference to the server, so it must outlive them.
 */
#include "devserver/dev_release_api.h"

#include "devserver/dev_server.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <memory>

namespace DevServer {

namespace {
// plainFile and the route loop in installReleaseApi share this limit, so each hop count that is
// accepted has a route.
constexpr int maxRedirectHops = 8;
constexpr qsizetype stallAfter = 64 * 1024;

HttpResponse binary(const QByteArray &body)
{
    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.body = body;
    return response;
}

HttpResponse plainFile(const Server &server, const QString &name)
{
    // Local files come first, so one named installer.bin replaces the built-in body.
    if (const std::optional<QByteArray> local = ReleaseFiles::localFile(name))
        return binary(*local);
    if (name == QLatin1String("installer.bin"))
        return binary(ReleaseFiles::installerBody());
    if (name == QLatin1String("installer-unsized.bin")) {
        HttpResponse response = binary(ReleaseFiles::installerBody());
        response.sendContentLength = false;
        return response;
    }
    if (name == QLatin1String("stall.bin")) {
        HttpResponse response = binary(ReleaseFiles::installerBody());
        response.stallAfterBytes = stallAfter;
        return response;
    }
    if (name == QLatin1String("trickle.bin")) {
        HttpResponse response = binary(ReleaseFiles::installerBody());
        response.trickleEvery = std::chrono::milliseconds(20);
        return response;
    }
    if (name == QLatin1String("page.html"))
        return HttpResponse::html(200, ReleaseFiles::htmlPage());
    if (name.startsWith(QLatin1String("redirect/"))) {
        bool ok = false;
        // "redirect/" is nine characters. redirect/3 answers 302 to redirect/2, that one to
        // redirect/1, and that one to installer.bin: three redirects before the file. A number
        // outside 1 to 8, or no number, drops to the 404 below.
        const int hops = name.mid(9).toInt(&ok);
        if (ok && hops >= 1 && hops <= maxRedirectHops) {
            const QString next = hops == 1 ? QStringLiteral("installer.bin")
                                           : QStringLiteral("redirect/%1").arg(hops - 1);
            HttpResponse response;
            response.status = 302;
            response.contentType = "text/plain";
            response.headers.append(
                { "Location", (server.baseUrl() + QStringLiteral("/files/") + next).toUtf8() });
            return response;
        }
    }
    return HttpResponse::envelope(404, false, QStringLiteral("Not found."));
}

QString digestOf(const DevRelease &release)
{
    const QByteArray body = ReleaseFiles::bodyOf(release.file);
    const QString correct
        = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    // The eight digits are replaced, not removed, so the text keeps its 64 characters and fails on
    // comparison rather than on form. For Digest::missing, manifestOf does not call this function.
    if (release.digest == DevRelease::Digest::wrong)
        return QString(correct).replace(0, 8, QStringLiteral("00000000"));
    return correct;
}

QString sizeTextOf(const DevRelease &release)
{
    if (!release.fileSizeFormatted.isEmpty())
        return release.fileSizeFormatted;
    // A body of 5767168 bytes gives "5.5 MB"; one of 50000 bytes gives "0.0 MB".
    const double megabytes = double(ReleaseFiles::bodyOf(release.file).size()) / 1048576.0;
    return QString::number(megabytes, 'f', 1) + QStringLiteral(" MB");
}

QJsonObject manifestOf(const DevRelease &release)
{
    const bool camel = release.spelling == DevRelease::Spelling::camel;
    // Both spellings are passed in because some pairs are different words, such as
    // is_critical_force and isMandatory, and cannot be converted.
    const auto key = [camel](const char *snake, const char *camelCase) {
        return QString::fromLatin1(camel ? camelCase : snake);
    };
    QJsonObject latest {
        { key("version_name", "versionName"), release.versionName },
        { key("version_code", "versionCode"), release.versionCode },
        { key("min_required_version_code", "minRequiredVersionCode"),
            release.minRequiredVersionCode },
        { key("file_size_formatted", "fileSizeFormatted"), sizeTextOf(release) },
        { key("release_notes", "releaseNotes"), QJsonArray::fromStringList(release.releaseNotes) },
        { key("release_date", "releaseDate"), release.releaseDate },
        { QStringLiteral("platform"), release.platform },
        { key("file_extension", "fileExtension"), release.fileExtension },
    };
    // A release with its own address sends that; otherwise the client gets the id, which is part
    // of the download route's path.
    if (!release.downloadUrl.isEmpty())
        latest.insert(key("download_url", "downloadUrl"), release.downloadUrl);
    else
        latest.insert(key("id", "releaseId"), release.id);
    if (release.digest != DevRelease::Digest::missing)
        latest.insert(QStringLiteral("sha256"), digestOf(release));
    // A negative fileSize means the body is measured, 0 leaves the field out, and a positive one
    // is sent as it stands even when the body differs.
    const qint64 size
        = release.fileSize < 0 ? ReleaseFiles::bodyOf(release.file).size() : release.fileSize;
    if (size > 0)
        latest.insert(key("file_size", "fileSize"), size);
    return QJsonObject {
        { key("update_available", "updateAvailable"), true },
        { key("is_critical_force", "isMandatory"), release.mandatory },
        { key("latest", "latestVersion"), latest },
    };
}
} // namespace

void installReleaseApi(Server &server, ReleaseCatalog catalog)
{
    // The check handler keeps a copy of this pointer, so the catalog lives on after this function
    // returns.
    const auto releases = std::make_shared<const ReleaseCatalog>(std::move(catalog));

    server.addRoute(
        "GET", QStringLiteral("/releases/check-update"), [releases](const HttpRequest &request) {
            bool ok = false;
            const qint64 code
                = request.query.queryItemValue(QStringLiteral("version_code")).toLongLong(&ok);
            // A missing version_code reads as empty text, which fails the conversion and also
            // gives 400.
            if (!ok)
                return HttpResponse::envelope(
                    400, false, QStringLiteral("version_code must be a whole number."));
            const std::optional<DevRelease> newest
                = releases->newestAbove(request.query.queryItemValue(QStringLiteral("product")),
                    request.query.queryItemValue(QStringLiteral("platform")),
                    request.query.queryItemValue(QStringLiteral("channel")), code);
            if (!newest) {
                return HttpResponse::json(200,
                    { { QStringLiteral("update_available"), false },
                        { QStringLiteral("message"), QStringLiteral("No newer release.") } });
            }
            return HttpResponse::json(200, manifestOf(*newest));
        });

    for (const DevRelease &release : releases->releases) {
        // An empty id would give the path /releases//download.
        if (release.id.isEmpty())
            continue;
        const QString file = release.file;
        server.addRoute("GET",
            QStringLiteral("/releases/") + release.id + QStringLiteral("/download"),
            [&server, file](const HttpRequest &) { return plainFile(server, file); });
    }

    QStringList files { QStringLiteral("installer.bin"), QStringLiteral("installer-unsized.bin"),
        QStringLiteral("stall.bin"), QStringLiteral("trickle.bin"), QStringLiteral("page.html") };
    // Adds redirect/1 to redirect/8. Local files under other names get no /files/ route here and
    // are reached through a release's download route.
    for (int hops = 1; hops <= maxRedirectHops; ++hops)
        files << QStringLiteral("redirect/%1").arg(hops);
    for (const QString &file : files) {
        server.addRoute("GET", QStringLiteral("/files/") + file,
            [&server, file](const HttpRequest &) { return plainFile(server, file); });
    }
}

} // namespace DevServer
