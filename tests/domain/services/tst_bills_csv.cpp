#include "report_fixtures.h"
#include "support/test_main.h"

#include "domain/services/report_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace {
// Parses with Python's csv module, a standard reader we did not write.
QList<QStringList> parseWithStandardReader(const QString &csv)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import csv,io,json,sys\n"
                           "data=sys.stdin.buffer.read().decode('utf-8')\n"
                           "print(json.dumps(list(csv.reader(io.StringIO(data, newline='')))))") });
    p.waitForStarted();
    p.write(csv.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished();
    QList<QStringList> rows;
    for (const auto &row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const auto &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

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
        rent.notes = QStringLiteral("  said \"later\", twice\r\nthen paid  ");
        Bill water = Fixtures::bill();
        water.id = QStringLiteral("BILL_2");
        water.billingType = BillingType::water;
        water.meterPreviousReading = 100;
        water.meterCurrentReading = 112.5;
        water.meterUnitsConsumed = 12.5;
        water.meterRatePerUnit = 0.1;
        water.notes = QStringLiteral("  plain notes  ");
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

        QVERIFY(!csv.endsWith(QStringLiteral("\r\n")));
        QVERIFY(csv.startsWith(header + QStringLiteral("\r\n")));
        const QList<QStringList> rows = parseWithStandardReader(csv);
        QCOMPARE(rows.size(), 5);
        for (const QStringList &row : rows)
            QCOMPARE(row.size(), 16);
        QCOMPARE(rows[0].join(u','), header);
        QCOMPARE(rows[1],
            (QStringList { "BILL_9c1e77aa0b12", "Lakeview, Phase 2", "A-101", "'+Asha", "Rent",
                "2025-06", "05 Jul 2025", "1500.0", "1234.5", "265.5", "Partially Paid", "", "", "",
                "", "  said \"later\", twice\r\nthen paid  " }));
        QCOMPARE(
            rows[2].mid(11), (QStringList { "100.0", "112.5", "12.5", "0.1", "  plain notes  " }));
        QCOMPARE(rows[3].mid(1, 4),
            (QStringList { "PROP_gone", "UNIT_gone", "TNT_gone", "Service Charge" }));
        QCOMPARE(rows[3][15], QStringLiteral("'=HYPERLINK(\"http://x\",\"y\")"));
        // Numbers keep their sign; only text is guarded.
        QCOMPARE(rows[4][0], QStringLiteral("'-BILL_4"));
        QCOMPARE(rows[4][7], QStringLiteral("-50.0"));
        QCOMPARE(rows[4][15], QStringLiteral("'@SUM(A1)"));
        // Plain notes are written bare, quoted ones exactly as the rules say.
        QVERIFY(csv.contains(QStringLiteral(",  plain notes  ")));
        QVERIFY(csv.contains(QStringLiteral(",\"  said \"\"later\"\", twice\r\nthen paid  \"")));
        QVERIFY(csv.contains(QStringLiteral(",\"Lakeview, Phase 2\",")));
    }
};

TOLVEX_TEST_MAIN(TestBillsCsv)
#include "tst_bills_csv.moc"
