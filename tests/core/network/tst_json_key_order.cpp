/*
 * Checks the reader that recovers the order in which an object's keys were written in JSON text,
 * an order QJsonObject loses by sorting. The tables give it raw bytes and look up an object by a
 * top-level name or by a path from the root. Where the lookup does not lead to a complete object,
 * the result is an empty list.
 */
#include "core/network/json_key_order.h"
#include "support/core_test_main.h"

#include <QJsonDocument>
#include <QJsonObject>

class TestJsonKeyOrder : public QObject
{
    Q_OBJECT

private slots:
    void keysOfMemberInWrittenOrder_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("not sorted") << QByteArray(R"({"errors":{"phone":["x"],"password":["y"]}})")
                                    << QStringList { "phone", "password" };
        // Two traps come before the real member: an "errors" object one level down, and a text
        // holding "}]" that would upset a plain count of brackets. The inner key "c" of the list
        // under "b" must not be reported either.
        QTest::newRow("nested values are skipped")
            << QByteArray("{\"data\":{\"errors\":{\"x\":1}},\"meta\":[{\"a\":\"}]\"},[]],"
                          "\"errors\":{\"b\":[1,{\"c\":2}],\"a\":null,\"d\":-1.5e3,\"c\":true}}")
            << QStringList { "b", "a", "d", "c" };
        QTest::newRow("escapes in keys")
            << QByteArray("{\"errors\":{\"na\\\"me\":1,\"\\u00e9mail\":2,\"back\\\\\":3}}")
            << QStringList { "na\"me", "\u00e9mail", "back\\" };
        QTest::newRow("a text that looks like the member") << QByteArray(
            "{\"message\":\"\\\"errors\\\":{\\\"z\\\":1}\",\"errors\":{\"y\":1,\"x\":2}}")
                                                           << QStringList { "y", "x" };
        QTest::newRow("spaces and a byte order mark")
            << QByteArray("\xEF\xBB\xBF {\r\n \"errors\" :\t{ \"b\" : 1 ,\n \"a\" : 2 } } ")
            << QStringList { "b", "a" };
        QTest::newRow("member is a list") << QByteArray(R"({"errors":["a","b"]})") << QStringList();
        QTest::newRow("member is missing") << QByteArray(R"({"message":"x"})") << QStringList();
        QTest::newRow("empty member") << QByteArray(R"({"errors":{}})") << QStringList();
        QTest::newRow("not an object") << QByteArray(R"([{"errors":{"a":1}}])") << QStringList();
        // The key "b" was complete before the text broke off, yet no partial list is returned.
        QTest::newRow("cut short") << QByteArray(R"({"errors":{"b":1,"a":)") << QStringList();
    }

    void keysOfMemberInWrittenOrder()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, keys);
        QCOMPARE(JsonKeyOrder::keysOfMember(json, QStringLiteral("errors")), keys);
    }

    void keysAtAPath_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("push summary")
            << QByteArray(R"({"success":true,"data":{"sync":{"server_cursor":4},)"
                          R"("pushed_summary":{"units":2,"properties":1,"bills":0}}})")
            << QStringList { "units", "properties", "bills" };
        // The path starts at the root, so the first "pushed_summary" in the text is passed over
        // and "z" is not reported.
        QTest::newRow("same name at the top is not it")
            << QByteArray(R"({"pushed_summary":{"z":1},"data":{"pushed_summary":{"b":1,"a":2}}})")
            << QStringList { "b", "a" };
        QTest::newRow("data is not an object")
            << QByteArray(R"({"data":[{"pushed_summary":{"a":1}}]})") << QStringList();
        QTest::newRow("missing") << QByteArray(R"({"data":{"sync":{}}})") << QStringList();
    }
    void keysAtAPath()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, keys);
        QCOMPARE(JsonKeyOrder::keysAt(
                     json, { QStringLiteral("data"), QStringLiteral("pushed_summary") }),
            keys);
    }

    void repeatedMemberCountsAsTheJsonReaderTakesIt()
    {
        const QByteArray json = R"({"errors":{"a":1},"errors":{"c":1,"b":2}})";
        // The expected keys come from QJsonDocument instead of a fixed list, so both readers have
        // to settle on the same one of the two "errors" members. Otherwise the order could belong
        // to keys the parsed object does not have.
        const QJsonObject errors
            = QJsonDocument::fromJson(json).object().value(QLatin1String("errors")).toObject();
        QStringList keys = JsonKeyOrder::keysOfMember(json, QStringLiteral("errors"));
        // QJsonObject::keys() is sorted while the reader keeps the written order, so only the set
        // of keys is compared here.
        std::sort(keys.begin(), keys.end());
        QCOMPARE(keys, errors.keys());
    }
};

TOLVEX_CORE_TEST_MAIN(TestJsonKeyOrder)
#include "tst_json_key_order.moc"
