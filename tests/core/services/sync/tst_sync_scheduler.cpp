/*
 * Drives a SyncScheduler through hours, retries and midnights in fake time and checks when it
 * starts a sync cycle and which counters it stores. Before a test, init installs a fake platform,
 * a ScriptedSync and a token; start then writes optional stored counters and initializes the
 * scheduler, and advance moves the fake timers. Cycles reach ScriptedSync, which counts them and
 * answers from its script, so a test reads the effect from the call count, the scheduler's getters
 * and the fake preferences. The script, clock, random offset and token have to be in place before
 * the time step that uses them.
 */
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/recording_notice_presenter.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include "core/errors/error_handler.h"
#include "core/network/api_client.h"
#include "core/services/sync/sync_scheduler.h"
#include "core/services/sync/sync_service.h"

#include <QTest>
#include <QTimeZone>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A sync service whose cycles answer from a script (success when it runs out); a held cycle
// waits until released.
class ScriptedSync final : public SyncService
{
    Q_OBJECT
public:
    // The base class gets a null pointer because the override below answers cycles without
    // touching any queue.
    ScriptedSync()
        : SyncService(nullptr)
    { }

    // Counts the call, optionally waits, then answers with the next scripted result. An empty
    // script means success, so a test lists just the failures it wants and later cycles recover
    // without further setup.
    QCoro::Task<SyncResult> syncBidirectional() override
    {
        // Counted before the wait below, so a held cycle already shows in calls while it is still
        // running.
        ++calls;
        if (hold)
            co_await qCoro(this, &ScriptedSync::released);
        if (script.isEmpty())
            co_return SyncResult::succeeded(u"Sync completed successfully."_s);
        // Each result is used once: with three failures scripted, the fourth cycle finds the list
        // empty and succeeds.
        const SyncResult next = script.takeFirst();
        co_return next;
    }

    QList<SyncResult> script;
    int calls = 0;
    // Read when a cycle begins. A cycle that is already waiting goes on through released(), not by
    // clearing this flag.
    bool hold = false;

signals:
    // Emitted by a test to resume a held cycle; it has to come after the cycle has begun waiting,
    // since a signal sent earlier is not remembered.
    void released();
};

SyncResult failed(const QString &message)
{
    return SyncResult::failure(message);
}

} // namespace

// The scheduler's hours, midnights, retries and counters on fake time: nothing here waits.
class TestSyncScheduler : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<ScriptedSync> _sync;
    // Built by start() rather than init(), so a test can first prepare the clock, the random
    // offset, the script or the token.
    std::unique_ptr<SyncScheduler> _scheduler;
    TestSupport::RecordingNoticePresenter _notices;

    // Begins a scheduler run as if earlier counters were on file. Zero means "write nothing", not
    // "store zero": a second start() without arguments therefore picks up whatever the previous
    // run left in the preferences.
    void start(int storedSeconds = 0, int storedFailures = 0)
    {
        if (storedSeconds)
            _platform->preferences.setInt(SyncScheduler::kActiveElapsedKey, storedSeconds);
        if (storedFailures)
            _platform->preferences.setInt(SyncScheduler::kConsecutiveFailuresKey, storedFailures);
        _scheduler = std::make_unique<SyncScheduler>();
        // The stored counters must be in the preferences before this call, which is where the
        // scheduler takes them up.
        runSync(_scheduler->initialize());
    }

    void advance(std::chrono::milliseconds by) { _platform->timers.advance(by); }
    // Dereferences the optional directly, so the key must already have been written.
    qint64 pref(const QString &key) { return *_platform->preferences.getInt(key); }

