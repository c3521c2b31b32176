/*
 * Drives the update dialog through offer, download, failure and finish, with a fixture that
 * supplies the server, the download folder and the platform. Tests open the dialog over a window
 * remade for each of them, reach its parts by object name, act by click or key, and check what is
 * shown and what the fixture recorded. Where the dialog comes from show(), it is found as a child
 * of the window, and the returned task is run to its end once the dialog has closed. The update
 * service is one shared instance, so the fixture is created before a test changes its settings.
 */
#include "support/log_capture.h"
#include "support/run_sync.h"
#include "support/test_main.h"
#include "support/update_fixture.h"

#include "shared/components/app_button.h"
#include "shared/components/linear_progress_bar.h"
#include "shared/components/themed_label.h"
#include "shared/dialogs/app_update_dialog.h"
#include "shared/theme/theme_controller.h"

#include <QDir>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using namespace TestSupport;
using namespace std::chrono_literals;

namespace {
// A missing label gives a text such as "<no updateTitle>" rather than a null pointer, so the
// comparison fails with the name in its message.
QString textOf(QWidget *dialog, const char *name)
{
    auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Gives null when no AppButton has the name; the tests use the result at once and so depend on the
// name being right.
AppButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<AppButton *>(QString::fromLatin1(name));
}

// A child that does not exist counts as not shown, so a negated check passes both for a hidden
// part and for one that was not built. Visibility also depends on the parents: a child of a hidden
// block is not shown.
bool shown(QWidget *dialog, const char *name)
{
    QWidget *child = dialog->findChild<QWidget *>(QString::fromLatin1(name));
    return child && child->isVisible();
}

// A body that arrives in part and then stops, with or without its length.
void serveHalting(DevServer::Server &server, const QString &name, bool withLength)
{
    // The flag is captured by value because the route's handler runs later, when a request arrives
    // and this call has long returned.
    server.addRoute(
        "GET", QStringLiteral("/files/") + name, [withLength](const DevServer::HttpRequest &) {
            DevServer::HttpResponse response;
            response.contentType = "application/octet-stream";
            response.body = DevServer::ReleaseFiles::installerBody();
            response.sendContentLength = withLength;
            // 64 * 1024 is 65536 bytes, about 0.06 MB. Rounded to one decimal that reads 0.1MB,
            // and it is about 5% of 1.2 MB, which are the figures the progress test expects.
            response.stallAfterBytes = 64 * 1024;
            return response;
        });
}
} // namespace

