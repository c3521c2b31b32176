#include "app/app_services_context.h"
#include "app/app_startup.h"
#include "app/real_estate_app.h"
#include "app/widget_document_output.h"
#include "app/window_placement.h"
#include "core/app_resources.h"
#include "core/platform/platform.h"
#include "core/services/app_update_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/app_environment.h"
#include "shared/dialogs/app_update_dialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTimer>
#include <exception>

int main(int argc, char *argv[])
{
    // The window toolkit first, so resources and preferences are reachable before any screen.
    QApplication app(argc, argv);
    // One style on every desktop: the theme's style sheet is drawn over Fusion, and a desktop's
    // own style (GTK, Windows) would add focus frames and metrics the theme does not expect.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("TolvexIvrel"));
    QApplication::setOrganizationName(QStringLiteral("TolvexIvrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tolvex Ivrel"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption quitAfter(QStringLiteral("quit-after-ms"),
        QStringLiteral("Quit after the given time (for smoke checks)."), QStringLiteral("ms"));
    parser.addOption(quitAfter);
    parser.process(app);

    AppResources::init();
    AppFonts::load();
    AppStartup::setApplicationIcon();

    AppServices services;
    try {
        AppStartup::waitFor(AppStartup::run(services, AppEnvironment::defaultFolder()));
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, QStringLiteral("Tolvex Ivrel"),
            QStringLiteral("Tolvex Ivrel could not start.\n\n") + QString::fromUtf8(error.what()));
        return 1;
    }

    // The automatic offer after the first frame opens the update dialog.
    AppUpdateService::instance().setPrompt(&AppUpdateDialog::prompt());
    AppServicesContext context(services);
    RealEstateApp root(context);
    WindowPlacement::place(root);
    root.show();
    // Documents go to the system print and save dialogs of this window.
    WidgetDocumentOutput documentOutput(&root);
    Platform::setDocumentOutput(&documentOutput);

    if (parser.isSet(quitAfter))
        QTimer::singleShot(parser.value(quitAfter).toInt(), &app, &QCoreApplication::quit);
    const int code = app.exec();
    Platform::setDocumentOutput(nullptr);
    AppUpdateService::instance().setPrompt(nullptr);
    return code;
}
