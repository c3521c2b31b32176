/*
 * Runs the update service's download-and-install path against a local dev server and checks what
 * it leaves behind: the result message, the files in the download folder, the calls to the shell
 * launcher, the stored preferences and the requests that reached the server. Most cases build an
 * UpdateFixture, adjust the release model or add a server route, then call download(), which waits
 * for the result and collects the progress reports. A few cases call the address, text and file
 * name helpers directly, without a server. The service and the API client are shared instances, so
 * a case sets its timeouts, folder or disk probe after building its fixture. Slots ending in _data
 * supply the rows for the slot of the same name.
 */
#include "support/log_capture.h"
#include "support/request_capture.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"
#include "support/update_fixture.h"

#include "core/network/api_client.h"
#include "core/network/http_safety.h"
#include "core/services/release_file.h"
#include "core/services/update_transport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace TestSupport;
using namespace std::chrono_literals;
using Outcome = ShellLaunchResult::Outcome;

namespace {
// One progress report, with the texts kept exactly as the callback delivered them so that their
// formatting, such as "1.2MB", can be compared too.
struct ProgressStep
{
    double fraction;
    QString received;
    QString total;
};

// The final result together with the progress reports in the order they arrived, which lets a case
// check both that a download failed and how far it got.
struct Download
{
    AppUpdateResult result;
    QList<ProgressStep> steps;
};

// Runs one download to its end and returns everything it reported. The callback writes into the
// local outcome by reference, so the task has to be finished when runSync returns. A case that
// must act while data is still arriving cannot use this helper and starts the task itself.
Download download(AppUpdateService &service, const AppUpdateModel &model)
{
    Download outcome;
    const AppUpdateService::ProgressCallback record
        = [&outcome](double fraction, const QString &received, const QString &total) {
              outcome.steps.append({ fraction, received, total });
          };
    outcome.result = runSync(service.downloadAndInstall(model, record), 20000);
    return outcome;
}

QStringList filesIn(const QString &folder)
{
    // Hidden and System widen the listing to dot files and, on Unix, to broken links and special
    // files. A leftover partial file under such a name would otherwise go unseen and the checks
    // for an empty folder would pass wrongly.
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
}

// A route serving `size` bytes of the installer pattern, and the digest of exactly that body.
QString serveBytes(DevServer::Server &server, const QString &name, qsizetype size)
{
    // left() cuts the pattern when it is longer than size and leftJustified() pads it with 'x'
    // when it is shorter, so the body has exactly size bytes either way. For 999999 the pattern is
    // merely cut.
    const QByteArray body
        = DevServer::ReleaseFiles::installerBody().left(size).leftJustified(size, 'x');
    // The handler keeps its own copy of the body because it runs when the request arrives, after
    // this function has returned.
    server.addRoute(
        "GET", QStringLiteral("/files/") + name, [body](const DevServer::HttpRequest &) {
            DevServer::HttpResponse response;
            response.contentType = "application/octet-stream";
            response.body = body;
            return response;
        });
    return QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
}
} // namespace

