#include "app/app_services_context.h"
#include "app/app_startup.h"
#include "app/real_estate_app.h"
#include "app/single_instance.h"
#include "app/startup_failure_page.h"
#include "app/widget_document_output.h"
#include "app/window_placement.h"
#include "core/app_resources.h"
#include "core/constants/app_assets.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/platform/process_exit.h"
#include "core/platform/process_heap.h"
#include "core/services/app_update_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/app_environment.h"
#include "shared/components/app_images.h"
#include "shared/dialogs/app_update_dialog.h"
#include "shared/shell/shell_session.h"
#include "shared/theme/theme_controller.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <optional>

namespace {

// Says when the window's first paint is over (the rest of that frame is drawn in the same turn
// of the loop, so the line goes out on the next), then ends the program.
class FirstFrameReporter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !_seen) {
            _seen = true;
            QTimer::singleShot(0, qApp, [] {
                std::fputs("first frame\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool _seen = false;
};

} // namespace

// How long the teardown after the event loop may take before the process ends regardless.
constexpr std::chrono::seconds kTeardownGrace { 10 };

static int runApplication(int argc, char *argv[])
{
    // While this is the only thread: the heap is set up, and the environment is changed here if
    // at all.
    ProcessHeap::prepare();
    SystemClock::readZoneOnce();
    AppStartup::leaveOutUnreachableSessionBus();
    // The system's font configuration is read on a thread of its own while the window system
    // starts; the faces are loaded once both are done.
    AppFonts::prepare();
    // The names first: they name the data folder. The signed-in user's file (else the default
    // file) opens on the database worker while the window system starts.
    QApplication::setApplicationName(QStringLiteral("TolvexIvrel"));
    QApplication::setOrganizationName(QStringLiteral("TolvexIvrel"));
    // One running copy per account: a later start hands over to it before touching the data.
    SingleInstance single;
    const bool onlyCopy = single.claim();
    if (onlyCopy)
        AppStartup::openDatabaseAhead(Platform::preferences());
    // The window toolkit next, so resources and preferences are reachable before any screen.
    QApplication app(argc, argv);
    if (!onlyCopy)
        return single.activateRunningCopy();
    single.listen();
    AppStartup::connectSessionBusEarly();
    // One style on every desktop: the theme's style sheet is drawn over Fusion, and a desktop's
    // own style (GTK, Windows) would add focus frames and metrics the theme does not expect.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationDisplayName(QStringLiteral("Tolvex Ivrel"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption quitAfter(QStringLiteral("quit-after-ms"),
        QStringLiteral("Quit after the given time (for smoke checks)."), QStringLiteral("ms"));
    parser.addOption(quitAfter);
    QCommandLineOption firstFrame(QStringLiteral("quit-after-first-frame"),
        QStringLiteral("Print \"first frame\" once the window has drawn its first frame, then "
                       "quit (for start-up timing)."));
    parser.addOption(firstFrame);
    parser.process(app);

    AppResources::init();
    // The REST client's network stack looks for its plugins before the image decoding below
    // starts: the pool thread holds the plugin loaders' lock for the whole of its own look-up,
    // and the start would wait on it before it can hand the file to the database worker.
    ApiClient::instance();
    // A recorded (signed-in) user's start opens on the shell, any other on the sign-in page: the
    // first screen's images are decoded on the thread pool while the start goes on (the shell's
    // logo in either theme and its brand strip, or the sign-in page's icon). The window icon
    // follows the first frame.
    const bool userRecorded = !AppStartup::recordedUserId(Platform::preferences()).isEmpty();
    if (userRecorded)
        AppImages::prefetch({ AppAssets::logoLight, AppAssets::logoDark, AppAssets::branding });
    else
        AppImages::prefetchAppIcon();

    // The start-up steps run up to their first wait for the database worker, which opens the
    // file while this thread loads the faces. The faces for the Indian scripts
    // wait until it is known whether the first frame can show the user's text.
    AppServices services;
    QCoro::Task<void> starting = AppStartup::run(services, AppEnvironment::defaultFolder());
    AppFonts::deferFallbacks();
    AppFonts::load();
    // The data folder is made on the thread pool: when it is ready by now, its continuation
    // hands the file to the database worker here, which opens it while the theme is made.
    QCoreApplication::processEvents();
    // The theme (palette, style sheet, the application's font) is in place before any window is
    // made, as in the gallery: a window made before it kept the platform's font ("Sans Serif")
    // for all it inherits, and its first layout loaded that face for nothing.
    ThemeController::instance();
    // A signed-in user's start will show their text: their faces load while the file opens.
    if (userRecorded)
        AppFonts::loadFallbacks();

    std::optional<StartupFailure> failure;
    try {
        AppStartup::waitFor(std::move(starting));
    } catch (const StartupFailure &error) {
        failure = error;
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, QStringLiteral("Tolvex Ivrel"),
            QStringLiteral("Tolvex Ivrel could not start.\n\n") + QString::fromUtf8(error.what()));
        return 1;
    }
    if (failure) {
        // The page says which file and what to do; the engine's words only under its details.
        // The dark-mode flag lives in the file that could not be opened: the light theme, as
        // applied above.
        AppFonts::loadFallbacks();
        AppStartup::setApplicationIcon();
        StartupFailurePage page(*failure);
        single.setWindow(&page);
        QObject::connect(&page, &StartupFailurePage::quitRequested, &app, &QCoreApplication::quit);
        WindowPlacement::place(page);
        page.show();
        if (parser.isSet(quitAfter))
            QTimer::singleShot(parser.value(quitAfter).toInt(), &app, &QCoreApplication::quit);
        app.exec();
        SystemProcessExit::endWithin(kTeardownGrace, 1);
        return 1;
    }

