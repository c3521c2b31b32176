/*
 * Checks the CSV that ReportEngine::generateBillsCsv builds from a list of bills and lookup maps
 * of tenants, properties and units. One table of note cases feeds two tests: the first compares
 * the raw end of the text with the expected field, the second parses the text and compares the
 * value that comes back. A larger test mixes paid, metered, unmatched and negative bills in one
 * export. The tests that parse need python3 and skip without it, while the raw comparisons run
 * regardless.
 */
#include "report_fixtures.h"
#include "support/csv_reader.h"
#include "support/core_test_main.h"

#include "domain/services/report_engine.h"

#include <QStandardPaths>

namespace {
QList<QStringList> parseWithStandardReader(const QString &csv)
{
    return TestSupport::parseCsvWithStandardReader(csv.toUtf8());
}

// A note, the field the export writes for it, and what a spreadsheet reads back.
struct NoteCase
{
    const char *name;
    QString notes;
    // Holds the raw field with its enclosing quotes and doubled inner quotes, but without the
    // comma before it.
    QString written;
    // Has the CSV quoting undone but keeps a leading apostrophe, because the guard is part of the
    // data: =1+1 comes back as '=1+1.
    QString read;
};

const QList<NoteCase> &noteCases()
{
    // Two independent rules meet here. The guard looks at the first character alone, so =1+1 gains
    // an apostrophe and a=b does not. Quoting depends on a comma, quote, line feed or carriage
    // return at any position. The value "\r=cmd" needs both, and the apostrophe then goes inside
    // the quotes.
    static const QList<NoteCase> cases {
        { "plain", "paid in cash", "paid in cash", "paid in cash" },
        { "line break, no comma", "first\nsecond", "\"first\nsecond\"", "first\nsecond" },
        { "carriage return, no comma", "first\rsecond", "\"first\rsecond\"", "first\rsecond" },
        { "quote, no comma", "say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\"" },
        { "comma", "a,b", "\"a,b\"", "a,b" },
        { "leading =", "=1+1", "'=1+1", "'=1+1" },
        { "leading +", "+91 98", "'+91 98", "'+91 98" },
        { "leading -", "-5 off", "'-5 off", "'-5 off" },
        { "leading @", "@home", "'@home", "'@home" },
        { "leading tab", "\t=cmd", "'\t=cmd", "'\t=cmd" },
        { "leading carriage return", "\r=cmd", "\"'\r=cmd\"", "'\r=cmd" },
        { "formula sign later on", "a=b", "a=b", "a=b" },
    };
    return cases;
}

// Sixteen names, none holding a comma, so a parsed header row can be joined with commas again and
// compared with this string.
const QString header = QStringLiteral(
    "Bill ID,Property,Unit,Tenant,Type,Period,Due Date,Total Amount (INR),Paid Amount (INR),"
    "Remaining Amount (INR),Status,Prev Reading,Curr Reading,Units Consumed,Rate Per Unit (INR),"
    "Notes / Description");
} // namespace

class TestBillsCsv : public QObject
{
    Q_OBJECT

private slots:
    void emptyListIsTheHeaderAlone()
    {
        // The match is exact, so not even a line break may follow the header when there are no
        // bills.
        QCOMPARE(ReportEngine::generateBillsCsv({}, {}, {}, {}), header);
    }

    void rowsParseIntoSixteenColumns()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        Bill rent = Fixtures::bill();
        rent.totalAmount = 1500;
        rent.paidAmount = 1234.5;
        rent.remainingAmount = 265.5;
        rent.status = BillStatus::partiallyPaid;
        // Puts a comma, quotes, a CRLF and outer spaces into one note; the reader must return them
        // all unchanged and still see a single row.
        rent.notes = QStringLiteral("  said \"later\", twice\r\nthen paid  ");
        Bill water = Fixtures::bill();
        water.id = QStringLiteral("BILL_2");
        water.billingType = BillingType::water;
        water.meterPreviousReading = 100;
        water.meterCurrentReading = 112.5;
        water.meterUnitsConsumed = 12.5;
        water.meterRatePerUnit = 0.1;
        water.notes = QStringLiteral("  plain notes  ");
        // These three ids are absent from the maps passed below, so the export has nothing to look
        // up and must fall back to the ids themselves.
        Bill orphan = Fixtures::bill();
        orphan.id = QStringLiteral("BILL_3");
        orphan.propertyId = QStringLiteral("PROP_gone");
        orphan.unitId = QStringLiteral("UNIT_gone");
        orphan.tenantId = QStringLiteral("TNT_gone");
        orphan.billingType = BillingType::service;
        orphan.serviceName = QStringLiteral("Internet");
        orphan.notes = QStringLiteral("=HYPERLINK(\"http://x\",\"y\")");
        Bill negative = Fixtures::bill();
        negative.id = QStringLiteral("-BILL_4");
        negative.adjustments = -50;
        negative.totalAmount = -50;
        negative.notes = QStringLiteral("@SUM(A1)");

