/*
 * Checks the form of the ids that IdGenerator makes and that a long run of them holds no repeats.
 * An id is twelve lower-case hexadecimal digits, preceded for the named kinds by a fixed
 * upper-case prefix and an underscore.
 */
#include "core/utils/id_generator.h"
#include "support/core_test_main.h"

#include <QRegularExpression>
#include <QSet>

class TestIdGenerator : public QObject
{
    Q_OBJECT

private slots:
    // The ids are made while the table is built, and shape only matches them against their
    // patterns.
    void shape_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("no prefix") << IdGenerator::generate() << "^[0-9a-f]{12}$";
        QTest::newRow("empty prefix") << IdGenerator::generate(QString()) << "^[0-9a-f]{12}$";
        // The prefix is turned into upper case, but the digits after it stay in lower case.
        QTest::newRow("lower-case prefix")
            << IdGenerator::generate("prop") << "^PROP_[0-9a-f]{12}$";
        QTest::newRow("property") << IdGenerator::property() << "^PROP_[0-9a-f]{12}$";
        QTest::newRow("building") << IdGenerator::building() << "^BLDG_[0-9a-f]{12}$";
        QTest::newRow("unit") << IdGenerator::unit() << "^UNIT_[0-9a-f]{12}$";
        QTest::newRow("unitService") << IdGenerator::unitService() << "^USVC_[0-9a-f]{12}$";
        QTest::newRow("service") << IdGenerator::service() << "^SVC_[0-9a-f]{12}$";
        QTest::newRow("tenant") << IdGenerator::tenant() << "^TNT_[0-9a-f]{12}$";
        QTest::newRow("user") << IdGenerator::user() << "^USR_[0-9a-f]{12}$";
        QTest::newRow("agreement") << IdGenerator::agreement() << "^AGR_[0-9a-f]{12}$";
        QTest::newRow("bill") << IdGenerator::bill() << "^BILL_[0-9a-f]{12}$";
        QTest::newRow("payment") << IdGenerator::payment() << "^PAY_[0-9a-f]{12}$";
        QTest::newRow("audit") << IdGenerator::audit() << "^AUD_[0-9a-f]{12}$";
    }

    void shape()
    {
        QFETCH(QString, id);
        QFETCH(QString, pattern);
        // The anchors in the patterns matter: without them an id with extra characters would match
        // too.
        QVERIFY2(QRegularExpression(pattern).match(id).hasMatch(), qPrintable(id));
    }

    // Four letters, one underscore and twelve digits make 17.
    void propertyIdHasSeventeenCharacters() { QCOMPARE(IdGenerator::property().size(), 17); }

    void valuesDoNotRepeat()
    {
        // A set keeps one copy of equal ids, so a single repeat would leave fewer than 5000.
        QSet<QString> seen;
        for (int i = 0; i < 5000; ++i)
            seen.insert(IdGenerator::generate());
        QCOMPARE(seen.size(), 5000);
    }
};

TOLVEX_CORE_TEST_MAIN(TestIdGenerator)
#include "tst_id_generator.moc"
