/*
 * Drives the utility bill dialog through its fields and checks the total it works out, the bill it
 * stores and the notice it gives. openFor() starts the show task and keeps it with a guarded
 * pointer to the dialog; the tests then type, submit and look at the repository. After an accepted
 * bill the task is awaited, since the dialog closes; after a refusal the dialog stays open and
 * cleanup() ends it. Tests load the models themselves, because some must first move the clock or
 * change the stored data.
 */
#include "features/billing/billing_dialog_fixture.h"
#include "support/required_markers.h"
#include "support/test_main.h"

#include "core/utils/app_date_utils.h"
#include "features/billing/record_utility_bill_dialog.h"
#include "features/billing/widgets/meter_reading_panel.h"
#include "shared/forms/money_field.h"

using namespace BillingDialogFixture;

// One utility or custom charge for one agreement and one period, on 10 March 2026 unless a test
// moves the clock.
class TestRecordUtilityBillDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> _world;
    // The pending show of the open dialog. A test that expects the dialog to close moves it into
    // runSync; otherwise cleanup() waits for it.
    QCoro::Task<void> _shown;
    // Null once the dialog is deleted, as when a test destroys the window, so it must not be used
    // after that.
    QPointer<RecordUtilityBillDialog> _dialog;

    // Without an agreement the dialog opens as from the desk. An earlier show must have finished
    // before this is called again, because its task is overwritten here.
    RecordUtilityBillDialog *openFor(std::optional<TenancyAgreement> agreement = std::nullopt)
    {
        _shown = RecordUtilityBillDialog::show(_world->window.get(), *_world->context, agreement);
        _dialog = _world->open<RecordUtilityBillDialog>();
        return _dialog;
    }
    void submit() { clickOn(_dialog->submitButton()); }
    // Reads the repository itself and not the view model's list, so it shows what was really
    // stored.
    QList<Bill> bills() { return runSync(_world->repos.bills.getAllBills()); }

