#include "app/app_services_context.h"
#include "app/app_startup.h"
#include "app/real_estate_app.h"
#include "app/single_instance.h"
#include "app/startup_failure_page.h"
#include "app/widget_document_output.h"
#include "app/window_placement.h"
#include "core/app_resources.h"
#include "core/platform/platform.h"
#include "core/platform/process_exit.h"
#include "core/services/app_update_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/app_environment.h"
#include "shared/dialogs/app_update_dialog.h"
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
    AppFonts::load();
    AppStartup::setApplicationIcon();
    // The theme (palette, style sheet, the application's font) is in place before any window is
    // made: a window made before it keeps the platform's font for all it inherits.
    ThemeController::instance();

    AppServices services;
    std::optional<StartupFailure> failure;
    try {
        AppStartup::waitFor(AppStartup::run(services, AppEnvironment::defaultFolder()));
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
    // The appearance and the session are made in the window's order.
    context.appearance();
    context.session();
    // The window is made in the stored theme. Made before the settings are read (again, once
    // the restored session has announced its file), a dark user's first frame would be a light
    // one, then built again and cross-faded to dark.
    AppStartup::waitFor(context.storedSettingsRead());
    RealEstateApp root(context);
    single.setWindow(&root);
    WindowPlacement::place(root);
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
