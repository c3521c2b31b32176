/*
 * Runs several copies of the real program on one temporary home and follows them through their
 * error streams. App wraps one process: it starts it, gathers its output and can wait for a given
 * line, for its end, or kill it. The tests wait for the first copy to report itself as the only
 * one before they start another, since that settles which copy is the first. What a later copy
 * does is read from its exit code and from the messages on both sides.
 */
#include "support/test_main.h"

#include "app/single_instance.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// These three texts are searched for byte by byte, so they must match the program's messages
// exactly.
const QByteArray kOnlyCopy = "[SingleInstance] Running as the only copy.";
const QByteArray kHandedOver
    = "[SingleInstance] Another copy is running; asked it to come to the front.";
const QByteArray kAskedForWindow = "[SingleInstance] A later start asked for the window.";

// The real program in a home of its own, its diagnostics collected as they come.
class App
{
public:
    // Copies given the same home share these folders and so can find each other; the tests pass
    // one directory to all their copies.
    explicit App(const QTemporaryDir &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
        env.insert(u"XDG_CACHE_HOME"_s, home.filePath(u"cache"_s));
        _process.setProcessEnvironment(env);
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        // waitForReadyRead() reports on the current read channel only, so without this says()
        // would not wake for error output.
        _process.setReadChannel(QProcess::StandardError);
        // Never outlives the test, whatever happens to it.
        _process.start(
            qEnvironmentVariable("TOLVEX_APP_BINARY"), { u"--quit-after-ms"_s, u"90000"_s });
        _process.waitForStarted(30000);
    }
    // The tests declare the home before the copies, so each copy is stopped here before its folder
    // is removed.
    ~App()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(10000);
        }
    }

    // Waits for the line among what the program wrote to its error stream.
    bool says(const QByteArray &line)
    {
        // One deadline for the whole wait: output that keeps coming without the wanted line does
        // not extend it.
        const QDeadlineTimer deadline(30000);
        _collect();
        while (!_log.contains(line) && _process.state() == QProcess::Running
            && !deadline.hasExpired()) {
            // At least 1 ms, should the deadline pass right after the check above. The wait also
            // returns when the program ends, and the read that follows picks up its last words.
            _process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            _collect();
        }
        return _log.contains(line);
    }
    bool ends() { return _process.waitForFinished(30000); }
    // The program gets no chance to clean up, as in a crash. Waiting for its end keeps the next
    // start from meeting a copy that is still alive.
    void killHard()
    {
        _process.kill();
        _process.waitForFinished(10000);
    }
    QProcess &process() { return _process; }
    QByteArray log()
    {
        _collect();
        return _log;
    }

private:
    QByteArray _collect()
    {
        const QByteArray read = _process.readAllStandardError();
        // The log keeps everything read so far, so a line that arrived during an earlier wait is
        // still found by a later one.
        _log += read;
        return read;
    }

    QProcess _process;
    QByteArray _log;
};

QStringList lockFiles(const QTemporaryDir &home)
{
    QStringList found;
    // Searches the whole home and includes hidden files, as a name that starts with a dot would
    // otherwise be passed over.
    QDirIterator it(home.path(), { SingleInstance::lockFileName() }, QDir::Files | QDir::Hidden,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

// Starts of the real program on one home: the first runs, a later one brings the first's window
// forward and ends; a copy killed outright leaves its lock, which the next start takes over.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("TOLVEX_APP_BINARY"), "TOLVEX_APP_BINARY is not set");
    }

    void aSecondStartHandsOverToTheFirst()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        App first(home);
        QVERIFY2(first.says(kOnlyCopy), first.log().constData());
        QCOMPARE(lockFiles(home).size(), 1);

        App second(home);
        QVERIFY(second.ends());
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(second.log().contains(kHandedOver), second.log().constData());
        // The second copy must not have taken the role of the only copy, even for a moment.
        QVERIFY(!second.log().contains(kOnlyCopy));
        QVERIFY2(first.says(kAskedForWindow), first.log().constData());
        // Being asked for its window must not end the first copy.
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    void aCrashedCopysLockIsTakenOver()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        {
            // Killed outright inside this block, so the destructor finds it no longer running and
            // has nothing to do.
            App crashed(home);
            QVERIFY2(crashed.says(kOnlyCopy), crashed.log().constData());
            crashed.killHard();
        }
        QCOMPARE(lockFiles(home).size(), 1); // left behind

        App next(home);
        QVERIFY2(next.says(kOnlyCopy), next.log().constData());
        // A third start shows that the lock taken over works like a fresh one: this copy hands
        // over to the one before it and ends.
        App later(home);
        QVERIFY(later.ends());
        QCOMPARE(later.process().exitCode(), 0);
        QVERIFY2(later.log().contains(kHandedOver), later.log().constData());
        QVERIFY2(next.says(kAskedForWindow), next.log().constData());
    }
};

TOLVEX_TEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
