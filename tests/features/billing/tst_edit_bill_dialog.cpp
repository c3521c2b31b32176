/*
 * Opens the edit dialog on bills placed in fake repositories, types and clicks as a user would,
 * then checks the fields, the last notice and the bill read back from the repository. Every test
 * gets a new World from init. For most tests storeBill puts the bill in place and openFor shows
 * the dialog and keeps its task. After an accepted save the test waits for that task before it
 * reads the stored bill; after a refusal the dialog stays open and cleanup ends the task.
 */
#include "features/billing/billing_dialog_fixture.h"
#include "support/scoped_time_zone.h"
#include "support/required_markers.h"
#include "support/test_main.h"

#include "features/billing/edit_bill_dialog.h"
#include "features/billing/widgets/meter_reading_panel.h"
#include "shared/components/themed_label.h"
#include "shared/forms/money_field.h"

#include <QCheckBox>

using namespace BillingDialogFixture;

// The edit of one bill: the lock, the starting values, the meter, the checks and the save.
class TestEditBillDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> _world;
    // The task of the dialog opened last, which ends once that dialog is gone. Tests move it out
    // to wait for it, and an empty or moved-from task counts as ready in cleanup.
    QCoro::Task<void> _shown;
    // Becomes null by itself when the dialog is destroyed, for example together with the window.
    QPointer<EditBillDialog> _dialog;

    // Appends straight to the fake's list instead of calling saveBill, so the tests that expect
    // zero saveBill calls count only what the dialog does. The reload is needed before findBill,
    // which answers from the billing service. The new bill is the last entry in the list, which
    // the stale bill test relies on.
    Bill storeBill(Bill bill)
    {
        _world->repos.bills.bills << bill;
        runSync(_world->billing().loadBillingData());
        return _world->billing().findBill(bill.id).value();
    }
    // Shorthand for a March 2026 bill on agreement AGR_1, with nothing paid unless stated.
    Bill storeBill(const QString &id, BillingType type, double total, double paid = 0)
    {
        return storeBill(
            World::bill(id, _world->storedAgreement(u"AGR_1"_s), u"2026-03"_s, type, total, paid));
    }
    // The task is stored before the dialog is looked up, so it stays alive for as long as the test
    // works with the dialog.
    EditBillDialog *openFor(const Bill &bill)
    {
        _shown = EditBillDialog::show(_world->window.get(), *_world->context, bill);
        _dialog = _world->open<EditBillDialog>();
        return _dialog;
    }
    // Reads from the repository and not from the billing service, so it shows what was really
    // written. A missing id throws at value().
    Bill stored(const QString &id) { return runSync(_world->repos.bills.getBillById(id)).value(); }
    // A label that does not exist reads as an empty string, so the comparison fails instead of
    // crashing on null.
    QString labelText(const char *name)
    {
        auto *label = _dialog->findChild<ThemedLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

private slots:
    // Runs before every test and every data row, so no bill, notice or call count carries over.
    // The portfolio is seeded first because the models load from it.
    void init()
    {
        _world = std::make_unique<World>();
        _world->seedPortfolio();
        _world->loadModels();
    }
    void cleanup()
    {
        // The World goes first, taking the window and an open dialog with it. Only then can a task
        // that is still pending finish; waiting for it while the dialog is open would never end.
        _world.reset();
        if (!_shown.isReady())
            runSync(std::move(_shown));
    }

    // Each row is a bill with nothing left to collect: 1000 paid of 1000, a total of 0, or a
    // status that closes the bill. The same lock text is expected for all four.
    void lockedBillsOnlyExplainTheLock_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<BillStatus>("status");
        QTest::newRow("paid") << 1000.0 << 1000.0 << BillStatus::paid;
        QTest::newRow("nothing left: total 0") << 0.0 << 0.0 << BillStatus::due;
        QTest::newRow("cancelled") << 1000.0 << 0.0 << BillStatus::cancelled;
        QTest::newRow("waived") << 1000.0 << 0.0 << BillStatus::waived;
    }
    void lockedBillsOnlyExplainTheLock()
    {
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(BillStatus, status);
        Bill bill = World::bill(u"BILL_L"_s, _world->storedAgreement(u"AGR_1"_s), u"2026-02"_s,
            BillingType::rent, total, paid);
        bill.status = status;
        // These two rows have a total of 1000 and nothing paid, so the remaining amount is cleared
        // by hand to match their closed status.
        if (status == BillStatus::cancelled || status == BillStatus::waived)
            bill.remainingAmount = 0;
        // The bill is handed over without being stored, so the lock has to be judged from the
        // values passed in. The task is local because openFor expects the edit dialog, which must
        // not appear here.
        auto shown = EditBillDialog::show(_world->window.get(), *_world->context, bill);
        QVERIFY(!_world->open<EditBillDialog>());
        auto *locked = _world->window->findChild<QDialog *>(u"editBillLockedDialog"_s);
        QVERIFY(locked && locked->isVisible());
        QCOMPARE(locked->accessibleName(), u"Edit Bill"_s);
        QCOMPARE(locked->findChild<ThemedLabel *>(u"editBillLockedText"_s)->text(),
            u"This bill is marked as PAID and cannot be modified. Paid bills are protected from "
            "changes to ensure accounting and audit compliance."_s);
        QList<QPushButton *> buttons = locked->findChildren<QPushButton *>();
        // Close being the only button, the lock dialog offers no way to save.
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), u"Close"_s);
        clickOn(buttons.first());
        runSync(std::move(shown));
        QVERIFY(_world->repos.bills.callCount(u"saveBill"_s) == 0);
    }

    // The type decides the start when the bill brings no readings: electricity and gas open with
    // the meter on, maintenance and a catalogue service with it off. The rate field is filled even
    // while the meter is off. The title takes the service's name where there is one.
    void startingValues_data()
    {
        QTest::addColumn<BillingType>("type");
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("meterOn");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("title");
        QTest::newRow("electricity") << BillingType::electricity << QString() << true << u"8.50"_s
                                     << u"Update Electricity Bill"_s;
        QTest::newRow("gas") << BillingType::gas << QString() << true << u"45.00"_s
                             << u"Update Gas Bill"_s;
        QTest::newRow("maintenance") << BillingType::maintenance << QString() << false << u"15.00"_s
                                     << u"Update Maintenance Bill"_s;
        QTest::newRow("a catalogue service") << BillingType::service << u"Internet"_s << false
                                             << u"15.00"_s << u"Update Internet Bill"_s;
    }
    void startingValues()
    {
        QFETCH(BillingType, type);
        QFETCH(QString, service);
        QFETCH(bool, meterOn);
        QFETCH(QString, rate);
        QFETCH(QString, title);
        Bill bill = World::bill(
            u"bill_7f3a91c2d"_s, _world->storedAgreement(u"AGR_1"_s), u"2026-03"_s, type, 960.5);
        // The amounts are set by hand so that they agree: base 960.50 plus adjustments 40 makes
        // 1000.50, all of it still owed.
        bill.adjustments = 40;
        bill.totalAmount = 1000.5;
        bill.remainingAmount = 1000.5;
        if (!service.isEmpty())
            bill.serviceName = service;
        openFor(storeBill(bill));
        QCOMPARE(labelText("editBillTitle"), title);
        QCOMPARE(labelText("editBillPeriod"), u"Period: March 2026"_s);
        // The id is cut to its first eight characters and put in capitals: "bill_7f3a91c2d"
        // becomes "BILL_7F3".
        QCOMPARE(labelText("editBillId"), u"Bill ID: #BILL_7F3"_s);
        QCOMPARE(_dialog->isMeterOn(), meterOn);
        QCOMPARE(_dialog->meterToggle()->isChecked(), meterOn);
        QCOMPARE(_dialog->meterPanel()->isVisible(), meterOn);
        QCOMPARE(_dialog->meterPanel()->previousField()->text(), u"0"_s);
        QCOMPARE(_dialog->meterPanel()->currentField()->text(), u"0"_s);
        QCOMPARE(_dialog->meterPanel()->rateField()->text(), rate);
        QCOMPARE(_dialog->meterPanel()->fixedChargeField()->text(), u"0"_s);
        // The stored base amount stands until a meter entry changes.
        QCOMPARE(_dialog->baseField()->text(), u"960.50"_s);
        QCOMPARE(_dialog->baseField()->label(),
            meterOn ? u"Calculated Base Amount"_s : u"Base Charge Amount"_s);
        QCOMPARE(_dialog->adjustmentsField()->text(), u"40.00"_s);
        QCOMPARE(_dialog->statusField()->comboBox()->currentText(), u"Due"_s);
        // Paid and partially paid are not among the choices, so neither can be set by hand in this
        // dialog.
        QCOMPARE(itemTexts(_dialog->statusField()),
            (QStringList { "Due", "Overdue", "Upcoming", "Waived", "Cancelled" }));
        // The note about collected money belongs to bills with a payment, and nothing is paid
        // here.
        QVERIFY(!_dialog->findChild<ThemedLabel *>(u"editBillPaidNote"_s));
    }

    // Covers the values that do not fit the usual pattern: an id shorter than eight characters is
    // shown whole, and a period that is not a year and month is shown as it is stored.
    void storedReadingsAndShortIds()
    {
        Bill bill = World::bill(u"B7"_s, _world->storedAgreement(u"AGR_1"_s), u"2026-Annual"_s,
            BillingType::other, 500);
        bill.dueDate = QDateTime(QDate(2026, 4, 5), QTime(0, 0));
        bill.meterPreviousReading = 10.25;
        bill.meterCurrentReading = 20;
        bill.meterRatePerUnit = 12.5;
        openFor(storeBill(bill));
        QCOMPARE(labelText("editBillId"), u"Bill ID: #B7"_s);
        QCOMPARE(labelText("editBillPeriod"), u"Period: 2026-Annual"_s);
        QVERIFY(_dialog->isMeterOn()); // it holds readings
        QCOMPARE(_dialog->meterPanel()->title(), u"Other Charge Meter Reading Range"_s);
        QCOMPARE(_dialog->meterPanel()->iconName(), u"speed"_s);
        // Readings are shown with one decimal, so 10.25 reads 10.3, while the rate keeps two.
        QCOMPARE(_dialog->meterPanel()->previousField()->text(), u"10.3"_s);
        QCOMPARE(_dialog->meterPanel()->currentField()->text(), u"20.0"_s);
        QCOMPARE(_dialog->meterPanel()->rateField()->text(), u"12.50"_s);
        // The readings would price the base at (20 - 10.25) x 12.50 = 121.875. It still shows the
        // stored 500, because opening the dialog does not recalculate.
        QCOMPARE(_dialog->baseField()->text(), u"500.00"_s);
    }

    void meterEntriesPriceTheBase()
    {
        openFor(storeBill(u"BILL_E"_s, BillingType::electricity, 700));
        typeInto(_dialog->meterPanel()->currentField(), u"120"_s);
        // The previous reading is 0, so 120 units at 8.50 give 1020.00. The fixed charge of 30
        // below brings it to 1050.00.
        QCOMPARE(_dialog->baseField()->text(), u"1020.00"_s);
        QCOMPARE(_dialog->meterPanel()->consumptionLine(),
            u"Consumed: 120.0 units @ ₹8.50/unit  ➔  Range: 0.0 to 120.0"_s);
        typeInto(_dialog->meterPanel()->fixedChargeField(), u"30"_s);
        QCOMPARE(_dialog->baseField()->text(), u"1050.00"_s);
        // Off leaves the base; back on recalculates it (the fixed charge is kept while open).
        clickOn(_dialog->meterToggle());
        QCOMPARE(_dialog->baseField()->label(), u"Base Charge Amount"_s);
        // With the meter off the base takes a typed amount. This 999 is there to be overwritten
        // when the meter comes back on, since the same 1050 would prove nothing.
        typeInto(_dialog->baseField(), u"999"_s);
        clickOn(_dialog->meterToggle());
        QCOMPARE(_dialog->baseField()->text(), u"1050.00"_s);
        clickOn(_dialog->submitButton());
        // Waits until the dialog has closed, so the stored bill is read only after the save is
        // done.
        runSync(std::move(_shown));
        const Bill saved = stored(u"BILL_E"_s);
        QCOMPARE_MONEY(saved.baseAmount, 1050.0);
        QCOMPARE_MONEY(saved.totalAmount, 1050.0);
        QCOMPARE(saved.meterCurrentReading, std::optional<double>(120));
        QCOMPARE(saved.meterUnitsConsumed, std::optional<double>(120));
        QCOMPARE(saved.meterRatePerUnit, std::optional<double>(8.5));
        QCOMPARE(_world->notices.lastMessage(), u"Bill updated successfully."_s);
    }

    // Before the total is checked against what was collected: the readings are why it fell.
    void backwardReadingsAreRefused_data()
    {
        // Both rows enter 500 and then 450, which is 50 units backwards, and expect the same
        // message. The row with 300 collected is the one that shows the order of the two checks.
        QTest::addColumn<double>("paid");
        QTest::newRow("unpaid") << 0.0;
        QTest::newRow("partly paid") << 300.0;
    }
    void backwardReadingsAreRefused()
    {
        QFETCH(double, paid);
        openFor(storeBill(u"BILL_E"_s, BillingType::electricity, 700, paid));
        typeInto(_dialog->meterPanel()->previousField(), u"500"_s);
        typeInto(_dialog->meterPanel()->currentField(), u"450"_s);
        clickOn(_dialog->submitButton());
        // Submitting may go on in the event loop, so the test polls until saving has ended before
        // it reads the notice.
        QTRY_VERIFY(!_dialog->isSaving());
        QCOMPARE(_world->notices.lastMessage(),
            u"The current reading cannot be lower than the previous reading."_s);
        QVERIFY(_dialog->isVisible());
        QCOMPARE(_world->repos.bills.callCount(u"saveBill"_s), 0);
    }

    void partlyPaidBillRefusesATotalBelowWhatWasPaid()
    {
        openFor(storeBill(u"BILL_P"_s, BillingType::rent, 2000, 1000));
        QCOMPARE(
            labelText("editBillPaidNote"), u"Note: ₹1,000 has already been paid on this bill."_s);
        // Partially paid is not offered: no choice shows, and the status stays.
        QCOMPARE(_dialog->statusField()->comboBox()->currentIndex(), -1);
        QCOMPARE(_dialog->status(), BillStatus::partiallyPaid);
        // 850 plus 50 makes 900, which is below the 1,000 already collected, so the save is
        // refused before anything is written.
        typeInto(_dialog->baseField(), u"850"_s);
        typeInto(_dialog->adjustmentsField(), u"50"_s);
        clickOn(_dialog->submitButton());
        QCOMPARE(_world->notices.lastMessage(),
            u"Total bill amount (₹900) cannot be less than collected payment (₹1,000)."_s);
        QVERIFY(_dialog->isVisible());
        QCOMPARE(_world->repos.bills.callCount(u"saveBill"_s), 0);

        // The same dialog is used again after the refusal. 850 plus 1,150 makes 2,000, typed with
        // a thousands separator, and 2,000 less the 1,000 paid leaves 1,000 owed.
        typeInto(_dialog->adjustmentsField(), u"1,150"_s);
        clickOn(_dialog->submitButton());
        runSync(std::move(_shown));
        const Bill saved = stored(u"BILL_P"_s);
        QCOMPARE_MONEY(saved.totalAmount, 2000.0);
        QCOMPARE_MONEY(saved.remainingAmount, 1000.0);
        QCOMPARE(saved.status, BillStatus::partiallyPaid);
    }

    // The message for a blank base uses the field's current label, which changes with the meter.
    // The last row expects both errors at once, so the first bad field must not stop the check of
    // the second.
    void fieldChecks_data()
    {
        QTest::addColumn<bool>("meter");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("adjustments");
        QTest::addColumn<QString>("baseError");
        QTest::addColumn<QString>("adjustmentsError");
        QTest::newRow("blank base")
            << false << QString() << u"0"_s << u"Base Charge Amount is required"_s << QString();
        QTest::newRow("blank base, meter on")
            << true << QString() << u"0"_s << u"Calculated Base Amount is required"_s << QString();
        QTest::newRow("negative adjustments")
            << false << u"100"_s << u"-20"_s << QString()
            << u"Adjustments / Late Fee (+/-) cannot be negative"_s;
        QTest::newRow("words") << false << u"ten"_s << u"x"_s << u"Please enter a valid number"_s
                               << u"Please enter a valid number"_s;
    }
    void fieldChecks()
    {
        QFETCH(bool, meter);
        QFETCH(QString, base);
        QFETCH(QString, adjustments);
        QFETCH(QString, baseError);
        QFETCH(QString, adjustmentsError);
        openFor(storeBill(u"BILL_M"_s, BillingType::maintenance, 800));
        // A maintenance bill opens with the meter off, so one click turns it on. This comes before
        // the typing because turning the meter on recalculates the base and would replace the
        // entry.
        if (meter)
            clickOn(_dialog->meterToggle());
        typeInto(_dialog->baseField(), base);
        typeInto(_dialog->adjustmentsField(), adjustments);
        clickOn(_dialog->submitButton());
        QCOMPARE(_dialog->baseField()->errorText(), baseError);
        QCOMPARE(_dialog->adjustmentsField()->errorText(), adjustmentsError);
        QCOMPARE(_world->repos.bills.callCount(u"saveBill"_s), 0);
    }

    // Parts of the bill that the edit does not supply must survive the save: the readings when the
    // meter is off, and the notes when the field holds only spaces.
    void whatIsLeftAsItWasStaysStored()
    {
        Bill bill = World::bill(u"BILL_W"_s, _world->storedAgreement(u"AGR_1"_s), u"2026-03"_s,
            BillingType::water, 300);
        // The figures agree with the base: 30 - 10 = 20 units at 15 make 300.
        bill.meterPreviousReading = 10;
        bill.meterCurrentReading = 30;
        bill.meterUnitsConsumed = 20;
        bill.meterRatePerUnit = 15;
        bill.notes = u"Sub-meter B"_s;
        openFor(storeBill(bill));
        clickOn(_dialog->meterToggle()); // off: the readings are not passed
        typeInto(_dialog->notesField(), u"   "_s);
        choose(_dialog->statusField(), QVariant::fromValue(BillStatus::waived));
        clickOn(_dialog->submitButton());
        runSync(std::move(_shown));
        const Bill saved = stored(u"BILL_W"_s);
        QCOMPARE(saved.meterPreviousReading, std::optional<double>(10));
        QCOMPARE(saved.meterCurrentReading, std::optional<double>(30));
        QCOMPARE(saved.meterUnitsConsumed, std::optional<double>(20));
        QCOMPARE(saved.notes, std::optional<QString>(u"Sub-meter B"_s));
        // Waived: it leaves every owed figure.
        QCOMPARE(saved.status, BillStatus::waived);
        QVERIFY(saved.remainingAmount == 0.0);
        // The balance covers the whole agreement, so it reaches zero only if the waived bill no
        // longer counts towards it.
        QVERIFY(_world->billing().getTotalBalanceForAgreement(u"AGR_1"_s) == 0.0);
    }

    // An open status picked by hand does not outrank the due date: upcoming is chosen, but with a
    // date that has passed the bill is saved as overdue.
    void chosenOpenStatusIsWorkedOutAgain()
    {
        openFor(storeBill(u"BILL_S"_s, BillingType::rent, 800));
        choose(_dialog->statusField(), QVariant::fromValue(BillStatus::upcoming));
        pickDate(_dialog->dueDateField(), QDate(2026, 3, 1)); // already past
        clickOn(_dialog->submitButton());
        runSync(std::move(_shown));
        QCOMPARE(stored(u"BILL_S"_s).status, BillStatus::overdue);
        QCOMPARE(stored(u"BILL_S"_s).dueDate.date(), QDate(2026, 3, 1));
    }

    void dueDateKeepsItsTimeOfDay_data()
    {
        // A time of day, or none for the day's first moment. Cairo's clocks go from 00:00 to
        // 01:00 on 24 April 2026.
        QTest::addColumn<QDate>("storedDay");
        // An empty QTime stands for the day's first moment. On 24 April that is 01:00, which is
        // why the last two rows expect 01:00 although one starts without a time and the other at
        // 00:00.
        QTest::addColumn<QTime>("storedTime");
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QTime>("savedTime");
        const QDate day(2026, 4, 5);
        const QDate noMidnight(2026, 4, 24);
        QTest::newRow("untouched keeps the moment") << day << QTime(14, 30) << day << QTime(14, 30);
        QTest::newRow("another day keeps the time")
            << day << QTime(14, 30) << QDate(2026, 4, 10) << QTime(14, 30);
        QTest::newRow("untouched on a day without midnight")
            << noMidnight << QTime() << noMidnight << QTime(1, 0);
        QTest::newRow("midnight moved onto a day without one")
            << day << QTime(0, 0) << noMidnight << QTime(1, 0);
    }
    void dueDateKeepsItsTimeOfDay()
    {
        QFETCH(QDate, storedDay);
        QFETCH(QTime, storedTime);
        QFETCH(QDate, picked);
        QFETCH(QTime, savedTime);
        // Must come before the due date is built, because local times are resolved in the zone in
        // force. It has to stay in scope until the saved date has been read.
        const TestSupport::ScopedTimeZone cairo("Africa/Cairo");
        Bill bill = World::bill(
            u"BILL_T"_s, _world->storedAgreement(u"AGR_1"_s), u"2026-03"_s, BillingType::rent, 800);
        // startOfDay finds the first moment that exists, whereas asking for 00:00 on the day
        // without a midnight would name a time that never occurs.
        bill.dueDate
            = storedTime.isValid() ? QDateTime(storedDay, storedTime) : storedDay.startOfDay();
        openFor(storeBill(bill));
        // The date field is left alone in the untouched rows, so they test a save in which no day
        // was picked.
        if (picked != storedDay)
            pickDate(_dialog->dueDateField(), picked);
        clickOn(_dialog->submitButton());
        runSync(std::move(_shown));
        const QDateTime saved = stored(u"BILL_T"_s).dueDate;
        // Checked before the date and time, since a midnight carried over unchanged to 24 April
        // would not be a real local time.
        QVERIFY(saved.isValid());
        QCOMPARE(saved.date(), picked);
        QCOMPARE(saved.time(), savedTime);
    }

    // The dialog is given the copy read before the payment, so it opens without the lock. The
    // refusal can then come only from the stored bill being looked at again during the save.
    void refusalOfTheStoredBillIsShown()
    {
        const Bill opened = storeBill(u"BILL_R"_s, BillingType::rent, 800);
        // Paid elsewhere after the list was read.
        _world->repos.bills.bills.last().status = BillStatus::paid;
        _world->repos.bills.bills.last().paidAmount = 800;
        _world->repos.bills.bills.last().remainingAmount = 0;
        openFor(opened);
        clickOn(_dialog->submitButton());
        QTRY_VERIFY(!_dialog->isSaving());
        QCOMPARE(_world->notices.lastMessage(),
            u"Paid bills cannot be edited. Paid transactions are locked for financial audit "
            "integrity."_s);
        QVERIFY(_dialog->isVisible());
    }

    void busyWhileSavingAndClosedMidSave()
    {
        openFor(storeBill(u"BILL_B"_s, BillingType::rent, 800));
        // The edit reads and writes the bill in one unit of work: hold the unit.
        _world->repos.work.hold(u"run"_s);
        typeInto(_dialog->notesField(), u"Corrected"_s);
        clickOn(_dialog->submitButton());
        expectSaving(_dialog, true);
        // Escape would normally close a dialog; during a save it must have no effect.
        QTest::keyClick(_dialog, Qt::Key_Escape);
        QVERIFY(_dialog->isVisible());
        // Destroying the window takes the dialog away in the middle of the save. The show task
        // must end at this point, while the save is still held.
        _world->window.reset();
        runSync(std::move(_shown));
        _world->repos.work.release();
        // The save goes on without its dialog once the unit is released, so the stored notes are
        // polled. No notice is expected, as the dialog that asked for the save is gone.
        QTRY_COMPARE(stored(u"BILL_B"_s).notes, std::optional<QString>(u"Corrected"_s));
        QVERIFY(_world->notices.notices.isEmpty());
    }

    void failedSaveKeepsEveryEntry()
    {
        openFor(storeBill(u"BILL_F"_s, BillingType::rent, 800));
        _world->repos.bills.failOn(u"saveBill"_s);
        typeInto(_dialog->baseField(), u"825"_s);
        typeInto(_dialog->notesField(), u"Late fee waived"_s);
        clickOn(_dialog->submitButton());
        QTRY_VERIFY(!_dialog->isSaving());
        expectSaving(_dialog, false);
        QVERIFY(_world->notices.lastIsError());
        // The entry stays exactly as typed: "825" and not "825.00", which a refill from the bill
        // would show.
        QCOMPARE(_dialog->baseField()->text(), u"825"_s);
        QCOMPARE(_dialog->notesField()->text(), u"Late fee waived"_s);
    }

    void everyRequiredFieldIsMarked()
    {
        // An electricity bill opens with the meter on, so the meter's fields are on show during
        // the check as well.
        EditBillDialog *dialog = openFor(storeBill(u"BILL_1"_s, BillingType::electricity, 900));
        QCOMPARE(TestSupport::unmarkedRequiredFields(dialog), QStringList());
        // Closes the dialog without saving, and cleanup then finishes its task if it is still
        // pending.
        dialog->reject();
    }
};

TOLVEX_TEST_MAIN(TestEditBillDialog)
#include "tst_edit_bill_dialog.moc"
