#pragma once

#include "core/services/app_update_service.h"
#include "devserver/dev_release_api.h"
#include "support/dev_server_support.h"
#include "support/fake_platform.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

namespace TestSupport {

// A Windows release, version 1.1.0 (code 5), fetched by its id.
inline DevServer::DevRelease testRelease(const QString &id = QStringLiteral("rel-5"), int code = 5)
{
    DevServer::DevRelease release;
    release.id = id;
    release.platform = QStringLiteral("windows");
    release.versionName = QStringLiteral("1.1.0");
    release.versionCode = code;
    release.fileExtension = QStringLiteral("exe");
    release.releaseNotes = { QStringLiteral("Faster sync"), QStringLiteral("Clearer bills") };
    return release;
}

// A dev server with the release routes as the update server, the fake platform (a Windows
// application at version 1.0.0, build 1) and a private download folder. Configures the given
// update service for them and puts its limits back afterwards.
class UpdateFixture
{
public:
    explicit UpdateFixture(DevServer::ReleaseCatalog catalog = { { testRelease() } },
        AppUpdateService &service = AppUpdateService::instance())
        : server(startDevServer())
        , _service(service)
    {
        DevServer::installReleaseApi(*server, std::move(catalog));
        setBaseUrl(server->baseUrl());
        _service.setDownloadFolder(folder.path());
        _service.setLastNotifiedVersionCode(std::nullopt);
    }
    ~UpdateFixture()
    {
        _service.setDownloadFolder({});
        _service.setCheckTimeout(std::chrono::seconds(10));
        _service.setStallTimeout(std::chrono::seconds(30));
        _service.setProgressRule(std::chrono::seconds(30), 16 * 1024);
        _service.setLastNotifiedVersionCode(std::nullopt);
        _service.setPrompt(nullptr);
        _service.setFreeSpaceProbe({});
    }
    UpdateFixture(const UpdateFixture &) = delete;
    UpdateFixture &operator=(const UpdateFixture &) = delete;

    void setBaseUrl(const QString &base)
    {
        platform.preferences.values[QStringLiteral("real_estate_ota_update_base_url")] = base;
    }
    QString fileUrl(const QString &name) const
    {
        return server->baseUrl() + QStringLiteral("/files/") + name;
    }

    static QString installerDigest()
    {
        return QString::fromLatin1(QCryptographicHash::hash(
            DevServer::ReleaseFiles::installerBody(), QCryptographicHash::Sha256)
                                       .toHex());
    }

    // The manifest of testRelease() as the client reads it, fetching `file` by its address instead
    // when one is given.
    AppUpdateModel model(const QString &file = {}) const
    {
        AppUpdateModel model;
        model.updateAvailable = true;
        model.versionName = QStringLiteral("1.1.0");
        model.versionCode = 5;
        model.fileSizeFormatted = QStringLiteral("1.2 MB");
        model.fileExtension = QStringLiteral("exe");
        model.sha256 = installerDigest();
        if (file.isEmpty())
            model.releaseId = QStringLiteral("rel-5");
        else
            model.downloadUrl = fileUrl(file);
        return model;
    }

    FakePlatform platform;
    QTemporaryDir folder;
    std::unique_ptr<DevServer::Server> server;

private:
    AppUpdateService &_service;
};

} // namespace TestSupport