private slots:
    // Runs before each test and each data row, so counts and preferences start afresh every time.
    // The token matters: without one the scheduler skips its cycles.
    void init()
    {
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _sync = std::make_unique<ScriptedSync>();
        ApiClient::instance().setToken(u"token"_s);
        ErrorHandler::setPresenter(&_notices);
        _notices.clear();
    }

    void cleanup()
    {
        // The scheduler goes first and the platform last, so the scheduler's timers and
        // preferences still exist while it is being destroyed. The presenter is detached because
        // ErrorHandler would otherwise keep a pointer into this object.
        _scheduler.reset();
        _sync.reset();
        ErrorHandler::setPresenter(nullptr);
        ApiClient::instance().clearToken();
        _platform.reset();
    }

    // Each row reaches the threshold of 3600 s with one more second: 3599 stored plus 1 is exactly
    // the hour, while 4000 stored is already past it and still waits for the first tick.
    void anHourInTheForegroundStartsOneCycle_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("before"); // seconds that start nothing
        QTest::newRow("from nothing") << 0 << 3599;
        QTest::newRow("restart with 3599 stored") << 3599 << 0;
        QTest::newRow("restart past the hour") << 4000 << 0;
    }

    void anHourInTheForegroundStartsOneCycle()
    {
        QFETCH(int, stored);
        QFETCH(int, before);
        start(stored);
        advance(std::chrono::seconds(before));
        QCOMPARE(_sync->calls, 0);
        advance(1s);
        QCOMPARE(_sync->calls, 1);
        // The count restarts from zero instead of keeping the surplus: the row with 4000 stored
        // also needs another full 3600 s, as the steps of 3599 s and 1 s below show.
        QCOMPARE(_scheduler->activeElapsedSeconds(), 0);
        QCOMPARE(pref(SyncScheduler::kActiveElapsedKey), 0);
        advance(3599s);
        QCOMPARE(_sync->calls, 1);
        advance(1s);
        QCOMPARE(_sync->calls, 2);
    }

    void backgroundTimeIsNotCounted()
    {
        start();
        advance(1000s);
        _platform->appLifecycle.setForeground(false);
        QVERIFY(!_scheduler->isInForeground());
        // Going to the background writes the count at once, without waiting for the periodic save.
        QCOMPARE(pref(SyncScheduler::kActiveElapsedKey), 1000);
        advance(5000s);
        QCOMPARE(_scheduler->activeElapsedSeconds(), 1000);
        _platform->appLifecycle.setForeground(true);
        // The 5000 s in the background add nothing: 1000 + 2599 = 3599 stays below the hour, and
        // the next second completes it.
        advance(2599s);
        QCOMPARE(_sync->calls, 0);
        advance(1s);
        QCOMPARE(_sync->calls, 1);
    }

    void withoutATokenTheCountWaitsForASignIn()
    {
        ApiClient::instance().clearToken();
        start(3599);
        TestSupport::LogCapture log;
        advance(3s);
        QCOMPARE(_sync->calls, 0);
        // A due trigger without a token is tried again on each tick: at 3600, 3601 and 3602 s,
        // hence three log lines. The count is kept, so the first tick after sign-in starts the
        // cycle.
        QCOMPARE(
            log.linesStartingWith(u"SyncScheduler: Not authenticated. Skipping sync trigger."_s)
                .size(),
            3);
        QCOMPARE(_scheduler->activeElapsedSeconds(), 3602);
        ApiClient::instance().setToken(u"token"_s);
        advance(1s);
        QCOMPARE(_sync->calls, 1);
    }

    void failuresRetryTwiceThenWaitForTheNextHour()
    {
        const QString offline = ApiClient::cannotConnectMessage();
        // Three failures cover the hourly cycle and its two retries; the fourth cycle finds the
        // script empty and succeeds.
        _sync->script = { failed(offline), failed(offline), failed(offline) };
        start(3599);
        advance(1s);
        QCOMPARE(_scheduler->consecutiveFailures(), 1);
        QVERIFY(_scheduler->isRetryArmed());
        QCOMPARE(pref(SyncScheduler::kConsecutiveFailuresKey), 1);
        // A retry comes 300 s after the failure: 299 s start nothing, one more second does.
        advance(299s);
        QCOMPARE(_sync->calls, 1);
        advance(1s);
        QCOMPARE(_sync->calls, 2);
        QCOMPARE(_scheduler->consecutiveFailures(), 2);
        QVERIFY(_scheduler->isRetryArmed());
        advance(300s);
        QCOMPARE(_sync->calls, 3);
        QCOMPARE(_scheduler->consecutiveFailures(), 3);
        // The third failure in a row arms no further retry, so the scheduler falls back to its
        // hourly count.
        QVERIFY(!_scheduler->isRetryArmed());

        // The next cycle is the hourly one: an hour after the last cycle, and it succeeds.
        advance(3599s);
        QCOMPARE(_sync->calls, 3);
        advance(1s);
        QCOMPARE(_sync->calls, 4);
        QCOMPARE(_scheduler->consecutiveFailures(), 0);
        QCOMPARE(pref(SyncScheduler::kConsecutiveFailuresKey), 0);
        // Failures in scheduled cycles stay silent: even three in a row present no notice to the
        // user.
        QVERIFY(_notices.notices.isEmpty());
    }

    void aRetryInTheBackgroundDoesNothing()
    {
        _sync->script = { failed(u"Server error."_s) };
        start(3599);
        advance(1s);
        QVERIFY(_scheduler->isRetryArmed());
        _platform->appLifecycle.setForeground(false);
        // The retry timer does fire here, but in the background it starts no cycle and is not
        // armed again.
        advance(300s);
        QCOMPARE(_sync->calls, 1);
        QVERIFY(!_scheduler->isRetryArmed());
    }

    // Each row begins with one stored failure, so a reset to 0 differs from both "unchanged" (1)
    // and "counted" (2). The upper-case row shows that the text is recognized inside a longer
    // message and regardless of case.
    void authenticationFailuresResetWithoutRetry_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("retry");
        QTest::newRow("session expired") << SyncService::kSessionExpiredMessage << 0 << false;
        QTest::newRow("unauthenticated") << u"Unauthenticated."_s << 0 << false;
        QTest::newRow("logged in") << SyncService::kNotSignedInMessage << 0 << false;
        QTest::newRow("unauthorized") << u"HTTP 401: UNAUTHORIZED"_s << 0 << false;
        QTest::newRow("busy counts as a failure")
            << SyncService::kAlreadyRunningMessage << 2 << true;
    }

    void authenticationFailuresResetWithoutRetry()
    {
        QFETCH(QString, message);
        QFETCH(int, failures);
        QFETCH(bool, retry);
        _sync->script = { failed(message) };
        start(3599, 1);
        advance(1s);
        QCOMPARE(_scheduler->consecutiveFailures(), failures);
        QCOMPARE(_scheduler->isRetryArmed(), retry);
        QCOMPARE(pref(SyncScheduler::kConsecutiveFailuresKey), failures);
        // The hour's count restarts after any of these outcomes, whether or not the failure was
        // counted.
        QCOMPARE(_scheduler->activeElapsedSeconds(), 0);
    }

    void midnightTargetsTheNextDayWithTheOffset_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now"); // local time of the zone
        QTest::addColumn<int>("offset");
        QTest::addColumn<QDateTime>("target");
        QTest::addColumn<qint64>("waitSeconds");
        // Builds times in the row's own zone, because the expected waits depend on that zone's
        // clock changes.
        const auto at = [](const QByteArray &zone, int y, int mo, int d, int h, int mi, int s = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(zone));
        };
        // 22:00 to 00:02 is 2 h 2 min, or 7320 s; the offset of 120 s is added to the next
        // midnight.
        QTest::newRow("after midnight")
            << QByteArray("Europe/Berlin") << at("Europe/Berlin", 2026, 3, 14, 22, 0) << 120
            << at("Europe/Berlin", 2026, 3, 15, 0, 2) << qint64(7320);
        QTest::newRow("before midnight")
            << QByteArray("Europe/Berlin") << at("Europe/Berlin", 2026, 3, 14, 23, 0) << -600
            << at("Europe/Berlin", 2026, 3, 14, 23, 50) << qint64(3000);
        // Clocks go from 23:59:59 to 01:00 on 8 September 2024: that day starts at 01:00.
        QTest::newRow("midnight skipped by daylight saving")
            << QByteArray("America/Santiago") << at("America/Santiago", 2024, 9, 7, 23, 0) << 0
            << at("America/Santiago", 2024, 9, 8, 1, 0) << qint64(3600);
        // Clocks go back from 00:00 to 23:00 on 6 April 2025: three real hours from 22:00.
        QTest::newRow("an hour repeated before midnight")
            << QByteArray("America/Santiago") << at("America/Santiago", 2025, 4, 5, 22, 0) << 0
            << at("America/Santiago", 2025, 4, 6, 0, 0) << qint64(3 * 3600);
        // At 23:55 an offset of -600 s gives 23:50, five minutes ago. The timer is then set to 10
        // s, while the reported target stays 23:50.
        QTest::newRow("target already past")
            << QByteArray("Europe/Berlin") << at("Europe/Berlin", 2026, 3, 14, 23, 55) << -600
            << at("Europe/Berlin", 2026, 3, 14, 23, 50) << qint64(10);
    }

    void midnightTargetsTheNextDayWithTheOffset()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(int, offset);
        QFETCH(QDateTime, target);
        QFETCH(qint64, waitSeconds);
        if (!QTimeZone::isTimeZoneIdAvailable(zone))
            QSKIP("time zone data is not installed");
        _platform->clock.set(now);
        // The fake random source hands this out as the offset; it must be set before start(),
        // which schedules the midnight.
        _platform->random.next = offset;
        TestSupport::LogCapture log;
        start();
        QCOMPARE(*_scheduler->midnightTarget(), target);
        const TestSupport::FakeTimer *midnight = _platform->timers.find(u"midnight"_s);
        QCOMPARE(midnight->interval(), std::chrono::milliseconds(waitSeconds * 1000));
        const QStringList lines
            = log.linesStartingWith(u"SyncScheduler: Scheduled midnight sync at "_s);
        QCOMPARE(lines.size(), 1);
        // The logged minutes come from the target, not the timer: 7320 s reads as 122 minutes, and
        // the target already past gives -300 / 60 = -5 although the timer waits 10 s.
        QVERIFY2(lines.first().endsWith(u"(in %1 minutes)"_s.arg(now.secsTo(target) / 60)),
            qPrintable(lines.first()));
    }

    void midnightRunsACycleAndArmsTheNext()
    {
        const QTimeZone berlin("Europe/Berlin");
        _platform->clock.set(QDateTime(QDate(2026, 3, 14), QTime(23, 55), berlin));
        _platform->random.next = -600;
        start();
        // Fires after 10 s, before midnight: the next target is the same midnight, new offset.
        _platform->random.next = 300;
        advance(10s);
        QCOMPARE(_sync->calls, 1);
        QCOMPARE(*_scheduler->midnightTarget(), QDateTime(QDate(2026, 3, 15), QTime(0, 5), berlin));
        // This stretch is under ten minutes, too short for the hourly count to reach 3600 s, so
        // the second call can come just from the midnight timer.
        advance(std::chrono::seconds(_platform->clock.now().secsTo(*_scheduler->midnightTarget())));
        QCOMPARE(_sync->calls, 2);
        QCOMPARE(*_scheduler->midnightTarget(), QDateTime(QDate(2026, 3, 16), QTime(0, 5), berlin));

        // In the background the window passes without a cycle, and the next one is armed.
        _platform->appLifecycle.setForeground(false);
        advance(std::chrono::hours(24));
        QCOMPARE(_sync->calls, 2);
        QCOMPARE(*_scheduler->midnightTarget(), QDateTime(QDate(2026, 3, 17), QTime(0, 5), berlin));
    }

    void countersAreSavedEvery15SecondsAndRestored()
    {
        _sync->script = { failed(u"Server error."_s) };
        // 3590 + 10 reaches the hour, the scripted failure raises the stored 1 to 2, and the count
        // restarts at 0.
        start(3590, 1);
        advance(10s);
        QCOMPARE(_sync->calls, 1);
        // The failed cycle saved its counters at once.
        advance(4s);
        QCOMPARE(pref(SyncScheduler::kActiveElapsedKey), 0);
        // With the key removed, the value read a second later has to come from a fresh write.
        _platform->preferences.remove(SyncScheduler::kActiveElapsedKey);
        advance(1s);
        // The persist tick at 15 s wrote the count of the 5 seconds since the cycle.
        QCOMPARE(pref(SyncScheduler::kActiveElapsedKey), 5);
        QCOMPARE(pref(SyncScheduler::kConsecutiveFailuresKey), 2);

        _scheduler.reset();
        // No arguments, so the preferences stay as the previous scheduler left them and the
        // counters read below were restored from them.
        start();
        QCOMPARE(_scheduler->activeElapsedSeconds(), 5);
        QCOMPARE(_scheduler->consecutiveFailures(), 2);
    }

    void oneCycleOfTheSchedulerAtATime()
    {
        _sync->hold = true;
        start(3599);
        TestSupport::LogCapture log;
        advance(1s);
        QVERIFY(_scheduler->isSyncInProgress());
        // The second trigger returns false at once instead of queueing behind the held cycle;
        // calls stays at 1 below.
        QVERIFY(!runSync(_scheduler->triggerSync()));
        QCOMPARE(
            log.linesStartingWith(u"SyncScheduler: Sync already in progress. Skipping trigger."_s)
                .size(),
            1);
        emit _sync->released();
        // Polled, because the released cycle may need further event loop turns to finish.
        QTRY_VERIFY(!_scheduler->isSyncInProgress());
        QCOMPARE(_sync->calls, 1);

        // No sync service: nothing runs and the mark is cleared.
        _sync.reset();
        QVERIFY(!runSync(_scheduler->triggerSync()));
        QVERIFY(!_scheduler->isSyncInProgress());
    }
};

// Supplies the program's entry point. The moc output is included after it because the classes with
// Q_OBJECT are defined in this source file and not in a header.
TOLVEX_CORE_TEST_MAIN(TestSyncScheduler)
#include "tst_sync_scheduler.moc"
