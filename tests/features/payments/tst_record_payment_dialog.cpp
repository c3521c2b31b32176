/*
 * Drives the payment dialog as a user would and checks what reaches the repositories and the
 * notices. Each test stores bills with addBill(), opens the dialog with openFor(), which loads the
 * models first, then fills in fields and submits. Refusals come in two kinds: field errors, shown
 * at the amount before anything is saved, and notices, given when no bill is chosen or the save
 * itself refuses. The task kept in _shown stands for the open dialog, and awaiting it means
 * waiting for the dialog to be over.
 */
#include "features/billing/billing_dialog_fixture.h"
#include "support/required_markers.h"
#include "support/test_main.h"

#include "features/payments/record_payment_dialog.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/forms/money_field.h"
#include "shared/shell/shell_session.h"

using namespace BillingDialogFixture;

// Payments against bills: what is offered, what is proposed, what is recorded and said.
class TestRecordPaymentDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> _world;
    // Runs from show() until the dialog has closed. Tests that expect a successful save move it
    // into runSync(), which leaves it empty and ready for another openFor().
    QCoro::Task<void> _shown;
    // Clears itself when the dialog is destroyed, so it must not be used after the task has been
    // awaited until openFor() sets it again.
    QPointer<RecordPaymentDialog> _dialog;

    // Stores a rent bill for an agreement of the seeded portfolio and returns a copy of it. A
    // given status replaces the one the bill was made with. Cancelled and waived bills also lose
    // their remaining amount, since nothing is owed on them any more. Call it before openFor(), or
    // reload the billing data afterwards.
    Bill addBill(const QString &id, const QString &agreementId, const QString &period, double total,
        double paid = 0, std::optional<BillStatus> status = std::nullopt)
    {
        Bill bill = World::bill(
            id, _world->storedAgreement(agreementId), period, BillingType::rent, total, paid);
        if (status)
            bill.status = *status;
        if (status == BillStatus::cancelled || status == BillStatus::waived)
            bill.remainingAmount = 0;
        _world->repos.bills.bills << bill;
        return bill;
    }
    // The bills are loaded before the dialog is shown, because its list is filled from the billing
    // model and not from the repository. Without a bill, the dialog chooses what to show first.
    RecordPaymentDialog *openFor(std::optional<Bill> bill = std::nullopt)
    {
        _world->loadModels();
        runSync(_world->billing().loadBillingData());
        _shown = RecordPaymentDialog::show(_world->window.get(), *_world->context, bill);
        _dialog = _world->open<RecordPaymentDialog>();
        return _dialog;
    }
    void submit() { clickOn(_dialog->submitButton()); }
    // Reads the bill from the repository, so it shows what was saved even when the models have not
    // been reloaded. The id must exist.
    Bill stored(const QString &id) { return runSync(_world->repos.bills.getBillById(id)).value(); }

