/*
 * Checks the wording of bills, and the rules for what may be done with them, by calling the text
 * functions directly, without opening any screen. Each test starts from bill(), whose amounts
 * agree with one another, changes the fields it is about and compares the resulting text or flag.
 * What counts as late and the number of days overdue depend on the current day, so initTestCase()
 * fixes the clock of the fake platform before the first test, and no test moves it afterwards.
 */
#include "support/fake_platform.h"
#include "support/test_main.h"

#include "features/billing/bill_card.h"
#include "features/billing/bill_texts.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Registering the enums lets a data column hold them and QFETCH return them without a detour
// through int.
Q_DECLARE_METATYPE(BillStatus)
Q_DECLARE_METATYPE(BillingType)

// How a bill reads and what it offers, on 10 March 2026.
class TestBillTexts : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;

    // The total is fixed at 5000 and the paid part follows from the remainder: 1200 remaining
    // means 3800 paid. The status is set independently, so a test can also build a bill whose
    // status and remainder disagree.
    static Bill bill(BillStatus status, double remaining)
    {
        Bill b;
        b.id = u"BILL_1"_s;
        b.billingPeriod = u"2026-03"_s;
        b.status = status;
        b.totalAmount = 5000;
        b.paidAmount = 5000 - remaining;
        b.remainingAmount = remaining;
        // Five days before the fixed day, so the date alone puts the bill in the past; tests about
        // dates set their own.
        b.dueDate = QDate(2026, 3, 5).startOfDay();
        return b;
    }

