/*
 * Opens the dialog that shows one bill in full over a test world of in-memory repositories and
 * reads its child widgets by object name. Most tests build a bill, put it through store() so that
 * the billing model holds it, and open the dialog with openFor(), which leaves the running task in
 * _shown and the dialog in _dialog. From there they click, pay or empty a model and check labels,
 * clipboard, notices and follow-up dialogs. A test that opens the dialog twice must first let the
 * earlier task finish, as openFor() overwrites both members.
 */
#include "features/billing/billing_dialog_fixture.h"
#include "support/test_main.h"

#include "features/billing/bill_detail_dialog.h"
#include "features/billing/edit_bill_dialog.h"
#include "features/payments/record_payment_dialog.h"
#include "shared/components/currency_display.h"
#include "shared/components/themed_label.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

using namespace BillingDialogFixture;

// One bill in full, over Asha's agreement (AGR_1) on 10 March 2026.
class TestBillDetailDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> _world;
    // The task returned by show(), kept so that a test or cleanup() can wait for it once the
    // dialog has closed.
    QCoro::Task<void> _shown;
    // Turns null when the dialog is deleted, which is how a test sees that it has gone.
    QPointer<BillDetailDialog> _dialog;

    // Appends the bill to the repository, reloads, and returns the model's own version of it, so a
    // test opens what a load made of the bill. If the model doesn't know the id, the bill passed
    // in comes back.
    Bill store(Bill bill)
    {
        _world->repos.bills.bills << bill;
        runSync(_world->billing().loadBillingData());
        return _world->billing().findBill(bill.id).value_or(bill);
    }
    // The base case, March 2026 rent of 5000; tests change its fields before storing it.
    Bill rentBill(const QString &id = u"BILL_1"_s)
    {
        return World::bill(
            id, _world->storedAgreement(u"AGR_1"_s), u"2026-03"_s, BillingType::rent, 5000);
    }
    BillDetailDialog *openFor(const Bill &bill)
    {
        // The dialog is looked up right after this call, so show() has to have opened it by the
        // time it first suspends.
        _shown = BillDetailDialog::show(
            _world->window.get(), *_world->context, _world->storedAgreement(u"AGR_1"_s), bill);
        _dialog = _world->open<BillDetailDialog>();
        return _dialog;
    }
    QString text(const char *name) const
    {
        auto *label = _dialog->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : u"<none>"_s;
    }