private slots:
    void init()
    {
        _world = std::make_unique<World>();
        _world->seedPortfolio();
    }
    void cleanup()
    {
        // Destroying the world takes the window and an open dialog with it, which lets the task of
        // show() end; it is then awaited so that nothing of it runs on into the next test. A
        // finished or moved-out task is already ready and is skipped.
        _world.reset();
        if (!_shown.isReady())
            runSync(std::move(_shown));
    }

    void proposesThePreselectedRemainingAmount_data()
    {
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("entry");
        // Whole amounts are proposed without decimals, others with two, so 1500.5 becomes 1500.50.
        QTest::newRow("whole") << 1500.0 << u"1500"_s;
        QTest::newRow("with cents") << 1500.5 << u"1500.50"_s;
    }
    void proposesThePreselectedRemainingAmount()
    {
        QFETCH(double, remaining);
        QFETCH(QString, entry);
        const Bill bill = addBill(u"BILL_1"_s, u"AGR_1"_s, u"2026-03"_s, remaining);
        openFor(bill);
        QCOMPARE(_dialog->amountField()->text(), entry);
        QCOMPARE(_dialog->selectedBill()->id, u"BILL_1"_s);
        QCOMPARE(_dialog->methodField()->comboBox()->currentText(), u"UPI / QR"_s);
        QCOMPARE(itemTexts(_dialog->methodField()),
            (QStringList { "Cash", "UPI / QR", "Bank Transfer / NEFT", "Cheque", "Other" }));
        QCOMPARE(_dialog->dateField()->text(), u"10 Mar 2026"_s);
    }

    void offersOnlyBillsThatAwaitMoney()
    {
        addBill(u"BILL_MAR"_s, u"AGR_1"_s, u"2026-03"_s, 18500.5);
        addBill(u"BILL_FEB"_s, u"AGR_2"_s, u"2026-02"_s, 12000, 4000);
        addBill(u"BILL_PAID"_s, u"AGR_1"_s, u"2026-01"_s, 18500.5, 18500.5, BillStatus::paid);
        addBill(u"BILL_CANC"_s, u"AGR_2"_s, u"2026-01"_s, 12000, 0, BillStatus::cancelled);
        addBill(u"BILL_WAIV"_s, u"AGR_2"_s, u"2025-12"_s, 12000, 0, BillStatus::waived);
        addBill(u"BILL_ZERO"_s, u"AGR_1"_s, u"2025-12"_s, 0); // nothing can be paid on it
        addBill(u"BILL_X"_s, u"AGR_1"_s, u"2025-11"_s, 700); // tenant and unit no longer known
        // last() is the bill just added, so these lines have to follow its addBill() directly.
        _world->repos.bills.bills.last().tenantId = u"TNT_GONE"_s;
        _world->repos.bills.bills.last().unitId = u"UNIT_GONE"_s;
        openFor();
        // Sorted by period, oldest first, whatever the stored order. February shows what is left,
        // 12000 - 4000 = 8000. The unknown tenant appears by id with empty brackets for the unit,
        // so its bill can still be paid.
        QCOMPARE(itemTexts(_dialog->billField()),
            (QStringList { u"Rent • November 2025 • TNT_GONE () • ₹700 due"_s,
                u"Rent • February 2026 • Ravi Kumar (102) • ₹8,000 due"_s,
                u"Rent • March 2026 • Asha Rao (101) • ₹18,500.50 due"_s }));
        // Opened without a bill: the first is shown, the amount waits for a choice.
        QCOMPARE(_dialog->billField()->comboBox()->currentIndex(), 0);
        QCOMPARE(_dialog->amountField()->text(), QString());
        choose(_dialog->billField(), u"BILL_FEB"_s);
        QCOMPARE(_dialog->amountField()->text(), u"8000"_s);
    }

    // Two rent bills of one tenant differ by their month, and the older one is proposed first.
    void twoBillsOfOneKindAreToldApart_data()
    {
        QTest::addColumn<bool>("newerStoredFirst");
        QTest::newRow("newer stored first") << true;
        QTest::newRow("older stored first") << false;
    }
    void twoBillsOfOneKindAreToldApart()
    {
        QFETCH(bool, newerStoredFirst);
        // December 2026 and January 2027 are chosen across a year end: ordering by month number
        // alone would put January first. Both stored orders are tried, so the result cannot come
        // from the order of storing.
        if (newerStoredFirst) {
            addBill(u"BILL_JAN"_s, u"AGR_1"_s, u"2027-01"_s, 4500);
            addBill(u"BILL_DEC"_s, u"AGR_1"_s, u"2026-12"_s, 4500);
        } else {
            addBill(u"BILL_DEC"_s, u"AGR_1"_s, u"2026-12"_s, 4500);
            addBill(u"BILL_JAN"_s, u"AGR_1"_s, u"2027-01"_s, 4500);
        }
        openFor();
        QCOMPARE(itemTexts(_dialog->billField()),
            (QStringList { u"Rent • December 2026 • Asha Rao (101) • ₹4,500 due"_s,
                u"Rent • January 2027 • Asha Rao (101) • ₹4,500 due"_s }));
        QCOMPARE(_dialog->selectedBill()->id, u"BILL_DEC"_s);
        // The amount is typed because a dialog opened without a bill proposes none, even though
        // its first bill counts as selected.
        typeInto(_dialog->amountField(), u"4500"_s);
        submit();
        runSync(std::move(_shown));
        QCOMPARE(_world->repos.payments.payments.size(), 1);
        QCOMPARE(_world->repos.payments.payments.first().billId, u"BILL_DEC"_s);
        QCOMPARE(stored(u"BILL_DEC"_s).status, BillStatus::paid);
        QVERIFY(stored(u"BILL_JAN"_s).paidAmount == 0.0);
    }

    void aPreselectedVoidBillStandsFirst()
    {
        addBill(u"BILL_MAR"_s, u"AGR_1"_s, u"2026-03"_s, 18500.5);
        const Bill cancelled
            = addBill(u"BILL_CANC"_s, u"AGR_2"_s, u"2026-01"_s, 12000, 0, BillStatus::cancelled);
        // A cancelled bill is normally left out of the offer, but one handed to the dialog is put
        // in front of the payable ones, with a remaining amount of 0.
        openFor(cancelled);
        QCOMPARE(_dialog->billField()->comboBox()->currentIndex(), 0);
        QCOMPARE(_dialog->billField()->comboBox()->currentText(),
            u"Rent • January 2026 • Ravi Kumar (102) • ₹0 due"_s);
        QCOMPARE(_dialog->amountField()->text(), u"0"_s);
        // Zero passes the field's own check and is refused by the save, which looks at the amount
        // before the bill's status; that is why the second attempt with 500 is needed to reach the
        // other message.
        submit();
        QTRY_VERIFY(!_dialog->isSaving());
        QCOMPARE(_world->notices.lastMessage(), u"Payment amount must be greater than zero."_s);
        typeInto(_dialog->amountField(), u"500"_s);
        submit();
        QTRY_VERIFY(!_dialog->isSaving());
        QCOMPARE(_world->notices.lastMessage(),
            u"Cannot record payment for a cancelled or waived bill."_s);
        QVERIFY(_world->repos.payments.payments.isEmpty());
    }

    void withNothingToPay()
    {
        openFor();
        QVERIFY(_dialog->billField()->items().isEmpty());
        submit();
        // The field is checked before the bill: blank, not a number and negative each stop at the
        // amount and give no notice. Only a valid amount clears the error and gets as far as the
        // missing bill.
        QCOMPARE(_dialog->amountField()->errorText(), u"Payment Amount is required"_s);
        QVERIFY(_world->notices.notices.isEmpty());
        typeInto(_dialog->amountField(), u"abc"_s);
        submit();
        QCOMPARE(_dialog->amountField()->errorText(), u"Please enter a valid number"_s);
        typeInto(_dialog->amountField(), u"-4"_s);
        submit();
        QCOMPARE(_dialog->amountField()->errorText(), u"Payment Amount cannot be negative"_s);
        typeInto(_dialog->amountField(), u"100"_s);
        submit();
        QCOMPARE(_dialog->amountField()->errorText(), QString());
        QCOMPARE(_world->notices.lastMessage(), u"Please select a bill to pay."_s);
    }

    void partThenRestSettlesTheBill()
    {
        const Bill bill = addBill(u"BILL_MAR"_s, u"AGR_1"_s, u"2026-03"_s, 18500.5);
        openFor(bill);
        // Entered with a thousands separator and, below, a reference with spaces around it; the
        // saved payment must hold 10000 and the trimmed text.
        typeInto(_dialog->amountField(), u"10,000"_s);
        typeInto(_dialog->referenceField(), u"  UPI/2026/001 "_s);
        choose(_dialog->methodField(), QVariant::fromValue(PaymentMethod::bankTransfer));
        pickDate(_dialog->dateField(), QDate(2026, 3, 8));
        submit();
        runSync(std::move(_shown));
        QCOMPARE(_world->notices.lastMessage(), u"Payment of ₹10,000 recorded successfully."_s);
        const Payment first = _world->repos.payments.payments.first();
        QCOMPARE_MONEY(first.amount, 10000.0);
        QCOMPARE(first.paymentMethod, PaymentMethod::bankTransfer);
        QCOMPARE(first.referenceNumber, std::optional<QString>(u"UPI/2026/001"_s));
        // Notes left blank are stored as no value, not as an empty string.
        QCOMPARE(first.notes, std::optional<QString>());
        QCOMPARE(first.paymentDate, QDateTime(QDate(2026, 3, 8), QTime(10, 0)));
        // No user signs in during this test, so the audit record carries the id kept for that
        // case.
        QCOMPARE(_world->repos.audit.records.first().userId, ShellSession::nobodySignedInId);
        QCOMPARE(stored(u"BILL_MAR"_s).status, BillStatus::partiallyPaid);

        // The rest, proposed from the reloaded bill.
        openFor(_world->billing().findBill(u"BILL_MAR"_s));
        QCOMPARE(_dialog->amountField()->text(), u"8500.50"_s);
        submit();
        runSync(std::move(_shown));
        QCOMPARE(_world->notices.lastMessage(), u"Payment of ₹8,500.50 recorded successfully."_s);
        const Bill settled = stored(u"BILL_MAR"_s);
        QCOMPARE(settled.status, BillStatus::paid);
        // Two payments must leave exactly zero; a leftover fraction would keep a settled bill from
        // looking settled.
        QVERIFY(settled.remainingAmount == 0.0);
        QCOMPARE_MONEY(settled.paidAmount, 18500.5);
    }

    void aSmallExcessIsCutAndTheNoticeSaysWhatWasRecorded()
    {
        const Bill bill = addBill(u"BILL_MAR"_s, u"AGR_2"_s, u"2026-03"_s, 1500);
        openFor(bill);
        // 0.80 too much is treated as rounding and cut to the remaining 1500. The next test's
        // excess of 2 is refused, so the limit lies between them.
        typeInto(_dialog->amountField(), u"1500.80"_s);
        submit();
        runSync(std::move(_shown));
        QCOMPARE(_world->notices.lastMessage(), u"Payment of ₹1,500 recorded successfully."_s);
        QCOMPARE_MONEY(_world->repos.payments.payments.first().amount, 1500.0);
    }

    void aLargeExcessIsRefusedAndKeepsTheEntries()
    {
        const Bill bill = addBill(u"BILL_MAR"_s, u"AGR_2"_s, u"2026-03"_s, 1500);
        openFor(bill);
        typeInto(_dialog->amountField(), u"1502"_s);
        typeInto(_dialog->notesField(), u"Paid via PhonePe"_s);
        submit();
        // The dialog stays open after a refusal, so the test waits for the save to end instead of
        // awaiting the task, which would not finish.
        QTRY_VERIFY(!_dialog->isSaving());
        expectSaving(_dialog, false);
        QCOMPARE(_world->notices.lastMessage(),
            u"Payment amount (1502.0) cannot exceed the remaining balance (1500.0)."_s);
        QCOMPARE(_dialog->amountField()->text(), u"1502"_s);
        QCOMPARE(_dialog->notesField()->text(), u"Paid via PhonePe"_s);
    }

    void reloadedBillsChangeTheOffer()
    {
        addBill(u"BILL_MAR"_s, u"AGR_1"_s, u"2026-03"_s, 18500.5);
        addBill(u"BILL_FEB"_s, u"AGR_2"_s, u"2026-02"_s, 12000);
        openFor();
        choose(_dialog->billField(), u"BILL_FEB"_s);
        // Paid elsewhere (a sync, another window): it leaves the list at once.
        _world->repos.bills.bills.last().status = BillStatus::paid;
        _world->repos.bills.bills.last().paidAmount = 12000;
        _world->repos.bills.bills.last().remainingAmount = 0;
        runSync(_world->billing().loadBillingData());
        QCOMPARE(_dialog->billField()->items().size(), 1);
        // The chosen bill is gone from the list, so the selection falls back to the first one
        // left.
        QCOMPARE(_dialog->selectedBill()->id, u"BILL_MAR"_s);
        QCOMPARE(_dialog->billField()->comboBox()->currentIndex(), 0);
    }

    // Records that change while a save runs are listed once it has failed and the dialog stays
    // open; until then the list the user chose from stays as it was.
    void namesChangedDuringAFailedSaveAreListedAfterIt()
    {
        const Bill bill = addBill(u"BILL_MAR"_s, u"AGR_2"_s, u"2026-03"_s, 1500);
        openFor(bill);
        const QStringList before = itemTexts(_dialog->billField());
        QCOMPARE(before, QStringList { u"Rent • March 2026 • Ravi Kumar (102) • ₹1,500 due"_s });
        typeInto(_dialog->amountField(), u"1502"_s);
        // Holds the save inside the repositories' unit of work, which keeps the dialog in its
        // saving state until release() and gives the test time to change a record meanwhile.
        _world->repos.work.hold(u"run"_s);
        submit();
        expectSaving(_dialog, true);
        // The second tenant is the one on the bill; the new name reaches the dialog through the
        // reloaded tenant model.
        _world->repos.tenants.tenants[1].fullName = u"Ravi Menon"_s;
        runSync(_world->context->model<TenantViewModel>().load());
        QCOMPARE(itemTexts(_dialog->billField()), before);
        _world->repos.work.release();
        QTRY_VERIFY(!_dialog->isSaving());
        QCOMPARE(_world->notices.lastMessage(),
            u"Payment amount (1502.0) cannot exceed the remaining balance (1500.0)."_s);
        QCOMPARE(itemTexts(_dialog->billField()),
            QStringList { u"Rent • March 2026 • Ravi Menon (102) • ₹1,500 due"_s });
        // Rebuilding the list must lose neither the chosen bill nor the typed amount, as the user
        // is about to correct the entry.
        QCOMPARE(_dialog->selectedBill()->id, u"BILL_MAR"_s);
        QCOMPARE(_dialog->amountField()->text(), u"1502"_s);
    }

    void busyWhileSavingAndClosedMidSave()
    {
        const Bill bill = addBill(u"BILL_MAR"_s, u"AGR_2"_s, u"2026-03"_s, 1500);
        openFor(bill);
        _world->repos.work.hold(u"run"_s);
        // Submits the proposed amount, the whole 1500, without typing anything.
        submit();
        expectSaving(_dialog, true);
        // Escape would normally close the dialog; while a save is running it has to be ignored.
        QTest::keyClick(_dialog, Qt::Key_Escape);
        QVERIFY(_dialog->isVisible());
        // Destroys the window, and the dialog with it, while the save is still held. The task must
        // end all the same, and only then is the save let go.
        _world->window.reset();
        runSync(std::move(_shown));
        _world->repos.work.release();
        // The payment is completed although its dialog is gone, and no notice follows, as there is
        // no dialog left to report it.
        QTRY_COMPARE(stored(u"BILL_MAR"_s).status, BillStatus::paid);
        QVERIFY(_world->notices.notices.isEmpty());
    }

    void everyRequiredFieldIsMarked()
    {
        // Without a bill chosen: the picker, the amount and the date refuse a blank.
        RecordPaymentDialog *dialog = openFor();
        QCOMPARE(TestSupport::unmarkedRequiredFields(dialog), QStringList());
        dialog->reject();
    }
};

TOLVEX_TEST_MAIN(TestRecordPaymentDialog)
#include "tst_record_payment_dialog.moc"
