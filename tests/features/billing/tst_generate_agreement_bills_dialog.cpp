/*
 * Opens the real bill dialog in a simulated app, works it through clicks and typing, then checks
 * widgets, notices and stored bills. Each test gets a fresh world, opens the dialog in scheduled
 * mode or switches it to manual, and acts through the small helpers. The dialog runs as a task
 * that ends once the dialog is gone, so tests of a completed save wait for that task before
 * reading results, and the rest leave it to the cleanup. Bills put straight into the repository
 * reach the dialog only after the billing data is loaded again.
 */
#include "features/billing/billing_dialog_fixture.h"
#include "support/required_markers.h"
#include "support/test_main.h"

#include "features/billing/generate_agreement_bills_dialog.h"
#include "features/billing/widgets/billing_months_panel.h"
#include "features/billing/widgets/meter_reading_panel.h"
#include "features/billing/widgets/month_tile.h"
#include "features/billing/widgets/segmented_switch.h"
#include "shared/forms/app_date_picker.h"
#include "shared/forms/money_field.h"

#include <QCheckBox>

using namespace BillingDialogFixture;

// Bills for one agreement (AGR_1: rent 18,500.50, due day 31), on 10 March 2026.
class TestGenerateAgreementBillsDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> _world;
    // The running dialog call. Tests that wait for it move it out, which leaves an empty task
    // behind for cleanup() to find.
    QCoro::Task<void> _shown;
    // Clears itself when the dialog is destroyed, so it must not be used after a wait that ends
    // with the dialog closed.
    QPointer<GenerateAgreementBillsDialog> _dialog;

    // The task comes back while the dialog is still open, so the dialog has to be looked up in the
    // world afterwards. The helpers below rely on the pointer set here.
    GenerateAgreementBillsDialog *openDialog()
    {
        _shown = GenerateAgreementBillsDialog::show(
            _world->window.get(), *_world->context, _world->storedAgreement(u"AGR_1"_s));
        _dialog = _world->open<GenerateAgreementBillsDialog>();
        return _dialog;
    }
    // Segment 1 is manual mode and segment 0 scheduled. The month tiles, category and amount are
    // worked from manual mode.
    GenerateAgreementBillsDialog *openManual()
    {
        openDialog();
        clickOn(_dialog->modeSwitch()->segment(1));
        return _dialog;
    }
    BillingMonthsPanel *months() { return _dialog->monthsPanel(); }
    // A tap toggles: it adds an unselected month and removes a selected one, in the year the panel
    // is showing.
    void tap(int month) { clickOn(months()->tile(month)); }
    void submit() { clickOn(_dialog->submitButton()); }
    // Reads the twelve tiles of the shown year in calendar order, so the result can be compared as
    // a list. Billed months of other years are not included.
    QStringList billedMonths()
    {
        QStringList billed;
        for (int month = 1; month <= 12; ++month) {
            if (months()->tile(month)->isBilled())
                billed << months()->tile(month)->text();
        }
        return billed;
    }
    // Writes to the repository alone; loadBillingData() must run before the billing service or an
    // open dialog sees the bill. The amount is 18,500.50 whatever the type.
    void seedBill(const QString &id, const QString &period, BillingType type, double paid = 0)
    {
        _world->repos.bills.bills << World::bill(
            id, _world->storedAgreement(u"AGR_1"_s), period, type, 18500.5, paid);
    }
    // Keys such as 2026-03 sort by date, so keys() comes out in month order. A second rent bill
    // for the same period replaces the first in the map, so its size counts periods and not bills.
    QMap<QString, Bill> rentBillsByPeriod()
    {
        QMap<QString, Bill> byPeriod;
        for (const Bill &bill : _world->billing().getBillsForAgreement(u"AGR_1"_s)) {
            if (bill.billingType == BillingType::rent)
                byPeriod.insert(bill.billingPeriod, bill);
        }
        return byPeriod;
    }

