/*
 * Asks an update server for a newer release, downloads its installer, verifies it and hands it to
 * the system shell. checkForUpdate wraps _check, which compares the reply with the version from
 * getCurrentVersionInfo; checkAndNotifyIfAvailable adds the dialog. downloadAndInstall wraps
 * _download, which examines the release before anything is fetched, then runs _transfer for the
 * body and _verifyAndLaunch for the size, the digest and the launch. A successful launch is
 * recorded in the preferences, where the next version check reads it. The methods are coroutines
 * on the event loop, while the digest is computed on a worker thread.
 */
#include "core/services/app_update_service.h"

#include "core/errors/error_handler.h"
#include "core/errors/failure.h"
#include "core/network/http_safety.h"
#include "core/platform/app_info.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/platform/private_files.h"
#include "core/platform/shell_launcher.h"
#include "core/services/release_file.h"
#include "core/services/update_transport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <limits>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#ifndef TOLVEX_DEFAULT_UPDATE_BASE_URL
#define TOLVEX_DEFAULT_UPDATE_BASE_URL "https://updates.tolvex-ivrel.example/api/v1"
#endif

namespace {

// These names are in the users' preference files: under a new name the stored value would read as
// absent. The first one is also spelled out in noUpdateServerMessage.
const QString baseUrlKey = QStringLiteral("real_estate_ota_update_base_url");
const QString installedCodeKey = QStringLiteral("real_estate_installed_version_code");
const QString installedNameKey = QStringLiteral("real_estate_installed_version_name");
const QString installedTimestampKey = QStringLiteral("real_estate_installed_version_timestamp");

constexpr qint64 readPiece = 64 * 1024;
constexpr qint64 bytesPerMegabyte = 1048576;

// Deleter for replies held in a unique_ptr. Deletion waits for the event loop, since the coroutine
// that lets go of the reply may have been resumed from one of the reply's own signals.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

void debugLine(const QString &line)
{
    qDebug().noquote() << UpdateTransport::withoutQueries(line);
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / bytesPerMegabyte, 'f', 1) + QStringLiteral("MB");
}

QString secondsText(std::chrono::milliseconds interval)
{
    return QString::number(double(interval.count()) / 1000.0, 'g', 6);
}

// A reply that Qt read, and its status; none for a transport failure.
std::optional<int> readStatus(QNetworkReply *reply)
{
    // Three cases yield no status: a refused redirect, an error that is not an HTTP one, and a
    // reply without a positive status code. The callers then take their text from errorText.
    if (UpdateTransport::wasRedirectRefused(reply)
        || !HttpSafety::isHttpStatusError(reply->error()))
        return std::nullopt;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() <= 0)
        return std::nullopt;
    return status.toInt();
}

// Aborts from the event loop, never from inside one of the reply's own signals.
void abortLater(QNetworkReply *reply)
{
    // A direct abort would emit finished while the calling slot still runs, and could resume the
    // waiting coroutine underneath it. The queued call is dropped when the reply is destroyed
    // first.
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

// Carries either the digest or an error text out of the worker thread, so that no exception has to
// cross the future.
struct DigestReading
{
    QString hex;
    QString error;
};

DigestReading readDigest(const QString &path)
{
    try {
        return { ReleaseFile::sha256Of(path), {} };
    } catch (...) {
        return { {}, ErrorHandler::reasonOf(std::current_exception()) };
    }
}

QString noUpdateServerMessage()
{
    return QStringLiteral(
        "no update server is set up for this copy of the app (its build names "
        "none, and neither does the preference real_estate_ota_update_base_url).");
}

QString launchSentence(const QString &versionName)
{
    return QStringLiteral("Update v") + versionName
        + QStringLiteral(
            " installer launched. Please close this app to complete file replacement.");
}

} // namespace

// What _transfer tells _download. Cancellation, error and refused status are separate, and
// _download asks for the cancellation first, so that a stop by the user is not shown as a failure.
struct AppUpdateService::Transfer
{
    bool saved = false;
    std::optional<int> refusedStatus;
    QString error; // transport or file failure, for "Download failed: "
    bool cancelled = false;
};

