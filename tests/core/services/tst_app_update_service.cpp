/*
 * Exercises AppUpdateService through data-driven Qt test slots, from plain version comparison,
 * through the stored version record and the update address, to the manifest request and the
 * automatic offer. Comparison tests call static functions, record tests set up a FakePlatform, and
 * network tests bind a local server to the service through an UpdateFixture. Coroutines are driven
 * to their end with runSync, so each slot reads as straight-line code and can check results,
 * stored preferences and captured requests afterwards. The prompt is replaced by a recorder whose
 * lists show what would have been offered. ApiClient is one instance shared by the whole program,
 * so a token set in a slot has to be cleared in that slot.
 */
#include "support/log_capture.h"
#include "support/request_capture.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"
#include "support/update_fixture.h"

#include "core/errors/failure.h"
#include "core/network/api_client.h"

#include <QPointer>

using namespace TestSupport;
using namespace std::chrono_literals;

namespace {
// These two keys must match the ones the service itself uses, since the tests both seed the record
// through them and read back what the service stored.
const QString codeKey = QStringLiteral("real_estate_installed_version_code");
const QString nameKey = QStringLiteral("real_estate_installed_version_name");

// Records what the automatic offer would show.
class RecordingPrompt final : public UpdatePrompt
{
public:
    // Ignores which screen is asked about; a test hides every screen at once by setting the flag
    // below to false.
    bool isShown(QObject *) const override { return shown; }
    // Finishes without waiting for a user, so an offer never blocks runSync. One entry goes into
    // each list per call, so equal positions in the three lists belong to the same offer.
    QCoro::Task<void> show(
        QObject *context, QString currentVersion, AppUpdateModel release) override
    {
        contexts << context;
        versions << currentVersion;
        codes << release.versionCode;
        co_return;
    }

    // Starts true so that tests not concerned with visibility get their offers.
    bool shown = true;
    QList<QObject *> contexts;
    QStringList versions;
    QList<int> codes;
};

// The message a failed check gives.
QString failureOf(AppUpdateService &service)
{
    // Only Failure is caught; an exception of another type leaves the helper and fails the test. A
    // check that unexpectedly succeeds gives a text that begins with none of the expected
    // messages, so the caller's comparison still fails.
    try {
        runSync(service.checkForUpdate());
    } catch (const Failure &failure) {
        return failure.message();
    }
    return QStringLiteral("<no failure>");
}
} // namespace

// Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, with
// fresh locals each time.
class TestAppUpdateService : public QObject
{
    Q_OBJECT

private slots:
    void comparesVersionNames_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // The last pieces are compared as the numbers 10 and 9; as text, "10" would sort below "9"
        // and the result would flip.
        QTest::newRow("10 above 9 in the last place") << "1.2.10"
                                                      << "1.2.9" << 1;
        QTest::newRow("and the other way") << "1.2.9"
                                           << "1.2.10" << -1;
        QTest::newRow("a letter in front is dropped") << "v2.0"
                                                      << "2" << 0;
        // Without its non-digits the last piece "0-beta1" leaves "01", which counts as 1. A suffix
        // with a digit therefore ranks above the bare version, and the next row pins the exact
        // value.
        QTest::newRow("beta1 reads as 2.0.01") << "2.0.0-beta1"
                                               << "2.0.0" << 1;
        QTest::newRow("so it equals 2.0.1") << "2.0.0-beta1"
                                            << "2.0.1" << 0;
        // The pieces are 1, an empty one and 2. Skipping the empty piece would give 1.2, which is
        // above 1.0.2, instead of a tie.
        QTest::newRow("an empty piece counts 0") << "1..2"
                                                 << "1.0.2" << 0;
        QTest::newRow("missing pieces count 0") << "1.0"
                                                << "1.0.0.0" << 0;
        QTest::newRow("numbers, not text") << "10"
                                           << "9" << 1;
        QTest::newRow("empty against zero") << ""
                                            << "0" << 0;
    }
    void comparesVersionNames()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        // Compares the exact value, so the function has to return 1, 0 or -1 and not just a number
        // of the right sign.
        QCOMPARE(AppUpdateService::compareVersionStrings(a, b), expected);
    }

    void decidesWhetherAReleaseIsNewer_data()
    {
        QTest::addColumn<int>("releaseCode");
        QTest::addColumn<QString>("releaseName");
        QTest::addColumn<int>("currentCode");
        QTest::addColumn<QString>("currentName");
        QTest::addColumn<bool>("newer");
        // Equal codes leave the decision to the names: 1.4.0 is above 1.3.9, so the release is
        // newer.
        QTest::newRow("same code, higher name") << 7 << "1.4.0" << 7 << "1.3.9" << true;
        QTest::newRow("same code, same name") << 7 << "1.4.0" << 7 << "1.4.0" << false;
        // Read as a plain number, 0 is below 7 and the release would be refused. The expected true
        // shows that a release code of 0 means "not given" and hands the decision to the names.
        QTest::newRow("no release code, higher name") << 0 << "3.0" << 7 << "2.9" << true;
        QTest::newRow("no release code, lower name") << 0 << "2.8" << 7 << "2.9" << false;
        QTest::newRow("no release code, same name") << 0 << "2.9" << 7 << "2.9" << false;
        // Two known, different codes settle it alone: 5 beats 4 although the name 1.0 is far below
        // 9.9. The next row shows the same in the other direction.
        QTest::newRow("codes decide over names") << 5 << "1.0" << 4 << "9.9" << true;
        QTest::newRow("lower code") << 3 << "9.0" << 4 << "1.0" << false;
        QTest::newRow("no running code, higher name") << 2 << "1.1" << 0 << "1.0" << true;
        // With the codes tied, a release without a name has nothing to win by, so it is not
        // offered.
        QTest::newRow("same code, no release name") << 7 << "" << 7 << "1.0" << false;
    }
    void decidesWhetherAReleaseIsNewer()
    {
        QFETCH(int, releaseCode);
        QFETCH(QString, releaseName);
        QFETCH(int, currentCode);
        QFETCH(QString, currentName);
        QFETCH(bool, newer);
        AppUpdateModel release;
        release.versionCode = releaseCode;
        release.versionName = releaseName;
        QCOMPARE(AppUpdateService::isReleaseNewer(release, currentCode, currentName), newer);
    }

    void currentVersionFollowsTheRecord_data()
    {
        QTest::addColumn<QString>("platformName");
        QTest::addColumn<QString>("platformBuild");
        // The columns run in three groups: what the platform reports and what was recorded before,
        // then the three values the service should return, then the record as it should stand
        // afterwards.
        QTest::addColumn<int>("recordedCode"); // -1: nothing recorded
        QTest::addColumn<QString>("recordedName");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("storedCode");
        QTest::addColumn<QString>("storedName");

        // 12 is above the recorded 9, so code and name both come from the platform and both
        // overwrite the record.
        QTest::newRow("a higher platform build raises the record")
            << "1.6.0"
            << "12" << 9 << "1.5.0" << 12 << "12"
            << "1.6.0" << 12 << "1.6.0";
        // Here 9 is above the platform's 7. The build text must follow the winning code and read
        // "9", not "7", and the record stays as it was.
        QTest::newRow("a recorded installer launch counts as running")
            << "1.4.0"
            << "7" << 9 << "1.5.0" << 9 << "9"
            << "1.5.0" << 9 << "1.5.0";
        // The platform's name fills the gap in the answer only; the stored name is expected to
        // stay empty.
        QTest::newRow("a record without a name takes the platform's") << "1.4.0"
                                                                      << "7" << 9 << "" << 9 << "9"
                                                                      << "1.4.0" << 9 << "";
        QTest::newRow("nothing recorded: the platform's values are recorded")
            << "2.0.0"
            << "3" << -1 << "" << 3 << "3"
            << "2.0.0" << 3 << "2.0.0";
        // The defaults, code 1 and name 1.0.0, are also written to the record, not just returned.
        QTest::newRow("empty platform values become the defaults") << ""
                                                                   << "" << -1 << "" << 1 << "1"
                                                                   << "1.0.0" << 1 << "1.0.0";
        // Only the numeric code falls back to 1; the build text is passed on as "abc".
        QTest::newRow("a build that is no number counts 1") << "1.2.0"
                                                            << "abc" << -1 << "" << 1 << "abc"
                                                            << "1.2.0" << 1 << "1.2.0";
        // Neither side has a positive code, so the names decide and the recorded 1.9.0 beats
        // 1.2.0. The code 0 is returned but not stored, which is why the stored code reads back as
        // -1.
        QTest::newRow("only a higher recorded name") << "1.2.0"
                                                     << "0" << -1 << "1.9.0" << 0 << "0"
                                                     << "1.9.0" << -1 << "1.9.0";
    }
    void currentVersionFollowsTheRecord()
    {
        QFETCH(QString, platformName);
        QFETCH(QString, platformBuild);
        QFETCH(int, recordedCode);
        QFETCH(QString, recordedName);
        QFETCH(int, code);
        QFETCH(QString, build);
        QFETCH(QString, name);
        QFETCH(int, storedCode);
        QFETCH(QString, storedName);

        // The service is not handed this platform, yet its answers depend on it, so it must be
        // created before the service is asked and live until the last check.
        FakePlatform platform;
        platform.appInfo.version = platformName;
        platform.appInfo.build = platformBuild;
        // Leaves the key unset for -1, so the row tests a missing record and not a stored negative
        // number. The name is treated the same way when it is empty.
        if (recordedCode >= 0)
            platform.preferences.setInt(codeKey, recordedCode);
        if (!recordedName.isEmpty())
            platform.preferences.setString(nameKey, recordedName);

        AppUpdateService service;
        const AppVersionInfo info = runSync(service.getCurrentVersionInfo());
        QCOMPARE(info.versionCode, code);
        QCOMPARE(info.buildNumber, build);
        QCOMPARE(info.versionName, name);
        // A missing code reads back as -1, the same mark the table uses. The cast is there because
        // QCOMPARE needs both sides to have the same type.
        QCOMPARE(platform.preferences.getInt(codeKey).value_or(-1), qint64(storedCode));
        QCOMPARE(platform.preferences.getString(nameKey).value_or(QString()), storedName);
    }

    void baseAddressComesFromThePreference()
    {
        FakePlatform platform;
        AppUpdateService service;
        QCOMPARE(runSync(service.getUpdateBaseUrl()), AppUpdateService::builtInBaseUrl());
        QVERIFY(AppUpdateService::builtInBaseUrl().endsWith(QLatin1String("/api/v1")));
        // A preference of blanks counts as not set, so the built-in address must come back. The
        // same service object is asked each time, so a changed preference has to take effect
        // without a new service.
        platform.preferences.setString(
            QStringLiteral("real_estate_ota_update_base_url"), QStringLiteral("   "));
        QCOMPARE(runSync(service.getUpdateBaseUrl()), AppUpdateService::builtInBaseUrl());
        // The trailing slash has to go, because request paths such as /releases/check-update begin
        // with one and joining them would double it.
        platform.preferences.setString(QStringLiteral("real_estate_ota_update_base_url"),
            QStringLiteral("https://updates.example.org/api/v1/"));
        QCOMPARE(runSync(service.getUpdateBaseUrl()),
            QStringLiteral("https://updates.example.org/api/v1"));
    }

    void checkAsksWithTheRunningVersionAndNoToken()
    {
        AppUpdateService service;
        UpdateFixture fixture({}, service);
        // The platform says 4 and the record says 6. The higher one is the running version, so 6
        // is expected below in both version_code and build_number.
        fixture.platform.appInfo.build = QStringLiteral("4");
        fixture.platform.preferences.setInt(codeKey, 6); // an installer launch recorded 6
        // Sets a live session token so that the empty bearer token checked below proves the update
        // request leaves it out; without a token set, that check would prove nothing.
        ApiClient::instance().setToken(QStringLiteral("secret-session-token"));
        RequestCapture capture(*fixture.server);
        QString query;
        fixture.server->addRoute("GET", QStringLiteral("/releases/check-update"),
            [&query](const DevServer::HttpRequest &request) {
                // Writes to the local variable by reference, so the query can be compared once
                // runSync has returned.
                query = request.query.toString();
                return DevServer::HttpResponse::json(200, { { "update_available", false } });
            });

        const AppUpdateModel model = runSync(service.checkForUpdate());
        // Cleared before the first check, because a failing QVERIFY or QCOMPARE returns from the
        // slot at once and would leave the token in the shared client for later tests.
        ApiClient::instance().clearToken();
        QVERIFY(!model.updateAvailable);
        // The whole query is compared as one string, so the order of the parameters is fixed by
        // this test too.
        QCOMPARE(query,
            QStringLiteral("product=real-estate&platform=windows&version_code=6&build_number=6"
                           "&channel=stable"));
        QCOMPARE(capture.requests.size(), 1);
        QVERIFY(capture.last().bearerToken().isEmpty());
        QCOMPARE(capture.last().header("accept"), QByteArray("application/json"));
    }

    void checkOffersOnlyANewerCompatibleRelease_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("camel");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer windows exe") << "windows"
                                           << "exe" << 5 << false << true;
        QTest::newRow("camel-case manifest") << "windows"
                                             << "msi" << 5 << true << true;
        QTest::newRow("any platform") << ""
                                      << "zip" << 5 << false << true;
        // The empty platform fits, as the row above shows, so it is the apk extension alone that
        // makes the service turn the release down.
        QTest::newRow("an apk is not offered") << ""
                                               << "apk" << 5 << false << false;
        QTest::newRow("the server offers nothing newer") << "windows"
                                                         << "exe" << 1 << false << false;
    }
    void checkOffersOnlyANewerCompatibleRelease()
    {
        QFETCH(QString, platform);
        QFETCH(QString, extension);
        QFETCH(int, code);
        QFETCH(bool, camel);
        QFETCH(bool, offered);
        DevServer::DevRelease release = testRelease(QStringLiteral("rel-x"), code);
        release.platform = platform;
        release.fileExtension = extension;
        // Mandatory in every row, so comparing isMandatory with offered shows that the flag is
        // dropped when a release is not offered.
        release.mandatory = true;
        release.spelling = camel ? DevServer::DevRelease::Spelling::camel
                                 : DevServer::DevRelease::Spelling::snake;
        AppUpdateService service;
        UpdateFixture fixture({ { release } }, service);

        const AppUpdateModel model = runSync(service.checkForUpdate());
        QCOMPARE(model.updateAvailable, offered);
        QCOMPARE(model.isMandatory, offered);
        // A release that is turned down still has its details filled in: the apk row expects
        // updateAvailable false together with versionCode 5 and extension "apk". The row with code
        // 1 skips these checks.
        if (code > 1) {
            // Read as sent, whether offered or not.
            QCOMPARE(model.versionCode, code);
            QCOMPARE(model.versionName, QStringLiteral("1.1.0"));
            QCOMPARE(model.releaseId, QStringLiteral("rel-x"));
            QCOMPARE(model.fileExtension, extension);
            QCOMPARE(model.sha256.value_or(QString()), UpdateFixture::installerDigest());
            QCOMPARE(model.releaseNotes,
                QStringList({ QStringLiteral("Faster sync"), QStringLiteral("Clearer bills") }));
            QCOMPARE(model.fileSizeFormatted, QStringLiteral("1.2 MB"));
        }
    }

    void checkFailuresSayWhy_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        // A status failure stands on its own, without the "Could not connect" opening that the
        // other kinds carry.
        QTest::newRow("status 404") << "404"
                                    << "Server returned status 404";
        QTest::newRow("status 503") << "503"
                                    << "Server returned status 503";
        QTest::newRow("a web page instead of JSON")
            << "html"
            << "Could not connect to update server: the reply is not a JSON object";
        QTest::newRow("a flag of the wrong kind")
            << "wrongKind"
            << "Could not connect to update server: the release manifest's update flag is not a "
               "boolean";
        QTest::newRow("no answer in time")
            << "stall"
            << "Could not connect to update server: No answer within 0.2 seconds.";
        QTest::newRow("plain http to another host")
            << "insecure"
            << "Could not connect to update server: The update server must be reached over https.";
        QTest::newRow("the build's placeholder address")
            << "placeholder"
            << "Could not connect to update server: no update server is set up for this copy of "
               "the app";
        // Gives only the fixed opening, as the slot compares with startsWith and the rest of the
        // text is left open.
        QTest::newRow("nobody listening") << "closed"
                                          << "Could not connect to update server: ";
    }
    void checkFailuresSayWhy()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        AppUpdateService service;
        UpdateFixture fixture({}, service);
        // Keeps the stall row short. The "0.2 seconds" in that row's expected message is this
        // value, so the two must change together.
        service.setCheckTimeout(200ms);
        const QString path = QStringLiteral("/releases/check-update");
        // For the status rows the text in "how" is itself the number sent, turned into an int for
        // the reply.
        if (how == "404" || how == "503")
            fixture.server->respondNext(
                path, DevServer::HttpResponse::envelope(how.toInt(), false, QStringLiteral("No.")));
        else if (how == "html")
            fixture.server->injectFault(DevServer::Fault::htmlOk, path);
        else if (how == "wrongKind")
            fixture.server->respondNext(
                path, DevServer::HttpResponse::json(200, { { "updateAvailable", "yes" } }));
        else if (how == "stall")
            fixture.server->injectFault(DevServer::Fault::stall, path);
        else if (how == "insecure")
            fixture.setBaseUrl(QStringLiteral("http://localhost.example.com/api/v1"));
        else if (how == "closed")
            fixture.server->stop();
        else if (how == "placeholder")
            fixture.setBaseUrl(QStringLiteral("https://updates.tolvex-ivrel.example/api/v1"));

        // Created after the server is set up and just before the check, so that only the check's
        // own lines are counted.
        LogCapture log;
        const QString failure = failureOf(service);
        QVERIFY2(failure.startsWith(message), qPrintable(failure));
        // Each failure of this kind must be logged exactly once; logging for the plain status
        // failures is not checked.
        if (failure.startsWith(QLatin1String("Could not connect")))
            QCOMPARE(log.linesStartingWith(QStringLiteral("Error checking update: ")).size(), 1);
        // A refused address must not make the check fall back to the local server, which is still
        // running in these two rows.
        if (how == "insecure" || how == "placeholder")
            QCOMPARE(fixture.server->requests().size(), 0);
    }

    void automaticOfferShowsANonMandatoryReleaseOncePerRun()
    {
        DevServer::DevRelease release = testRelease(QStringLiteral("rel-5"), 5);
        AppUpdateService service;
        // Held by pointer so that the server and its catalogue can be replaced halfway while the
        // same service, with its memory of what was shown, lives on.
        auto fixture
            = std::make_unique<UpdateFixture>(DevServer::ReleaseCatalog { { release } }, service);
        fixture->platform.appInfo.version = QStringLiteral("1.0.3");
        RecordingPrompt prompt;
        service.setPrompt(&prompt);
        QObject screen;

        const AppUpdateModel first = runSync(service.checkAndNotifyIfAvailable(&screen));
        QVERIFY(first.updateAvailable);
        QCOMPARE(prompt.codes, QList<int>({ 5 }));
        QCOMPARE(prompt.versions, QStringList({ QStringLiteral("1.0.3") }));
        QCOMPARE(prompt.contexts.value(0), &screen);
        // Showing the offer stores its code, and this is what holds back the second call with the
        // same release.
        QCOMPARE(service.lastNotifiedVersionCode(), std::optional<int>(5));

        // The same release again: nothing shown, the manifest still given.
        QVERIFY(runSync(service.checkAndNotifyIfAvailable(&screen)).updateAvailable);
        QCOMPARE(prompt.codes.size(), 1);

        // A later release is offered again.
        fixture.reset();
        // The old fixture was reset first because assigning directly would build the new one while
        // the old still existed. Code 6 differs from the remembered 5, so it is offered.
        fixture = std::make_unique<UpdateFixture>(
            DevServer::ReleaseCatalog { { testRelease(QStringLiteral("rel-6"), 6) } }, service);
        service.setPrompt(&prompt);
        runSync(service.checkAndNotifyIfAvailable(&screen));
        QCOMPARE(prompt.codes, QList<int>({ 5, 6 }));
    }

    void automaticOfferShowsAMandatoryReleaseEveryTime()
    {
        DevServer::DevRelease release = testRelease();
        release.mandatory = true;
        AppUpdateService service;
        UpdateFixture fixture({ { release } }, service);
        RecordingPrompt prompt;
        service.setPrompt(&prompt);
        // Uses the same code as the release, 5, which would silence an optional one. Both calls
        // must still show it, giving 5 twice.
        service.setLastNotifiedVersionCode(5); // "Later" does not hold a mandatory release back
        QObject screen;
        runSync(service.checkAndNotifyIfAvailable(&screen));
        runSync(service.checkAndNotifyIfAvailable(&screen));
        QCOMPARE(prompt.codes, QList<int>({ 5, 5 }));
    }

    void automaticOfferStaysQuiet_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("put off with Later in this run") << "later";
        QTest::newRow("the check failed") << "failed";
        QTest::newRow("the screen is no longer shown") << "hidden";
        QTest::newRow("the screen is gone") << "gone";
        QTest::newRow("nothing newer") << "nothing";
    }
    void automaticOfferStaysQuiet()
    {
        QFETCH(QString, why);
        // The default test release has code 5, which is the code the "later" row marks as already
        // notified.
        DevServer::ReleaseCatalog catalog { { testRelease() } };
        if (why == "nothing")
            catalog.releases.clear();
        AppUpdateService service;
        UpdateFixture fixture(catalog, service);
        RecordingPrompt prompt;
        service.setPrompt(&prompt);
        auto screen = std::make_unique<QObject>();
        if (why == "later")
            service.setLastNotifiedVersionCode(5);
        else if (why == "failed")
            fixture.server->stop();
        else if (why == "hidden")
            prompt.shown = false;

        // A QCoro task starts running when it is called, so the check is already under way with
        // the screen's pointer before runSync waits for it. In the "gone" row the object is then
        // destroyed, and the service has to notice that before it prompts.
        auto check = service.checkAndNotifyIfAvailable(screen.get());
        if (why == "gone")
            screen.reset(); // while the check is on its way
        // Moved because a task cannot be copied.
        const AppUpdateModel model = runSync(std::move(check));
        QVERIFY(prompt.codes.isEmpty());
        // The automatic check does not throw when it fails; it gives back a model with code 0. An
        // escaping Failure would end the test here.
        if (why == "failed")
            QCOMPARE(model.versionCode, 0);
        // An offer that was never seen must not be remembered, or the release would be held back
        // once the screen is shown again.
        if (why == "hidden")
            QCOMPARE(service.lastNotifiedVersionCode(), std::nullopt);
    }
};

// The .moc include has to stay below the class, since a Q_OBJECT class declared in a .cpp file
// gets its meta-object code from there.
TOLVEX_CORE_TEST_MAIN(TestAppUpdateService)
#include "tst_app_update_service.moc"