private slots:
    void initTestCase() { _platform.clock.set(QDateTime(QDate(2026, 3, 10), QTime(10, 0))); }

    void actionsFollowStatusAndRemaining_data()
    {
        QTest::addColumn<BillStatus>("status");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("payment");
        QTest::newRow("due, owed") << BillStatus::due << 5000.0 << true << true;
        // Nothing remains, so there is nothing to edit, yet a payment is still offered because
        // that goes by the status.
        QTest::newRow("due, total 0") << BillStatus::due << 0.0 << false << true;
        QTest::newRow("upcoming") << BillStatus::upcoming << 5000.0 << true << true;
        QTest::newRow("partially paid") << BillStatus::partiallyPaid << 1200.0 << true << true;
        QTest::newRow("overdue") << BillStatus::overdue << 5000.0 << true << true;
        QTest::newRow("paid") << BillStatus::paid << 0.0 << false << false;
        // A paid status outweighs a leftover remainder of 10: neither action is offered.
        QTest::newRow("paid, stale remainder") << BillStatus::paid << 10.0 << false << false;
        QTest::newRow("cancelled, owed") << BillStatus::cancelled << 5000.0 << true << false;
        QTest::newRow("waived, owed") << BillStatus::waived << 5000.0 << true << false;
        QTest::newRow("waived, settled") << BillStatus::waived << 0.0 << false << false;
        // A remainder of 0.001 counts as nothing left, so rounding noise doesn't bring back the
        // edit action.
        QTest::newRow("a fraction of a cent") << BillStatus::due << 0.001 << false << true;
    }
    // Checks the two rules and then the card's menu built for the same bill. The menu's edit entry
    // must agree with offersEdit(), which ties the card to the shared rule.
    void actionsFollowStatusAndRemaining()
    {
        QFETCH(BillStatus, status);
        QFETCH(double, remaining);
        QFETCH(bool, edit);
        QFETCH(bool, payment);
        const Bill b = bill(status, remaining);
        QCOMPARE(BillTexts::offersEdit(b), edit);
        QCOMPARE(BillTexts::offersPayment(b), payment);
        QStringList menu;
        for (const BillCardDelegate::MenuEntry &entry : BillCardDelegate::menuEntries(b))
            menu << entry.text;
        // The order matters, as the lists are compared whole. Waive and cancel are expected for
        // every status, even paid, and the menu holds no payment entry.
        QStringList expected { u"View Details"_s };
        if (edit)
            expected << u"Edit Bill / Readings"_s;
        expected << u"Waive Charge"_s << u"Cancel Bill"_s;
        QCOMPARE(menu, expected);
    }

    // Lateness goes by calendar day, not by hours. At 10:00 on 10 March a bill due at 23:59 the
    // evening before is late after ten hours and a minute, while one due at midnight today, ten
    // hours ago, is not.
    void lateIsByDay_data()
    {
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<bool>("late");
        QTest::newRow("yesterday, owed") << QDate(2026, 3, 9).startOfDay() << 100.0 << true;
        QTest::newRow("yesterday late evening")
            << QDateTime(QDate(2026, 3, 9), QTime(23, 59)) << 100.0 << true;
        QTest::newRow("today at midnight") << QDate(2026, 3, 10).startOfDay() << 100.0 << false;
        QTest::newRow("today, later")
            << QDateTime(QDate(2026, 3, 10), QTime(23, 0)) << 100.0 << false;
        // With nothing remaining a bill isn't late, however old its due date.
        QTest::newRow("last month, settled") << QDate(2026, 2, 5).startOfDay() << 0.0 << false;
    }
    void lateIsByDay()
    {
        QFETCH(QDateTime, due);
        QFETCH(double, remaining);
        QFETCH(bool, late);
        Bill b = bill(BillStatus::due, remaining);
        b.dueDate = due;
        QCOMPARE(BillTexts::isLate(b), late);
    }

    // The question quotes the remainder, not the total of 5000. Amounts are rounded to the paisa,
    // 999.494 becoming 999.49, and whole amounts lose their decimals. The question mark is part of
    // the expected text, so surplus digits would fail the comparison.
    void confirmationsNameTheRoundedRemainder_data()
    {
        QTest::addColumn<BillStatus>("status");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with paise") << BillStatus::due << 1234.5 << u"₹1,234.50?"_s;
        QTest::newRow("to the paisa") << BillStatus::partiallyPaid << 999.494 << u"₹999.49?"_s;
        QTest::newRow("whole") << BillStatus::due << 4500.0 << u"₹4,500?"_s;
        QTest::newRow("paid names 0") << BillStatus::paid << 0.0 << u"₹0?"_s;
    }
    void confirmationsNameTheRoundedRemainder()
    {
        QFETCH(BillStatus, status);
        QFETCH(double, remaining);
        QFETCH(QString, shown);
        const QString message = BillTexts::waiveMessage(bill(status, remaining));
        QCOMPARE(message,
            u"Are you sure you want to waive this charge of "_s + shown
                + u"\n\nWaiving forgives the balance for the tenant while keeping the record in "
                  u"billing history."_s);
        // The cancel question takes no bill and names no amount; only its beginning is pinned
        // down.
        QVERIFY(BillTexts::cancelMessage().startsWith(
            u"Are you sure you want to cancel this bill record?\n\nThis will void the bill"_s));
    }

    void meterLines_data()
    {
        QTest::addColumn<BillingType>("type");
        // A negative number marks an absent reading because a list of doubles can't hold an empty
        // optional. A reading of 0 would still count as present.
        QTest::addColumn<QList<double>>("readings"); // previous, current, units, rate; -1 absent
        QTest::addColumn<bool>("strip");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("consumed");
        QTest::addColumn<QString>("consumption"); // empty: none
        QTest::addColumn<QString>("calculation"); // empty: none
        // Electricity and gas bills show the strip even with nothing read, using dashes as
        // placeholders.
        QTest::newRow("electricity without readings")
            << BillingType::electricity << QList<double> { -1, -1, -1, -1 } << true
            << u"Meter: - ➔ -"_s << u"Consumed: - units @ ₹-"_s << QString() << QString();
        QTest::newRow("gas without readings")
            << BillingType::gas << QList<double> { -1, -1, -1, -1 } << true << u"Meter: - ➔ -"_s
            << u"Consumed: - units @ ₹-"_s << QString() << QString();
        // A water bill shows the strip only once it has some meter value, as the next row does
        // with its units.
        QTest::newRow("water without readings")
            << BillingType::water << QList<double> { -1, -1, -1, -1 } << false << QString()
            << QString() << QString() << QString();
        // A missing rate reads differently in the two texts: the strip prints a dash, the
        // consumption line prints ₹0. Without a rate there is no calculation.
        QTest::newRow("units without a rate")
            << BillingType::water << QList<double> { -1, -1, 12, -1 } << true << u"Meter: - ➔ -"_s
            << u"Consumed: 12.0 units @ ₹-"_s << u"12.0 units @ ₹0"_s << QString();
        // 1342.5 - 1200 = 142.5 units, and 142.5 × 8.50 = 1211.25. The result of the calculation
        // is written without a thousands separator.
        QTest::newRow("full readings")
            << BillingType::electricity << QList<double> { 1200, 1342.5, 142.5, 8.5 } << true
            << u"Meter: 1200.0 ➔ 1342.5"_s << u"Consumed: 142.5 units @ ₹8.50"_s
            << u"142.5 units @ ₹8.50"_s << u"142.5 units × ₹8.50 = ₹1211.25"_s;
        // One reading is enough for the strip, even on a maintenance bill, but without units there
        // is no consumption line.
        QTest::newRow("only a current reading")
            << BillingType::maintenance << QList<double> { -1, 40, -1, -1 } << true
            << u"Meter: - ➔ 40.0"_s << u"Consumed: - units @ ₹-"_s << QString() << QString();
    }
    void meterLines()
    {
        QFETCH(BillingType, type);
        QFETCH(QList<double>, readings);
        QFETCH(bool, strip);
        Bill b = bill(BillStatus::due, 100);
        b.billingType = type;
        // Turns the negative marker back into an absent value, so the bill gets real empty
        // optionals.
        const auto value = [&](int i) {
            return readings.at(i) < 0 ? std::nullopt : std::optional(readings.at(i));
        };
        b.meterPreviousReading = value(0);
        b.meterCurrentReading = value(1);
        b.meterUnitsConsumed = value(2);
        b.meterRatePerUnit = value(3);
        QCOMPARE(BillTexts::showsMeter(b), strip);
        // The text functions aren't called for a bill without a strip; the text columns of that
        // row are just placeholders.
        if (!strip)
            return;
        QFETCH(QString, range);
        QFETCH(QString, consumed);
        QFETCH(QString, consumption);
        QFETCH(QString, calculation);
        QCOMPARE(BillTexts::meterRange(b), range);
        QCOMPARE(BillTexts::meterConsumed(b), consumed);
        // An absent line is turned into an empty string to match the empty cells of the table.
        QCOMPARE(BillTexts::meterConsumption(b).value_or(QString()), consumption);
        QCOMPARE(BillTexts::consumptionCalculation(b).value_or(QString()), calculation);
    }

    // Two shortened forms of the id are covered. The card shows the first eight characters in
    // capitals and no dots; the reference keeps the case, shows twelve and adds dots only when
    // something was cut off, which the 12 and 13 character rows pin down.
    void namesAndPeriods_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("serviceName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shortId");
        QTest::addColumn<QString>("reference");
        QTest::newRow("monthly rent")
            << u"b1c2d3e4f5a6b7c8"_s << u"2026-03"_s << QString() << u"Rent • March 2026"_s
            << u"#B1C2D3E4"_s << u"#b1c2d3e4f5a6..."_s;
        // The service name takes the place of the bill type in the title, and a period that names
        // no month is shown unchanged. An id shorter than eight characters is used whole.
        QTest::newRow("annual service") << u"short"_s << u"2026-Annual"_s << u"Gym"_s
                                        << u"Gym • 2026-Annual"_s << u"#SHORT"_s << u"#short"_s;
        QTest::newRow("12-character id")
            << u"abcdefghijkl"_s << u"2025-12"_s << QString() << u"Rent • December 2025"_s
            << u"#ABCDEFGH"_s << u"#abcdefghijkl"_s;
        QTest::newRow("13-character id")
            << u"abcdefghijklm"_s << u"2025-12"_s << QString() << u"Rent • December 2025"_s
            << u"#ABCDEFGH"_s << u"#abcdefghijkl..."_s;
    }
    void namesAndPeriods()
    {
        QFETCH(QString, id);
        QFETCH(QString, period);
        QFETCH(QString, serviceName);
        Bill b = bill(BillStatus::due, 100);
        b.id = id;
        b.billingPeriod = period;
        // The source of the "Issued" date in the subtitle, which is the same in every row.
        b.createdAt = QDateTime(QDate(2026, 1, 2), QTime(9, 0));
        // Left unset when the cell is empty, so the rent rows run with an absent name and not an
        // empty one.
        if (!serviceName.isEmpty())
            b.serviceName = serviceName;
        QTEST(BillTexts::cardTitle(b), "title");
        QFETCH(QString, shortId);
        QCOMPARE(
            BillTexts::cardSubtitle(b), u"Bill ID: "_s + shortId + u"  •  Issued: 02 Jan 2026"_s);
        QTEST(BillTexts::referenceId(id), "reference");
    }

    void explanationsPerStatus_data()
    {
        QTest::addColumn<BillStatus>("status");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("overdue by 5 days")
            << BillStatus::overdue << QDate(2026, 3, 5)
            << u"Payment is overdue by 5 day(s). Was due on 05 Mar 2026."_s;
        // A stored overdue status can outlive its date. The days never go below 0: due today gives
        // 0, and so does 1 April, which is still 22 days away.
        QTest::newRow("stale overdue due today")
            << BillStatus::overdue << QDate(2026, 3, 10)
            << u"Payment is overdue by 0 day(s). Was due on 10 Mar 2026."_s;
        QTest::newRow("stale overdue due later")
            << BillStatus::overdue << QDate(2026, 4, 1)
            << u"Payment is overdue by 0 day(s). Was due on 01 Apr 2026."_s;
        // 5000 - 1200 = 3800 received, with both amounts named.
        QTest::newRow("partially paid")
            << BillStatus::partiallyPaid << QDate(2026, 3, 5)
            << u"Partial payment of ₹3,800 received. ₹1,200 is still outstanding."_s;
        // The bill is built with 1200 remaining like the others, so its paid amount is 3800. The
        // text still names 5000, which means that a paid bill quotes its total.
        QTest::newRow("paid") << BillStatus::paid << QDate(2026, 3, 5)
                              << u"Full payment of ₹5,000 received. No balance remaining."_s;
        QTest::newRow("upcoming") << BillStatus::upcoming << QDate(2026, 4, 5)
                                  << u"Scheduled bill for an upcoming cycle. Due on 05 Apr 2026."_s;
    }
    void explanationsPerStatus()
    {
        QFETCH(BillStatus, status);
        QFETCH(QDate, due);
        // One remainder serves all rows; only status and due date vary.
        Bill b = bill(status, 1200);
        b.dueDate = due.startOfDay();
        QTEST(BillTexts::statusExplanation(b), "explanation");
    }

    // The summary starts with the count and joins the payments with a bullet, each with amount,
    // method and date. Only the amount with paise, 3000.5, gets decimals.
    void paymentsSummaryJoinsEveryPayment()
    {
        Payment upi;
        upi.amount = 3000.5;
        upi.paymentMethod = PaymentMethod::upi;
        upi.paymentDate = QDateTime(QDate(2026, 3, 6), QTime(11, 0));
        upi.referenceNumber = u"UTR123"_s;
        // Copied from the first payment, so every field that should differ has to be set again,
        // the reference included.
        Payment cash = upi;
        cash.amount = 800;
        cash.paymentMethod = PaymentMethod::cash;
        cash.paymentDate = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        cash.referenceNumber.reset();
        QCOMPARE(BillTexts::paymentsSummary({ upi, cash }),
            u"2 payment(s) recorded: ₹3,000.50 (UPI / QR) on 06 Mar 2026 • ₹800 (Cash) on 01 Mar "
            "2026"_s);
        // The reference is appended at the end of the date line only when the payment has one.
        QVERIFY(BillTexts::paymentDateLine(upi).endsWith(u" • Ref: UTR123"_s));
        QVERIFY(!BillTexts::paymentDateLine(cash).contains(u"Ref"_s));
        QCOMPARE(BillTexts::paymentAmountLine(cash), u"₹800 via Cash"_s);
    }
};

TOLVEX_TEST_MAIN(TestBillTexts)
#include "tst_bill_texts.moc"
