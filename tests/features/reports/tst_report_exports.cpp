/*
 * Builds financial reports from a few bills and checks the text of the PDF, the bytes of the CSV
 * and the messages that exporting leaves behind. Bills pass through input(), which adds the
 * tenant, property and unit they refer to, and then into ReportEngine or ReportExports. PdfProbe
 * turns a PDF into text, and the tests look for words, lines and their order in it. Each test has
 * its own fake platform, whose clock fixes the dates in titles and file names and whose document
 * output records what is printed or saved, or plays back a scripted outcome.
 */
#include "../dashboard/dashboard_fixture.h"
#include "support/csv_reader.h"
#include "support/fake_platform.h"
#include "support/pdf_probe.h"
#include "support/recording_notice_presenter.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include "core/errors/error_handler.h"
#include "core/errors/failure.h"
#include "core/theme/app_fonts.h"
#include "core/utils/currency_formatter.h"
#include "features/reports/report_exports.h"
#include "features/reports/report_selection.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <memory>

using namespace Qt::StringLiterals;
using namespace DashboardFixture;
using TestSupport::PdfProbe;

namespace {

// In the order of the table's columns. One test expects the titles in this sequence and another
// takes them apart into words, so they must change together with the report.
const QStringList kHeader { u"Type"_s, u"Period"_s, u"Property / Unit"_s, u"Tenant"_s,
    u"Due Date"_s, u"Total"_s, u"Paid"_s, u"Remaining"_s, u"Status"_s };

// Each map gets the one record that bills from the fixture refer to by default. A test that wants
// another name inserts under the same key, which replaces the value.
ReportEngine::FinancialReportInput input(QList<Bill> bills)
{
    ReportEngine::FinancialReportInput in;
    in.bills = std::move(bills);
    in.tenantsById.insert(u"TNT_1"_s, tenant(u"TNT_1"_s, u"Asha Rao"_s));
    in.propertiesById.insert(u"PROP_1"_s, propertyRecord(u"PROP_1"_s, u"Lake View"_s));
    in.unitsById.insert(u"UNIT_1"_s, unit(u"UNIT_1"_s, u"A-101"_s, UnitStatus::occupied));
    return in;
}

// The text of one line of the layout output, its runs of blanks made single.
QString squeezed(const QString &line)
{
    // This also strips blanks at both ends, so startsWith works on lines that the page layout
    // indents.
    return line.simplified();
}

} // namespace

// The platform is renewed for each test, but the error handler's presenter is global: a test that
// sets one has to unset it itself.
class TestReportExports : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so it can be replaced between tests, which keeps recorded prints and saves
    // from carrying over.
    std::unique_ptr<TestSupport::FakePlatform> _platform;