AppUpdateService &AppUpdateService::instance()
{
    // The QPointer turns null when the application deletes the service, so a later call makes a
    // new one instead of returning a dangling reference.
    static QPointer<AppUpdateService> service;
    if (!service) {
        // Torn down with the application, while the network stack still exists.
        service = new AppUpdateService(QCoreApplication::instance());
    }
    return *service;
}

AppUpdateService::AppUpdateService(QObject *parent)
    : QObject(parent)
    , _network(new QNetworkAccessManager(this))
{ }

AppUpdateService::~AppUpdateService() = default;

QString AppUpdateService::builtInBaseUrl()
{
    return QStringLiteral(TOLVEX_DEFAULT_UPDATE_BASE_URL);
}

QString AppUpdateService::missingDigestMessage()
{
    return QStringLiteral("This release names no SHA-256 digest, so its file cannot be verified. "
                          "The update was not downloaded.");
}

QString AppUpdateService::digestMismatchMessage()
{
    return QStringLiteral("The downloaded file does not match the release's SHA-256 digest. "
                          "It was deleted and not opened.");
}

namespace {
QString bytesText(qint64 bytes)
{
    if (bytes >= 1024LL * 1024 * 1024)
        return QString::number(double(bytes) / (1024.0 * 1024 * 1024), 'f', 1)
            + QStringLiteral(" GB");
    return QString::number(double(bytes) / bytesPerMegabyte, 'f', 1) + QStringLiteral(" MB");
}
} // namespace

QString AppUpdateService::announcedTooLargeMessage(qint64 announced, std::optional<qint64> named)
{
    if (named)
        return QStringLiteral("The server announced %1 for a release of %2, so the download was "
                              "refused.")
            .arg(bytesText(announced), bytesText(*named));
    return QStringLiteral("The server announced %1, more than the %2 this app downloads for a "
                          "release that names no size, so the download was refused.")
        .arg(bytesText(announced), bytesText(kUnnamedSizeCeiling));
}

QString AppUpdateService::sentTooMuchMessage(std::optional<qint64> named)
{
    if (named)
        return QStringLiteral("The server sent more than the %1 the release names, so the "
                              "download was stopped.")
            .arg(bytesText(*named));
    return QStringLiteral("The server sent more than the %1 this app downloads for a release "
                          "that names no size, so the download was stopped.")
        .arg(bytesText(kUnnamedSizeCeiling));
}

QString AppUpdateService::diskFullMessage(qint64 freeBytes)
{
    return QStringLiteral("The disk is too full for the update (%1 free). Free some space and "
                          "try again.")
        .arg(bytesText(std::max<qint64>(0, freeBytes)));
}

