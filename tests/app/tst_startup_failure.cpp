/*
 * Runs start-up against a data file it cannot use, then checks both the StartupFailure it throws
 * and the page built from it. One case writes real garbage at the database path and lets the
 * normal opener meet it. The table-driven case passes in an opener that throws a chosen engine
 * code, so a full disk can be tried without filling one. Each failure is copied out of its catch
 * block, and the page is then read through the object names of its labels and buttons. The cases
 * share process-wide database state, which cleanup() resets after each of them.
 */
#include "app/app_startup.h"
#include "app/startup_failure_page.h"
#include "core/database/connection/database_error.h"
#include "core/database/connection/database_manager.h"
#include "data/database/app_database.h"
#include "shared/components/app_button.h"
#include "shared/components/themed_label.h"
#include "support/fake_platform.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A missing label reads as an empty string instead of crashing the test, so a comparison with the
// expected text fails and prints both sides.
QString labelText(const QWidget &page, const QString &name)
{
    const auto *label = page.findChild<ThemedLabel *>(name);
    return label ? label->text() : QString();
}

// `message` is taken by value, so the coroutine holds its own copy and does not depend on the
// caller's string.
QCoro::Task<void> failWith(int code, QString message)
{
    throw DatabaseError(code, message);
    // Never reached, but it is what makes this function a coroutine. The error is therefore kept
    // in the task and thrown again where the task is awaited, not out of the call itself.
    co_return;
}

// The database step fails twice (the first attempt and its retry) with `code`.
AppStartup::DatabaseOpener failingOpener(int code, const QString &message)
{
    // Both lambdas capture copies because they run after this function has returned.
    return { [code, message](const QString &) { return failWith(code, message); },
        [code, message] { return failWith(code, message); } };
}

} // namespace

// Start-up that cannot open the data file ends on a page that names the file, says it was not
// changed and what to do, with the engine's words only as a detail.
class TestStartupFailure : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;

private slots:
    // QtTest runs this after each test function and each data row, also when a check has failed.
    // The state it resets belongs to the process and not to this object, so it would otherwise
    // reach the next case.
    void cleanup()
    {
        runSync(DatabaseManager::resetForTesting());
        AppDatabase::_resetBindingForTesting();
    }

    void damagedFileIsNamedAndLeftAlone()
    {
        const QString path = runSync(AppDatabase::getDatabasePath());
        // QFile does not create missing folders, so the parent must exist before the file is
        // opened for writing.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QByteArray garbage;
        // 27 bytes written 512 times make 13,824 bytes of plain text. An empty file would not do,
        // because SQLite opens one as a new database.
        for (int i = 0; i < 512; ++i)
            garbage += "not a database, just words ";
        {
            // The inner scope closes the file, so the bytes are flushed before start-up opens the
            // same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }

        QTemporaryDir environment;
        AppServices services;
        // The caught exception ends with its catch block, so a copy is kept. The optional stays
        // empty when run() returns normally, and the check below then reports that no failure
        // came.
        std::optional<StartupFailure> failure;
        try {
            runSync(AppStartup::run(services, environment.path()));
        } catch (const StartupFailure &error) {
            failure = error;
        }
        QVERIFY(failure);
        QCOMPARE(failure->filePath(), path);
        QCOMPARE(failure->cause(), StartupFailure::Cause::damaged);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte with what was written, so neither the first attempt nor the retry
        // may have repaired, shortened or replaced the file.
        QCOMPARE(file.readAll(), garbage);

        StartupFailurePage page(*failure);
        QCOMPARE(labelText(page, u"startupFailureFile"_s), QDir::toNativeSeparators(path));
        QVERIFY(labelText(page, u"startupFailureExplanation"_s)
                    .contains(u"The file was not changed."_s));
        QVERIFY(labelText(page, u"startupFailureAdvice"_s).contains(u"backup"_s));
        QVERIFY(!labelText(page, u"startupFailureTitle"_s).contains(u"not a database"_s));
    }

    // Codes 1544 and 14 come with different engine texts but expect the same explanation and
    // advice, since the user's remedy is the same. The texts on the page therefore have to follow
    // from the code and not from the engine's words.
    void pageSaysWhatHappened_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("advice");
        QTest::newRow("folder without write permission")
            << 1544 << u"attempt to write a readonly database"_s
            << u"The data file or its folder cannot be written. The file was not changed."_s
            << u"Make the folder and the file writable for your account, or restore the file "
               "from a backup, then open Tolvex Ivrel again."_s;
        QTest::newRow("file cannot be opened")
            << 14 << u"unable to open database file"_s
            << u"The data file or its folder cannot be written. The file was not changed."_s
            << u"Make the folder and the file writable for your account, or restore the file "
               "from a backup, then open Tolvex Ivrel again."_s;
        QTest::newRow("damaged file")
            << 11 << u"database disk image is malformed"_s
            << u"The data file is damaged or is not a Tolvex Ivrel data file, so it cannot be "
               "read. The file was not changed."_s
            << u"Restore the file from a backup, or move it to another folder to start again "
               "with an empty file, then open Tolvex Ivrel again."_s;
        QTest::newRow("disk full")
            << 13 << u"database or disk is full"_s
            << u"The disk that holds the data file is full. The file was not changed."_s
            << u"Free some space on the disk, then open Tolvex Ivrel again."_s;
    }

    void pageSaysWhatHappened()
    {
        QFETCH(int, code);
        QFETCH(QString, engineText);
        QFETCH(QString, explanation);
        QFETCH(QString, advice);

        QTemporaryDir environment;
        AppServices services;
        std::optional<StartupFailure> failure;
        try {
            // The failing opener ignores the path it is handed and puts none in its error, so the
            // path checked below has to come from start-up itself.
            runSync(AppStartup::run(services, environment.path(), failingOpener(code, engineText)));
        } catch (const StartupFailure &error) {
            failure = error;
        }
        QVERIFY(failure);
        const QString path = runSync(AppDatabase::getDatabasePath());
        QCOMPARE(failure->filePath(), path);

        StartupFailurePage page(*failure);
        // The page must be shown first: isVisible() is false for the children of a hidden window,
        // so the check after the click could not succeed.
        page.show();
        QCOMPARE(
            labelText(page, u"startupFailureTitle"_s), u"Tolvex Ivrel could not open your data"_s);
        QCOMPARE(labelText(page, u"startupFailureExplanation"_s), explanation);
        QCOMPARE(labelText(page, u"startupFailureAdvice"_s), advice);
        QCOMPARE(labelText(page, u"startupFailureFile"_s), QDir::toNativeSeparators(path));

        // The engine's words only on request.
        auto *detail = page.findChild<ThemedLabel *>(u"startupFailureDetail"_s);
        QVERIFY(detail);
        QVERIFY(!detail->isVisible());
        // The hidden label already holds the engine's text; the button only reveals it.
        QVERIFY(detail->text().contains(engineText));
        page.findChild<AppButton *>(u"startupFailureDetailsButton"_s)->click();
        QVERIFY(detail->isVisible());

        // A spy records only what is emitted after it is made, so it has to exist before the
        // click.
        QSignalSpy quit(&page, &StartupFailurePage::quitRequested);
        page.findChild<AppButton *>(u"startupFailureQuit"_s)->click();
        QCOMPARE(quit.size(), 1);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this .cpp file, and it
// has to come after the complete class.
TOLVEX_TEST_MAIN(TestStartupFailure)
#include "tst_startup_failure.moc"