private slots:
    // Runs once for the whole class. The currency has both a code and a symbol, and the PDF
    // amounts are expected with the code, as in "INR 600".
    void initTestCase()
    {
        AppFonts::load();
        CurrencyFormatter::setCurrency(u"INR"_s, u"₹"_s);
    }
    void init()
    {
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _platform->clock.set(QDateTime(QDate(2025, 3, 3), QTime(18, 30)));
    }
    // Without this, init would construct the next platform while the old one still existed,
    // because make_unique runs before the assignment frees the previous object.
    void cleanup() { _platform.reset(); }

    // Billed 12500.4 less 2000 paid leaves 10500.4. Whole amounts print without decimals and
    // others with two, hence "INR 2,000" beside "INR 10,500.40".
    void oneBillReport()
    {
        // QSKIP leaves the function it stands in, so the check is repeated in the tests and not
        // moved into a helper.
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils are not installed");
        const ReportDocument doc = ReportEngine::buildFinancialReport(input({ bill(
            u"B1"_s, BillingType::rent, u"2025-03"_s, BillStatus::partiallyPaid, 12500.4, 2000) }));
        QCOMPARE(doc.fileName, u"Financial_Report_2025-03-03.pdf"_s);
        const PdfProbe pdf(doc.pdf());
        // Set DUMP_PDF in the environment to see the extracted text when a layout change makes the
        // expected strings fail.
        if (qEnvironmentVariableIsSet("DUMP_PDF"))
            qInfo().noquote() << pdf.text();
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.text();
        QString missing;
        QVERIFY2(
            TestSupport::containsInOrder(text,
                { u"FINANCIAL REPORT & STATEMENT"_s, u"Generated: 03 Mar 2025"_s,
                    u"Rental income, billing charges, and outstanding balances"_s,
                    u"Total Billed"_s, u"INR 12,500.40"_s, u"INR 2,000"_s, u"INR 10,500.40"_s },
                &missing),
            qPrintable(missing));
        // The row: through the formatter too, grouped and to the paisa.
        QVERIFY2(TestSupport::containsInOrder(text,
                     kHeader
                         + QStringList { u"Rent"_s, u"2025-03"_s, u"Lake View - A-101"_s,
                             u"Asha Rao"_s, u"05 Mar 2025"_s, u"INR 12,500.40"_s, u"INR 2,000"_s,
                             u"INR 10,500.40"_s, u"Partially Paid"_s },
                     &missing),
            qPrintable(missing));
        // The label belongs to the bill's row and must not turn up a second time elsewhere in the
        // report.
        QCOMPARE(text.count(u"Lake View - A-101"_s), 1);
    }

    void missingRecordsAndAnnualPeriods()
    {
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils are not installed");
        // The period names no month, so a due date is passed explicitly. Both outputs must print
        // it as 01 Mar 2025.
        Bill orphan = bill(u"B2"_s, BillingType::service, u"2025-Annual"_s, BillStatus::due, 600, 0,
            QDate(2025, 3, 1));
        // None of these three ids is in the maps that input() fills, so each lookup comes back
        // without a record.
        orphan.propertyId = u"PROP_GONE"_s;
        orphan.unitId = u"UNIT_GONE"_s;
        orphan.tenantId = u"TNT_GONE"_s;
        const ReportEngine::FinancialReportInput in = input({ orphan });
        const PdfProbe pdf(ReportEngine::buildFinancialReport(in).pdf());
        QString row;
        // The period is the mark to find the row by, since the PDF shows neither names nor ids for
        // the missing records.
        for (const QString &line : pdf.text().split(u'\n')) {
            if (line.contains(u"2025-Annual"_s))
                row = squeezed(line);
        }
        // Between the period and the due date stands a single dash, all that the property, unit
        // and tenant leave in the row.
        QCOMPARE(row, u"Service Charge 2025-Annual - 01 Mar 2025 INR 600 INR 0 INR 600 Due"_s);
        QVERIFY(!pdf.text().contains(u"TNT_GONE"_s));
        // The CSV names the identifiers instead.
        const QList<QStringList> csv
            = TestSupport::parseCsvWithStandardReader(ReportExports::csvBytes(in));
        // One header row and one bill.
        QCOMPARE(csv.size(), 2);
        // Skips the bill id in column 0 and takes the six columns after it, property to due date.
        QCOMPARE(csv.at(1).mid(1, 6),
            (QStringList { u"PROP_GONE"_s, u"UNIT_GONE"_s, u"TNT_GONE"_s, u"Service Charge"_s,
                u"2025-Annual"_s, u"01 Mar 2025"_s }));
    }

    // Forgiven and voided bills owe nothing: the outstanding balance is what remains, not what
    // was billed less what was paid.
    void outstandingBalanceIsWhatRemains()
    {
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils are not installed");
        // Of 800 billed, 300 was paid and the other 500 forgiven, so the remaining amount is set
        // to zero by hand. The cancelled bill below gets the same treatment for its 1200.
        Bill waived = bill(u"W"_s, BillingType::gas, u"2025-02"_s, BillStatus::waived, 800, 300);
        waived.remainingAmount = 0;
        Bill cancelled
            = bill(u"C"_s, BillingType::electricity, u"2025-03"_s, BillStatus::cancelled, 1200, 0);
        cancelled.remainingAmount = 0;
        const QList<Bill> bills { bill(u"R"_s, BillingType::rent, u"2025-01"_s, BillStatus::paid,
                                      15000, 15000),
            bill(u"P"_s, BillingType::water, u"2025-02"_s, BillStatus::partiallyPaid, 499.5, 200),
            waived, cancelled };

        // The screen's figures and the report's summary alike.
        const ReportTotals totals = ReportTotals::of(bills);
        // Only the water bill still owes anything: 499.5 less 200. Halves are exact in binary
        // floating point, so comparing with == is sound here.
        QVERIFY(totals.totalOutstanding == 299.5);
        // Billed is 15000 + 499.5 + 800 + 1200 = 17499.5 and collected is 15000 + 200 + 300 =
        // 15500. The difference of 1999.5 includes the 500 waived and the 1200 cancelled, so it
        // must differ from the outstanding figure.
        QVERIFY(totals.totalBilled - totals.totalCollected == 1999.5);
        const QString text
            = PdfProbe(ReportEngine::buildFinancialReport(input(bills)).pdf()).text();
        QString missing;
        // The text is read line by line across the page, so the three labels come first and their
        // three figures follow.
        QVERIFY2(TestSupport::containsInOrder(text,
                     { u"Total Billed"_s, u"Total Collected"_s, u"Outstanding Balance"_s,
                         u"INR 17,499.50"_s, u"INR 15,500"_s, u"INR 299.50"_s },
                     &missing),
            qPrintable(missing));
        // This is billed less collected, so finding it anywhere would mean the report had
        // subtracted the totals.
        QVERIFY(!text.contains(u"INR 1,999.50"_s));
    }

    // Long names crowd the table: its columns still hold every word whole, the header's too,
    // and the long texts wrap at their spaces.
    void crowdedColumnsWrapAtSpaces()
    {
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils are not installed");
        ReportEngine::FinancialReportInput in = input({ bill(u"B1"_s, BillingType::maintenance,
            u"2025-03"_s, BillStatus::partiallyPaid, 1250000, 2000) });
        in.propertiesById.insert(u"PROP_1"_s,
            propertyRecord(u"PROP_1"_s, u"Lakeview Residency Tower Block Eastern Wing"_s));
        in.tenantsById.insert(
            u"TNT_1"_s, tenant(u"TNT_1"_s, u"Ashwathama Venkataraghavan Subramaniam Iyer"_s));
        const PdfProbe pdf(ReportEngine::buildFinancialReport(in).pdf());
        // Wrapped cells become loose words once line breaks count as blanks. The list is searched
        // for whole entries, so a word broken in the middle leaves only fragments and is not
        // found.
        const QStringList tokens = pdf.text().simplified().split(u' ');
        QStringList words;
        for (const QString &h : kHeader)
            words += h.split(u' ');
        // "12,50,000" is 1250000 with Indian grouping: three digits at the end, then groups of
        // two.
        words
            += { u"Lakeview"_s, u"Residency"_s, u"Eastern"_s, u"Ashwathama"_s, u"Venkataraghavan"_s,
                   u"Subramaniam"_s, u"Maintenance"_s, u"Partially"_s, u"12,50,000"_s };
        for (const QString &word : std::as_const(words))
            QVERIFY2(tokens.contains(word), qPrintable(word + u" is cut: "_s + pdf.text()));
    }

    // An amount never parts from its "INR": each stands whole on one line of the page, in every
    // amount column, also when long names crowd the table.
    void amountsStandWholeOnOneLine_data()
    {
        QTest::addColumn<bool>("crowded");
        QTest::newRow("short names") << false;
        QTest::newRow("long names") << true;
    }
    void amountsStandWholeOnOneLine()
    {
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils are not installed");
        QFETCH(bool, crowded);
        // Amounts of different lengths, with and without decimals, to strain the widths of all
        // three amount columns.
        ReportEngine::FinancialReportInput in = input({
            bill(u"B1"_s, BillingType::maintenance, u"2025-03"_s, BillStatus::partiallyPaid,
                25000.75, 12500.5),
            bill(u"B2"_s, BillingType::electricity, u"2025-02"_s, BillStatus::partiallyPaid,
                1234567.5, 1000),
        });
        if (crowded) {
            in.propertiesById.insert(u"PROP_1"_s,
                propertyRecord(u"PROP_1"_s, u"Lakeview Residency Tower Block Eastern Wing"_s));
            in.tenantsById.insert(
                u"TNT_1"_s, tenant(u"TNT_1"_s, u"Ashwathama Venkataraghavan Subramaniam Iyer"_s));
        }
        const PdfProbe pdf(ReportEngine::buildFinancialReport(in).pdf());
        const QString text = pdf.text();
        // Total, paid and remaining of each bill: 25000.75 less 12500.5 is 12500.25, and 1234567.5
        // less 1000 is 1233567.5.
        for (const QString &amount : { u"INR 25,000.75"_s, u"INR 12,500.50"_s, u"INR 12,500.25"_s,
                 u"INR 12,34,567.50"_s, u"INR 1,000"_s, u"INR 12,33,567.50"_s }) {
            // mid(4) drops "INR " so that the pattern can allow several blanks after the code. A
            // blank or the end of the text must follow the figure, or "1,000" would also match the
            // start of "1,000.50".
            const QRegularExpression whole(
                u"INR +"_s + QRegularExpression::escape(amount.mid(4)) + u"(\\s|$)"_s);
            QVERIFY2(text.contains(whole), qPrintable(amount + u" is not whole in:\n"_s + text));
        }
        // No line holds a code without its figure.
        const QRegularExpression alone(u"INR\\s*$|INR {3,}"_s, QRegularExpression::MultilineOption);
        QVERIFY2(!text.contains(alone), qPrintable(text));
    }

    void longReportRepeatsItsHeader()
    {
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils are not installed");
        QList<Bill> bills;
        // Ids run from B000 to B299 and periods go up month by month: i = 0 gives 2010-01, and i =
        // 299 gives 2034-12, from 10 + 24 and 11 + 1. The years all start with "20", which the row
        // search below relies on.
        for (int i = 0; i < 300; ++i)
            bills << bill(u"B%1"_s.arg(i, 3, 10, QChar(u'0')), BillingType::rent,
                u"20%1-%2"_s.arg(10 + i / 12).arg(i % 12 + 1, 2, 10, QChar(u'0')), BillStatus::paid,
                1000 + i, 1000 + i);
        const ReportDocument doc = ReportEngine::buildFinancialReport(input(bills));
        const PdfProbe pdf(doc.pdf());
        // More than three pages, so there are middle pages to check besides the first and the
        // last.
        QVERIFY(pdf.pageCount() > 3);
        const QStringList pages = pdf.pageTexts();
        int rows = 0;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            const QStringList lines = pages.at(p).split(u'\n', Qt::SkipEmptyParts);
            // Line positions within the page, with -1 for not found yet. They start afresh on each
            // page because each must carry its own header.
            qsizetype header = -1;
            qsizetype firstRow = -1;
            for (qsizetype l = 0; l < lines.size(); ++l) {
                const QString line = squeezed(lines.at(l));
                // Only the first match on a page is kept, and the first five column titles are
                // enough to recognise the header.
                if (header < 0 && line.startsWith(u"Type Period Property / Unit Tenant Due Date"_s))
                    header = l;
                if (line.startsWith(u"Rent 20"_s)) {
                    ++rows;
                    if (firstRow < 0)
                        firstRow = l;
                }
            }
            // A page without rows fails as well, because firstRow is then still -1 and no header
            // position lies below it.
            QVERIFY2(header >= 0 && header < firstRow, qPrintable(u"page %1"_s.arg(p + 1)));
        }
        // A row dropped or repeated at a page break would change this total.
        QCOMPARE(rows, 300);
    }

    void exportsNameTheirFilesByDate()
    {
        const ReportEngine::FinancialReportInput in
            = input({ bill(u"B1"_s, BillingType::rent, u"2025-03"_s, BillStatus::due, 1500, 0) });
        TestSupport::runSync(ReportExports::exportPdfReport(in));
        QCOMPARE(_platform->documentOutput.printed.size(), 1);
        QCOMPARE(_platform->documentOutput.printed.first().jobName,
            u"Financial_Report_2025-03-03.pdf"_s);
        QCOMPARE(_platform->documentOutput.printed.first().pageCount, 1);

        TestSupport::runSync(ReportExports::exportCsv(in));
        QCOMPARE(_platform->documentOutput.saved.size(), 1);
        const auto &saved = _platform->documentOutput.saved.first();
        QCOMPARE(saved.suggestedName, u"Financial_Report_2025-03-03.csv"_s);
        // The file must start directly with its header row, with no UTF-8 byte order mark in
        // front.
        QVERIFY(!saved.bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(saved.bytes.startsWith("Bill ID,Property,Unit,Tenant,Type"));
        // The skip comes this late so that the checks above still run without Python; only the
        // parsed rows go unchecked.
        if (QStandardPaths::findExecutable(u"python3"_s).isEmpty())
            QSKIP("python3 is not installed");
        const QList<QStringList> rows = TestSupport::parseCsvWithStandardReader(saved.bytes);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).size(), 16);
        QCOMPARE(rows.at(1).mid(0, 4),
            (QStringList { u"B1"_s, u"Lake View"_s, u"A-101"_s, u"Asha Rao"_s }));
        // The CSV gives the amount as a bare number, without the currency code or the grouping the
        // PDF uses.
        QCOMPARE(rows.at(1).at(7), u"1500.0"_s);
    }

    // What each export tells the user: nothing for a cancel or a printer, the file's name for a
    // report printed to a file, the path and the reason for a failure (which the screen's action
    // shows as its notice).
    void exportsReportTheirOutcome_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::addColumn<int>("status"); // DocumentOutcome::Status
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("failure");
        // The column holds a plain int, which the test casts back to the enum.
        const int done = int(DocumentOutcome::Status::done);
        const int cancelled = int(DocumentOutcome::Status::cancelled);
        const int failed = int(DocumentOutcome::Status::failed);
        QTest::newRow("report cancelled")
            << false << cancelled << QString() << QString() << QString();
        // Done with an empty path means that paper came out, so there is no file to name and no
        // notice.
        QTest::newRow("report to a printer")
            << false << done << QString() << QString() << QString();
        // The notice gives the file's name without its folder, so /home/me/Reports/March.pdf
        // becomes "Saved March.pdf."
        QTest::newRow("report to a file") << false << done << u"/home/me/Reports/March.pdf"_s
                                          << u"Saved March.pdf."_s << QString();
        QTest::newRow("report file not written")
            << false << failed << u"/media/usb/March.pdf"_s << QString()
            << u"Could not save /media/usb/March.pdf: the file could not be written."_s;
        // With no path to report, the message names the document itself and says "print" where a
        // file failure says "save".
        QTest::newRow("printer failed")
            << false << failed << QString() << QString()
            << u"Could not print Financial_Report_2025-03-03.pdf: the file could not be written."_s;
        QTest::newRow("csv cancelled") << true << cancelled << QString() << QString() << QString();
        QTest::newRow("csv not written")
            << true << failed << u"/media/usb/Financial_Report_2025-03-03.csv"_s << QString()
            << u"Could not save /media/usb/Financial_Report_2025-03-03.csv: the file could not be "
               "written."_s;
    }

    void exportsReportTheirOutcome()
    {
        QFETCH(bool, csv);
        QFETCH(int, status);
        QFETCH(QString, path);
        QFETCH(QString, success);
        QFETCH(QString, failure);
        TestSupport::RecordingNoticePresenter notices;
        // The presenter lives on this stack, so no check that could return early stands between
        // here and the call that unsets it.
        ErrorHandler::setPresenter(&notices);
        // The fake output answers the next export with this outcome. A reason is filled in only
        // for a failure, and it must reappear at the end of the message.
        _platform->documentOutput.scripted = DocumentOutcome { DocumentOutcome::Status(status),
            path,
            status == int(DocumentOutcome::Status::failed) ? u"the file could not be written"_s
                                                           : QString() };
        const ReportEngine::FinancialReportInput in
            = input({ bill(u"B1"_s, BillingType::rent, u"2025-03"_s, BillStatus::due, 1500, 0) });
        QString raised;
        // A failure leaves the export as an exception, a success at most as a notice. The text is
        // kept so that both channels can be compared after the presenter is unset, and it stays
        // empty when nothing is thrown.
        try {
            if (csv)
                TestSupport::runSync(ReportExports::exportCsv(in));
            else
                TestSupport::runSync(ReportExports::exportPdfReport(in));
        } catch (const Failure &error) {
            raised = error.message();
        }
        ErrorHandler::setPresenter(nullptr);
        _platform->documentOutput.scripted.reset();
        // The expected texts are written with forward slashes, while the message shows the path
        // with the platform's own separators.
        QCOMPARE(raised, QDir::toNativeSeparators(failure));
        // The last message is asked for only when there is one; no notice counts as an empty text.
        // Failure cases expect it empty too, so an error is not announced a second time here.
        QCOMPARE(notices.notices.isEmpty() ? QString() : notices.lastMessage(), success);
    }
};

TOLVEX_TEST_MAIN(TestReportExports)
#include "tst_report_exports.moc"