private slots:
    void init()
    {
        _world = std::make_unique<World>();
        _world->seedPortfolio();
    }
    void cleanup()
    {
        // The world goes first: destroying its window ends a dialog that is still open. Waiting
        // for the task before that would never return. A task that was never started or was moved
        // from counts as ready and is skipped.
        _world.reset();
        if (!_shown.isReady())
            runSync(std::move(_shown));
    }

    void thirteenPeriodsAroundTheCurrentMonth_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // The list runs from six months back to six months ahead: for July 2026 that is January
        // 2026 to January 2027. The last day of a month, the first day and a start in the year
        // before are each covered.
        QTest::newRow("July") << QDate(2026, 7, 31) << u"January 2026"_s << u"January 2027"_s;
        QTest::newRow("December") << QDate(2026, 12, 1) << u"June 2026"_s << u"June 2027"_s;
        QTest::newRow("March") << QDate(2026, 3, 10) << u"September 2025"_s << u"September 2026"_s;
    }
    void thirteenPeriodsAroundTheCurrentMonth()
    {
        QFETCH(QDate, today);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // The clock moves before the models load and the dialog opens, so both see the same day.
        _world->platform.clock.setToday(today);
        _world->loadModels();
        openFor();
        const QStringList periods = itemTexts(_dialog->periodField());
        QCOMPARE(periods.size(), 13);
        QCOMPARE(periods.first(), first);
        QCOMPARE(periods.last(), last);
        // Six earlier months stand before it, so the current month is at index 6, and it is the
        // one preselected.
        QCOMPARE(periods.at(6), AppDateUtils::formatPeriod(AppDateUtils::toIsoPeriod(today)));
        QCOMPARE(_dialog->periodField()->comboBox()->currentText(), periods.at(6));
        // The values are ISO periods such as 2026-09 and 2026-10, which sort as text in calendar
        // order. Strictly rising also means that no month appears twice.
        for (int i = 1; i < 13; ++i)
            QVERIFY(_dialog->periodField()->items().at(i - 1).value.toString()
                < _dialog->periodField()->items().at(i).value.toString());
    }

    void fromTheDeskTheFirstActiveAgreementIsBilled()
    {
        _world->loadModels();
        openFor();
        // Newest start first; the terminated agreement is not offered.
        QCOMPARE(itemTexts(_dialog->agreementField()),
            (QStringList { u"Asha Rao • 101"_s, u"Ravi Kumar • 102"_s }));
        QCOMPARE(_dialog->agreementField()->comboBox()->currentText(), u"Asha Rao • 101"_s);
        QCOMPARE(_dialog->chargeType(), BillingType::electricity);
        QVERIFY(_dialog->meterPanel()->isVisible());
        QCOMPARE(_dialog->meterPanel()->title(), u"Meter Consumption Calculator"_s);
        QCOMPARE(_dialog->meterPanel()->previousField()->label(), u"Prev Reading"_s);
        QCOMPARE(_dialog->meterPanel()->rateField()->text(), u"8.50"_s);
        QCOMPARE(_dialog->totalField()->text(), u"0.00"_s);
        // Opened without an agreement, the dialog does not use the due day of the one it
        // preselects: AGR_1 is due on day 31, yet the date is the 10th.
        QCOMPARE(_dialog->dueDate(), QDate(2026, 4, 10));

        typeInto(_dialog->meterPanel()->previousField(), u"1200"_s);
        // The grouping comma is accepted: 1,320 less 1,200 is 120 units, and 120 x 8.50 gives
        // 1020.00.
        typeInto(_dialog->meterPanel()->currentField(), u"1,320"_s);
        QCOMPARE(_dialog->totalField()->text(), u"1020.00"_s);
        // The spaces around the text are dropped before the note is stored.
        typeInto(_dialog->notesField(), u" AC and lights "_s);
        submit();
        runSync(std::move(_shown));
        QCOMPARE(_world->notices.lastMessage(), u"Electricity bill recorded successfully."_s);
        const QList<Bill> made = bills();
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().agreementId, u"AGR_1"_s);
        QCOMPARE(made.first().billingType, BillingType::electricity);
        QCOMPARE(made.first().billingPeriod, u"2026-03"_s);
        QCOMPARE(made.first().dueDate.date(), QDate(2026, 4, 10));
        QCOMPARE_MONEY(made.first().totalAmount, 1020.0);
        QCOMPARE(made.first().meterUnitsConsumed, std::optional<double>(120));
        QCOMPARE(made.first().notes, std::optional<QString>(u"AC and lights"_s));
    }

    void periodSetsTheDueDateFromTheInitialAgreement()
    {
        _world->loadModels();
        openFor(_world->storedAgreement(u"AGR_1"_s)); // due day 31
        // The bill falls due in the month after its period, on the agreement's due day cut to the
        // length of that month: for March, day 31 becomes 30 April, and for January it becomes 28
        // February.
        QCOMPARE(_dialog->dueDate(), QDate(2026, 4, 30));
        choose(_dialog->periodField(), u"2026-01"_s);
        QCOMPARE(_dialog->dueDate(), QDate(2026, 2, 28));
        QCOMPARE(_dialog->dueDateField()->text(), u"28 Feb 2026"_s);
        // Another agreement changes who is billed but leaves the due date as it stands.
        choose(_dialog->agreementField(), u"AGR_2"_s);
        QCOMPARE(_dialog->dueDate(), QDate(2026, 2, 28));
        QCOMPARE(_dialog->selectedAgreementId(), std::optional<QString>(u"AGR_2"_s));
        // A date picked by hand is the one stored, although it is not the one worked out from the
        // period. It is picked after the period, because choosing a period sets the date again.
        pickDate(_dialog->dueDateField(), QDate(2026, 2, 15));
        typeInto(_dialog->totalField(), u"450"_s);
        submit();
        runSync(std::move(_shown));
        QCOMPARE(bills().first().agreementId, u"AGR_2"_s);
        QCOMPARE(bills().first().dueDate.date(), QDate(2026, 2, 15));
        QCOMPARE(bills().first().billingPeriod, u"2026-01"_s);
    }

    void agreementToBill_data()
    {
        QTest::addColumn<QString>("initial"); // empty: from the desk
        QTest::addColumn<bool>("noAgreements");
        QTest::addColumn<QString>("billed"); // empty: refused
        QTest::newRow("no agreement at all") << QString() << true << QString();
        // A terminated agreement is not offered from the desk, but it can be billed when the
        // dialog is opened for it.
        QTest::newRow("terminated one it was opened for") << u"AGR_OLD"_s << false << u"AGR_OLD"_s;
        QTest::newRow("opened for one the list does not hold")
            << u"AGR_GONE"_s << false << QString();
    }
    void agreementToBill()
    {
        QFETCH(QString, initial);
        QFETCH(bool, noAgreements);
        QFETCH(QString, billed);
        // Emptied before the models load, so the dialog finds nothing to offer.
        if (noAgreements)
            _world->repos.agreements.agreements.clear();
        _world->loadModels();
        std::optional<TenancyAgreement> agreement;
        // Built here but never stored, so the loaded list does not hold it. The dialog refuses it
        // and does not fall back to the first agreement it lists.
        if (initial == u"AGR_GONE"_s)
            agreement
                = World::agreement(initial, u"TNT_1"_s, u"UNIT_1"_s, 5000, 5, QDate(2026, 1, 1));
        else if (!initial.isEmpty())
            agreement = _world->storedAgreement(initial);
        openFor(agreement);
        // The agreement the dialog was opened for is added at the head of the list.
        if (initial == u"AGR_OLD"_s)
            QCOMPARE(itemTexts(_dialog->agreementField()).first(), u"Meera Nair • 103"_s);
        typeInto(_dialog->totalField(), u"300"_s);
        submit();
        if (billed.isEmpty()) {
            QCOMPARE(_world->notices.lastMessage(),
                u"Please select an active tenant tenancy agreement."_s);
            QVERIFY(_dialog->isVisible());
            // The refusal comes before anything is written. The dialog is still open when the test
            // returns, and cleanup() closes it.
            QCOMPARE(_world->repos.bills.callCount(u"saveBill"_s), 0);
            return;
        }
        runSync(std::move(_shown));
        QCOMPARE(bills().first().agreementId, billed);
    }

    void chargeTypeDrivesTheTotal()
    {
        _world->loadModels();
        openFor();
        auto *meter = _dialog->meterPanel();
        typeInto(meter->currentField(), u"10"_s);
        // With no previous reading the count starts from zero: 10 units x 8.50 is 85.00.
        QCOMPARE(_dialog->totalField()->text(), u"85.00"_s);
        choose(_dialog->chargeTypeField(), QVariant::fromValue(BillingType::gas));
        // The type brings its own rate, and the total follows at once from the reading already
        // typed: 10 x 45.00 is 450.00.
        QCOMPARE(meter->rateField()->text(), u"45.00"_s);
        QCOMPARE(_dialog->totalField()->text(), u"450.00"_s);
        // Rent: the chosen agreement's rent, cents kept; the meter hides.
        choose(_dialog->chargeTypeField(), QVariant::fromValue(BillingType::rent));
        QVERIFY(!meter->isVisible());
        QCOMPARE(_dialog->totalField()->text(), u"18500.50"_s);
        choose(_dialog->agreementField(), u"AGR_2"_s);
        // Rent is chosen again after the agreement changed, and the total is then AGR_2's rent. A
        // whole amount is shown without decimals, where AGR_1's 18500.50 kept its cents.
        choose(_dialog->chargeTypeField(), QVariant::fromValue(BillingType::rent));
        QCOMPARE(_dialog->totalField()->text(), u"12000"_s);
        // Any other type works on what the hidden fields hold.
        choose(_dialog->chargeTypeField(), QVariant::fromValue(BillingType::maintenance));
        // The reading of 10 and the gas rate of 45.00 are still in the hidden panel, so the total
        // goes back to 450.00 and does not keep the rent.
        QCOMPARE(_dialog->totalField()->text(), u"450.00"_s);
        choose(_dialog->chargeTypeField(), QVariant::fromValue(BillingType::water));
        QVERIFY(meter->isVisible());
        typeInto(meter->previousField(), u"40"_s);
        typeInto(meter->fixedChargeField(), u"99"_s);
        // From 40 down to 10 counts as no consumption and not as minus 30 units, so only the fixed
        // charge of 99 is left.
        QCOMPARE(_dialog->totalField()->text(), u"99.00"_s); // current below previous
    }

    void totalChecks_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("fieldError");
        QTest::addColumn<QString>("notice");
        // Blank and negative totals are marked on the field and give no notice. Zero passes the
        // field's own check and is refused by a notice instead, so each row expects just one of
        // the two texts.
        QTest::newRow("blank") << u" "_s << u"Total Bill Amount is required"_s << QString();
        QTest::newRow("negative") << u"-1"_s << u"Total Bill Amount cannot be negative"_s
                                  << QString();
        QTest::newRow("zero") << u"0.00"_s << QString()
                              << u"Bill amount must be greater than zero."_s;
    }
    void totalChecks()
    {
        QFETCH(QString, total);
        QFETCH(QString, fieldError);
        QFETCH(QString, notice);
        _world->loadModels();
        openFor();
        typeInto(_dialog->totalField(), total);
        submit();
        QCOMPARE(_dialog->totalField()->errorText(), fieldError);
        QCOMPARE(_world->notices.lastMessage(), notice);
        // In none of the three cases does the bill get as far as the repository.
        QCOMPARE(_world->repos.bills.callCount(u"saveBill"_s), 0);
    }

    void groupedTotalAndNonMeteredTypes()
    {
        _world->loadModels();
        openFor();
        choose(_dialog->chargeTypeField(), QVariant::fromValue(BillingType::parking));
        typeInto(_dialog->meterPanel()->currentField(), u"5"_s); // hidden: not passed
        // Typed last, because a reading typed into the panel can write the total itself.
        typeInto(_dialog->totalField(), u"1,500"_s);
        submit();
        runSync(std::move(_shown));
        QCOMPARE(_world->notices.lastMessage(), u"Parking bill recorded successfully."_s);
        const Bill made = bills().first();
        QCOMPARE_MONEY(made.totalAmount, 1500.0);
        // A type without a meter stores no readings and no rate, even though the hidden panel
        // holds both.
        QCOMPARE(made.meterCurrentReading, std::optional<double>());
        QCOMPARE(made.meterRatePerUnit, std::optional<double>());
    }

    void aPeriodWithMoneyIsRefusedByName()
    {
        // A bill of 900 with 200 already paid, for the same agreement, period and type as the
        // dialog starts with.
        _world->repos.bills.bills << World::bill(u"BILL_PAID"_s,
            _world->storedAgreement(u"AGR_1"_s), u"2026-03"_s, BillingType::electricity, 900, 200);
        _world->loadModels();
        openFor();
        typeInto(_dialog->totalField(), u"640"_s);
        submit();
        // This refusal comes while the save is under way, so the test waits for the busy state to
        // end before it reads the notice.
        QTRY_VERIFY(!_dialog->isSaving());
        QCOMPARE(_world->notices.lastMessage(),
            u"A paid or partially paid bill already exists for March 2026. Modifying paid bills is "
            "restricted."_s);
        QVERIFY(_dialog->isVisible());
        QCOMPARE(_world->repos.bills.callCount(u"saveBill"_s), 0);
        // The typed amount stays, so the user can choose another month and submit again.
        QCOMPARE(_dialog->totalField()->text(), u"640"_s);
    }

    // The readings are checked before the amount they give: without a fixed charge a backward
    // meter makes a total of 0, and the user is told about the readings, not the total.
    void readingsMustNotRunBackwards_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fixedCharge");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("forwards") << u"1200"_s << u"1320"_s << u"0"_s << true;
        // No units are used, but the fixed charge makes a total of 250, so the bill is valid.
        QTest::newRow("unchanged meter, fixed charge")
            << u"1200"_s << u"1200"_s << u"250"_s << true;
        // The total here is 250 and would pass the amount check, so only the check of the readings
        // can refuse it.
        QTest::newRow("backwards, fixed charge") << u"1500"_s << u"1420"_s << u"250"_s << false;
        QTest::newRow("backwards, no fixed charge") << u"1500"_s << u"1420"_s << u"0"_s << false;
        // Readings are compared with their decimals; cut to whole numbers, both would be 1200 and
        // seem unchanged.
        QTest::newRow("backwards by a tenth") << u"1200.5"_s << u"1200.4"_s << u"0"_s << false;
    }
    void readingsMustNotRunBackwards()
    {
        QFETCH(QString, previous);
        QFETCH(QString, current);
        QFETCH(QString, fixedCharge);
        QFETCH(bool, accepted);
        _world->loadModels();
        openFor();
        typeInto(_dialog->meterPanel()->previousField(), previous);
        typeInto(_dialog->meterPanel()->currentField(), current);
        typeInto(_dialog->meterPanel()->fixedChargeField(), fixedCharge);
        submit();
        if (accepted) {
            runSync(std::move(_shown));
            QCOMPARE(_world->notices.lastMessage(), u"Electricity bill recorded successfully."_s);
            QCOMPARE(bills().size(), 1);
            return;
        }
        QTRY_VERIFY(!_dialog->isSaving());
        QCOMPARE(_world->notices.lastMessage(),
            u"The current reading cannot be lower than the previous reading."_s);
        QVERIFY(_dialog->isVisible());
        QCOMPARE(_world->repos.bills.callCount(u"saveBill"_s), 0);
        // The wrong reading stays in the field for the user to correct.
        QCOMPARE(_dialog->meterPanel()->currentField()->text(), current);
    }

    // The month's unpaid bill of the type is written over, and the notice says so.
    void anUnpaidBillOfTheMonthIsReplacedAndTheNoticeSaysSo()
    {
        // The same kind of stored bill as in the refused case, but with nothing paid on it, which
        // is what allows it to be replaced.
        _world->repos.bills.bills << World::bill(u"BILL_OPEN"_s,
            _world->storedAgreement(u"AGR_1"_s), u"2026-03"_s, BillingType::electricity, 900);
        _world->loadModels();
        runSync(_world->billing().loadBillingData());
        openFor();
        typeInto(_dialog->totalField(), u"640"_s);
        submit();
        runSync(std::move(_shown));
        QCOMPARE(_world->notices.lastMessage(),
            u"Electricity bill recorded successfully. It replaced the earlier unpaid bill for "
            "March 2026."_s);
        const QList<Bill> stored = bills();
        QCOMPARE(stored.size(), 1);
        // The bill keeps its id and takes the new total of 640; the earlier 900 is not added to
        // it.
        QCOMPARE(stored.first().id, u"BILL_OPEN"_s);
        QCOMPARE_MONEY(stored.first().totalAmount, 640.0);

        // Another type in that month is a bill of its own.
        openFor();
        choose(_dialog->chargeTypeField(), QVariant::fromValue(BillingType::water));
        typeInto(_dialog->totalField(), u"120"_s);
        submit();
        runSync(std::move(_shown));
        QCOMPARE(_world->notices.lastMessage(), u"Water bill recorded successfully."_s);
        // BILL_OPEN for electricity and the new water bill: only a bill of the same type is
        // replaced.
        QCOMPARE(bills().size(), 2);
    }

    void agreementsReloadedWhileOpen()
    {
        _world->loadModels();
        openFor();
        // Added to the repository while the dialog is open; the dialog learns of it through the
        // reload below. Its start on 1 March 2026 is the newest, so it takes the head of the list.
        _world->repos.agreements.agreements
            << World::agreement(u"AGR_NEW"_s, u"TNT_3"_s, u"UNIT_3"_s, 7000, 3, QDate(2026, 3, 1));
        runSync(_world->agreements().loadAgreements());
        QCOMPARE(itemTexts(_dialog->agreementField()).first(), u"Meera Nair • 103"_s);
        // Nothing was chosen by hand: the shown entry is the one billed.
        QCOMPARE(_dialog->selectedAgreementId(), std::optional<QString>(u"AGR_NEW"_s));
    }

    void busyWhileSavingAndClosedMidSave()
    {
        _world->loadModels();
        openFor();
        // The write itself is held, so the window can be closed after the save has begun and
        // before it ends.
        _world->repos.bills.hold(u"saveBill"_s);
        typeInto(_dialog->totalField(), u"250"_s);
        submit();
        expectSaving(_dialog, true);
        // The dialog is destroyed with the window, so the show task ends while the write is still
        // pending.
        _world->window.reset();
        runSync(std::move(_shown));
        _world->repos.bills.release();
        // The save outlives its dialog: once released, the bill is still stored, and no notice is
        // shown for it.
        QTRY_COMPARE(bills().size(), 1);
        QVERIFY(_world->notices.notices.isEmpty());
    }

    void failedSaveKeepsEveryEntry()
    {
        _world->loadModels();
        openFor();
        // The failure is set on the lookup of an existing bill and not on the write, so an error
        // at that step must also leave the dialog open with its entries.
        _world->repos.bills.failOn(u"findRecurringBill"_s);
        typeInto(_dialog->meterPanel()->currentField(), u"20"_s);
        typeInto(_dialog->notesField(), u"Meter 4"_s);
        submit();
        QTRY_VERIFY(!_dialog->isSaving());
        expectSaving(_dialog, false);
        QVERIFY(_world->notices.lastIsError());
        // 20 units x 8.50, still as worked out before the failed save.
        QCOMPARE(_dialog->totalField()->text(), u"170.00"_s);
        QCOMPARE(_dialog->meterPanel()->currentField()->text(), u"20"_s);
        QCOMPARE(_dialog->notesField()->text(), u"Meter 4"_s);
    }

    void everyRequiredFieldIsMarked()
    {
        // The models are not loaded here, as the marks on the fields do not depend on any
        // agreement.
        RecordUtilityBillDialog *dialog = openFor();
        QCOMPARE(TestSupport::unmarkedRequiredFields(dialog), QStringList());
        // Closes the dialog without a bill; cleanup() then waits for the show task if it has not
        // finished.
        dialog->reject();
    }
};

TOLVEX_TEST_MAIN(TestRecordUtilityBillDialog)
#include "tst_record_utility_bill_dialog.moc"
