/*
 * Checks the functions that turn agreements, tenants, units and services into the wording shown on
 * screen, without building any widget. Single values go through one table, whose data function
 * calls the formatters and stores each result next to the text expected for it. The detail sheet's
 * parties section has a test of its own, since it fills many fields at once. Amounts depend on the
 * currency set once at the start, which has to happen before the table is built.
 */
#include "support/test_main.h"

#include "agreement_records.h"
#include "core/utils/currency_formatter.h"
#include "features/agreements/agreement_texts.h"

using namespace Qt::StringLiterals;
using namespace AgreementRecords;

// The texts of the agreement screens, worked out from the records alone.
class TestAgreementTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CurrencyFormatter::setCurrency(u"INR"_s, u"\u20B9"_s); }

    // The text is produced here, while the rows are being built, so formatsOneValue() has nothing
    // left to do but compare. Numbers such as the lease months are turned into strings to fit the
    // shared column.
    void formatsOneValue_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");

        using namespace AgreementTexts;
        const auto months
            = [](QDateTime a, QDateTime b) { return QString::number(leaseMonths(a, b)); };
        QTest::newRow("months: a year, days alike")
            << months(at(2025, 3, 1), at(2026, 3, 1)) << u"12"_s;
        QTest::newRow("months: days ignored, short")
            << months(at(2025, 1, 31), at(2025, 2, 1)) << u"1"_s;
        // January and December are 11 apart by month number, yet a lease through 31 December
        // counts as 12. The next row gives 12 + 3 = 15 with nothing added, as its end day 14 falls
        // before its start day 15.
        QTest::newRow("months: a calendar year")
            << months(at(2025, 1, 1), at(2025, 12, 31)) << u"12"_s;
        QTest::newRow("months: across years")
            << months(at(2025, 11, 15), at(2027, 2, 14)) << u"15"_s;

        // The first eight characters are kept, prefix included, and put in capitals. A shorter
        // identifier is used whole.
        QTest::newRow("number: prefix and four digits")
            << agreementNumber(u"AGR_3fa9c01b2d4e"_s) << u"Agreement #AGR_3FA9"_s;
        QTest::newRow("number: shorter than eight")
            << agreementNumber(u"ab_1x"_s) << u"Agreement #AB_1X"_s;

        // A whole percentage still gets one decimal, while 7.25 keeps both of its digits and is
        // not rounded.
        QTest::newRow("escalation: whole percent") << escalation(5, 12) << u"5.0% every 12 mos"_s;
        QTest::newRow("escalation: fraction kept") << escalation(7.25, 6) << u"7.25% every 6 mos"_s;

        QTest::newRow("ordinal 1") << dueDay(1) << u"1st of month"_s;
        QTest::newRow("ordinal 2") << dueDay(2) << u"2nd of month"_s;
        QTest::newRow("ordinal 3") << dueDay(3) << u"3rd of month"_s;
        QTest::newRow("ordinal 4") << dueDay(4) << u"4th of month"_s;
        // 11, 12 and 13 take "th" although they end in 1, 2 and 3. From 21 on the last digit
        // decides again, so a rule built on the last digit alone would fail here.
        QTest::newRow("ordinal 11") << dueDay(11) << u"11th of month"_s;
        QTest::newRow("ordinal 12") << dueDay(12) << u"12th of month"_s;
        QTest::newRow("ordinal 13") << dueDay(13) << u"13th of month"_s;
        QTest::newRow("ordinal 21") << dueDay(21) << u"21st of month"_s;
        QTest::newRow("ordinal 22") << dueDay(22) << u"22nd of month"_s;
        QTest::newRow("ordinal 23") << dueDay(23) << u"23rd of month"_s;
        QTest::newRow("ordinal 31") << dueDay(31) << u"31st of month"_s;

        const QList<UnitService> services { unitService(
                                                u"U1"_s, u"UNIT_1"_s, u"SVC_1"_s, u"Wi-Fi"_s, 500),
            unitService(u"U2"_s, u"UNIT_1"_s, u"SVC_2"_s, u"Parking"_s, 1000,
                ServiceCostingInterval::includedInRent),
            unitService(
                u"U3"_s, u"UNIT_1"_s, u"SVC_3"_s, u"Gym"_s, 1200, ServiceCostingInterval::annual) };
        // The sum is 500 + 1000 + 1200 = 2,700: the yearly price is not divided by twelve, and the
        // service included in the rent is counted too.
        QTest::newRow("add-ons: every interval counts")
            << CurrencyFormatter::format(totalAddOns(services)) << u"\u20B92,700"_s;
        QTest::newRow("add-ons: none")
            << CurrencyFormatter::format(totalAddOns({})) << u"\u20B90"_s;
        QTest::newRow("service chip")
            << serviceChip(services[1]) << u"Parking: \u20B91,000 (/included in the unit cost)"_s;

        const TenancyAgreement lease = agreement(u"AGR_1"_s, u"TNT_9"_s, u"PROP_9"_s, u"UNIT_9"_s);
        // A missing tenant leaves a captioned identifier in the title, whereas the subtitle below
        // falls back to the bare unit and property identifiers.
        QTest::newRow("card title: tenant missing")
            << cardTitle(lease, std::nullopt) << u"Tenant ID: TNT_9"_s;
        QTest::newRow("card title: tenant found")
            << cardTitle(lease, tenant(u"TNT_9"_s, u"Asha Rao"_s)) << u"Asha Rao"_s;
        QTest::newRow("card subtitle: both missing")
            << cardSubtitle(lease, std::nullopt, std::nullopt) << u"UNIT_9 \u2022 PROP_9"_s;
        QTest::newRow("card subtitle: both found")
            << cardSubtitle(lease, AgreementRecords::property(u"PROP_9"_s, u"Lake View"_s),
                   unit(u"UNIT_9"_s, u"PROP_9"_s, u"A-101"_s))
            << u"A-101 \u2022 Lake View"_s;

        Unit let = unit(u"UNIT_1"_s, u"PROP_1"_s, u"A-101"_s);
        // The count passed in chooses the wording, as the same unit is used in all three rows: 0
        // reads as available, 1 takes the singular and 2 the plural.
        QTest::newRow("unit choice: free") << unitChoice(let, 0) << u"A-101 (Available)"_s;
        QTest::newRow("unit choice: one tenant")
            << unitChoice(let, 1) << u"A-101 (1 Active Tenant)"_s;
        QTest::newRow("unit choice: two tenants")
            << unitChoice(let, 2) << u"A-101 (2 Active Tenants)"_s;
        QTest::newRow("shared unit notice")
            << sharedUnitNotice(2)
            << u"Shared Unit / PG: This unit currently has 2 active tenant(s). A concurrent "
               "agreement will be created."_s;
    }

    void formatsOneValue()
    {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QCOMPARE(shown, expected);
    }

    // The detail sheet's first section, with and without the records an agreement names.
    void partiesSheetFallsBackWhenRecordsAreMissing()
    {
        const TenancyAgreement lease = agreement(u"AGR_1"_s, u"TNT_9"_s, u"PROP_9"_s, u"UNIT_9"_s);
        // With none of the three records found, names fall back to the identifiers held by the
        // lease and contact details to a dash.
        const AgreementTexts::PartiesSheet bare
            = AgreementTexts::partiesSheet(lease, std::nullopt, std::nullopt, std::nullopt);
        QCOMPARE(bare.tenantName, u"TNT_9"_s);
        QCOMPARE(bare.phone, u"-"_s);
        QCOMPARE(bare.email, u"-"_s);
        // These two are optional and stay unset instead of becoming a dash, so the sheet can tell
        // a missing line from an empty value.
        QVERIFY(!bare.dateOfBirth && !bare.idNumber);
        QCOMPARE(bare.propertyName, u"PROP_9"_s);
        QCOMPARE(bare.unitNumber, u"Unit UNIT_9 ()"_s);
        QCOMPARE(bare.address, u"-"_s);
        QCOMPARE(bare.specs, u"1 Bed, 1 Bath \u2022 0 sqft"_s);
        QCOMPARE(bare.furnishing, u"Unfurnished"_s);

        Tenant asha = tenant(u"TNT_9"_s, u"Asha Rao"_s);
        asha.dateOfBirth = at(1990, 4, 12);
        asha.idType = IdType::pan;
        asha.idNumber = u"ABCDE1234F"_s;
        // The same lease with all its records: the identity caption follows from the type of
        // document, and the address is joined into one line.
        const AgreementTexts::PartiesSheet full = AgreementTexts::partiesSheet(lease, asha,
            AgreementRecords::property(u"PROP_9"_s, u"Lake View"_s),
            unit(u"UNIT_9"_s, u"PROP_9"_s, u"A-101"_s));
        QCOMPARE(full.tenantName, u"Asha Rao"_s);
        QCOMPARE(full.dateOfBirth, std::optional(u"12 Apr 1990"_s));
        QCOMPARE(full.idCaption, std::optional(u"PAN Card"_s));
        QCOMPARE(full.idNumber, std::optional(u"ABCDE1234F"_s));
        QCOMPARE(full.unitNumber, u"Unit A-101 (2 BHK)"_s);
        QCOMPARE(full.address, u"12 Lake Road, Pune, MH - 411001"_s);
        QCOMPARE(full.specs, u"2 Bed, 2 Bath \u2022 950 sqft"_s);
        QCOMPARE(full.furnishing, u"Semi-Furnished"_s);

        // An empty identity number shows no identity line.
        asha.idNumber = QString();
        // The identity type is still set at this point, so it is the empty number alone that
        // removes the line.
        QVERIFY(!AgreementTexts::partiesSheet(lease, asha, std::nullopt, std::nullopt).idNumber);
    }
};

TOLVEX_TEST_MAIN(TestAgreementTexts)
#include "tst_agreement_texts.moc"
