#include "domain/entities/payment.h"
#include "shared/components/card_key.h"
#include "support/test_main.h"

#include <QDateTime>

namespace {

Payment payment()
{
    Payment p;
    p.id = QStringLiteral("PAY_1");
    p.billId = QStringLiteral("BILL_1");
    p.amount = 1250.5;
    p.paymentDate = QDateTime(QDate(2026, 3, 10), QTime(11, 0));
    p.createdAt = p.updatedAt = p.paymentDate;
    return p;
}

} // namespace

// A list keeps a card while its key stays equal, so keys must differ whenever a record does, and
// a record that cannot be written out must never pass for unchanged.
class TestCardKey : public QObject
{
    Q_OBJECT

private slots:
    void keysFollowTheRecords_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same record") << false << true;
        QTest::newRow("amount changed") << true << false;
    }
    void keysFollowTheRecords()
    {
        QFETCH(bool, change);
        QFETCH(bool, equal);
        Payment other = payment();
        if (change)
            other.amount += 0.01;
        QCOMPARE(CardKey::of(payment()) == CardKey::of(other), equal);
        QCOMPARE(CardKey::of(QList<Payment> { payment() }) == CardKey::of(QList<Payment> { other }),
            equal);
        QCOMPARE(CardKey::of(std::optional<Payment>(payment()))
                == CardKey::of(std::optional<Payment>(other)),
            equal);
        QVERIFY(CardKey::of(std::optional<Payment>()) == CardKey::of(std::optional<Payment>()));
        QVERIFY(
            CardKey::of(std::optional<Payment>()) != CardKey::of(std::optional<Payment>(other)));
    }

    // A date that does not read: no exception escapes, and the key equals no other, not even the
    // same record's next key.
    void aRecordThatCannotBeWrittenHasAKeyOfItsOwn()
    {
        Payment broken = payment();
        broken.paymentDate = QDateTime();
        const QVariant first = CardKey::of(broken);
        const QVariant second = CardKey::of(broken);
        QVERIFY(first.isValid());
        QVERIFY(first != second);
        QVERIFY(CardKey::of(QList<Payment> { payment(), broken })
            != CardKey::of(QList<Payment> { payment(), broken }));
    }
};

TOLVEX_TEST_MAIN(TestCardKey)
#include "tst_card_key.moc"