qint64 AppUpdateService::_freeSpaceIn(const QString &folder) const
{
    // When _freeSpace is set, it answers in place of the real disk. A negative result means that
    // the free space is unknown, and _transfer then skips its disk limits.
    if (_freeSpace)
        return _freeSpace(folder);
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

// Chooses between the version the program reports and the one recorded when an installer was last
// launched. The record wins only when its code is not behind and the platform does not report the
// running build. With a reported code of 5, a recorded 3 is overwritten by 5, while a recorded 7
// gives 7, or 5 when reportsRunningBuild is true.
QCoro::Task<AppVersionInfo> AppUpdateService::getCurrentVersionInfo()
{
    AppVersionInfo platform { QStringLiteral("1"), 1, QStringLiteral("1.0.0") };
    bool runningBuild = false;
    try {
        const AppInfo &info = Platform::appInfo();
        runningBuild = info.reportsRunningBuild();
        const QString name = info.versionName();
        const QString build = info.buildNumber();
        platform.versionName = name.isEmpty() ? QStringLiteral("1.0.0") : name;
        platform.buildNumber = build.isEmpty() ? QStringLiteral("1") : build;
        bool ok = false;
        const int code = platform.buildNumber.toInt(&ok);
        // A build number that is not an int, such as "12a", counts as code 1.
        platform.versionCode = ok ? code : 1;
    } catch (...) {
        platform = { QStringLiteral("1"), 1, QStringLiteral("1.0.0") };
        debugLine(QStringLiteral("AppUpdateService: Could not read the version information: ")
            + ErrorHandler::reasonOf(std::current_exception()));
    }

    try {
        Preferences &preferences = Platform::preferences();
        const qint64 recordedCode = preferences.getInt(installedCodeKey).value_or(0);
        // A name recorded before names were cleaned is cleaned as it is read.
        const QString recordedName = AppUpdateModel::cleanVersionName(
            preferences.getString(installedNameKey).value_or(QString()));
        // The program is ahead of the record, as on the first start, when the missing code reads
        // as 0. The record catches up, so that it does not hold an older version later.
        if (recordedCode < platform.versionCode) {
            preferences.setInt(installedCodeKey, platform.versionCode);
            preferences.setString(installedNameKey, platform.versionName);
            co_return platform;
        }
        // An installer that was launched but cancelled or failed installed nothing: the release
        // stays offered.
        if (runningBuild)
            co_return platform;
        if (recordedCode > 0) {
            // The store holds 64 bits but the version code is an int: larger values are capped at
            // 2147483647, not wrapped.
            const int code = int(std::min<qint64>(recordedCode, std::numeric_limits<int>::max()));
            co_return AppVersionInfo { QString::number(code), code,
                recordedName.isEmpty() ? platform.versionName : recordedName };
        }
        // Reached only when both codes are zero or less; then the higher name decides.
        if (!recordedName.isEmpty()
            && compareVersionStrings(recordedName, platform.versionName) == 1) {
            co_return AppVersionInfo { platform.buildNumber, platform.versionCode, recordedName };
        }
    } catch (...) {
        debugLine(QStringLiteral("AppUpdateService: Could not read the preferences store: ")
            + ErrorHandler::reasonOf(std::current_exception()));
    }
    co_return platform;
}

QCoro::Task<QString> AppUpdateService::getUpdateBaseUrl()
{
    QString stored;
    try {
        stored = Platform::preferences().getString(baseUrlKey).value_or(QString()).trimmed();
    } catch (...) {
        stored.clear();
    }
    QString base = stored.isEmpty() ? builtInBaseUrl() : stored;
    // _check appends a path that begins with a slash, so "v1//" is cut to "v1" here.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    co_return base;
}

// Compares piece by piece as numbers, with missing pieces counting as 0: "1.10" beats "1.9", and
// "1.2" equals "1.2.0". Everything but digits and dots is dropped first, so "v2.0" reads as 2.0.
// Gives 1 when a is higher, -1 when b is, otherwise 0.
int AppUpdateService::compareVersionStrings(const QString &a, const QString &b)
{
    static const QRegularExpression notVersion(QStringLiteral("[^0-9.]"));
    const auto pieces = [](const QString &text) {
        QString kept = text;
        kept.remove(notVersion);
        QList<qint64> numbers;
        for (const QString &piece : kept.split(QLatin1Char('.'))) {
            bool ok = false;
            const qint64 number = piece.toLongLong(&ok);
            numbers << (ok ? number : 0);
        }
        return numbers;
    };
    const QList<qint64> left = pieces(a);
    const QList<qint64> right = pieces(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = left.value(i, 0);
        const qint64 y = right.value(i, 0);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

// The codes decide when both are 1 or more and differ. Otherwise the names do, and equal or empty
// names fall back to the plain comparison of codes. Code 8 named 1.2 is newer than code 7 named
// 1.3, while with code 7 on both sides 1.3 is newer than 1.2.
bool AppUpdateService::isReleaseNewer(
    const AppUpdateModel &release, int currentVersionCode, const QString &currentVersionName)
{
    const bool codesTell = release.versionCode >= 1 && currentVersionCode >= 1
        && release.versionCode != currentVersionCode;
    if (!codesTell && !release.versionName.isEmpty() && !currentVersionName.isEmpty()) {
        const int byName = compareVersionStrings(release.versionName, currentVersionName);
        if (byName != 0)
            return byName == 1;
    }
    return currentVersionCode < release.versionCode;
}

QCoro::Task<AppUpdateModel> AppUpdateService::checkForUpdate()
{
    emit checkStarted();
    try {
        co_return co_await _check();
    } catch (const Failure &) {
        // A Failure already carries its finished sentence and passes unchanged; caught below, a
        // plain server status would be announced as a connection problem.
        throw;
    } catch (...) {
        const QString reason = ErrorHandler::reasonOf(std::current_exception());
        debugLine(QStringLiteral("Error checking update: ") + reason);
        throw Failure(QStringLiteral("Could not connect to update server: ") + reason);
    }
}

QCoro::Task<AppUpdateModel> AppUpdateService::_check()
{
    const AppVersionInfo version = co_await getCurrentVersionInfo();
    const QString base = co_await getUpdateBaseUrl();
    QUrl url(base + QStringLiteral("/releases/check-update"));
    const QString code = QString::number(version.versionCode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("product"), QStringLiteral("real-estate"));
    query.addQueryItem(QStringLiteral("platform"), Platform::appInfo().platformName());
    query.addQueryItem(QStringLiteral("version_code"), code);
    query.addQueryItem(QStringLiteral("build_number"), code);
    query.addQueryItem(QStringLiteral("channel"), QStringLiteral("stable"));
    url.setQuery(query);
    if (HttpSafety::isPlaceholderHost(url.host()))
        throw std::runtime_error(noUpdateServerMessage().toStdString());
    if (!HttpSafety::mayContact(url))
        throw std::runtime_error(UpdateTransport::insecureAddressMessage().toStdString());

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        UpdateTransport::get(*_network, url, QByteArrayLiteral("application/json")));
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QNetworkReply *raw = reply.get();
    // The reply is the connection's context, so the slot cannot run once it is gone. timedOut and
    // the timer live in the coroutine's frame, which stays alive during the wait.
    connect(&timer, &QTimer::timeout, raw, [&timedOut, raw] {
        timedOut = true;
        abortLater(raw);
    });
    timer.start(_checkTimeout);
    co_await raw;
    timer.stop();

    // Asked before the status and the error, because the aborted reply would otherwise be reported
    // as a cancelled operation and not as a timeout.
    if (timedOut) {
        throw std::runtime_error(QStringLiteral("No answer within %1 seconds.")
                                     .arg(secondsText(_checkTimeout))
                                     .toStdString());
    }
    const std::optional<int> status = readStatus(raw);
    if (!status)
        throw std::runtime_error(UpdateTransport::errorText(raw).toStdString());
    if (*status != 200) {
        debugLine(QStringLiteral("Error checking update: status %1").arg(*status));
        // Thrown as a Failure so that checkForUpdate lets it through as it is; the runtime errors
        // in this method get its connection sentence in front.
        throw Failure(QStringLiteral("Server returned status ") + QString::number(*status));
    }

    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(raw->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("the reply is not a JSON object");
    const AppUpdateModel model = AppUpdateModel::fromJson(document.object());
    // The server's answer alone does not make an offer: the release must also suit this platform
    // and be newer than the installed version. Otherwise the caller still gets the model, through
    // withoutOffer.
    if (model.updateAvailable && model.isCompatibleWithPlatform()
        && isReleaseNewer(model, version.versionCode, version.versionName)) {
        co_return model;
    }
    co_return model.withoutOffer();
}

QCoro::Task<AppUpdateModel> AppUpdateService::checkAndNotifyIfAvailable(QObject *context)
{
    // The context may be destroyed while a request is awaited; the QPointer then turns null and no
    // dialog is opened.
    QPointer<QObject> screen(context);
    AppUpdateModel model;
    try {
        model = co_await checkForUpdate();
    } catch (...) {
        // A failed check stays silent here: an empty model comes back, and no error reaches the
        // caller.
        co_return AppUpdateModel {};
    }
    // Asked after the check and again after the next wait, because the screen can be gone or no
    // longer shown by then.
    const auto shown = [this, &screen] { return screen && _prompt && _prompt->isShown(screen); };
    if (!shown())
        co_return model;
    const AppVersionInfo version = co_await getCurrentVersionInfo();
    if (!model.updateAvailable)
        co_return model;
    if (!model.isMandatory) {
        // An optional release that was announced last is not shown again. Its code is remembered
        // before the dialog opens, so a check that runs while the dialog is open adds no second
        // one. A mandatory release skips this.
        if (_lastNotifiedVersionCode == model.versionCode)
            co_return model;
        _lastNotifiedVersionCode = model.versionCode;
    }
    if (shown()) {
        try {
            co_await _prompt->show(screen, version.versionName, model);
        } catch (...) {
            debugLine(QStringLiteral("AppUpdateService: The update dialog failed: ")
                + ErrorHandler::reasonOf(std::current_exception()));
        }
    }
    co_return model;
}

QCoro::Task<void> AppUpdateService::recordInstalledVersion(int versionCode, QString versionName)
{
    versionName = AppUpdateModel::cleanVersionName(versionName);
    try {
        Preferences &preferences = Platform::preferences();
        // A code of zero or less and an empty name leave the stored values alone, so a release
        // that gives only one of them updates only that one.
        if (versionCode > 0)
            preferences.setInt(installedCodeKey, versionCode);
        if (!versionName.isEmpty())
            preferences.setString(installedNameKey, versionName);
        preferences.setInt(installedTimestampKey, Platform::clock().now().toMSecsSinceEpoch());
        debugLine(QStringLiteral("AppUpdateService: Recorded installed version locally: v")
            + versionName + QStringLiteral(" (code ") + QString::number(versionCode)
            + QLatin1Char(')'));
    } catch (...) {
        debugLine(QStringLiteral("AppUpdateService: Failed to record installed version: ")
            + ErrorHandler::reasonOf(std::current_exception()));
    }
    co_return;
}

QCoro::Task<AppUpdateResult> AppUpdateService::downloadAndInstall(AppUpdateModel release,
    ProgressCallback onProgress, std::shared_ptr<DownloadCancellation> cancellation)
{
    // Whatever _download throws becomes a failed result here, so the caller has one kind of
    // outcome to handle. The prefix is added in this place, which is why the inner error texts
    // come without it.
    try {
        co_return co_await _download(release, onProgress, cancellation);
    } catch (...) {
        const QString reason
            = UpdateTransport::withoutQueries(ErrorHandler::reasonOf(std::current_exception()));
        debugLine(QStringLiteral("Download error: ") + reason);
        co_return AppUpdateResult::failure(QStringLiteral("Download failed: ") + reason);
    }
}

QCoro::Task<AppUpdateResult> AppUpdateService::_download(AppUpdateModel release,
    ProgressCallback onProgress, std::shared_ptr<DownloadCancellation> cancellation)
{
    release.versionName = AppUpdateModel::cleanVersionName(release.versionName);
    const QString base = co_await getUpdateBaseUrl();
    const QString address = UpdateTransport::downloadAddress(base, release);
    if (address.isEmpty())
        co_return AppUpdateResult::failure(
            QStringLiteral("Download URL is missing from release manifest."));
    // Refused before the download, as the file could not be verified afterwards.
    if (release.sha256.value_or(QString()).trimmed().isEmpty())
        co_return AppUpdateResult::failure(missingDigestMessage());
    const std::optional<QString> name = ReleaseFile::fileNameOf(release);
    if (!name) {
        co_return AppUpdateResult::failure(
            QStringLiteral("The release file type \"%1\" cannot be installed on this computer.")
                .arg(release.fileExtension));
    }
    const QUrl url(address);
    if (!HttpSafety::mayContact(url))
        throw Failure(UpdateTransport::insecureAddressMessage());

    const QString folder = ReleaseFile::prepareFolder(
        _downloadFolder.isEmpty() ? ReleaseFile::defaultFolder() : _downloadFolder);
    const QString path = ReleaseFile::pathInside(folder, *name);
    debugLine(QStringLiteral("AppUpdateService: Downloading release from ") + url.toString());

    const Transfer transfer = co_await _transfer(
        url, path, release.fileSizeFormatted, release.fileSize, onProgress, cancellation);
    // The token is asked as well: a transfer that is already stopping for another reason ignores a
    // cancellation, and the user's stop still comes first here.
    if (transfer.cancelled || (cancellation && cancellation->isCancelled())) {
        QFile::remove(path);
        debugLine(QStringLiteral("AppUpdateService: Download cancelled."));
        co_return AppUpdateResult::wasCancelled();
    }
    if (!transfer.error.isEmpty()) {
        QFile::remove(path); // a partial file is never opened
        throw Failure(transfer.error);
    }
    if (transfer.refusedStatus) {
        co_return AppUpdateResult::failure(
            QStringLiteral("Failed to download binary (HTTP %1).").arg(*transfer.refusedStatus));
    }
    co_return co_await _verifyAndLaunch(release, path, cancellation);
}

// Streams the body into the file at path and returns how that ended. The lambdas below share this
// coroutine's locals and run while it waits for the reply. stopping is their common latch: a
// reason to end sets it and aborts the reply, and onData and the progress and cancellation slots
// then return at once, which keeps the first reason.
QCoro::Task<AppUpdateService::Transfer> AppUpdateService::_transfer(QUrl url, QString path,
    QString sizeText, std::optional<qint64> namedSize, ProgressCallback onProgress,
    std::shared_ptr<DownloadCancellation> cancellation)
{
    // Never more than the release names (or, naming nothing, than the ceiling), nor than the
    // disk holds.
    const qint64 ceiling = namedSize.value_or(kUnnamedSizeCeiling);
    // An unknown free space stays negative and switches the disk limits off, while a disk with
    // less than kDiskReserve free gives a room of 0, which any nonempty body exceeds.
    const qint64 freeAtStart = _freeSpaceIn(QFileInfo(path).absolutePath());
    // Some room is left over for the system and this app's own files.
    const qint64 room = freeAtStart < 0 ? -1 : std::max<qint64>(0, freeAtStart - kDiskReserve);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        UpdateTransport::get(*_network, url, QByteArrayLiteral("*/*")));
    QNetworkReply *raw = reply.get();
    // Bounded buffering: the body goes to the file piece by piece.
    raw->setReadBufferSize(4 * readPiece);

    Transfer transfer;
    QFile file(path);
    bool stopping = false;
    bool stalled = false;
    qint64 received = 0;
    qint64 total = 0;
    const QString totalFallback
        = sizeText.endsWith(QLatin1String("MB")) ? sizeText : sizeText + QStringLiteral("MB");

    // The reason is stored before the abort, whose own error text would say nothing about the
    // cause.
    const auto stop = [&](const QString &error) {
        transfer.error = error;
        stopping = true;
        abortLater(raw);
    };
    // A write that fails on a disk with no room left says so; the file's own words do not.
    const auto writeFailure = [&]() -> QString {
        const qint64 free = _freeSpaceIn(QFileInfo(path).absolutePath());
        if (file.error() == QFileDevice::ResourceError || (free >= 0 && free < kDiskReserve))
            return diskFullMessage(free);
        return QStringLiteral("The file cannot be written: ") + file.errorString();
    };
    const auto openTarget = [&]() -> bool {
        // isSymLink is asked separately, because exists follows a link and answers false when its
        // target is missing. remove takes away the link itself, not the file behind it.
        if (QFileInfo(path).isSymLink() || QFileInfo::exists(path))
            QFile::remove(path);
        // A new file, private to this user; never one that appeared under the name meanwhile.
        if (!PrivateFiles::createNew(file)) {
            stop(QStringLiteral("The file cannot be written: ") + file.errorString());
            return false;
        }
        return true;
    };
    const auto report = [&] {
        if (!onProgress)
            return;
        // The announced length can be missing or smaller than what arrives, hence the guard
        // against dividing by zero and the clamp to 1.
        const double fraction
            = total > 0 ? std::clamp(double(received) / double(total), 0.0, 1.0) : 0.0;
        try {
            onProgress(fraction, megabytes(received), total > 0 ? megabytes(total) : totalFallback);
        } catch (...) {
            // A failing progress display does not stop the download.
        }
    };

    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(_stallTimeout);
    connect(&stall, &QTimer::timeout, raw, [&] {
        stalled = true;
        stop(QStringLiteral("No data received for %1 seconds.").arg(secondsText(_stallTimeout)));
    });
    // The no-data limit alone lets a trickle run forever: each window must bring enough.
    QTimer progress;
    progress.setInterval(_progressWindow);
    qint64 receivedAtWindowStart = 0;
    connect(&progress, &QTimer::timeout, raw, [&] {
        if (stopping)
            return;
        // A window is judged by what it added: if received went from 900000 to 905000, those 5000
        // bytes must reach _minimumProgressBytes, however much came before.
        if (received - receivedAtWindowStart < _minimumProgressBytes) {
            stalled = true;
            stop(QStringLiteral("Less than %1 KB arrived in %2 seconds.")
                     .arg(QString::number(double(_minimumProgressBytes) / 1024.0, 'g', 6),
                         secondsText(_progressWindow)));
            return;
        }
        receivedAtWindowStart = received;
    });
    if (cancellation) {
        connect(cancellation.get(), &DownloadCancellation::cancelled, raw, [&] {
            if (stopping)
                return;
            transfer.cancelled = true;
            stopping = true;
            abortLater(raw);
        });
    }
    // Runs for readyRead and, when data is left, once more after the wait. The first call with an
    // accepted status judges the announced length and the disk before it opens the file; later
    // calls go straight to reading.
    const auto onData = [&] {
        if (stopping)
            return;
        stall.start();
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400)
            return; // a redirect being followed
        // Without this test the server's error page would be written into the installer's file.
        // 206 is accepted beside 200.
        if (status != 200 && status != 206) {
            transfer.refusedStatus = status;
            stopping = true;
            abortLater(raw);
            return;
        }
        if (!file.isOpen()) {
            // A missing Content-Length reads as 0 and passes the ceiling, so the loop below checks
            // the limits again with the bytes that really arrive.
            total = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (total > ceiling) {
                stop(announcedTooLargeMessage(total, namedSize));
                return;
            }
            // The larger of the two sizes must fit: 80 MB announced for a release of 100 MB needs
            // a room of 100 MB.
            if (room >= 0 && std::max(total, namedSize.value_or(0)) > room) {
                stop(diskFullMessage(freeAtStart));
                return;
            }
            if (!openTarget())
                return;
        }
        while (raw->bytesAvailable() > 0) {
            const QByteArray piece = raw->read(readPiece);
            // Checked before the write, so the file never grows past the ceiling: with a limit of
            // 95 MB and 95 MB received, one more byte stops the download.
            if (received + piece.size() > ceiling) {
                stop(sentTooMuchMessage(namedSize));
                return;
            }
            if (room >= 0 && received + piece.size() > room) {
                stop(diskFullMessage(freeAtStart));
                return;
            }
            if (file.write(piece) != piece.size()) {
                stop(writeFailure());
                return;
            }
            received += piece.size();
            report();
        }
    };
    connect(raw, &QNetworkReply::readyRead, raw, onData);
    connect(raw, &QNetworkReply::redirected, &stall, qOverload<>(&QTimer::start));
    stall.start();
    progress.start();
    // The signal may have been emitted before the connection above was made, so the token's state
    // is asked once as well.
    if (cancellation && cancellation->isCancelled()) {
        transfer.cancelled = true;
        stopping = true;
        abortLater(raw);
    }
    // Each way of stopping aborts the reply, and an abort finishes it, so the wait ends here for a
    // stopped download too.
    co_await raw;
    stall.stop();
    progress.stop();
    // The token is shared and the reply lives on until its deferred deletion, but the slot uses
    // locals of this coroutine. A cancellation after the return would reach them when they no
    // longer exist.
    if (cancellation)
        cancellation->disconnect(raw);

    // Takes what the reply still holds when it finishes; left unread, those bytes would be missing
    // at the end of the file.
    if (!stopping && raw->bytesAvailable() > 0)
        onData();
    const bool wasOpen = file.isOpen();
    // Buffered bytes reach the disk here, so a full disk can show itself as late as this. An error
    // found earlier keeps its place.
    if (wasOpen && !file.flush() && transfer.error.isEmpty())
        transfer.error = writeFailure();
    file.close();
    if (transfer.cancelled || !transfer.error.isEmpty() || transfer.refusedStatus)
        co_return transfer;
    if (stalled)
        co_return transfer;

    const std::optional<int> status = readStatus(raw);
    if (!status) {
        transfer.error = UpdateTransport::errorText(raw);
        co_return transfer;
    }
    // onData sees a status only when a body arrives, so a refusal without one is caught here.
    if (*status != 200 && *status != 206) {
        transfer.refusedStatus = *status;
        co_return transfer;
    }
    if (!wasOpen && openTarget())
        file.close(); // an empty body still makes the (too small) file
    transfer.saved = transfer.error.isEmpty();
    co_return transfer;
}

QCoro::Task<AppUpdateResult> AppUpdateService::_verifyAndLaunch(
    AppUpdateModel release, QString path, std::shared_ptr<DownloadCancellation> cancellation)
{
    const QFileInfo saved(path);
    if (!saved.exists())
        co_return AppUpdateResult::failure(
            QStringLiteral("Downloaded file not found on local storage."));

    const qint64 size = saved.size();
    // The size comes before the digest, so that a short error text sent in place of the installer
    // gets a sentence of its own and is not reported as a digest mismatch.
    if (size < ReleaseFile::minimumSize) {
        QByteArray content;
        {
            // The inner scope closes the file before it is removed, since Windows does not delete
            // one that is open.
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                content = file.readAll();
        }
        // Like a file with the wrong digest, it is never kept where it could be opened later.
        QFile::remove(path);
        if (ReleaseFile::looksLikeStub(content)) {
            co_return AppUpdateResult::failure(
                QStringLiteral("Server served release metadata or error stub instead of physical "
                               "binary (%1 bytes). Please upload the compiled installer to the "
                               "release on server.")
                    .arg(size));
        }
        co_return AppUpdateResult::failure(
            QStringLiteral("Downloaded package is too small or incomplete (%1 bytes). Download "
                           "aborted to prevent package parsing error.")
                .arg(size));
    }

    // Read back from the disk, off the event loop: what is checked is what will be opened.
    QFuture<DigestReading> reading = QtConcurrent::run(readDigest, path);
    const DigestReading digest = co_await reading;
    if (!digest.error.isEmpty())
        throw Failure(digest.error);
    const QString expected = release.sha256.value_or(QString()).trimmed();
    // Hex digits may come in either case. The expected text is not empty here, because _download
    // has turned such a release away.
    if (digest.hex.compare(expected, Qt::CaseInsensitive) != 0) {
        QFile::remove(path);
        debugLine(QStringLiteral("AppUpdateService: Digest mismatch for ") + path);
        co_return AppUpdateResult::failure(digestMismatchMessage());
    }

    // The last point at which a cancellation counts: once the shell has the installer, it runs on
    // its own.
    if (cancellation && cancellation->isCancelled()) {
        QFile::remove(path);
        co_return AppUpdateResult::wasCancelled();
    }
    const ShellLaunchResult launch = Platform::shellLauncher().openFile(path);
    // The notices name the file as the user's file manager writes it (backslashes on Windows).
    const QString shownPath = QDir::toNativeSeparators(path);
    using Outcome = ShellLaunchResult::Outcome;
    switch (launch.outcome) {
    case Outcome::opened:
        // Recorded only after the shell took the file. That means launched, not installed, which
        // getCurrentVersionInfo allows for when the platform reports the running build.
        co_await recordInstalledVersion(release.versionCode, release.versionName);
        co_return AppUpdateResult { true, launchSentence(release.versionName), path };
    // From here on the verified file is kept, and its path goes back with the failure, so that the
    // user can still open it by hand.
    case Outcome::noApplication:
        co_return AppUpdateResult::failure(
            QStringLiteral("No application found on this computer to open the installer. File "
                           "saved to: ")
                + shownPath,
            path);
    case Outcome::permissionDenied:
        co_return AppUpdateResult::failure(
            QStringLiteral("Permission denied. Windows did not allow the installer to start; "
                           "run it as an administrator or ask your administrator to allow it."),
            path);
    case Outcome::notAProgram:
        co_return AppUpdateResult::failure(
            QStringLiteral("Windows refused to start the installer: the downloaded file is not a "
                           "program it can run. File saved to: ")
                + shownPath,
            path);
    case Outcome::notFound:
        co_return AppUpdateResult::failure(
            QStringLiteral("The installer could not be opened: the file was not found. File saved "
                           "to: ")
                + shownPath,
            path);
    // Leaves the switch for the text below, which adds the shell's own detail when there is one.
    // With no default label, a compiler can warn about an outcome added later.
    case Outcome::failed:
        break;
    }
    const QString detail = launch.detail.isEmpty()
        ? QStringLiteral("the system shell reported an error")
        : launch.detail;
    debugLine(QStringLiteral("AppUpdateService: Installer launch failed: ") + detail);
    co_return AppUpdateResult::failure(QStringLiteral("The installer could not be opened (")
            + detail + QStringLiteral("). File saved to: ") + shownPath,
        path);
}