class TestAppUpdateDialog : public QObject
{
    Q_OBJECT

private slots:
    // The controller is shared by all tests here, so setting the transition time to zero once
    // holds for the whole run.
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }

    void init()
    {
        // A new window for each test means that findChild cannot come across a dialog left by the
        // test before.
        _window = std::make_unique<QWidget>();
        _window->resize(900, 700);
        _window->show();
        // Visibility checks and clicks need a window that is really on screen, so each test starts
        // only after it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    // Deleting the window also deletes any dialog still open as its child, which is how tests that
    // leave one open are tidied up.
    void cleanup() { _window.reset(); }

    void offerShowsTheReleaseAndItsNotes()
    {
        UpdateFixture fixture;
        AppUpdateModel model = fixture.model();
        // The notes are set before the dialog is built, because the constructor is given the model
        // as it stands then.
        model.releaseNotes = { QStringLiteral("Faster sync"), QStringLiteral("Clearer bills") };
        AppUpdateDialog dialog(_window.get(), QStringLiteral("1.0.0"), model);
        dialog.open();
        QCOMPARE(textOf(&dialog, "updateTitle"), QStringLiteral("Update Available"));
        QCOMPARE(textOf(&dialog, "updateVersionLine"),
            QStringLiteral("v1.0.0  \u2794  v1.1.0 (1.2 MB)"));
        QVERIFY(shown(&dialog, "releaseNotesHeading"));
        QCOMPARE(textOf(&dialog, "releaseNotesHeading"), QStringLiteral("What's New:"));
        // The release is optional and nothing has been started, so the badge, the error box and
        // the progress block must all stay out of sight.
        QVERIFY(!shown(&dialog, "requiredBadge"));
        QVERIFY(!shown(&dialog, "updateErrorBox"));
        QVERIFY(!shown(&dialog, "updateProgressBlock"));
        QVERIFY(button(&dialog, "updateLaterButton")->isVisible());
        QCOMPARE(button(&dialog, "updateNowButton")->text(), QStringLiteral("Update Now"));
        QVERIFY(dialog.panel()->width() <= 420);

        model.releaseNotes.clear();
        model.isMandatory = true;
        // The first dialog is still open beneath this one. Both are local objects, so they leave
        // the window before cleanup deletes it.
        AppUpdateDialog plain(_window.get(), QStringLiteral("1.0.0"), model);
        plain.open();
        // Looked up directly instead of through shown(): without notes the heading must not exist
        // at all, which is more than being hidden.
        QVERIFY(!plain.findChild<QWidget *>(QStringLiteral("releaseNotesHeading")));
        QVERIFY(shown(&plain, "requiredBadge"));
        QVERIFY(!button(&plain, "updateLaterButton")->isVisible());
    }

    void theAutomaticOfferOpensTheDialogOverTheScreen()
    {
        UpdateFixture fixture;
        // Set before the check starts, since the version line must show this installed version:
        // "v1.0.4", not the "1.0.0" other tests pass in by hand.
        fixture.platform.appInfo.version = QStringLiteral("1.0.4");
        AppUpdateService &service = AppUpdateService::instance();
        // The service opens its offer through the prompt it is given, so this has to come before
        // the check.
        service.setPrompt(&AppUpdateDialog::prompt());
        // The task is kept, not awaited: it yields its result only after the offer is answered,
        // and the answer is the click further down.
        auto offer = service.checkAndNotifyIfAvailable(_window.get());
        QTRY_VERIFY(_window->findChild<AppUpdateDialog *>());
        // A QPointer turns null when the dialog is deleted, which lets the test wait for the
        // deletion with !dialog and no dangling pointer.
        QPointer<AppUpdateDialog> dialog = _window->findChild<AppUpdateDialog *>();
        QCOMPARE(
            textOf(dialog, "updateVersionLine"), QStringLiteral("v1.0.4  \u2794  v1.1.0 (1.2 MB)"));
        button(dialog, "updateLaterButton")->click();
        // From here on this local name hides the helper shown() for the rest of the function.
        const AppUpdateModel shown = runSync(std::move(offer));
        QCOMPARE(shown.versionCode, 5);
        QTRY_VERIFY(!dialog);

        // A hidden screen is not offered anything.
        _window->hide();
        // "Later" has recorded version code 5 as already offered. Without clearing it, the missing
        // dialog below could be due to that record and would prove nothing about the hidden
        // window.
        service.setLastNotifiedVersionCode(std::nullopt);
        runSync(service.checkAndNotifyIfAvailable(_window.get()));
        QVERIFY(!_window->findChild<AppUpdateDialog *>());
    }

    void manyNotesScroll()
    {
        UpdateFixture fixture;
        AppUpdateModel model = fixture.model();
        for (int i = 0; i < 30; ++i)
            model.releaseNotes << QStringLiteral("Note %1").arg(i);
        AppUpdateDialog dialog(_window.get(), QStringLiteral("1.0.0"), model);
        dialog.open();
        auto *scroll = dialog.findChild<QScrollArea *>(QStringLiteral("releaseNotesScroll"));
        // The height settles only once the layout has run, so it is waited for. Thirty notes need
        // more than the 150 pixels the list may take.
        QTRY_COMPARE(scroll->height(), 150);
        // A maximum above zero means that part of the content lies outside the view and can be
        // scrolled to.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }

    void closingRulesOfTheOffer_data()
    {
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("optional, escape") << false << "escape" << true;
        QTest::newRow("optional, outside tap") << false << "outside" << true;
        QTest::newRow("mandatory, escape") << true << "escape" << false;
        QTest::newRow("mandatory, outside tap") << true << "outside" << false;
    }
    void closingRulesOfTheOffer()
    {
        QFETCH(bool, mandatory);
        QFETCH(QString, how);
        QFETCH(bool, closes);
        UpdateFixture fixture;
        AppUpdateModel model = fixture.model();
        model.isMandatory = mandatory;
        auto task = AppUpdateDialog::show(_window.get(), QStringLiteral("1.0.0"), model);
        // No events are processed between show() and this search, so show() must have created the
        // dialog by the time it returns.
        QPointer<AppUpdateDialog> dialog = _window->findChild<AppUpdateDialog *>();
        QVERIFY(dialog);
        // Counts how often the dialog ends. It is attached before the key or click, because an end
        // that comes at once would otherwise be missed.
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        // The dialog covers the window and its panel sits inside it, so the point (5, 5) in the
        // corner is on the dialog but outside the panel.
        if (how == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        // A dialog ends within the key or click that closes it: what follows is already known.
        QCOMPARE(finished.count(), closes ? 1 : 0);
        // Ending and deletion are two steps: finished comes at once, the object goes later, hence
        // the wait. In the cases that stay open the task is not run, as it has no answer yet.
        if (closes) {
            QTRY_VERIFY(!dialog);
            runSync(std::move(task));
        } else {
            QVERIFY(dialog->isVisible());
        }
    }

    void laterPutsTheReleaseOffForThisRun()
    {
        UpdateFixture fixture;
        auto task = AppUpdateDialog::show(_window.get(), QStringLiteral("1.0.0"), fixture.model());
        QPointer<AppUpdateDialog> dialog = _window->findChild<AppUpdateDialog *>();
        button(dialog, "updateLaterButton")->click();
        runSync(std::move(task));
        QTRY_VERIFY(!dialog);
        // "Later" leaves the version code, 5, with the service, which is what keeps the same
        // release from being offered again in this run.
        QCOMPARE(AppUpdateService::instance().lastNotifiedVersionCode(), std::optional<int>(5));
        // Putting the release off must not contact the server at all, not even to look at the
        // file.
        QVERIFY(fixture.server->requests().isEmpty());
    }

    void progressWhileTheDownloadRuns_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<QString>("text");
        // With a length the share can be worked out. Without one it stays at 0%, and the total is
        // written "1.2 MB" with a space, just as in the version line.
        QTest::newRow("with a length") << true << "5% \u2022 0.1MB / 1.2MB";
        QTest::newRow("without a length") << false << "0% \u2022 0.1MB / 1.2 MB";
    }
    void progressWhileTheDownloadRuns()
    {
        QFETCH(bool, withLength);
        QFETCH(QString, text);
        UpdateFixture fixture;
        // Shorter than the wait of 5000 ms further down, so the stall is noticed in time; it is
        // also the "1.5 seconds" in the expected error text.
        AppUpdateService::instance().setStallTimeout(1500ms);
        serveHalting(*fixture.server, QStringLiteral("halting"), withLength);
        // The name must be the one the route was added under, so that the download reaches the
        // response that halts.
        AppUpdateModel model = fixture.model(QStringLiteral("halting"));
        model.isMandatory = false;
        auto task = AppUpdateDialog::show(_window.get(), QStringLiteral("1.0.0"), model);
        QPointer<AppUpdateDialog> dialog = _window->findChild<AppUpdateDialog *>();
        // These plain pointers belong to the dialog. They hold to the end of the test because the
        // dialog stays open throughout.
        AppButton *update = button(dialog, "updateNowButton");
        auto *bar = dialog->findChild<LinearProgressBar *>(QStringLiteral("updateProgressBar"));

        // The click is handled before this call returns, and the checks after it run without
        // processing events, so the dialog has to change its state within the click.
        update->click();
        // Before the first piece: a running bar, no way out.
        QVERIFY(dialog->isDownloading());
        QVERIFY(bar->isVisible());
        QVERIFY(bar->isRunning());
        QCOMPARE(update->text(), QStringLiteral("Downloading..."));
        QVERIFY(!update->isEnabled());
        QVERIFY(!button(dialog, "updateLaterButton")->isVisible());
        QCOMPARE(textOf(dialog, "updateProgressText"), QStringLiteral("0% \u2022 0.0MB / 1.2 MB"));

        QTRY_COMPARE(textOf(dialog, "updateProgressText"), text);
        // The bar runs without a value as long as the total is unknown; once a length arrives it
        // stops running and can show a share.
        QCOMPARE(bar->isRunning(), !withLength);
        // Only Cancel (or Escape, which presses it) leaves a running download.
        QVERIFY(button(dialog, "updateCancelButton")->isVisible());
        // An outside tap closes an optional offer, and this release is optional, so it is the
        // running download that blocks the tap here.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog && dialog->isVisible() && dialog->isDownloading());

        // The stalled server: the failure shows in place and the dialog opens up again.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isDownloading(), 5000);
        QVERIFY(shown(dialog, "updateErrorBox"));
        QCOMPARE(textOf(dialog, "updateErrorText"),
            QStringLiteral("Download failed: No data received for 1.5 seconds."));
        QVERIFY(update->isEnabled());
        QCOMPARE(update->text(), QStringLiteral("Update Now"));
        QVERIFY(button(dialog, "updateLaterButton")->isVisible());
        QVERIFY(!shown(dialog, "updateProgressBlock"));
        // The download broke off, so no installer may have been opened.
        QVERIFY(fixture.platform.shellLauncher.opened.isEmpty());
    }

    void cancelStopsTheDownloadAndReturnsToTheOffer_data()
    {
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("optional, Cancel") << false << false;
        QTest::newRow("optional, Escape") << false << true;
        QTest::newRow("mandatory, Cancel") << true << false;
        QTest::newRow("mandatory, Escape") << true << true;
    }
    void cancelStopsTheDownloadAndReturnsToTheOffer()
    {
        QFETCH(bool, mandatory);
        QFETCH(bool, byEscape);
        UpdateFixture fixture;
        // A file that stops part way keeps the download running for as long as the test needs to
        // cancel it.
        AppUpdateModel model = fixture.model(QStringLiteral("stall.bin"));
        model.isMandatory = mandatory;
        auto task = AppUpdateDialog::show(_window.get(), QStringLiteral("1.0.0"), model);
        QPointer<AppUpdateDialog> dialog = _window->findChild<AppUpdateDialog *>();
        AppButton *update = button(dialog, "updateNowButton");
        AppButton *cancel = button(dialog, "updateCancelButton");
        QVERIFY(!cancel->isVisible());
        update->click();
        // Waits until some bytes have come in. The leading space matters: without it a text such
        // as "10.0MB" would also count as "0.0MB".
        QTRY_VERIFY(!textOf(dialog, "updateProgressText").contains(QLatin1String(" 0.0MB")));
        // One file in the folder proves that a partial download exists, so finding the folder
        // empty later shows that it was removed.
        QCOMPARE(QDir(fixture.folder.path()).entryList(QDir::Files).size(), 1);

        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            cancel->click();
        // Cancelling takes effect through the event loop, not within the click or key, so the end
        // of the download is waited for.
        QTRY_VERIFY(!dialog->isDownloading());
        // Back to the offer it opened with: no error, no progress, the partial file gone.
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!shown(dialog, "updateErrorBox"));
        QVERIFY(!shown(dialog, "updateProgressBlock"));
        QVERIFY(!cancel->isVisible());
        QVERIFY(update->isEnabled());
        QCOMPARE(update->text(), QStringLiteral("Update Now"));
        // The view depends on the release again: an optional one has its "Later" button back, a
        // mandatory one its badge and no "Later".
        QCOMPARE(button(dialog, "updateLaterButton")->isVisible(), !mandatory);
        QCOMPARE(shown(dialog, "requiredBadge"), mandatory);
        QVERIFY(QDir(fixture.folder.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(fixture.platform.shellLauncher.opened.isEmpty());

        // From the offer, Escape follows the offer's own rule again (at once, as above).
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        // The first Escape, if there was one, only cancelled the download; this one meets the
        // offer and so ends the dialog when the release is optional.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(finished.count(), mandatory ? 0 : 1);
        if (mandatory) {
            QVERIFY(dialog->isVisible());
            // A mandatory offer ignores Escape, so the test ends it by calling done() directly;
            // otherwise the task below would have nothing to finish on.
            dialog->done(QDialog::Rejected);
        }
        QTRY_VERIFY(!dialog);
        runSync(std::move(task));
    }

    void aPathLikeVersionNameIsShownCleaned()
    {
        UpdateFixture fixture;
        AppUpdateModel model = fixture.model();
        model.versionName = QStringLiteral("../../x");
        auto task = AppUpdateDialog::show(_window.get(), QStringLiteral("1.0.0"), model);
        QPointer<AppUpdateDialog> dialog = _window->findChild<AppUpdateDialog *>();
        // From "../../x" the dots and slashes go and "x" is left; with the "v" in front the line
        // reads "vx (" where the size begins.
        QVERIFY(textOf(dialog, "updateVersionLine").contains(QStringLiteral("\u2794  vx (")));
        QVERIFY(!textOf(dialog, "updateVersionLine").contains(QLatin1Char('/')));
        dialog->done(QDialog::Rejected);
        runSync(std::move(task));
    }

    void aFailureThenARetryThatFinishes()
    {
        UpdateFixture fixture;
        // Only the next request to this path gets the 404. The retry then reaches the normal
        // answer, which is why the same button works the second time.
        fixture.server->respondNext(QStringLiteral("/releases/rel-5/download"),
            DevServer::HttpResponse::envelope(404, false, QStringLiteral("Not found.")));
        AppUpdateModel model = fixture.model();
        model.isMandatory = true;
        auto task = AppUpdateDialog::show(_window.get(), QStringLiteral("1.0.0"), model);
        QPointer<AppUpdateDialog> dialog = _window->findChild<AppUpdateDialog *>();

        button(dialog, "updateNowButton")->click();
        // errorText() is empty until an attempt has failed, so it serves as the signal that the
        // first one is over.
        QTRY_VERIFY(dialog->errorText());
        QCOMPARE(textOf(dialog, "updateErrorText"),
            QStringLiteral("Failed to download binary (HTTP 404)."));
        // Mandatory: only "Update Now" is offered after a failure.
        QVERIFY(!button(dialog, "updateLaterButton")->isVisible());
        QVERIFY(button(dialog, "updateNowButton")->isEnabled());

        button(dialog, "updateNowButton")->click();
        QVERIFY(!shown(dialog, "updateErrorBox")); // cleared when the new attempt starts
        QTRY_VERIFY(dialog->isFinished());
        QVERIFY(!shown(dialog, "updateOfferView"));
        QCOMPARE(textOf(dialog, "finishedTitle"), QStringLiteral("Update Ready & Recorded"));
        QCOMPARE(textOf(dialog, "finishedVersionLine"),
            QStringLiteral("Version v1.1.0 recorded locally"));
        // One launch for two attempts: the failed one must not have opened anything.
        QCOMPARE(fixture.platform.shellLauncher.opened.size(), 1);

        // The finished view of a mandatory release: not by an outside tap, but by the back key.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog && dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
        runSync(std::move(task));
    }

    void aLaunchThatFailsIsShownInPlace()
    {
        UpdateFixture fixture;
        // The download itself goes through; only opening the installer fails. That reaches the
        // step after the download, which the 404 test does not.
        fixture.platform.shellLauncher.result = { ShellLaunchResult::Outcome::notFound, {} };
        AppUpdateDialog dialog(_window.get(), QStringLiteral("1.0.0"), fixture.model());
        dialog.open();
        button(&dialog, "updateNowButton")->click();
        QTRY_VERIFY(dialog.errorText());
        // A complete download is not enough: the dialog counts as finished only when the installer
        // was opened as well.
        QVERIFY(!dialog.isFinished());
        QVERIFY(textOf(&dialog, "updateErrorText")
                    .startsWith(QLatin1String("The installer could not be opened")));
        // The timestamp of the installed version must not be stored for an installer that did not
        // start, or the app would take the update as done.
        QVERIFY(!fixture.platform.preferences.contains(
            QStringLiteral("real_estate_installed_version_timestamp")));
    }

    void finishedViewActions()
    {
        UpdateFixture fixture;
        // All three ways out share one fixture, so what it records adds up over the rounds; each
        // round has to end with its dialog deleted before the next one searches for its own.
        for (const char *action : { "closeDialogButton", "exitAppButton", "outside" }) {
            auto task
                = AppUpdateDialog::show(_window.get(), QStringLiteral("1.0.0"), fixture.model());
            QPointer<AppUpdateDialog> dialog = _window->findChild<AppUpdateDialog *>();
            button(dialog, "updateNowButton")->click();
            QTRY_VERIFY(dialog->isFinished());
            // qstrcmp compares the characters; comparing the two pointers with == would not.
            if (qstrcmp(action, "outside") == 0) {
                QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            } else {
                button(dialog, action)->click();
            }
            // This button asks for the process to end and leaves the dialog open. The fixture only
            // records exit code 0, so the test goes on and closes the dialog itself.
            if (qstrcmp(action, "exitAppButton") == 0) {
                QCOMPARE(fixture.platform.processExit.codes, QList<int>({ 0 }));
                QVERIFY(dialog);
                dialog->done(QDialog::Accepted);
            }
            QTRY_VERIFY(!dialog);
            runSync(std::move(task));
        }
    }

    void aResultAfterTheDialogIsGoneIsDropped()
    {
        UpdateFixture fixture;
        AppUpdateService::instance().setStallTimeout(300ms);
        // Created with new rather than as a local, because the test deletes it in the middle of
        // the download.
        auto *dialog = new AppUpdateDialog(
            _window.get(), QStringLiteral("1.0.0"), fixture.model(QStringLiteral("stall.bin")));
        dialog->open();
        button(dialog, "updateNowButton")->click();
        // The request must have reached the server before the dialog goes, or there would be no
        // running download left to outlive it.
        QTRY_VERIFY(fixture.server->requestCount(QStringLiteral("/files/stall.bin")) == 1);
        // Starts before the deletion, so that the error line cannot slip past; with a stall time
        // of 300 ms it may follow soon.
        LogCapture log;
        delete dialog;
        // The stalled download ends later without anyone to tell.
        QTRY_VERIFY(!log.linesStartingWith(QStringLiteral("Download error: ")).isEmpty());
        // The late result must have no effect besides its log line.
        QVERIFY(fixture.platform.shellLauncher.opened.isEmpty());
    }

private:
    // Parent of every dialog in these tests, and so the last owner of those that are still open in
    // cleanup.
    std::unique_ptr<QWidget> _window;
};

TOLVEX_TEST_MAIN(TestAppUpdateDialog)
#include "tst_app_update_dialog.moc"
