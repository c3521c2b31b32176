/*
 * Runs the built program as a child process, found through an environment variable, and judges it
 * only from outside: it must start, end in time and return 0.
 */
#include "support/core_test_main.h"

#include <QProcess>
#include <QProcessEnvironment>

// Starts the real executable offscreen: it must come up and quit cleanly on its own.
class TestAppSmoke : public QObject
{
    Q_OBJECT

private slots:
    void startsAndQuitsCleanly()
    {
        const QString binary = qEnvironmentVariable("TOLVEX_APP_BINARY");
        QVERIFY2(!binary.isEmpty(), "TOLVEX_APP_BINARY is not set");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        // The program ends itself after 1.5 s, so the 60 s wait below runs out only if starting or
        // quitting hangs.
        process.start(binary, { QStringLiteral("--quit-after-ms"), QStringLiteral("1500") });
        QVERIFY(process.waitForStarted(10000));
        QVERIFY(process.waitForFinished(60000));
        // An exit code means something only after a normal exit, so the status is compared first.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
};

TOLVEX_CORE_TEST_MAIN(TestAppSmoke)
#include "tst_app_smoke.moc"
