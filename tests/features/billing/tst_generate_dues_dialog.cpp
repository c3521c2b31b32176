/*
 * Tests the dues dialog by driving it as a user would, with clicks on its submit button, then
 * checks the stored bills, the notice and the loading flag. Each test starts the show task, takes
 * the open dialog from the World's window and clicks. Waiting on that task with runSync returns
 * once the dialog has closed, so a successful run is judged after it. Two tests hold the
 * repository work before the click and release it later, to look at the state in between.
 */
#include "features/billing/billing_dialog_fixture.h"
#include "support/test_main.h"

#include "features/billing/generate_dues_dialog.h"

using namespace BillingDialogFixture;

// The dues run for every active agreement: scope, notices, busy state, failures.
class TestGenerateDuesDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> _world;

private slots:
    // Runs before each test and each data row, so the bills one scope makes never count in the
    // next. Seeding comes before loading, or the models would start without the portfolio.
    void init()
    {
        _world = std::make_unique<World>();
        _world->seedPortfolio();
        _world->loadModels();
    }
    void cleanup() { _world.reset(); }

    void scopeDecidesTheMonths_data()
    {
        QTest::addColumn<int>("monthsAhead"); // -1: the default choice
        QTest::addColumn<QStringList>("periods"); // of AGR_1's rent bills
        QTest::newRow("default: March and April") << -1 << QStringList { "2026-03", "2026-04" };
        QTest::newRow("current month only") << 0 << QStringList { "2026-03" };
        QTest::newRow("three months ahead")
            << 3 << QStringList { "2026-03", "2026-04", "2026-05", "2026-06" };
    }
    void scopeDecidesTheMonths()
    {
        QFETCH(int, monthsAhead);
        QFETCH(QStringList, periods);
        auto shown = GenerateDuesDialog::show(_world->window.get(), *_world->context);
        auto *dialog = _world->open<GenerateDuesDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->scopeField()->comboBox()->currentText(),
            u"Current Month + Next Month (1 Month Ahead)"_s);
        QCOMPARE(itemTexts(dialog->scopeField()),
            (QStringList { "Current Month Only", "Current Month + Next Month (1 Month Ahead)",
                "Next 2 Months Ahead", "Next 3 Months Ahead" }));
        // The -1 row leaves the field alone and so checks what the preselected scope does.
        if (monthsAhead >= 0)
            choose(dialog->scopeField(), monthsAhead);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        runSync(std::move(shown));

        QStringList made;
        // The bills come newest period first; prepending turns them into the ascending order of
        // the expected list.
        for (const Bill &bill : _world->billing().getBillsForAgreement(u"AGR_1"_s))
            made.prepend(bill.billingPeriod);
        QCOMPARE(made, periods);
        // Two agreements are billed, so each period makes two dues: three months ahead is four
        // periods and 8 dues.
        QCOMPARE(_world->notices.lastMessage(),
            u"Successfully generated %1 upcoming rent due(s)."_s.arg(periods.size() * 2));
        QVERIFY(!_world->notices.lastIsError());
    }

    void secondRunMakesNothing()
    {
        // One month ahead is also the dialog's default scope, so each due its run would make is
        // already stored.
        runSync(_world->billing().generateUpcomingDues(1));
        auto shown = GenerateDuesDialog::show(_world->window.get(), *_world->context);
        QTest::mouseClick(_world->open<GenerateDuesDialog>()->submitButton(), Qt::LeftButton);
        runSync(std::move(shown));
        QCOMPARE(_world->notices.lastMessage(),
            u"All active agreements already have current and upcoming dues generated."_s);
    }

    void busyWhileTheRunIsPendingThenCloses()
    {
        // Keeps the run pending until release(), so the busy state can be looked at.
        _world->repos.work.hold(u"run"_s);
        auto shown = GenerateDuesDialog::show(_world->window.get(), *_world->context);
        // A QPointer turns null when the dialog is deleted, which the wait near the end relies on.
        QPointer<GenerateDuesDialog> dialog = _world->open<GenerateDuesDialog>();
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        expectSaving(dialog, true);
        QVERIFY(_world->billing().isLoading());
        // Neither Escape nor a tap outside ends it while it runs.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(dialog->isVisible());

        _world->repos.work.release();
        runSync(std::move(shown));
        QTRY_VERIFY(!dialog);
        QVERIFY(!_world->billing().isLoading());
    }

    void failureKeepsItOpenAndTheDeskLoaded()
    {
        // Set after init has loaded the models, so the failure meets the dialog's run and not the
        // first load.
        _world->repos.agreements.failOn(u"getAllAgreements"_s);
        auto shown = GenerateDuesDialog::show(_world->window.get(), *_world->context);
        auto *dialog = _world->open<GenerateDuesDialog>();
        choose(dialog->scopeField(), 3);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isSaving());
        expectSaving(dialog, false);
        QVERIFY(dialog->isVisible());
        QVERIFY(_world->notices.lastIsError());
        QCOMPARE(
            _world->notices.lastMessage(), u"An unexpected error occurred. Please try again."_s);
        QVERIFY(!_world->billing().isLoading());
        // The chosen scope survives the failure, so the user can try again without choosing it
        // anew.
        QCOMPARE(dialog->monthsAhead(), 3);

        // Idle again, a tap outside closes it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        runSync(std::move(shown));
    }

    void windowClosedMidRunShowsNothing()
    {
        _world->repos.work.hold(u"run"_s);
        auto shown = GenerateDuesDialog::show(_world->window.get(), *_world->context);
        QTest::mouseClick(_world->open<GenerateDuesDialog>()->submitButton(), Qt::LeftButton);
        // The dialog goes with its window, and the show task finishes although the run is still
        // held. The release comes after that, so the run ends with no dialog to report to: loading
        // goes off and no notice appears.
        _world->window.reset();
        runSync(std::move(shown));
        _world->repos.work.release();
        QTRY_VERIFY(!_world->billing().isLoading());
        QVERIFY(_world->notices.notices.isEmpty());
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included after it.
TOLVEX_TEST_MAIN(TestGenerateDuesDialog)
#include "tst_generate_dues_dialog.moc"