// Each slot builds its own fixture, so routes, recorded requests and the download folder do not
// carry over from one row to the next. QVERIFY and QCOMPARE return from the slot when they fail,
// so cleanup that has to happen must come before the first check.
class TestReleaseDownload : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix the order of choice: a release id is used first, then the address in the
    // manifest, resolved or moved to the server of the base address where needed.
    void downloadAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("releaseId");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        // The base carries a path, /api/v1, which tells the two kinds of address apart: the
        // release endpoint is built below that path, while relative files are resolved from the
        // root of the server.
        const QString pub = QStringLiteral("https://u.example/api/v1");
        QTest::newRow("the release id wins over an address")
            << pub << "rel-1"
            << "https://cdn.example/x.exe"
            << "https://u.example/api/v1/releases/rel-1/download";
        // The blank becomes %20, each slash %2F and the question mark %3F. The dots may stay,
        // because without a real slash they cannot climb out of /releases/, and the encoded
        // question mark cannot start a query.
        QTest::newRow("the id is one encoded path segment")
            << pub << "a b/../c?x"
            << ""
            << "https://u.example/api/v1/releases/a%20b%2F..%2Fc%3Fx/download";
        QTest::newRow("relative below the server root") << pub << ""
                                                        << "files/setup.exe"
                                                        << "https://u.example/files/setup.exe";
        QTest::newRow("relative with a slash") << pub << ""
                                               << "/files/setup.exe"
                                               << "https://u.example/files/setup.exe";
        // The final slash must neither produce a double slash nor keep /api/v1 in the result.
        QTest::newRow("a base ending in a slash") << "https://u.example/api/v1/"
                                                  << ""
                                                  << "files/a.exe"
                                                  << "https://u.example/files/a.exe";
        QTest::newRow("loopback address, public base: moved, query dropped")
            << pub << ""
            << "http://127.0.0.1:8080/files/a.exe?sig=1#x"
            << "https://u.example/files/a.exe";
        QTest::newRow("localhost address, public base: moved")
            << pub << ""
            << "http://localhost:8080/files/a.exe"
            << "https://u.example/files/a.exe";
        // With the server itself on this machine the address is taken as it stands. The host name
        // and the port differ from those of the base, and neither is rewritten.
        QTest::newRow("loopback address, loopback base: kept")
            << "http://127.0.0.1:9000/api/v1"
            << ""
            << "http://localhost:8080/files/a.exe"
            << "http://localhost:8080/files/a.exe";
        // Guards against recognising the local machine by the start of the host name: this host
        // begins with "localhost" but is an ordinary remote name, so the address is not moved.
        QTest::newRow("localhost.example.com is not this machine")
            << pub << ""
            << "http://localhost.example.com/a.exe"
            << "http://localhost.example.com/a.exe";
        // The same rule applied to the base: it counts as public, so the localhost address is
        // moved onto it and loses its port 1.
        QTest::newRow("a base on localhost.example.com is not on this machine either")
            << "https://localhost.example.com/api/v1"
            << ""
            << "http://localhost:1/a.exe"
            << "https://localhost.example.com/a.exe";
        // The query may hold the signature that the file host asks for, so dropping it here, as is
        // done for moved addresses, would break the download.
        QTest::newRow("a public address is kept with its query")
            << pub << ""
            << "https://cdn.example/a.exe?sig=abc"
            << "https://cdn.example/a.exe?sig=abc";
        // With neither an id nor an address the result is an empty string, not the bare server
        // root.
        QTest::newRow("none named") << pub << ""
                                    << ""
                                    << "";
    }
    void downloadAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, releaseId);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        AppUpdateModel model;
        model.releaseId = releaseId;
        model.downloadUrl = url;
        QCOMPARE(UpdateTransport::downloadAddress(base, model), expected);
    }

    // Plain http is accepted only for the local machine, in its three spellings; elsewhere the
    // scheme has to be https.
    void onlyHttpsLeavesThisMachine_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://u.example/a" << true;
        QTest::newRow("http elsewhere") << "http://u.example/a" << false;
        QTest::newRow("http localhost") << "http://localhost:8080/a" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1/a" << true;
        // QUrl reports this host as ::1, without the brackets and the port, so the comparison has
        // to be made with the bare form.
        QTest::newRow("http ::1") << "http://[::1]:80/a" << true;
        QTest::newRow("http localhost.example.com") << "http://localhost.example.com/a" << false;
        QTest::newRow("ftp") << "ftp://u.example/a" << false;
        // The https scheme alone is not enough, because without a host there is no server to
        // contact.
        QTest::newRow("no host") << "https:///a" << false;
    }
    void onlyHttpsLeavesThisMachine()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(HttpSafety::mayContact(QUrl(url)), allowed);
    }

    void addressesInTextLoseTheirQueries()
    {
        // Two addresses in one text show that the replacement does not stop at the first. The
        // blank after e=1 ends the first address, so the words behind it survive. In the second,
        // the closing full stop follows #frag without a gap and is removed along with the
        // fragment.
        QCOMPARE(UpdateTransport::withoutQueries(
                     QStringLiteral("Error transferring https://cdn.example/a.exe?X-Sig=abc&e=1 - "
                                    "server replied: Not Found; see http://h/x#frag.")),
            QStringLiteral("Error transferring https://cdn.example/a.exe - server replied: Not "
                           "Found; see http://h/x"));
    }

    // A name is built as real_estate_v, the version name, _b, the version code and the extension.
    // Version names are filtered character by character, while an extension that is not accepted
    // refuses the release as a whole.
    void safeFileNames_data()
    {
        QTest::addColumn<QString>("versionName");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected"); // empty: refused
        // An empty extension falls back to exe.
        QTest::newRow("plain") << "2.4.1"
                               << ""
                               << "real_estate_v2.4.1_b7.exe";
        QTest::newRow("msi") << "2.4.1"
                             << "msi"
                             << "real_estate_v2.4.1_b7.msi";
        QTest::newRow("zip") << "2.4.1"
                             << "zip"
                             << "real_estate_v2.4.1_b7.zip";
        // Only the two slashes of ../../evil are removed, which leaves four dots in front of evil.
        // Without a separator they are plain characters of the file name and no longer lead to a
        // parent folder.
        QTest::newRow("separators dropped") << "../../evil"
                                            << "exe"
                                            << "real_estate_v....evil_b7.exe";
        // The blank, the slash, the accented letter and the backslash go, so what remains of the
        // version is 2.0betax.
        QTest::newRow("blanks and letters outside ASCII dropped") << "2.0 beta/\u00e9\\x"
                                                                  << "exe"
                                                                  << "real_estate_v2.0betax_b7.exe";
        QTest::newRow("an apk is refused") << "2.4.1"
                                           << "apk"
                                           << "";
        // The extension is not trimmed down to exe: anything beyond an accepted extension refuses
        // the release.
        QTest::newRow("an extension with more in it is refused") << "2.4.1"
                                                                 << "exe;rm"
                                                                 << "";
        QTest::newRow("a linux package is refused") << "2.4.1"
                                                    << "tar.gz"
                                                    << "";
    }
    void safeFileNames()
    {
        QFETCH(QString, versionName);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        AppUpdateModel model;
        model.versionName = versionName;
        model.versionCode = 7;
        model.fileExtension = extension;
        // A refusal is an empty optional, which value_or turns into the empty string that the
        // refused rows expect.
        QCOMPARE(ReleaseFile::fileNameOf(model).value_or(QString()), expected);
        if (!expected.isEmpty()) {
            // Accepted names must also land directly in the folder. The comparison uses the path
            // returned by prepareFolder, not dir.path(), since the two may be spelled differently,
            // for instance when the temporary path runs through a link.
            QTemporaryDir dir;
            const QString folder = ReleaseFile::prepareFolder(dir.path());
            QCOMPARE(QFileInfo(ReleaseFile::pathInside(folder, expected)).absolutePath(), folder);
        }
    }

    void aVerifiedReleaseIsStreamedSavedLaunchedAndRecorded()
    {
        UpdateFixture fixture;
        // The clock is pinned so that the recorded installation time can be compared exactly
        // further down.
        fixture.platform.clock.set(QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
        // A session token is present during the download so that the last check can show it was
        // not sent along. It is cleared before any check runs, because a failed check leaves the
        // slot at once and the token would stay in the shared client for later cases.
        ApiClient::instance().setToken(QStringLiteral("secret-session-token"));
        RequestCapture capture(*fixture.server);
        const Download outcome = download(AppUpdateService::instance(), fixture.model());
        ApiClient::instance().clearToken();

        // The expected path is the resolved one, since the temporary folder may itself be reached
        // through a link and the service reports the real location. Version 1.1.0 with code 5
        // gives the name real_estate_v1.1.0_b5.exe.
        const QString path = QDir(fixture.folder.path()).canonicalPath()
            + QStringLiteral("/real_estate_v1.1.0_b5.exe");
        QVERIFY2(outcome.result.success, qPrintable(outcome.result.message));
        QCOMPARE(outcome.result.message,
            QStringLiteral("Update v1.1.0 installer launched. Please close this app to complete "
                           "file replacement."));
        QCOMPARE(outcome.result.filePath.value_or(QString()), path);
        QCOMPARE(fixture.platform.shellLauncher.opened, QStringList({ path }));
        QFile saved(path);
#ifdef Q_OS_UNIX
        // On Unix the saved installer must not be readable by the group or by others.
        QVERIFY(!(saved.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
#endif
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == DevServer::ReleaseFiles::installerBody());

        // Streamed in pieces, each reported.
        QVERIFY(outcome.steps.size() > 2);
        // The fraction may repeat but must never go back, and it has to finish at exactly 1.0. The
        // total stays the same from the first report on, because the server announces the length.
        double last = 0;
        for (const ProgressStep &step : outcome.steps) {
            QVERIFY(step.fraction >= last);
            last = step.fraction;
            QCOMPARE(step.total, QStringLiteral("1.2MB"));
        }
        QCOMPARE(last, 1.0);
        QCOMPARE(outcome.steps.last().received, QStringLiteral("1.2MB"));

        // Launching the installer is what gets recorded: code, name and time are stored although
        // nothing here confirms that the installation was completed.
        QCOMPARE(fixture.platform.preferences.getInt(
                     QStringLiteral("real_estate_installed_version_code")),
            std::optional<qint64>(5));
        QCOMPARE(fixture.platform.preferences.getString(
                     QStringLiteral("real_estate_installed_version_name")),
            std::optional<QString>(QStringLiteral("1.1.0")));
        QCOMPARE(fixture.platform.preferences.getInt(
                     QStringLiteral("real_estate_installed_version_timestamp")),
            std::optional<qint64>(fixture.platform.clock.now().toMSecsSinceEpoch()));

        // One request is all it takes: the file is fetched through the release id, and without the
        // bearer token set above.
        QCOMPARE(capture.requests.size(), 1);
        QCOMPARE(capture.last().path, QStringLiteral("/releases/rel-5/download"));
        QVERIFY(capture.last().bearerToken().isEmpty());
    }

    // Both rows start the installer without installing anything. They differ only in whether the
    // running program can state its own build, which then outranks the version recorded at launch.
    void aLaunchThatInstalledNothing_data()
    {
        QTest::addColumn<bool>("runningBuild");
        QTest::addColumn<bool>("offeredAgain");
        QTest::newRow("the program reports its build: still offered") << true << true;
        QTest::newRow("no build of its own: the launch counts as installed") << false << false;
    }
    // The installer was started and then cancelled: the program still runs build 1.
    void aLaunchThatInstalledNothing()
    {
        QFETCH(bool, runningBuild);
        QFETCH(bool, offeredAgain);
        UpdateFixture fixture;
        fixture.platform.appInfo.runningBuild = runningBuild;
        // The first check proves that the release was on offer before the launch; without it, a
        // second check that offers nothing would say little.
        QVERIFY(runSync(AppUpdateService::instance().checkForUpdate()).updateAvailable);
        QVERIFY(download(AppUpdateService::instance(), fixture.model()).result.success);

        const AppUpdateModel again = runSync(AppUpdateService::instance().checkForUpdate());
        QCOMPARE(again.updateAvailable, offeredAgain);
        const AppVersionInfo running
            = runSync(AppUpdateService::instance().getCurrentVersionInfo());
        // When the program reports its build, the answer is that build, code 1 and name 1.0.0.
        // Otherwise the record written at launch is all there is, code 5 and name 1.1.0.
        QCOMPARE(running.versionCode, offeredAgain ? 1 : 5);
        QCOMPARE(
            running.versionName, offeredAgain ? QStringLiteral("1.0.0") : QStringLiteral("1.1.0"));
    }

    // The dev server offers a real installer from its own disk: the manifest's size and digest
    // are the file's, and the download is the file.
    void aReleaseServedFromAFileOnTheServersDisk()
    {
        // Declared before the fixture and therefore destroyed after it, so the folder outlives the
        // server that reads from it.
        QTemporaryDir disk;
        const QString path = disk.filePath(QStringLiteral("Tolvex Ivrel Setup.exe"));
        QByteArray body = DevServer::ReleaseFiles::installerBody();
        // Reversing keeps the length but changes the order of the bytes, so a server that sent its
        // built-in pattern in place of the file would be noticed by the digest and by the final
        // comparison.
        std::reverse(body.begin(), body.end());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(body) == body.size());
        // Closing writes out buffered bytes. The server must find the complete file when it works
        // out the size and digest for the manifest.
        file.close();
        DevServer::DevRelease release = testRelease();
        release.file = path;
        UpdateFixture fixture(DevServer::ReleaseCatalog { { release } });

        // The model comes from the update check and not from the fixture, so the digest used for
        // the download is the one that travelled through the manifest.
        const AppUpdateModel offered = runSync(AppUpdateService::instance().checkForUpdate());
        QVERIFY(offered.updateAvailable);
        QCOMPARE(offered.sha256,
            QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()));
        const Download outcome = download(AppUpdateService::instance(), offered);
        QVERIFY2(outcome.result.success, qPrintable(outcome.result.message));
        QFile saved(outcome.result.filePath.value_or(QString()));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == body);
    }

    // A size text with a unit is shown unchanged, while a bare number gets MB appended without a
    // blank: 80 becomes 80MB.
    void withoutALengthTheTotalIsTheManifestsSize_data()
    {
        QTest::addColumn<QString>("sizeText");
        QTest::addColumn<QString>("total");
        QTest::newRow("a size with its unit") << "34.2 MB"
                                              << "34.2 MB";
        QTest::newRow("a bare number") << "80"
                                       << "80MB";
    }
    void withoutALengthTheTotalIsTheManifestsSize()
    {
        QFETCH(QString, sizeText);
        QFETCH(QString, total);
        UpdateFixture fixture;
        AppUpdateModel model = fixture.model(QStringLiteral("installer-unsized.bin"));
        model.fileSizeFormatted = sizeText;
        const Download outcome = download(AppUpdateService::instance(), model);
        QVERIFY2(outcome.result.success, qPrintable(outcome.result.message));
        QVERIFY(!outcome.steps.isEmpty());
        // Without an announced length no share can be worked out, so the fraction stays at 0 for
        // the whole download, even in the last report. The received amount still grows to 1.2MB.
        // The size text is for display only: a release labelled 34.2 MB succeeds here with far
        // less data.
        for (const ProgressStep &step : outcome.steps) {
            QCOMPARE(step.fraction, 0.0);
            QCOMPARE(step.total, total);
        }
        QCOMPARE(outcome.steps.last().received, QStringLiteral("1.2MB"));
    }

    // The limit is inclusive: the fifth redirect is still followed and the sixth ends the
    // download.
    void followsAtMostFiveRedirects_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("success");
        QTest::newRow("five hops") << 5 << true;
        QTest::newRow("six hops") << 6 << false;
    }
    void followsAtMostFiveRedirects()
    {
        QFETCH(int, hops);
        QFETCH(bool, success);
        UpdateFixture fixture;
        const Download outcome = download(
            AppUpdateService::instance(), fixture.model(QStringLiteral("redirect/%1").arg(hops)));
        QCOMPARE(outcome.result.success, success);
        if (!success) {
            QCOMPARE(
                outcome.result.message, QStringLiteral("Download failed: More than 5 redirects."));
            // A refused redirect chain must leave neither a launch nor a partial file.
            QVERIFY(fixture.platform.shellLauncher.opened.isEmpty());
            QVERIFY(filesIn(fixture.folder.path()).isEmpty());
        }
    }

    // The first address is plain http on the local machine, which is allowed, so the refusal can
    // only come from checking the redirect target as well. Names under .invalid never resolve; the
    // exact message shows that the target was judged by its address and not by a failed
    // connection.
    void aRedirectToPlainHttpElsewhereIsRefused()
    {
        UpdateFixture fixture;
        fixture.server->addRoute(
            "GET", QStringLiteral("/files/away"), [](const DevServer::HttpRequest &) {
                DevServer::HttpResponse response;
                response.status = 302;
                response.headers.append(std::pair<QByteArray, QByteArray>(
                    "Location", "http://updates.example.invalid/setup.exe"));
                return response;
            });
        const Download outcome
            = download(AppUpdateService::instance(), fixture.model(QStringLiteral("away")));
        QCOMPARE(outcome.result.message,
            QStringLiteral("Download failed: A redirect to an address without https was refused."));
    }

    // 204 belongs to the success range but brings no file, so testing for 2xx would not be enough.
    // 206 is accepted, here with the complete installer as its body.
    void statusesOtherThan200And206Fail_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::newRow("206 partial content") << 206 << true;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("204 no content") << 204 << false;
    }
    void statusesOtherThan200And206Fail()
    {
        QFETCH(int, status);
        QFETCH(bool, success);
        UpdateFixture fixture;
        fixture.server->addRoute(
            "GET", QStringLiteral("/files/status"), [status](const DevServer::HttpRequest &) {
                DevServer::HttpResponse response;
                response.status = status;
                response.contentType = "application/octet-stream";
                // A 204 reply carries no body by definition. The 404 and 500 replies send the same
                // full installer that passes with 206, so it is the status alone that refuses
                // them.
                if (status != 204)
                    response.body = DevServer::ReleaseFiles::installerBody();
                return response;
            });
        const Download outcome
            = download(AppUpdateService::instance(), fixture.model(QStringLiteral("status")));
        QCOMPARE(outcome.result.success, success);
        if (!success) {
            QCOMPARE(outcome.result.message,
                QStringLiteral("Failed to download binary (HTTP %1).").arg(status));
            QVERIFY(!outcome.result.filePath);
            QVERIFY(filesIn(fixture.folder.path()).isEmpty());
        }
    }

    // The floor of 1000000 bytes is itself accepted. The expected texts stop at the opening
    // bracket because only the start of the message is compared. Size matters for the "bytes" rows
    // alone; the other kinds bring their own body and carry a 0.
    void smallFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString tooSmall = QStringLiteral("Downloaded package is too small or incomplete (");
        const QString stub = QStringLiteral("Server served release metadata or error stub instead "
                                            "of physical binary (");
        QTest::newRow("one byte below the floor") << "bytes" << qsizetype(999999) << tooSmall;
        QTest::newRow("at the floor") << "bytes" << qsizetype(1000000) << "";
        QTest::newRow("a web page") << "page.html" << qsizetype(0) << stub;
        QTest::newRow("a JSON error") << "json" << qsizetype(0) << stub;
        QTest::newRow("release metadata") << "manifest" << qsizetype(0) << stub;
        QTest::newRow("an empty body") << "empty" << qsizetype(0) << tooSmall;
    }
    void smallFilesAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(qsizetype, size);
        QFETCH(QString, message);
        UpdateFixture fixture;
        AppUpdateModel model;
        if (kind == "bytes") {
            model = fixture.model(QStringLiteral("sized"));
            // The digest is made to fit the shortened body, so a refusal of 999999 bytes can only
            // be due to the size.
            model.sha256 = serveBytes(*fixture.server, QStringLiteral("sized"), size);
        } else if (kind == "page.html") {
            model = fixture.model(kind);
        } else {
            // The "empty" kind matches neither branch below and leaves the body empty. These
            // models keep the digest given by the fixture, yet the expected message is about the
            // size or the content, so those findings are reported ahead of a digest mismatch.
            QByteArray body;
            if (kind == "json")
                body = R"({ "status": "error", "detail": "no binary" })";
            else if (kind == "manifest")
                body = "RELEASE-MANIFEST v1\nfile: setup.exe\n";
            fixture.server->addRoute(
                "GET", QStringLiteral("/files/small"), [body](const DevServer::HttpRequest &) {
                    DevServer::HttpResponse response;
                    response.body = body;
                    return response;
                });
            model = fixture.model(QStringLiteral("small"));
        }
        const Download outcome = download(AppUpdateService::instance(), model);
        if (message.isEmpty()) {
            QVERIFY2(outcome.result.success, qPrintable(outcome.result.message));
            return;
        }
        QVERIFY2(outcome.result.message.startsWith(message), qPrintable(outcome.result.message));
        // Deleted like a file with the wrong digest: nothing is left that could be opened later.
        QVERIFY(!outcome.result.filePath);
        QVERIFY(filesIn(fixture.folder.path()).isEmpty());
        QVERIFY(fixture.platform.shellLauncher.opened.isEmpty());
    }

    // The comparison ignores letter case and surrounding blanks. A digest of nothing but blanks
    // counts as absent, not as a mismatch.
    void theDigestDecidesWhetherTheFileIsOpened_data()
    {
        QTest::addColumn<QString>("digest"); // "none": absent
        QTest::addColumn<QString>("message"); // empty: opened
        const QString good = UpdateFixture::installerDigest();
        QTest::newRow("matching") << good << "";
        QTest::newRow("matching in capitals, with blanks") << " " + good.toUpper() + " "
                                                           << "";
        // Overwriting the first four digits keeps the length and the hexadecimal form, so the
        // value fails as a wrong digest and not as a malformed one. The real digest must not
        // itself begin with 0000.
        QTest::newRow("not matching")
            << QString(good).replace(0, 4, "0000") << AppUpdateService::digestMismatchMessage();
        QTest::newRow("absent") << "none" << AppUpdateService::missingDigestMessage();
        QTest::newRow("empty") << "  " << AppUpdateService::missingDigestMessage();
    }
    void theDigestDecidesWhetherTheFileIsOpened()
    {
        QFETCH(QString, digest);
        QFETCH(QString, message);
        UpdateFixture fixture;
        AppUpdateModel model = fixture.model();
        // A string column cannot hold an absent value, so the word "none" stands for an empty
        // optional.
        model.sha256 = digest == "none" ? std::nullopt : std::optional<QString>(digest);
        const Download outcome = download(AppUpdateService::instance(), model);
        if (message.isEmpty()) {
            QVERIFY2(outcome.result.success, qPrintable(outcome.result.message));
            QCOMPARE(fixture.platform.shellLauncher.opened.size(), 1);
            return;
        }
        QCOMPARE(outcome.result.success, false);
        QCOMPARE(outcome.result.message, message);
        QVERIFY(fixture.platform.shellLauncher.opened.isEmpty());
        QVERIFY(filesIn(fixture.folder.path()).isEmpty()); // removed, or never fetched
        // The timestamp is written only after a launch, so its absence shows that the refused file
        // was not recorded as installed.
        QVERIFY(!fixture.platform.preferences.contains(
            QStringLiteral("real_estate_installed_version_timestamp")));
        // A missing digest is known before the download begins and must stop it there. A wrong one
        // shows only once the file has been fetched, so that row does reach the server.
        if (message == AppUpdateService::missingDigestMessage())
            QCOMPARE(fixture.server->requests().size(), 0);
    }

    // The outcome travels as an int, which spares the enum a metatype of its own, and is cast back
    // in the test. Messages are compared by their start, because several go on with the path of
    // the saved file.
    void theShellsAnswerDecidesTheOutcome_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("opened") << int(Outcome::opened) << "" << true
                                << "Update v1.1.0 installer launched.";
        QTest::newRow("no application") << int(Outcome::noApplication) << "" << false
                                        << "No application found on this computer to open the "
                                           "installer. File saved to: ";
        QTest::newRow("permission denied")
            << int(Outcome::permissionDenied) << "" << false
            << "Permission denied. Windows did not allow the installer to start; run it as an "
               "administrator or ask your administrator to allow it.";
        QTest::newRow("not a program") << int(Outcome::notAProgram) << "" << false
                                       << "Windows refused to start the installer: the "
                                          "downloaded file is not a program it can run. File "
                                          "saved to: ";
        QTest::newRow("file not found") << int(Outcome::notFound) << "" << false
                                        << "The installer could not be opened: the file was not "
                                           "found. File saved to: ";
        // Only this outcome uses the detail text, which appears in brackets inside the message.
        QTest::newRow("shell error") << int(Outcome::failed) << "Windows error 1155" << false
                                     << "The installer could not be opened (Windows error 1155). "
                                        "File saved to: ";
    }
    void theShellsAnswerDecidesTheOutcome()
    {
        QFETCH(int, outcome);
        QFETCH(QString, detail);
        QFETCH(bool, success);
        QFETCH(QString, message);
        UpdateFixture fixture;
        // The launcher of the fixture answers with this result, so no real installer is started.
        fixture.platform.shellLauncher.result = { Outcome(outcome), detail };
        const Download result = download(AppUpdateService::instance(), fixture.model());
        QCOMPARE(result.result.success, success);
        QVERIFY2(result.result.message.startsWith(message), qPrintable(result.result.message));
        // The file passed its checks, so it stays on disk whatever the shell answers and the user
        // can still open it by hand. Only a successful launch is recorded as an installed version.
        QVERIFY(result.result.filePath);
        QVERIFY(QFileInfo::exists(*result.result.filePath));
        QCOMPARE(fixture.platform.preferences.contains(
                     QStringLiteral("real_estate_installed_version_timestamp")),
            success);
    }

    // A release naming its size is held to it, one naming none to the ceiling: a server sending
    // 8 GiB fills no disk. Nothing of a refused download stays.
    void downloadsAreHeldToTheSizeTheReleaseNames_data()
    {
        QTest::addColumn<qint64>("named"); // 0: none
        QTest::addColumn<bool>("announced"); // the reply says its length
        QTest::addColumn<QString>("message");
        // The named 2000000 bytes divided by 1048576 give 1.907, shown as 1.9 MB. The announced
        // length is already too large, so the download is refused before any data is taken.
        QTest::newRow("announcing more than the manifest")
            << qint64(2000000) << true
            << "Download failed: The server announced 8.0 GB for a release of 1.9 MB, so the "
               "download was refused.";
        // Without an announced length the excess shows only while data arrives, so the received
        // bytes have to be counted against the named size as they come in.
        QTest::newRow("sending more than the manifest")
            << qint64(2000000) << false
            << "Download failed: The server sent more than the 1.9 MB the release names, so the "
               "download was stopped.";
        QTest::newRow("naming no size and announcing more than the ceiling")
            << qint64(0) << true
            << "Download failed: The server announced 8.0 GB, more than the 1.0 GB this app "
               "downloads for a release that names no size, so the download was refused.";
    }
    void downloadsAreHeldToTheSizeTheReleaseNames()
    {
        QFETCH(qint64, named);
        QFETCH(bool, announced);
        QFETCH(QString, message);
        UpdateFixture fixture;
        fixture.server->addRoute(
            "GET", QStringLiteral("/files/endless"), [announced](const DevServer::HttpRequest &) {
                DevServer::HttpResponse response;
                response.contentType = "application/octet-stream";
                // The server is told a number of bytes to stream instead of being given a body, so
                // 8 GiB need not be held in memory. The LL suffix matters: 8589934592 does not fit
                // into a 32-bit int.
                response.streamBytes = 8LL * 1024 * 1024 * 1024;
                response.sendContentLength = announced;
                return response;
            });
        AppUpdateModel model = fixture.model(QStringLiteral("endless"));
        if (named > 0)
            model.fileSize = named;
        const Download outcome = download(AppUpdateService::instance(), model);
        QCOMPARE(outcome.result.message, message);
        QVERIFY(!outcome.result.filePath);
        QVERIFY(filesIn(fixture.folder.path()).isEmpty());
        QVERIFY(fixture.platform.shellLauncher.opened.isEmpty());
        // Reports end in "MB", which chopped(2) removes before the number is read. They are
        // rounded to one decimal, so up to 0.05 above the named size is tolerated: for 2000000
        // bytes the bound is 1.907 + 0.05, and a report of 2.0MB would fail.
        const double mostMegabytes = double(named) / 1048576.0;
        for (const ProgressStep &step : outcome.steps)
            QVERIFY2(step.received.chopped(2).toDouble() <= mostMegabytes + 0.05,
                qPrintable(step.received));
        // An announced length over the limit is judged from the reply's headers, so no progress
        // may have been reported.
        if (announced)
            QVERIFY(outcome.steps.isEmpty());
    }

    // The two files exercise both places where room is checked: once against the announced length
    // before writing, and again while data of unknown length comes in.
    void aFullDiskSaysSo_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("the announced length does not fit") << "installer.bin";
        QTest::newRow("the data outgrows the room") << "installer-unsized.bin";
    }
    void aFullDiskSaysSo()
    {
        QFETCH(QString, file);
        UpdateFixture fixture;
        QStringList asked;
        // Room for half a megabyte past what is kept free.
        const qint64 free = AppUpdateService::kDiskReserve + 500000;
        AppUpdateService::instance().setFreeSpaceProbe([&asked, free](const QString &folder) {
            asked << folder;
            return free;
        });
        const Download outcome = download(AppUpdateService::instance(), fixture.model(file));
        QCOMPARE(outcome.result.message,
            QStringLiteral("Download failed: The disk is too full for the update (32.5 MB free). "
                           "Free some space and try again."));
        QVERIFY(filesIn(fixture.folder.path()).isEmpty());
        QVERIFY(!asked.isEmpty());
        // The probe must be asked about the resolved folder, since that is where the file is
        // written and a link could lead to another disk.
        QCOMPARE(asked.first(), QDir(fixture.folder.path()).canonicalPath());
    }

    void aStalledDownloadFails()
    {
        UpdateFixture fixture;
        // Shortened so that the case ends quickly. The message repeats the limit in seconds, so
        // 300 ms appears as 0.3.
        AppUpdateService::instance().setStallTimeout(300ms);
        const Download outcome
            = download(AppUpdateService::instance(), fixture.model(QStringLiteral("stall.bin")));
        QCOMPARE(outcome.result.message,
            QStringLiteral("Download failed: No data received for 0.3 seconds."));
        QVERIFY(!outcome.steps.isEmpty()); // the first part did arrive
        QVERIFY(filesIn(fixture.folder.path()).isEmpty());
    }

    // Data that never stops but never amounts to anything: the no-data limit never trips.
    void aTricklingDownloadFails()
    {
        UpdateFixture fixture;
        // Requires at least 1024 bytes in each 300 ms. The data keeps coming, so it is the amount
        // that has to end the download, and the message names both numbers as 1 KB and 0.3
        // seconds.
        AppUpdateService::instance().setProgressRule(300ms, 1024);
        const Download outcome
            = download(AppUpdateService::instance(), fixture.model(QStringLiteral("trickle.bin")));
        QCOMPARE(outcome.result.message,
            QStringLiteral("Download failed: Less than 1 KB arrived in 0.3 seconds."));
        QVERIFY(!outcome.steps.isEmpty()); // it was trickling
        QVERIFY(filesIn(fixture.folder.path()).isEmpty());
        QVERIFY(fixture.platform.shellLauncher.opened.isEmpty());
    }

    // Cancelling is tried at two moments: with a partial file already on disk, and before the task
    // has been started at all.
    void aCancelledDownloadStopsAndLeavesNothing_data()
    {
        QTest::addColumn<bool>("beforeItStarts");
        QTest::newRow("while data arrives") << false;
        QTest::newRow("before the request") << true;
    }

    void aCancelledDownloadStopsAndLeavesNothing()
    {
        QFETCH(bool, beforeItStarts);
        UpdateFixture fixture;
        // The test and the running download share one object, so a cancel() made here is seen by
        // the task.
        auto cancellation = std::make_shared<DownloadCancellation>();
        int steps = 0;
        const AppUpdateService::ProgressCallback count
            = [&steps](double, const QString &, const QString &) { ++steps; };
        if (beforeItStarts)
            cancellation->cancel();
        // Started directly and not through download(), because the test has to step in between the
        // start and the end. The file stalls after its first part, which keeps the download open
        // until it is cancelled.
        auto task = AppUpdateService::instance().downloadAndInstall(
            fixture.model(QStringLiteral("stall.bin")), count, cancellation);
        if (!beforeItStarts) {
            // QTRY_VERIFY keeps the event loop running while it waits, which lets the network
            // deliver the first part. Cancelling before a report has arrived would not cover the
            // case with a partial file.
            QTRY_VERIFY(steps > 0);
            QCOMPARE(filesIn(fixture.folder.path()).size(), 1); // the partial file
            cancellation->cancel();
        }
        const AppUpdateResult result = runSync(std::move(task), 10000);
        // A cancelled download is marked by a flag of its own, so callers can tell it from a
        // failure although success is false in both.
        QVERIFY(result.cancelled);
        QVERIFY(!result.success);
        QVERIFY(!result.filePath);
        QVERIFY(filesIn(fixture.folder.path()).isEmpty());
        QVERIFY(fixture.platform.shellLauncher.opened.isEmpty());
    }

    // Each row has a reason that is known before anything is sent, so besides the message the
    // number of requests must be 0.
    void refusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("no address") << "noAddress"
                                    << "Download URL is missing from release manifest.";
        QTest::newRow("an apk")
            << "apk"
            << "The release file type \"apk\" cannot be installed on this computer.";
        QTest::newRow("plain http elsewhere")
            << "http"
            << "Download failed: The update server must be reached over https.";
        // The message goes on with details of the folder, so only its beginning is given.
        QTest::newRow("a folder that is a link") << "link"
                                                 << "Download failed: The update folder ";
    }
    void refusedBeforeAnyRequest()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        UpdateFixture fixture;
        AppUpdateModel model = fixture.model();
        QTemporaryDir other;
        if (what == "noAddress") {
            model.releaseId.clear();
        } else if (what == "apk") {
            model.fileExtension = QStringLiteral("apk");
        } else if (what == "http") {
            // The release id has to go first, since it wins over an address and the plain http
            // address would otherwise never be looked at.
            model.releaseId.clear();
            model.downloadUrl = QStringLiteral("http://updates.example.org/setup.exe");
        } else if (what == "link") {
            const QString link = other.filePath(QStringLiteral("link"));
            // The link points to the fixture's own folder, which works when it is given directly,
            // so the link itself is the only reason for the refusal.
            QVERIFY(QFile::link(fixture.folder.path(), link));
            AppUpdateService::instance().setDownloadFolder(link);
        } else if (what == "foreign") {
#ifdef Q_OS_UNIX
            const QString foreign = other.filePath(QStringLiteral("foreign"));
            QVERIFY(QDir().mkdir(foreign));
            if (::chown(QFile::encodeName(foreign).constData(), 65534, 65534) != 0)
                QSKIP("Only the superuser can hand a folder to another user.");
            AppUpdateService::instance().setDownloadFolder(foreign);
#else
            QSKIP("Folder owners are checked on Unix.");
#endif
        }
        const Download outcome = download(AppUpdateService::instance(), model);
        QVERIFY2(outcome.result.message.startsWith(message), qPrintable(outcome.result.message));
        QCOMPARE(fixture.server->requests().size(), 0);
    }

    // Two failures are provoked with a signature in the address, one answered by the server and
    // one without a connection, because their error texts come about in different ways.
    void signedLinksNeverReachTheLog()
    {
        UpdateFixture fixture;
        LogCapture log;
        AppUpdateModel missing = fixture.model(QStringLiteral("missing.bin?signature=SECRET"));
        const Download notFound = download(AppUpdateService::instance(), missing);
        AppUpdateModel refused = fixture.model();
        refused.releaseId.clear();
        // Plain http to the local machine passes the https rule, so the attempt gets as far as
        // connecting. Port 1 normally has no listener, which makes the connection fail and yields
        // a network error text that may quote the address.
        refused.downloadUrl = QStringLiteral("http://127.0.0.1:1/setup.exe?signature=SECRET");
        const Download unreachable = download(AppUpdateService::instance(), refused);

        QCOMPARE(notFound.result.message, QStringLiteral("Failed to download binary (HTTP 404)."));
        QVERIFY2(unreachable.result.message.startsWith(QLatin1String("Download failed: ")),
            qPrintable(unreachable.result.message));
        QVERIFY(!unreachable.result.message.contains(QLatin1String("SECRET")));
        // Two downloads fail but exactly one such line is expected.
        QVERIFY(log.linesStartingWith(QStringLiteral("Download error: ")).size() == 1);
        // Makes sure that the download lines were captured at all; with an empty log the search
        // for SECRET below would pass without proving anything.
        QVERIFY(!log.linesStartingWith(QStringLiteral("AppUpdateService: Downloading")).isEmpty());
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QLatin1String("SECRET")), qPrintable(line));
    }
};

TOLVEX_CORE_TEST_MAIN(TestReleaseDownload)
#include "tst_release_download.moc"
