// The update dialog in each of its states, driven through a real download from an in-process
// dev server, and the settings card with a release known.
#include "gallery_registry.h"

#include "core/platform/platform.h"
#include "core/platform/preferences.h"
#include "core/platform/shell_launcher.h"
#include "core/services/app_update_service.h"
#include "devserver/dev_release_api.h"
#include "devserver/dev_server.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/app_header.h"
#include "shared/components/themed_label.h"
#include "shared/dialogs/app_update_dialog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// Keeps the gallery's version records away from the user's own preferences.
class MemoryPreferences final : public Preferences
{
public:
    // A key that was never set gives nullopt, which callers can tell apart from a stored empty
    // string. Both kinds of value share one map of QVariant, so a number stored by setInt reads
    // back here as its decimal text.
    std::optional<QString> getString(const QString &key) const override
    {
        if (!_values.contains(key))
            return std::nullopt;
        return _values.value(key).toString();
    }
    bool setString(const QString &key, const QString &value) override
    {
        _values[key] = value;
        return true;
    }
    std::optional<qint64> getInt(const QString &key) const override
    {
        if (!_values.contains(key))
            return std::nullopt;
        // Text that does not parse as a number comes back as 0, not as nullopt; only a missing key
        // gives nullopt.
        return _values.value(key).toLongLong();
    }
    bool setInt(const QString &key, qint64 value) override
    {
        _values[key] = value;
        return true;
    }
    bool contains(const QString &key) const override { return _values.contains(key); }
    // QMap::remove returns how many entries went, 0 for an unknown key, so removing an absent key
    // also counts as success.
    bool remove(const QString &key) override { return _values.remove(key) >= 0; }

private:
    QMap<QString, QVariant> _values;
};

// Opens nothing: the finished view without starting a program.
class PretendLauncher final : public ShellLauncher
{
public:
    ShellLaunchResult openFile(const QString &) override
    {
        return { ShellLaunchResult::Outcome::opened, {} };
    }
};

// The update server of the pictures: the release's file stops at 40 % so the progress stays.
struct UpdateStage
{
    MemoryPreferences preferences;
    PretendLauncher launcher;
    QTemporaryDir folder;
    DevServer::Server server;

    // Building the stage changes state shared by the whole process: the platform's preferences and
    // launcher and the update service's download folder. It runs once, on the first call of
    // stage(), and the pages that follow reuse the same server and folder.
    UpdateStage()
    {
        DevServer::DevRelease release;
        release.id = QStringLiteral("rel-24");
        release.versionName = QStringLiteral("2.4.0");
        release.versionCode = 24;
        DevServer::installReleaseApi(server, { { release } });
        server.addRoute(
            "GET", QStringLiteral("/files/halting"), [](const DevServer::HttpRequest &) {
                DevServer::HttpResponse response;
                response.contentType = "application/octet-stream";
                response.body = DevServer::ReleaseFiles::installerBody();
                // The multiplication has to come first: a body of 1000 bytes gives 2000 / 5 = 400,
                // while 2 / 5 on its own is 0 in integer arithmetic.
                response.stallAfterBytes = response.body.size() * 2 / 5;
                return response;
            });
        server.start();
        Platform::setPreferences(&preferences);
        Platform::setShellLauncher(&launcher);
        preferences.setString(QStringLiteral("real_estate_ota_update_base_url"), server.baseUrl());
        AppUpdateService::instance().setDownloadFolder(folder.path());
    }
};

UpdateStage &stage()
{
    // Platform is handed plain pointers to members of this object, so it is never deleted; they
    // stay valid even while other statics are destroyed at exit.
    static UpdateStage *instance = new UpdateStage; // lives as long as the process
    return *instance;
}

