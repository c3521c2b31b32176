// Start-up benchmark: the application's first frame against a bare Qt window's, each started as
// a program of its own (cold: a new process, the files it reads already written by a first run
// that is not counted). Each program prints "first frame" once its window has drawn one; the time
// is from the start of the process to that line.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace {

// The window a Qt program shows with nothing in it: the floor a start-up can reach.
class BareWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (_seen)
            return;
        _seen = true;
        QTimer::singleShot(0, qApp, [] {
            std::fputs("first frame\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

private:
    bool _seen = false;
};

// Milliseconds from the start of the program to its "first frame" line; negative on a failure.
double timeToFirstFrame(
    const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    double ms = -1;
    while (process.waitForReadyRead(30000)) {
        if (process.readAllStandardOutput().contains("first frame")) {
            ms = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return ms;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0) {
        QApplication app(argc, argv);
        BareWindow window;
        window.resize(1280, 800);
        window.show();
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption runsOption(
        QStringLiteral("runs"), QStringLiteral("Runs of each program."), QStringLiteral("n"), "5");
    QCommandLineOption appOption(QStringLiteral("app"),
        QStringLiteral("The application (default: tolvex-ivrel next to this program)."),
        QStringLiteral("path"));
    parser.addOptions({ runsOption, appOption });
    parser.process(app);
    const int runs = qMax(1, parser.value(runsOption).toInt());
    const QString self = QCoreApplication::applicationFilePath();
    const QString application = parser.isSet(appOption)
        ? parser.value(appOption)
        : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tolvex-ivrel"));

    // Its own home, so the run neither reads nor changes the user's files.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    if (timeToFirstFrame(application, { QStringLiteral("--quit-after-first-frame") }, environment)
        < 0) {
        std::fprintf(stderr, "%s showed no first frame\n", qPrintable(application));
        return 1;
    }
    (void)timeToFirstFrame(self, { QStringLiteral("--bare") }, environment);

    QList<double> appTimes;
    QList<double> bareTimes;
    for (int i = 0; i < runs; ++i) {
        appTimes << timeToFirstFrame(
            application, { QStringLiteral("--quit-after-first-frame") }, environment);
        bareTimes << timeToFirstFrame(self, { QStringLiteral("--bare") }, environment);
    }
    const auto list = [](const QList<double> &times) {
        QString text;
        for (double t : times)
            text += QString::number(t, 'f', 0) + QLatin1Char(' ');
        return text.trimmed();
    };
    const double appMs = median(appTimes);
    const double bareMs = median(bareTimes);
    std::printf("cold start to the first frame, median of %d runs each (platform %s)\n", runs,
        qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default"))));
    std::printf("  application:     %7.0f ms   (%s)\n", appMs, qPrintable(list(appTimes)));
    std::printf("  bare Qt window:  %7.0f ms   (%s)\n", bareMs, qPrintable(list(bareTimes)));
    std::printf("  ratio:           %7.2f\n", bareMs > 0 ? appMs / bareMs : 0.0);
    return 0;
}