private slots:
    void init()
    {
        // A new world for each test keeps bills, notices and printed jobs from carrying over.
        // Seeding comes before loading because the models read from the repositories.
        _world = std::make_unique<World>();
        _world->seedPortfolio();
        _world->loadModels();
    }
    void cleanup()
    {
        // The world goes first because the dialog was shown over its window. Waiting for a pending
        // show() before that would wait on a dialog that nobody closes.
        _world.reset();
        if (!_shown.isReady())
            runSync(std::move(_shown));
    }

    void adjustmentsOnlyWhenNotZero_data()
    {
        QTest::addColumn<double>("adjustments");
        QTest::newRow("none") << 0.0;
        QTest::newRow("late fee") << 250.0;
        QTest::newRow("discount") << -150.5;
    }
    // The adjustments row exists just when the amount isn't 0; a negative one, a discount, is
    // shown with its sign. The total is checked in each case: 5000 + 250 = 5250 for the late fee,
    // 5000 - 150.5 = 4849.5 for the discount.
    void adjustmentsOnlyWhenNotZero()
    {
        QFETCH(double, adjustments);
        Bill b = rentBill();
        b.adjustments = adjustments;
        // Total and remainder are kept in step by hand, since changing adjustments on the struct
        // updates neither.
        b.totalAmount = b.baseAmount + adjustments;
        b.remainingAmount = b.totalAmount;
        openFor(store(b));
        auto *row = _dialog->findChild<CurrencyDisplay *>(u"billAdjustments"_s);
        QCOMPARE(row != nullptr, adjustments != 0);
        if (row)
            QCOMPARE_MONEY(row->amount(), adjustments);
        QCOMPARE_MONEY(_dialog->findChild<CurrencyDisplay *>(u"billTotalAmount"_s)->amount(),
            5000 + adjustments);
    }

    // The two rows sit on either side of the limit: twelve characters are shown whole, the
    // thirteenth is replaced by dots.
    void referenceShowsTwelveAndCopiesAll_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12 characters") << u"ABCDEFGHIJKL"_s << u"#ABCDEFGHIJKL"_s;
        QTest::newRow("13 characters") << u"ABCDEFGHIJKLM"_s << u"#ABCDEFGHIJKL..."_s;
    }
    void referenceShowsTwelveAndCopiesAll()
    {
        QFETCH(QString, id);
        openFor(store(rentBill(id)));
        auto *reference = _dialog->findChild<QLabel *>(u"billDetailReference"_s);
        QTEST(reference->text(), "shown");
        // A click on the label copies the full id without the leading # or the dots, so the
        // clipboard is compared with id and not with the text shown.
        QTest::mouseClick(reference, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), id);
        QCOMPARE(_world->notices.lastMessage(), u"Bill ID copied to clipboard."_s);
    }

    // Only the service's id is set, not its name, so the dialog falls back to "Custom Service" and
    // still shows the id. The period "2026-Annual" names no month and is printed as it stands.
    void serviceWithoutAName()
    {
        Bill b = rentBill();
        b.billingType = BillingType::service;
        b.serviceId = u"SVC_9"_s;
        b.billingPeriod = u"2026-Annual"_s;
        b.dueDate = QDate(2026, 4, 1).startOfDay();
        openFor(store(b));
        QCOMPARE(text("billDetailTitle"), u"Service Charge Bill"_s);
        QCOMPARE(text("billServiceName"), u"Custom Service"_s);
        QCOMPARE(text("billServiceId"), u"#SVC_9"_s);
        QCOMPARE(text("billDetailPeriod"), u"Period: 2026-Annual"_s);
        QCOMPARE(text("billDetailBillingPeriod"), u"2026-Annual"_s);
    }

    // The stored status says overdue while the due date is the current day. The explanation
    // follows the status but counts 0 days, and the colour of the due date follows the calendar.
    void staleOverdueShowsZeroDays()
    {
        Bill b = rentBill();
        b.status = BillStatus::overdue;
        b.dueDate = QDate(2026, 3, 10).startOfDay();
        _world->repos.bills.bills << b; // read as stored, without a status refresh
        // A write of the status fails, so the repository can't move away from overdue during the
        // test.
        _world->repos.bills.failOn(u"updateBillStatus"_s);
        // Opened with the bill as built, not through store(), whose reload could change the status
        // under test.
        openFor(b);
        QCOMPARE(text("billStatusLine"), u"Status: OVERDUE"_s);
        QCOMPARE(text("billStatusExplanation"),
            u"Payment is overdue by 0 day(s). Was due on 10 Mar 2026."_s);
        // Due today: not in red.
        QCOMPARE(_dialog->findChild<ThemedLabel *>(u"billDetailDueDate"_s)->role(), TextRole::text);
    }

    // An electricity bill gets its meter section even with no reading at all, each value shown as
    // a dash. The calculation line needs both units and rate: the second bill has 14 units but no
    // rate, so the units appear and the calculation stays away.
    void meterSectionWithoutReadings()
    {
        Bill b = rentBill();
        b.billingType = BillingType::electricity;
        openFor(store(b));
        QCOMPARE(text("billDetailMeterTitle"), u"Electricity Meter Consumption"_s);
        for (const char *name :
            { "billMeterPrevious", "billMeterCurrent", "billMeterUnits", "billMeterRate" })
            QCOMPARE(text(name), u"-"_s);
        QVERIFY(!_dialog->findChild<QLabel *>(u"billMeterCalculation"_s));

        Bill metered = rentBill(u"BILL_2"_s);
        metered.billingType = BillingType::water;
        metered.meterUnitsConsumed = 14;
        // The first dialog is closed and its task run to the end before openFor() stores a new
        // task and looks for an open dialog; otherwise the lookup could meet the old one.
        _dialog->reject();
        runSync(std::move(_shown));
        openFor(store(metered));
        QCOMPARE(text("billMeterUnits"), u"14.0 units"_s);
        QCOMPARE(text("billMeterRate"), u"-"_s);
        QVERIFY(!_dialog->findChild<QLabel *>(u"billMeterCalculation"_s));
    }

    // Plain text format makes the tag in the notes appear as typed instead of being rendered as
    // rich text. The blanks around the notes are dropped in the label and in the copy alike.
    void notesArePlainAndCopyTrimmed()
    {
        Bill b = rentBill();
        b.notes = u"  <img src=x> meter swapped  "_s;
        openFor(store(b));
        auto *notes = _dialog->findChild<QLabel *>(u"billNotesText"_s);
        QCOMPARE(notes->textFormat(), Qt::PlainText);
        QCOMPARE(notes->text(), u"<img src=x> meter swapped"_s);
        clickOn(_dialog->findChild<AppButton *>(u"billCopyNotes"_s));
        QCOMPARE(QGuiApplication::clipboard()->text(), u"<img src=x> meter swapped"_s);
        QCOMPARE(_world->notices.lastMessage(), u"Description copied to clipboard."_s);
    }

    // The payment goes through the billing model, not the dialog, so the new texts show that the
    // open dialog follows the model. Of 5000, 1500 is paid: the count goes from 0 to 1, the status
    // becomes partially paid and 3500 remains.
    void followsAPaymentWhileOpen()
    {
        const Bill b = store(rentBill());
        openFor(b);
        QCOMPARE(text("billDetailPaymentsTitle"), u"Recorded Payments (0)"_s);
        QVERIFY(_dialog->findChild<QLabel *>(u"billNoPayments"_s));
        PaymentService::Request request;
        request.billId = b.id;
        request.amount = 1500;
        request.paymentDate = QDateTime(QDate(2026, 3, 9), QTime(10, 30));
        request.paymentMethod = PaymentMethod::cash;
        request.recordedBy = u"USR_1"_s;
        runSync(_world->billing().recordPayment(std::move(request)));
        // The dialog catches up on a later turn of the event loop, hence the wait; the checks
        // after it read the same refreshed content.
        QTRY_COMPARE(text("billDetailPaymentsTitle"), u"Recorded Payments (1)"_s);
        QCOMPARE(text("billPaymentAmount"), u"₹1,500 via Cash"_s);
        QCOMPARE(text("billStatusLine"), u"Status: PARTIALLY PAID"_s);
        QCOMPARE_MONEY(
            _dialog->findChild<CurrencyDisplay *>(u"billRemainingAmount"_s)->amount(), 3500);
    }

    // Edit depends on money still being owed, Pay on the status. The cancelled bill with 5000 left
    // separates the two: it can be edited but not paid.
    void actionsByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("pay");
        QTest::newRow("due") << int(BillStatus::due) << 5000.0 << true << true;
        QTest::newRow("waived, settled") << int(BillStatus::waived) << 0.0 << false << false;
        QTest::newRow("cancelled, owed") << int(BillStatus::cancelled) << 5000.0 << true << false;
    }
    void actionsByStatus()
    {
        QFETCH(int, status);
        QFETCH(double, remaining);
        Bill b = rentBill();
        b.status = BillStatus(status);
        b.remainingAmount = remaining;
        // A due date after the current day keeps the "due" row from being overdue by date.
        b.dueDate = QDate(2026, 4, 1).startOfDay();
        openFor(store(b));
        QTEST(_dialog->findChild<AppButton *>(u"billDetailEdit"_s) != nullptr, "edit");
        QTEST(_dialog->findChild<AppButton *>(u"billDetailPay"_s) != nullptr, "pay");
        // Print and Close are offered in every row, whatever the status.
        QVERIFY(_dialog->findChild<AppButton *>(u"billDetailPrint"_s));
        QVERIFY(_dialog->findChild<AppButton *>(u"billDetailClose"_s));
    }

    // Choosing Edit or Pay closes this dialog and opens the next one. The follow-up belongs to the
    // main window: as a child of the detail dialog it would be deleted together with it.
    void followUpOpensOverTheWindowOnceClosed()
    {
        const Bill b = store(rentBill());
        openFor(b);
        clickOn(_dialog->findChild<AppButton *>(u"billDetailEdit"_s));
        EditBillDialog *edit = nullptr;
        // The assignment inside the condition repeats the lookup on each retry and keeps the
        // dialog found.
        QTRY_VERIFY((edit = _world->open<EditBillDialog>()));
        QTRY_VERIFY(!_dialog);
        QCOMPARE(edit->parentWidget(), _world->window.get());
        QVERIFY(edit->isVisible());
        edit->reject();
        // The task has to finish before openFor() below puts a new one in its place.
        QTRY_VERIFY(_shown.isReady());

        openFor(b);
        clickOn(_dialog->findChild<AppButton *>(u"billDetailPay"_s));
        RecordPaymentDialog *pay = nullptr;
        QTRY_VERIFY((pay = _world->open<RecordPaymentDialog>()));
        QTRY_VERIFY(!_dialog);
        // The payment dialog starts with this bill already selected.
        QCOMPARE(pay->selectedBill()->id, b.id);
        pay->reject();
        QTRY_VERIFY(_shown.isReady());
    }

    void invoiceNeedsTheLeaseDetails()
    {
        const Bill b = store(rentBill());
        openFor(b);
        clickOn(_dialog->findChild<AppButton *>(u"billDetailPrint"_s));
        QTRY_COMPARE(_world->platform.documentOutput.printed.size(), 1);
        QCOMPARE(
            _world->platform.documentOutput.printed.first().jobName, u"Invoice_2026-03_101.pdf"_s);
        // Printing leaves the dialog open, unlike Edit and Pay.
        QVERIFY(_dialog && _dialog->isVisible());

        // With the property gone from the repository and the model reloaded, the invoice lacks
        // data it needs. The next click then gives a notice, and the number of printed jobs stays
        // at 1.
        _world->repos.properties.properties.clear();
        runSync(_world->context->model<PropertyViewModel>().loadAllData());
        QCoreApplication::processEvents(); // the dialog rebuilds once after the models notify
        clickOn(_dialog->findChild<AppButton *>(u"billDetailPrint"_s));
        QCOMPARE(_world->notices.lastMessage(), u"Required lease details missing for invoice."_s);
        QCOMPARE(_world->platform.documentOutput.printed.size(), 1);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file.
TOLVEX_TEST_MAIN(TestBillDetailDialog)
#include "tst_bill_detail_dialog.moc"
