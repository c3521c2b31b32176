#pragma once

#include "core/models/app_update_model.h"
#include "core/models/app_update_result.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// What the running application is, as the update check counts it.
struct AppVersionInfo
{
    QString buildNumber {};
    int versionCode = 1;
    QString versionName {};
};

// Shows the update dialog for the automatic offer; the interface layer installs it.
class UpdatePrompt
{
public:
    virtual ~UpdatePrompt() = default;
    // Whether the screen that asked is still shown.
    virtual bool isShown(QObject *context) const = 0;
    // Opens the dialog over that screen and completes when it has closed.
    virtual QCoro::Task<void> show(QObject *context, QString currentVersion, AppUpdateModel release)
        = 0;
};

// Handed to a download so its caller can stop it; cancel() may come at any time.
class DownloadCancellation : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    void cancel()
    {
        if (_cancelled)
            return;
        _cancelled = true;
        emit cancelled();
    }
    bool isCancelled() const { return _cancelled; }

signals:
    void cancelled();

private:
    bool _cancelled = false;
};

// The one update service of the process: asks the update server for a newer release, keeps the
// installed-version record, and downloads, verifies and starts a release's installer.
class AppUpdateService : public QObject
{
    Q_OBJECT

public:
    // Fraction done (0..1), the received amount and the total amount as texts.
    using ProgressCallback
        = std::function<void(double fraction, const QString &received, const QString &total)>;

    static AppUpdateService &instance();
    explicit AppUpdateService(QObject *parent = nullptr);
    ~AppUpdateService() override;

    static QString builtInBaseUrl();

    QCoro::Task<AppVersionInfo> getCurrentVersionInfo();
    QCoro::Task<QString> getUpdateBaseUrl();
    // A manifest (offered or not), or a Failure whose message says why no usable answer came.
    QCoro::Task<AppUpdateModel> checkForUpdate();
    static bool isReleaseNewer(
        const AppUpdateModel &release, int currentVersionCode, const QString &currentVersionName);
    static int compareVersionStrings(const QString &a, const QString &b);
    // Runs the check and, for an offered release, shows the update dialog over `context`
    // (a non-mandatory release at most once per run); never fails.
    QCoro::Task<AppUpdateModel> checkAndNotifyIfAvailable(QObject *context);

    // Never fails: every outcome is a result the dialog shows. A cancelled download ends with
    // a result whose `cancelled` is set, its partial file deleted.
    QCoro::Task<AppUpdateResult> downloadAndInstall(AppUpdateModel release,
        ProgressCallback onProgress, std::shared_ptr<DownloadCancellation> cancellation = {});
    QCoro::Task<void> recordInstalledVersion(int versionCode, QString versionName);

    // The last non-mandatory release offered automatically or put off with "Later" this run.
    std::optional<int> lastNotifiedVersionCode() const { return _lastNotifiedVersionCode; }
    void setLastNotifiedVersionCode(std::optional<int> code) { _lastNotifiedVersionCode = code; }

    // Not owned; nullptr shows nothing.
    void setPrompt(UpdatePrompt *prompt) { _prompt = prompt; }
    // Limits: the whole check (10 s), and a download that receives nothing (30 s).
    void setCheckTimeout(std::chrono::milliseconds timeout) { _checkTimeout = timeout; }
    void setStallTimeout(std::chrono::milliseconds timeout) { _stallTimeout = timeout; }
    // A download that receives fewer than `minimumBytes` in any of its successive windows fails
    // (a server trickling a byte at a time never trips the no-data limit). 16 KiB per 30 s.
    void setProgressRule(std::chrono::milliseconds window, qint64 minimumBytes)
    {
        _progressWindow = window;
        _minimumProgressBytes = minimumBytes;
    }
    // Where downloads are kept; empty: our folder below the system's temporary folder.
    void setDownloadFolder(const QString &folder) { _downloadFolder = folder; }

    // Where a download's free space is read (QStorageInfo of the folder when none is set);
    // a negative answer means unknown.
    using FreeSpaceProbe = std::function<qint64(const QString &folder)>;
    void setFreeSpaceProbe(FreeSpaceProbe probe) { _freeSpace = std::move(probe); }

    // A release that names no size is not downloaded past this.
    static constexpr qint64 kUnnamedSizeCeiling = 1024LL * 1024 * 1024;
    // A download stops before the disk has less than this free.
    static constexpr qint64 kDiskReserve = 32LL * 1024 * 1024;

    static QString missingDigestMessage();
    static QString digestMismatchMessage();
    // "The server announced 8.0 GB for a release of 1.9 MB, so the download was refused."
    static QString announcedTooLargeMessage(qint64 announced, std::optional<qint64> named);
    // "The server sent more than the 1.9 MB the release names, so the download was stopped."
    static QString sentTooMuchMessage(std::optional<qint64> named);
    static QString diskFullMessage(qint64 freeBytes);

signals:
    // Emitted when a check starts, whoever started it.
    void checkStarted();

private:
    struct Transfer;

    QCoro::Task<AppUpdateModel> _check();
    QCoro::Task<AppUpdateResult> _download(AppUpdateModel release, ProgressCallback onProgress,
        std::shared_ptr<DownloadCancellation> cancellation);
    QCoro::Task<Transfer> _transfer(QUrl url, QString path, QString sizeText,
        std::optional<qint64> namedSize, ProgressCallback onProgress,
        std::shared_ptr<DownloadCancellation> cancellation);
    qint64 _freeSpaceIn(const QString &folder) const;
    QCoro::Task<AppUpdateResult> _verifyAndLaunch(
        AppUpdateModel release, QString path, std::shared_ptr<DownloadCancellation> cancellation);

    QNetworkAccessManager *_network;
    UpdatePrompt *_prompt = nullptr;
    std::optional<int> _lastNotifiedVersionCode;
    std::chrono::milliseconds _checkTimeout { 10000 };
    std::chrono::milliseconds _stallTimeout { 30000 };
    std::chrono::milliseconds _progressWindow { 30000 };
    qint64 _minimumProgressBytes = 16 * 1024;
    QString _downloadFolder;
    FreeSpaceProbe _freeSpace;
};