    // The automatic offer after the first frame opens the update dialog.
    AppUpdateService::instance().setPrompt(&AppUpdateDialog::prompt());
    AppServicesContext context(services);
    // The sign-in page draws none of the user's text: its first frame goes out before the faces
    // for the Indian scripts load. Any other face can (the owner's name, the records), so they
    // are loaded before it is built (already, for a recorded user). The appearance and the
    // session are made in the window's order.
    context.appearance();
    const ShellSession &session = context.session();
    // The window is made in the stored theme. Made before the settings are read (again, once
    // the restored session has announced its file), a dark user's first frame would be a light
    // one, then built again and cross-faded to dark.
    AppStartup::waitFor(context.storedSettingsRead());
    const bool signInFirst
        = RealEstateApp::faceFor(session.isCheckingAuth(), session.currentUser().has_value())
        == RealEstateApp::Face::login;
    if (!signInFirst)
        AppFonts::loadFallbacks();
    RealEstateApp root(context);
    single.setWindow(&root);
    WindowPlacement::place(root);
    if (signInFirst)
        AppStartup::loadFallbacksAfterFirstFrame(root);
    AppStartup::setApplicationIconAfterFirstFrame(root);
    // The reporter watches from before the window is shown, so that no paint of it comes first
    // (one that did left the reporter waiting for a second paint that never came).
    FirstFrameReporter reporter;
    if (parser.isSet(firstFrame))
        root.installEventFilter(&reporter);
    root.show();
    // Documents go to the system print and save dialogs of this window.
    WidgetDocumentOutput documentOutput(&root);
    Platform::setDocumentOutput(&documentOutput);

    if (parser.isSet(quitAfter))
        QTimer::singleShot(parser.value(quitAfter).toInt(), &app, &QCoreApplication::quit);
    const int code = app.exec();
    // The window is gone: nothing the teardown still waits for may keep the process alive.
    SystemProcessExit::endWithin(kTeardownGrace, code);
    Platform::setDocumentOutput(nullptr);
    AppUpdateService::instance().setPrompt(nullptr);
    return code;
}

int main(int argc, char *argv[])
{
    // Our objects are gone by now, the database files closed (their logs folded in) and the
    // preferences written: nothing is left that a normal exit would do for us.
    SystemProcessExit::endNow(runApplication(argc, argv));
}
