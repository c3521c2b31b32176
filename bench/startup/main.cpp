// Start-up benchmark: the application's first frame against a bare Qt window's, each started as
// a program of its own (cold: a new process, the files it reads already written by a first run
// that is not counted). Each program prints "first frame" once its window has drawn one; the time
// is from the start of the process to that line. The application starts three times over: in a
// new home (its first frame is the sign-in page) and in two homes where an owner is signed in (the
// owner's shell and dashboard, on a small portfolio when tolvex-portfolio-seed is beside it), the
// second of them with the dark theme stored in the owner's settings.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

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

// One start: milliseconds from the start of the program to its "first frame" line (negative on a
// failure), and the processor time the program used in all, up to its end right after that
// frame (its threads and the children it waited for; negative where not known). The second
// barely moves with the load of a shared machine.
struct Run
{
    double ms = -1;
    double cpuMs = -1;
};

#ifdef Q_OS_UNIX
double childrenCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}
#endif

Run timeToFirstFrame(
    const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    const double cpuBefore = childrenCpuMs();
#endif
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    Run run;
    while (process.waitForReadyRead(30000)) {
        if (process.readAllStandardOutput().contains("first frame")) {
            run.ms = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
#ifdef Q_OS_UNIX
    run.cpuMs = childrenCpuMs() - cpuBefore;
#endif
    return run;
}

// A home of its own, so the run neither reads nor changes the user's files.
QProcessEnvironment environmentIn(const QTemporaryDir &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    return environment;
}

// What a sign-in leaves behind for an offline start: the active user and the copy of the user in
// the application's preferences, and the user's database file (written by the seed tool, else
// created by the first, uncounted start, which then also stays light). No token: the start opens
// no connection for it.
bool signInOwner(const QTemporaryDir &home, const QProcessEnvironment &environment,
    const QString &seedTool, bool dark, QString *portfolio)
{
    const QString owner = QStringLiteral("API_1");
    {
        QSettings preferences(home.filePath(QStringLiteral("config/TolvexIvrel/TolvexIvrel.ini")),
            QSettings::IniFormat);
        preferences.setValue(QStringLiteral("active_user_id"), owner);
        preferences.setValue(QStringLiteral("auth_user_cache"),
            QStringLiteral(R"({"id":"API_1","name":"Asha Rao","email":"asha@example.com",)"
                           R"("phone":"9800000001","role":"owner","roles":["owner"],)"
                           R"("business_name":"Rao Properties","currency":"INR"})"));
        preferences.sync();
        if (preferences.status() != QSettings::NoError)
            return false;
    }
    *portfolio = QStringLiteral("an empty file");
    if (!QFileInfo(seedTool).isExecutable())
        return true;
    QProcess seed;
    seed.setProcessEnvironment(environment);
    seed.setStandardOutputFile(QProcess::nullDevice());
    seed.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments { QStringLiteral("--owner"), owner, QStringLiteral("--properties"),
        QStringLiteral("4"), QStringLiteral("--units"), QStringLiteral("40"),
        QStringLiteral("--months"), QStringLiteral("6") };
    if (dark)
        arguments << QStringLiteral("--dark");
    seed.start(seedTool, arguments);
    if (!seed.waitForFinished(120000) || seed.exitStatus() != QProcess::NormalExit
        || seed.exitCode() != 0)
        return false;
    *portfolio = QStringLiteral("4 properties, 40 units, 6 months of bills");
    return true;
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

    const QString seedTool = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("tolvex-portfolio-seed"));
    const QStringList appArguments { QStringLiteral("--quit-after-first-frame") };

    QTemporaryDir newHome;
    QTemporaryDir ownerHome;
    QTemporaryDir darkHome;
    const QProcessEnvironment newEnvironment = environmentIn(newHome);
    const QProcessEnvironment ownerEnvironment = environmentIn(ownerHome);
    const QProcessEnvironment darkEnvironment = environmentIn(darkHome);
    QString portfolio;
    if (!signInOwner(ownerHome, ownerEnvironment, seedTool, false, &portfolio)
        || !signInOwner(darkHome, darkEnvironment, seedTool, true, &portfolio)) {
        std::fprintf(stderr, "could not prepare the signed-in owner's home\n");
        return 1;
    }
    for (const QProcessEnvironment &environment :
        { newEnvironment, ownerEnvironment, darkEnvironment }) {
        if (timeToFirstFrame(application, appArguments, environment).ms < 0) {
            std::fprintf(stderr, "%s showed no first frame\n", qPrintable(application));
            return 1;
        }
    }
    (void)timeToFirstFrame(self, { QStringLiteral("--bare") }, newEnvironment);

    QList<Run> signIn;
    QList<Run> signedIn;
    QList<Run> signedInDark;
    QList<Run> bare;
    for (int i = 0; i < runs; ++i) {
        signIn << timeToFirstFrame(application, appArguments, newEnvironment);
        bare << timeToFirstFrame(self, { QStringLiteral("--bare") }, newEnvironment);
        signedIn << timeToFirstFrame(application, appArguments, ownerEnvironment);
        signedInDark << timeToFirstFrame(application, appArguments, darkEnvironment);
    }
    const auto times = [](const QList<Run> &list) {
        QList<double> ms;
        for (const Run &run : list)
            ms << run.ms;
        return ms;
    };
    const auto cpu = [](const QList<Run> &list) {
        QList<double> ms;
        for (const Run &run : list)
            ms << run.cpuMs;
        return median(ms);
    };
    const auto list = [](const QList<double> &values) {
        QString text;
        for (double t : values)
            text += QString::number(t, 'f', 0) + QLatin1Char(' ');
        return text.trimmed();
    };
    const double signInMs = median(times(signIn));
    const double signedInMs = median(times(signedIn));
    const double signedInDarkMs = median(times(signedInDark));
    const double bareMs = median(times(bare));
    const auto ratio = [](double ms, double of) { return of > 0 ? ms / of : 0.0; };
    std::printf("cold start to the first frame, median of %d runs each (platform %s); cpu: the "
                "program's processor time in all, median\n",
        runs, qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default"))));
    std::printf("  application:     %7.0f ms   cpu %4.0f ms   (%s)   sign-in page, new home\n",
        signInMs, cpu(signIn), qPrintable(list(times(signIn))));
    std::printf("  signed in:       %7.0f ms   cpu %4.0f ms   (%s)   owner's dashboard, %s\n",
        signedInMs, cpu(signedIn), qPrintable(list(times(signedIn))), qPrintable(portfolio));
    std::printf("  signed in, dark: %7.0f ms   cpu %4.0f ms   (%s)   the same, dark theme stored\n",
        signedInDarkMs, cpu(signedInDark), qPrintable(list(times(signedInDark))));
    std::printf("  bare Qt window:  %7.0f ms   cpu %4.0f ms   (%s)\n", bareMs, cpu(bare),
        qPrintable(list(times(bare))));
    std::printf(
        "  ratio:           %7.2f   (signed in: %.2f, dark %.2f; cpu %.2f, signed in %.2f)\n",
        ratio(signInMs, bareMs), ratio(signedInMs, bareMs), ratio(signedInDarkMs, bareMs),
        ratio(cpu(signIn), cpu(bare)), ratio(cpu(signedIn), cpu(bare)));
    return 0;
}
