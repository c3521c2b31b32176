/*
 * Compares the text SyncQueueItem::encodePayload makes of a row map with the text Qt's own JSON
 * classes make of the same map. The expected text is computed in qtJson, so the table lists only
 * inputs chosen for number forms, escapes and value types that are easy to write differently.
 */
#include "support/core_test_main.h"

#include "domain/entities/bill.h"
#include "domain/entities/sync_queue_item.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

// The queued payload text is what Qt's JSON writer makes of the row map, byte for byte: the
// outbox, the push and the coalescing all read it back.
class TestSyncPayload : public QObject
{
    Q_OBJECT

    static QString qtJson(const QVariantMap &map)
    {
        return QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
    }

private slots:
    void payloadIsQtsJson_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::newRow("empty") << QVariantMap();
        // -9007199254740993 is -(2^53 + 1), which a double cannot hold. A writer that passed whole
        // numbers through double would change the last digit.
        QTest::newRow("null, flags and whole numbers")
            << QVariantMap { { u"a"_s, QVariant() }, { u"b"_s, true }, { u"c"_s, false },
                   { u"d"_s, 0 }, { u"e"_s, qlonglong(-9007199254740993LL) } };
        QTest::newRow("amounts") << QVariantMap { { u"a"_s, 20000.0 }, { u"b"_s, 0.1 },
            { u"c"_s, 1.0e9 }, { u"d"_s, -0.0 }, { u"e"_s, 1234567.891 }, { u"f"_s, 1e-7 },
            { u"g"_s, 5e300 }, { u"h"_s, -999.99 } };
        // Whole numbers up to 2^53 in full, larger ones as Qt shortens them.
        QTest::newRow("large whole amounts")
            << QVariantMap { { u"a"_s, 9007199254740992.0 }, { u"b"_s, 9007199254740994.0 },
                   { u"c"_s, 1e16 }, { u"d"_s, 4611686018427387904.0 }, { u"e"_s, -1e15 } };
        // JSON has no form for NaN or infinity; Qt writes both as null.
        QTest::newRow("not finite")
            << QVariantMap { { u"a"_s, std::numeric_limits<double>::quiet_NaN() },
                   { u"b"_s, std::numeric_limits<double>::infinity() } };
        QTest::newRow("texts") << QVariantMap { { u"a"_s, QString() }, { u"b"_s, u"say \"hi\""_s },
            { u"c"_s, u"C:\\path\\"_s }, { u"d"_s, u"₹ 1,500 – Ünit ½ / <b>"_s },
            { u"e"_s, u"\u007f\u2028"_s } };
        // Unescaped, this is eight characters, of which every one but the x needs a backslash. It
        // tests escapes with no plain text between them and at both ends.
        QTest::newRow("escapes side by side, first and last")
            << QVariantMap { { u"a"_s, u"\"\\\"\\\\\"x\""_s } };
        QTest::newRow("control characters")
            << QVariantMap { { u"a"_s, u"line\nnext\ttab\u0001"_s } };
        QTest::newRow("beyond the basic plane") << QVariantMap { { u"a"_s, u"🏠"_s } };
        QTest::newRow("a date-time value")
            << QVariantMap { { u"a"_s, QDateTime(QDate(2026, 1, 1), QTime(9, 0)) } };
        QTest::newRow("a nested map") << QVariantMap { { u"a"_s, QVariantMap { { u"b"_s, 1 } } } };
        // A real row mixes the cases above, since toMap decides which keys and value types the
        // payload gets.
        Bill bill;
        bill.id = u"BILL_1"_s;
        bill.notes = u"Internet service charge (/month) for June 2025"_s;
        bill.dueDate = bill.createdAt = bill.updatedAt = QDateTime(QDate(2025, 7, 5), QTime(0, 0));
        bill.totalAmount = bill.remainingAmount = 999.99;
        QTest::newRow("a bill row") << bill.toMap();
    }

    void payloadIsQtsJson()
    {
        QFETCH(QVariantMap, row);
        const QString text = SyncQueueItem::encodePayload(row);
        // Comparing texts is stricter than comparing decoded maps: it also fixes key order,
        // spacing and the spelling of numbers.
        QCOMPARE(text, qtJson(row));
        QCOMPARE(SyncQueueItem::decodePayload(text), SyncQueueItem::decodePayload(qtJson(row)));
    }
};

TOLVEX_CORE_TEST_MAIN(TestSyncPayload)
#include "tst_sync_payload.moc"
