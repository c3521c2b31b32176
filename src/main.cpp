#include "core/app_resources.h"
#include "core/theme/app_fonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TolvexIvrel"));
    QApplication::setOrganizationName(QStringLiteral("TolvexIvrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tolvex Ivrel"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption quitAfter(QStringLiteral("quit-after-ms"),
                                 QStringLiteral("Quit after the given time (for smoke checks)."),
                                 QStringLiteral("ms"));
    parser.addOption(quitAfter);
    parser.process(app);

    AppResources::init();
    AppFonts::load();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tolvex Ivrel"));
    window.setCentralWidget(new QLabel(QStringLiteral("Tolvex Ivrel"), &window));
    window.resize(1200, 800);
    window.show();

    if (parser.isSet(quitAfter))
        QTimer::singleShot(parser.value(quitAfter).toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