        Property property = Fixtures::property();
        property.name = QStringLiteral("Lakeview, Phase 2");
        Tenant tenant = Fixtures::tenant();
        tenant.fullName = QStringLiteral("+Asha");
        const QString csv = ReportEngine::generateBillsCsv({ rent, water, orphan, negative },
            { { tenant.id, tenant } }, { { property.id, property } },
            { { Fixtures::unit().id, Fixtures::unit() } });

        // CRLF stands between rows and does not close the last one.
        QVERIFY(!csv.endsWith(QStringLiteral("\r\n")));
        QVERIFY(csv.startsWith(header + QStringLiteral("\r\n")));
        const QList<QStringList> rows = parseWithStandardReader(csv);
        // One header and four bills. The CRLF inside the first bill's note would make a sixth row
        // if it were not quoted.
        QCOMPARE(rows.size(), 5);
        for (const QStringList &row : rows)
            QCOMPARE(row.size(), 16);
        QCOMPARE(rows[0].join(u','), header);
        QCOMPARE(rows[1],
            (QStringList { "BILL_9c1e77aa0b12", "Lakeview, Phase 2", "A-101", "'+Asha", "Rent",
                "2025-06", "05 Jul 2025", "1500.0", "1234.5", "265.5", "Partially Paid", "", "", "",
                "", "  said \"later\", twice\r\nthen paid  " }));
        // Columns 11 to 15: the four meter values, then the note. Whole numbers keep one decimal,
        // so 100 is written as 100.0.
        QCOMPARE(
            rows[2].mid(11), (QStringList { "100.0", "112.5", "12.5", "0.1", "  plain notes  " }));
        // Columns 1 to 4. The type is the general label for service bills, not the serviceName set
        // above.
        QCOMPARE(rows[3].mid(1, 4),
            (QStringList { "PROP_gone", "UNIT_gone", "TNT_gone", "Service Charge" }));
        QCOMPARE(rows[3][15], QStringLiteral("'=HYPERLINK(\"http://x\",\"y\")"));
        // Numbers keep their sign; only text is guarded.
        QCOMPARE(rows[4][0], QStringLiteral("'-BILL_4"));
        QCOMPARE(rows[4][7], QStringLiteral("-50.0"));
        QCOMPARE(rows[4][15], QStringLiteral("'@SUM(A1)"));
        // Plain notes are written bare, quoted ones exactly as the rules say.
        QVERIFY(csv.contains(QStringLiteral(",  plain notes  ")));
        // The comma in front pins the start of the field, so an extra character before the opening
        // quote would fail the match.
        QVERIFY(csv.contains(QStringLiteral(",\"  said \"\"later\"\", twice\r\nthen paid  \"")));
        QVERIFY(csv.contains(QStringLiteral(",\"Lakeview, Phase 2\",")));
    }

    void notesAreQuotedAndGuarded_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("written");
        for (const NoteCase &note : noteCases())
            QTest::newRow(note.name) << note.notes << note.written;
    }

    void notesAreQuotedAndGuarded()
    {
        QFETCH(QString, notes);
        QFETCH(QString, written);
        Bill bill = Fixtures::bill();
        bill.notes = notes;
        const QString csv = ReportEngine::generateBillsCsv({ bill }, {}, {}, {});
        // Notes are the last column and no line break follows, so the text must end with this
        // field. The added comma ties the match to the field's start: an unquoted a,b would end in
        // ,a,b and miss the expected ,"a,b".
        QVERIFY2(csv.endsWith(u',' + written), qPrintable(csv.mid(csv.lastIndexOf(u',') - 20)));
    }

    void guardedNotesReadBackWhole()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        QList<Bill> bills;
        // All cases go into one export, so a line break left unquoted in one note would shift the
        // rows after it and upset the row count.
        for (const NoteCase &note : noteCases()) {
            Bill bill = Fixtures::bill();
            bill.notes = note.notes;
            bills << bill;
        }
        const QList<QStringList> rows
            = parseWithStandardReader(ReportEngine::generateBillsCsv(bills, {}, {}, {}));
        QCOMPARE(rows.size(), bills.size() + 1);
        // Row 0 is the header, so case i is found in row i + 1. The size check comes first because
        // column 15 is indexed next.
        for (int i = 0; i < noteCases().size(); ++i) {
            QCOMPARE(rows[i + 1].size(), 16);
            QCOMPARE(rows[i + 1][15], noteCases()[i].read);
        }
    }
};

TOLVEX_GUI_TEST_MAIN(TestBillsCsv)
#include "tst_bills_csv.moc"