// Runs the event loop in turns of 10 ms, so the download and the dialog, which need this thread's
// events, can move on between checks. A condition that already holds returns at once. After the
// timeout it returns just the same, and the page is shown in the state reached by then.
void waitUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        // Without this timer exec() would not return, and neither the condition nor the clock
        // would be looked at again.
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Version, code and id repeat those the stage registers with the server, so change them together.
// The hash is computed from the same installer bytes the halting route sends.
AppUpdateModel release(const QString &file = {})
{
    AppUpdateModel model;
    model.updateAvailable = true;
    model.versionName = QStringLiteral("2.4.0");
    model.versionCode = 24;
    model.fileSizeFormatted = QStringLiteral("1.2 MB");
    model.fileExtension = QStringLiteral("exe");
    model.sha256 = QString::fromLatin1(QCryptographicHash::hash(
        DevServer::ReleaseFiles::installerBody(), QCryptographicHash::Sha256)
                                           .toHex());
    model.releaseNotes = { QStringLiteral("Bills show their late fees as their own line"),
        QStringLiteral("Faster sync of large portfolios"),
        QStringLiteral("The tenant portal remembers the last receipt you opened") };
    // Without a file the model carries only the release id. With one it carries a direct address
    // instead: "halting" becomes the base address plus "/files/halting", the route that stalls.
    if (file.isEmpty())
        model.releaseId = QStringLiteral("rel-24");
    else
        model.downloadUrl = stage().server.baseUrl() + QStringLiteral("/files/") + file;
    return model;
}

// The settings page dimmed behind the dialog.
void backdrop(QWidget *host)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    column->addWidget(new PageHeader({ .title = QStringLiteral("Settings & Preferences"),
        .subtitle = QStringLiteral("Customize business details, billing defaults, themes, and "
                                   "data management") }));
    for (int i = 0; i < 2; ++i)
        column->addWidget(new AppCard({ .child
            = new ThemedLabel(QStringLiteral("Settings card"), &AppTypography::titleMedium) }));
    column->addStretch();
}

AppUpdateDialog *openDialog(QWidget *host, const AppUpdateModel &model)
{
    // Needed for models without a direct address: release() touches the stage only when given a
    // file, so otherwise the dialog could open before the server and the in-memory preferences are
    // in place.
    stage();
    backdrop(host);
    auto *dialog = new AppUpdateDialog(host, QStringLiteral("2.3.1"), model);
    dialog->open();
    return dialog;
}

// Finds the button by its object name, which must match the one the dialog sets; findChild gives
// null when there is none.
void pressUpdate(AppUpdateDialog *dialog)
{
    dialog->findChild<AppButton *>(QStringLiteral("updateNowButton"))->click();
}

void offerPage(QWidget *host, const GalleryContext &)
{
    openDialog(host, release());
}

void mandatoryPage(QWidget *host, const GalleryContext &)
{
    AppUpdateModel model = release();
    model.isMandatory = true;
    model.releaseNotes.clear();
    openDialog(host, model);
}

void downloadingPage(QWidget *host, const GalleryContext &)
{
    AppUpdateDialog *dialog = openDialog(host, release(QStringLiteral("halting")));
    pressUpdate(dialog);
    // The threshold sits just under the 40 % where the server stops. Waiting for more than 0.40
    // would never succeed and would use up the full timeout.
    waitUntil([dialog] { return dialog->progress() > 0.39; });
}

void failedPage(QWidget *host, const GalleryContext &)
{
    // The stage adds no route of its own for this name, so the download is expected to end in an
    // error text, which is what the wait looks for.
    AppUpdateDialog *dialog = openDialog(host, release(QStringLiteral("missing.bin")));
    pressUpdate(dialog);
    waitUntil([dialog] { return dialog->errorText().has_value(); });
}

void finishedPage(QWidget *host, const GalleryContext &)
{
    AppUpdateDialog *dialog = openDialog(host, release());
    pressUpdate(dialog);
    waitUntil([dialog] { return dialog->isFinished(); });
}

} // namespace

// The pages share one stage, so a preference written while one is shown is still there for the
// next in the same process.
GALLERY_PAGE(update_offer, { QStringLiteral("update_dialog_offer"), offerPage, 640 })
GALLERY_PAGE(update_mandatory, { QStringLiteral("update_dialog_mandatory"), mandatoryPage, 560 })
GALLERY_PAGE(
    update_downloading, { QStringLiteral("update_dialog_downloading"), downloadingPage, 640 })
GALLERY_PAGE(update_failed, { QStringLiteral("update_dialog_failed"), failedPage, 640 })
GALLERY_PAGE(update_finished, { QStringLiteral("update_dialog_finished"), finishedPage, 560 })