private slots:
    // Qt Test runs this before every test function and again for each data row, so no bills or
    // notices carry over. The portfolio is seeded first because the models are loaded from it.
    void init()
    {
        _world = std::make_unique<World>();
        _world->seedPortfolio();
        _world->loadModels();
    }
    // Destroying the world takes the window and any open dialog with it, which lets a pending task
    // finish. Waiting before the reset would hang on a dialog nobody closes. An empty task counts
    // as ready, so tests that already waited return early.
    void cleanup()
    {
        _world.reset();
        if (_shown.isReady())
            return;
        runSync(std::move(_shown));
    }

    void opensWithItsStartingValues()
    {
        openDialog();
        QCOMPARE(_dialog->mode(), GenerateAgreementBillsDialog::Mode::scheduled);
        QVERIFY(_dialog->scopeField()->isVisible());
        QVERIFY(!months()->isVisible());
        QCOMPARE(_dialog->scopeField()->comboBox()->currentText(),
            u"Current Month + Next Month (1 Month Ahead)"_s);
        QCOMPARE(_dialog->submitButton()->text(), u"Generate Scheduled Dues"_s);

        clickOn(_dialog->modeSwitch()->segment(1));
        QCOMPARE(_dialog->mode(), GenerateAgreementBillsDialog::Mode::manual);
        QCOMPARE(_dialog->categoryField()->comboBox()->currentText(), u"Rent"_s);
        QCOMPARE(_dialog->categoryField()->items().size(), 11);
        // The rent keeps its cents.
        QCOMPARE(_dialog->amountField()->text(), u"18500.50"_s);
        QCOMPARE(_dialog->amountField()->label(), u"Amount (Per Month)"_s);
        QVERIFY(!_dialog->meterToggle()->isChecked());
        QVERIFY(!_dialog->meterPanel()->isVisible());
        // The month of the test's current date, 10 March 2026, is selected from the start; later
        // tests count on March being there before their first tap.
        QCOMPARE(months()->selectedPeriods(), QStringList { u"2026-03"_s });
        QCOMPARE(months()->shownYear(), 2026);
        // Due day 31 in the month after March: the last of April.
        QCOMPARE(_dialog->dueDate(), QDate(2026, 4, 30));
        QCOMPARE(_dialog->dueNote()->text(), u"Due in next month on 30 Apr 2026."_s);
        QCOMPARE(months()->summaryText(), u"1 month(s) selected: Mar 2026 • Total: ₹ 18,500.50"_s);
        QCOMPARE(_dialog->submitButton()->text(), u"Create Bill"_s);
    }

    void quickChipsAndYearsKeepOtherYears()
    {
        openManual();
        clickOn(months()->remainingMonthsChip());
        QCOMPARE(months()->selectedCount(), 10); // March to December
        QVERIFY(!months()->tile(2)->isSelectedMonth());
        QVERIFY(months()->tile(3)->isSelectedMonth());

        // Changing the year only changes which tiles are shown. The ten months of 2026 stay
        // selected while 2027 shows none.
        clickOn(months()->nextYearButton());
        QCOMPARE(months()->shownYear(), 2027);
        QVERIFY(!months()->tile(3)->isSelectedMonth());
        clickOn(months()->remainingMonthsChip());
        QCOMPARE(months()->selectedCount(), 22); // any other year: all twelve
        clickOn(months()->clearYearChip());
        QCOMPARE(months()->selectedCount(), 10);

        clickOn(months()->previousYearButton());
        clickOn(months()->previousYearButton());
        QCOMPARE(months()->shownYear(), 2025);
        // All twelve months of 2025 join the ten of 2026, even though 2025 is in the past. Tapping
        // December then takes one away, leaving 21.
        clickOn(months()->remainingMonthsChip());
        QCOMPARE(months()->selectedCount(), 22);
        tap(12);
        QCOMPARE(months()->selectedCount(), 21);
        // The range runs from the earliest to the latest month and ignores gaps: December 2025 and
        // January and February 2026 are not selected. The total is 21 × 18,500.50 = 388,510.50,
        // with Indian digit grouping.
        QCOMPARE(months()->summaryText(),
            u"21 month(s) selected: 21 months (Jan 2025 – Dec 2026) • Total: ₹ 3,88,510.50"_s);
        QCOMPARE(_dialog->submitButton()->text(), u"Create 21 Bills"_s);

        // Clearing works on the shown year only, so reaching zero takes one clear in 2025 and
        // another in 2026.
        clickOn(months()->clearYearChip());
        clickOn(months()->nextYearButton());
        clickOn(months()->clearYearChip());
        QCOMPARE(months()->selectedCount(), 0);
        QCOMPARE(months()->summaryText(), u"Please select at least one month to generate bills."_s);
        QVERIFY(!_dialog->submitButton()->isEnabled());
        // The button is disabled here, so the click must do nothing at all, not even raise a
        // notice.
        submit();
        QVERIFY(_world->notices.notices.isEmpty());
        // Scheduled mode needs no month.
        clickOn(_dialog->modeSwitch()->segment(0));
        QVERIFY(_dialog->submitButton()->isEnabled());
    }

    void dueDateFollowsTheOneTappedMonth()
    {
        openManual();
        tap(1); // January and March
        QCOMPARE(_dialog->dueDate(), QDate(2026, 4, 30)); // two periods: left alone
        // With several periods only the day of the date field counts. It is 30, from 30 April, and
        // not the agreement's 31; for January's bill it is cut to the last day of February.
        QCOMPARE(_dialog->dueNote()->text(),
            u"Bills will be due on Day 30 of the next month (e.g. for Jan bill, due on 28 Feb "
            "2026)."_s);
        tap(3); // only January is left
        QCOMPARE(_dialog->dueDate(), QDate(2026, 2, 28));
        QCOMPARE(_dialog->dueNote()->text(), u"Due in next month on 28 Feb 2026."_s);
        // Going from one month to twelve keeps 28 February in the field, so the shared day is now
        // 28 for every bill.
        clickOn(months()->allMonthsChip());
        QCOMPARE(_dialog->dueDate(), QDate(2026, 2, 28));
        QCOMPARE(_dialog->dueNote()->text(),
            u"Bills will be due on Day 28 of the next month (e.g. for Jan bill, due on 28 Feb "
            "2026)."_s);
        QCOMPARE(_dialog->submitButton()->text(), u"Create 12 Bills"_s);
    }

    void billedMarksFollowTheCategoryAndTheBills()
    {
        // Three bills, of which the rent view may mark just one: the second has another category,
        // and the third is rent but belongs to another agreement.
        seedBill(u"BILL_FEB"_s, u"2026-02"_s, BillingType::rent);
        seedBill(u"BILL_EL"_s, u"2026-05"_s, BillingType::electricity);
        _world->repos.bills.bills << World::bill(u"BILL_OTHER"_s,
            _world->storedAgreement(u"AGR_2"_s), u"2026-07"_s, BillingType::rent, 100);
        runSync(_world->billing().loadBillingData());
        openManual();
        QCOMPARE(billedMonths(), QStringList { u"Feb"_s });
        choose(_dialog->categoryField(), QVariant::fromValue(BillingType::electricity));
        QCOMPARE(billedMonths(), QStringList { u"May"_s });
        // A bill made elsewhere shows up as soon as the bills reload.
        seedBill(u"BILL_EL2"_s, u"2026-06"_s, BillingType::electricity);
        // The dialog is already open at this point, so the marks have to follow the reload without
        // a change of category.
        runSync(_world->billing().loadBillingData());
        QCOMPARE(billedMonths(), (QStringList { u"May"_s, u"Jun"_s }));
        // A billed month can be chosen like any other.
        tap(5);
        QVERIFY(months()->tile(5)->isSelectedMonth() && months()->tile(5)->isBilled());
    }

    void categoryDrivesTheMeter()
    {
        openManual();
        auto *meter = _dialog->meterPanel();
        choose(_dialog->categoryField(), QVariant::fromValue(BillingType::electricity));
        QVERIFY(_dialog->meterToggle()->isChecked() && meter->isVisible());
        QCOMPARE(meter->rateField()->text(), u"8.50"_s);
        QCOMPARE(meter->title(), u"Electricity Meter Reading Range"_s);
        QCOMPARE(meter->iconName(), u"bolt"_s);
        QCOMPARE(_dialog->amountField()->label(), u"Calculated Total (₹)"_s);
        // No reading is entered yet, so the calculation is 0 units × 8.50.
        QCOMPARE(_dialog->amountField()->text(), u"0.00"_s);
        typeInto(meter->currentField(), u"120"_s);
        QCOMPARE(_dialog->amountField()->text(), u"1020.00"_s);
        QCOMPARE(meter->consumptionLine(),
            u"Consumed: 120.0 units @ ₹8.50/unit  ➔  Range: 0.0 to 120.0"_s);

        // Changing category swaps the rate but keeps the readings, so the amount follows at once:
        // 120 units × 45.00 = 5,400.00.
        choose(_dialog->categoryField(), QVariant::fromValue(BillingType::gas));
        QCOMPARE(meter->rateField()->text(), u"45.00"_s);
        QCOMPARE(meter->iconName(), u"local_fire_department"_s);
        QCOMPARE(_dialog->amountField()->text(), u"5400.00"_s);
        typeInto(meter->previousField(), u"150"_s);
        // Previous 150 is above current 120, so consumption stops at 0 rather than going negative,
        // and the fixed charge is all that remains: 0 × 45.00 + 75 = 75.00.
        typeInto(meter->fixedChargeField(), u"75"_s);
        QCOMPARE(_dialog->amountField()->text(), u"75.00"_s); // current below previous: 0 units

        choose(_dialog->categoryField(), QVariant::fromValue(BillingType::maintenance));
        QVERIFY(!_dialog->meterToggle()->isChecked() && !meter->isVisible());
        // Hiding the meter leaves the last calculated amount in the field as an ordinary editable
        // value.
        QCOMPARE(_dialog->amountField()->text(), u"75.00"_s);
        QCOMPARE(_dialog->amountField()->label(), u"Amount (Per Month)"_s);
        // Switched on by hand for another category: a gauge, and the calculation at once.
        _dialog->meterToggle()->click();
        QCOMPARE(meter->iconName(), u"speed"_s);
        QCOMPARE(meter->title(), u"Maintenance Meter Reading Range"_s);
        QCOMPARE(_dialog->amountField()->text(), u"75.00"_s);
        _dialog->meterToggle()->click();
        typeInto(_dialog->amountField(), u"640"_s);
        // Going back to rent overwrites the typed 640 with the agreement's rent.
        choose(_dialog->categoryField(), QVariant::fromValue(BillingType::rent));
        QCOMPARE(_dialog->amountField()->text(), u"18500.50"_s);
    }

    // Errors show in two places. Text that is missing, unreadable or negative is reported on the
    // field, while zero is a valid number there and is refused by a notice instead. The field
    // message starts with the current label, which depends on the meter.
    void amountChecks_data()
    {
        QTest::addColumn<bool>("meter");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("fieldError");
        QTest::addColumn<QString>("notice");
        QTest::newRow("empty") << false << QString() << u"Amount (Per Month) is required"_s
                               << QString();
        QTest::newRow("empty, meter on")
            << true << QString() << u"Calculated Total (₹) is required"_s << QString();
        QTest::newRow("not a number")
            << false << u"12a"_s << u"Please enter a valid number"_s << QString();
        QTest::newRow("negative") << false << u"-5"_s << u"Amount (Per Month) cannot be negative"_s
                                  << QString();
        QTest::newRow("zero") << false << u"0"_s << QString()
                              << u"Bill amount must be greater than zero."_s;
    }
    void amountChecks()
    {
        QFETCH(bool, meter);
        QFETCH(QString, amount);
        QFETCH(QString, fieldError);
        QFETCH(QString, notice);
        openManual();
        // The meter goes on before the amount is typed, because switching it on recalculates the
        // field and would replace the text under test.
        if (meter)
            _dialog->meterToggle()->click();
        typeInto(_dialog->amountField(), amount);
        submit();
        QCOMPARE(_dialog->amountField()->errorText(), fieldError);
        QCOMPARE(_world->notices.lastMessage(), notice);
        QVERIFY(!_dialog->isSaving());
        // Every row must be stopped before the repository is asked to save.
        QCOMPARE(_world->repos.bills.callCount(u"saveBills"_s), 0);
    }

    void manualBillsAreWrittenWithWhatWasEntered()
    {
        openManual();
        choose(_dialog->categoryField(), QVariant::fromValue(BillingType::water));
        typeInto(_dialog->meterPanel()->previousField(), u"1,200"_s);
        typeInto(_dialog->meterPanel()->currentField(), u"1,260.5"_s);
        typeInto(_dialog->meterPanel()->rateField(), QString()); // counts 0, stored as none
        // Typed last, since editing the readings or rate recalculates the amount. With an empty
        // rate the calculation gives 0, so the 1,500 stored below can only come from this entry.
        typeInto(_dialog->amountField(), u"1,500"_s);
        typeInto(_dialog->notesField(), u"  Tanker refill  "_s);
        tap(4);
        submit();
        runSync(std::move(_shown));
        QCOMPARE(
            _world->notices.lastMessage(), u"Successfully generated 2 bills for this agreement."_s);
        QList<Bill> water;
        // Prepending reverses the service's order, which puts March at index 0 and April at 1. The
        // type is not filtered here, so the size check also catches stray bills of another
        // category.
        for (const Bill &bill : _world->billing().getBillsForAgreement(u"AGR_1"_s))
            water.prepend(bill);
        QCOMPARE(water.size(), 2);
        for (const Bill &bill : water) {
            QCOMPARE(bill.billingType, BillingType::water);
            QCOMPARE_MONEY(bill.totalAmount, 1500.0);
            QCOMPARE(bill.meterPreviousReading, std::optional<double>(1200));
            // 1,260.5 − 1,200 = 60.5, so the thousands separators must be understood and the
            // fraction kept.
            QCOMPARE(bill.meterUnitsConsumed, std::optional<double>(60.5));
            QCOMPARE(bill.meterRatePerUnit, std::optional<double>());
            QCOMPARE(bill.notes, std::optional<QString>(u"Tanker refill"_s));
        }
        // Two periods: each falls due on the due day in the month after it.
        QCOMPARE(water.at(0).dueDate.date(), QDate(2026, 4, 30));
        // The 30th and not the 31st, although May has 31 days: the day comes from the date field,
        // which still holds 30 April.
        QCOMPARE(water.at(1).dueDate.date(), QDate(2026, 5, 30));
    }

    // With a single period the picked date is stored whole, even when it lies inside the billed
    // month; only several periods reduce it to a day number.
    void oneBillTakesThePickedDueDate()
    {
        openManual();
        pickDate(_dialog->dueDateField(), QDate(2026, 3, 25));
        QCOMPARE(_dialog->dueNote()->text(), u"Due in next month on 25 Mar 2026."_s);
        submit();
        runSync(std::move(_shown));
        QCOMPARE(
            _world->notices.lastMessage(), u"Successfully generated 1 bill for this agreement."_s);
        QCOMPARE(rentBillsByPeriod().value(u"2026-03"_s).dueDate.date(), QDate(2026, 3, 25));
    }

    void paidPeriodsAreSkippedAndCounted_data()
    {
        QTest::addColumn<int>("paidMonths"); // of March to July
        QTest::addColumn<QString>("notice");
        QTest::newRow("two of five skipped")
            << 2
            << u"Successfully generated 3 bills for this agreement (2 existing paid bill(s) skipped)."_s;
        QTest::newRow("all five paid")
            << 5 << u"Bills for the selected months are already generated and up to date."_s;
    }
    void paidPeriodsAreSkippedAndCounted()
    {
        QFETCH(int, paidMonths);
        QFETCH(QString, notice);
        // Paid bills start in March, so two of them cover 2026-03 and 2026-04. A payment of 100
        // against 18,500.50 is already enough for the period to be skipped.
        for (int i = 0; i < paidMonths; ++i)
            seedBill(u"BILL_PAID_%1"_s.arg(i), u"2026-0%1"_s.arg(3 + i), BillingType::rent, 100);
        runSync(_world->billing().loadBillingData());
        openManual();
        // March is selected already, so these four taps make five periods.
        for (int month = 4; month <= 7; ++month)
            tap(month);
        submit();
        runSync(std::move(_shown));
        QCOMPARE(_world->notices.lastMessage(), notice);
        QVERIFY(!_world->notices.lastIsError());
        // Five in both rows: 2 seeded plus 3 new, or 5 seeded and none new. Skipping everything is
        // reported as information, not as an error.
        QCOMPARE(rentBillsByPeriod().size(), 5);
    }

    void scheduledDues_data()
    {
        QTest::addColumn<bool>("alreadyMade");
        QTest::addColumn<QString>("notice");
        QTest::newRow("made") << false << u"Successfully generated 2 bill(s) for this agreement."_s;
        QTest::newRow("up to date")
            << true << u"Dues for this agreement are already up to date for the selected period."_s;
    }
    void scheduledDues()
    {
        QFETCH(bool, alreadyMade);
        QFETCH(QString, notice);
        // Generating the same dues up front, one month ahead, leaves the dialog nothing to add, so
        // both rows must end with just March and April.
        if (alreadyMade)
            runSync(
                _world->billing().generateDuesForAgreement(_world->storedAgreement(u"AGR_1"_s), 1));
        openDialog();
        submit();
        runSync(std::move(_shown));
        QCOMPARE(_world->notices.lastMessage(), notice);
        QCOMPARE(rentBillsByPeriod().keys(), (QStringList { u"2026-03"_s, u"2026-04"_s }));
        QVERIFY(_world->billing().getBillsForAgreement(u"AGR_2"_s).isEmpty());
    }

    // The held save keeps the dialog busy for as long as the test needs. Escape must not close it
    // then, but destroying the window does.
    void busyWhileSavingAndClosedMidSave()
    {
        _world->repos.bills.hold(u"saveBills"_s);
        openManual();
        submit();
        expectSaving(_dialog, true);
        QVERIFY(_world->billing().isLoading());
        QTest::keyClick(_dialog, Qt::Key_Escape);
        QVERIFY(_dialog->isVisible());
        _world->window.reset();
        // Waited for before the save is released, which proves the dialog's task ends with its
        // window and does not hang on the pending write.
        runSync(std::move(_shown));
        _world->repos.bills.release();
        QTRY_VERIFY(!_world->billing().isLoading());
        // The save outlives the dialog: the bill is stored and loading ends, but no notice is
        // raised once the window is gone.
        QVERIFY(_world->notices.notices.isEmpty());
        QCOMPARE(rentBillsByPeriod().size(), 1);
    }

    void failedSaveKeepsEveryEntry()
    {
        _world->repos.bills.failOn(u"saveBills"_s);
        openManual();
        choose(_dialog->categoryField(), QVariant::fromValue(BillingType::parking));
        typeInto(_dialog->amountField(), u"750"_s);
        typeInto(_dialog->notesField(), u"Visitor car"_s);
        tap(6);
        submit();
        // The failure arrives through the event loop, so the test polls until saving ends. The
        // dialog stays open, and cleanup() closes it.
        QTRY_VERIFY(!_dialog->isSaving());
        expectSaving(_dialog, false);
        QVERIFY(_world->notices.lastIsError());
        // Still the typed text, not reformatted to 750.00 and not reset to the rent.
        QCOMPARE(_dialog->amountField()->text(), u"750"_s);
        QCOMPARE(_dialog->notesField()->text(), u"Visitor car"_s);
        QCOMPARE(_dialog->category(), BillingType::parking);
        QCOMPARE(months()->selectedPeriods(), (QStringList { u"2026-03"_s, u"2026-06"_s }));
        QCOMPARE(_dialog->submitButton()->text(), u"Create 2 Bills"_s);
        QVERIFY(!_world->billing().isLoading());
    }

    void everyRequiredFieldIsMarked()
    {
        GenerateAgreementBillsDialog *dialog = openDialog();
        QCOMPARE(TestSupport::unmarkedRequiredFields(dialog), QStringList());
        // Checked once per mode, because manual mode brings up fields that scheduled mode hides.
        clickOn(dialog->modeSwitch()->segment(1));
        QCOMPARE(TestSupport::unmarkedRequiredFields(dialog), QStringList());
        dialog->reject();
    }
};

// The class with Q_OBJECT lives in a .cpp, so its generated moc code is included below, after the
// full definition.
TOLVEX_TEST_MAIN(TestGenerateAgreementBillsDialog)
#include "tst_generate_agreement_bills_dialog.moc"
