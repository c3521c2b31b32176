/*
 * Follows a tenant's name from the record into the invoice, the financial report and the bills
 * CSV. Names with direction controls or NUL characters must come out in plain order with those
 * characters gone, and a very long name must wrap without squeezing the other columns. The PDFs
 * are read back through PdfProbe, while the CSV is checked as UTF-8 bytes. The platform clock is
 * set to the same moment before each test.
 */
#include "report_fixtures.h"
#include "support/fake_platform.h"
#include "support/pdf_probe.h"
#include "support/core_test_main.h"

#include "domain/services/report_engine.h"

using TestSupport::PdfProbe;
using namespace Qt::StringLiterals;

namespace {

ReportEngine::FinancialReportInput reportOf(const Tenant &tenant)
{
    const Property property = Fixtures::property();
    const Unit unit = Fixtures::unit();
    Bill bill = Fixtures::bill();
    // The bill must point at this tenant's id, or the lookup by id would not reach the name under
    // test.
    bill.tenantId = tenant.id;
    return { { bill }, { { tenant.id, tenant } }, { { property.id, property } },
        { { unit.id, unit } } };
}

// Fills into with the fixture tenant under the new name, and leaves it alone when null. The return
// value is just the name passed in.
QString tenantNamed(const QString &name, Tenant *into = nullptr)
{
    Tenant tenant = Fixtures::tenant();
    tenant.fullName = name;
    if (into)
        *into = tenant;
    return name;
}

} // namespace

// Record text in the documents and the CSV: it cannot reorder what follows it, carries no NUL,
// and a very long name stays inside its own column.
class TestDocumentText : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;

private slots:
    void initTestCase()
    {
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils are not installed");
    }

    void init() { _platform.clock.set(QDateTime(QDate(2025, 6, 25), QTime(11, 0))); }

    void controlCharactersAreNeutralised_data()
    {
        QTest::addColumn<QString>("name");
        // The name as it should read once the control characters are dropped, with the letters in
        // stored order.
        QTest::addColumn<QString>("shown");
        // For overrides, embeddings and isolates this is the reversed word that would appear if
        // the control still worked: evil would read live. For the last two rows it is the
        // character itself.
        QTest::addColumn<QString>("notShown");
        QTest::newRow("right-to-left override")
            << u"Ravi \u202Eevil"_s << u"Ravi evil"_s << u"live"_s;
        QTest::newRow("right-to-left embedding and pop")
            << u"\u202Bdrow\u202C Mehta"_s << u"drow Mehta"_s << u"word"_s;
        QTest::newRow("right-to-left isolate")
            << u"\u2067nomis\u2069 Das"_s << u"nomis Das"_s << u"simon"_s;
        QTest::newRow("direction marks")
            << u"Meera\u200F\u200E\u061C Iyer"_s << u"Meera Iyer"_s << u"\u200F"_s;
        QTest::newRow("NUL bytes") << u"Ann\u0000a Roy"_s << u"Anna Roy"_s << u"\u0000"_s;
    }

    void controlCharactersAreNeutralised()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, notShown);
        Tenant tenant;
        tenantNamed(name, &tenant);

        const ReportEngine::InvoiceInput invoice { Fixtures::bill(), {}, Fixtures::property(),
            tenant, Fixtures::unit() };
        const QList<ReportDocument> documents { ReportEngine::buildBillInvoice(invoice),
            ReportEngine::buildFinancialReport(reportOf(tenant)) };
        for (const ReportDocument &document : documents) {
            // Simplifying folds line breaks into spaces, so a name that wraps in a narrow column
            // still matches.
            const QString text = PdfProbe(document.pdf()).text().simplified();
            QVERIFY2(text.contains(shown), qPrintable(document.fileName + u": "_s + text));
            QVERIFY2(!text.contains(notShown), qPrintable(document.fileName + u": "_s + text));
        }

        const ReportEngine::FinancialReportInput report = reportOf(tenant);
        const QByteArray csv = ReportEngine::generateBillsCsv(
            report.bills, report.tenantsById, report.propertiesById, report.unitsById)
                                   .toUtf8();
        // Searches for the zero byte as a single char; given as a C string it would count as empty
        // text.
        QVERIFY(!csv.contains('\0'));
        // Each control is turned into its UTF-8 bytes first, because the CSV is searched as bytes
        // here.
        for (const char16_t control : { u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E',
                 u'\u2066', u'\u2067', u'\u2068', u'\u2069', u'\u200E', u'\u200F', u'\u061C' })
            QVERIFY(!csv.contains(QString(QChar(control)).toUtf8()));
        QVERIFY2(csv.contains(shown.toUtf8()), csv.constData());
    }

    void longNameWrapsInsideItsColumn()
    {
        QString name;
        // Forty copies make 639 characters once the last space is trimmed, far more than one table
        // cell can show on a line.
        for (int i = 0; i < 40; ++i)
            name += u"Venkataraghavan "_s;
        Tenant tenant;
        tenantNamed(name.trimmed(), &tenant);
        const ReportDocument report = ReportEngine::buildFinancialReport(reportOf(tenant));

        // Every other column keeps room for its header and its values on one line.
        const QStringList texts = report.pages->pages().first().texts();
        // The list holds painted runs and contains() wants an exact match, so a header or amount
        // split over two lines would not be found.
        for (const QString &whole : { u"Type"_s, u"Period"_s, u"Due Date"_s, u"Total"_s, u"Paid"_s,
                 u"Remaining"_s, u"Status"_s, u"INR 25,000"_s })
            QVERIFY2(texts.contains(whole), qPrintable(texts.join(u" | "_s)));
        // The name runs over several lines of its own cell.
        QVERIFY(texts.count(u"Venkataraghavan Venkataraghavan"_s) > 0
            || texts.filter(u"Venkataraghavan"_s).size() > 3);
        const QString text = PdfProbe(report.pdf()).text().simplified();
        // A copy broken between letters would have a space inside and not be counted, so 40 shows
        // that none was cut or dropped.
        QCOMPARE(text.count(u"Venkataraghavan"_s), 40);
    }
};

TOLVEX_GUI_TEST_MAIN(TestDocumentText)
#include "tst_document_text.moc"
