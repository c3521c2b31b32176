#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>

// Runs the crash-saver tool and kills it with SIGKILL part-way, for the crash trials.
namespace CrashRunner {

inline QString program()
{
    const QFileInfo app(qEnvironmentVariable("TOLVEX_APP_BINARY"));
    return app.dir().filePath(QStringLiteral("tolvex-crash-saver"));
}

// Runs the tool until it has reported `reportsBeforeKill` lines after the database line (-1:
// kills it at once), waits `delayUs` more so the kill lands anywhere within a write, kills it and
// returns everything it wrote.
inline QByteArray runAndKill(const QStringList &arguments, int reportsBeforeKill, int delayUs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program(), arguments);
    if (!process.waitForStarted(10000))
        return {};
    QByteArray output;
    while (reportsBeforeKill >= 0 && output.count('\n') <= reportsBeforeKill
        && process.state() == QProcess::Running) {
        process.waitForReadyRead(10000);
        output += process.readAllStandardOutput();
    }
    QThread::usleep(delayUs);
    process.kill();
    process.waitForFinished(10000);
    output += process.readAllStandardOutput();
    return output;
}

} // namespace CrashRunner
