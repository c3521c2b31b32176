/*
 * Checks what SystemClock::readZoneOnce() leaves in the TZ variable: the system's zone file when
 * nothing was set, and the user's own value untouched otherwise. The variable belongs to the whole
 * process, so the test saves it, runs the call, takes the result and puts the old value back
 * before it checks anything.
 */
#include "core/platform/clock.h"
#include "support/test_main.h"

#include <QFileInfo>
#include <QTest>
#include <optional>

class TestSystemClock : public QObject
{
    Q_OBJECT

private slots:
    void readsTheZoneOnceUnlessOneIsSet_data()
    {
        // Optional, because an unset variable and an empty one are different cases here.
        QTest::addColumn<std::optional<QByteArray>>("set");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("none set: the system's file")
            << std::optional<QByteArray>() << QByteArray(":/etc/localtime");
        QTest::newRow("the user's zone")
            << std::optional<QByteArray>("Asia/Kolkata") << QByteArray("Asia/Kolkata");
        // Empty means UTC to the C library: it stays so.
        QTest::newRow("empty") << std::optional<QByteArray>("") << QByteArray("");
    }

    void readsTheZoneOnceUnlessOneIsSet()
    {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
        QSKIP("The zone is pinned only where the C library reads /etc/localtime.");
#else
        QFETCH(std::optional<QByteArray>, set);
        QFETCH(QByteArray, expected);
        if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
            QSKIP("This system has no zone file.");
        const std::optional<QByteArray> before = qEnvironmentVariableIsSet("TZ")
            ? std::optional<QByteArray>(qgetenv("TZ"))
            : std::nullopt;
        if (set)
            qputenv("TZ", *set);
        else
            qunsetenv("TZ");
        SystemClock::readZoneOnce();
        // Both are taken before the variable is restored. A failing check returns at once, so
        // checking first would leave the changed zone to later tests. qgetenv() gives empty text
        // for an unset variable too, hence the separate flag.
        const bool isSet = qEnvironmentVariableIsSet("TZ");
        const QByteArray now = qgetenv("TZ");
        if (before)
            qputenv("TZ", *before);
        else
            qunsetenv("TZ");
        QVERIFY(isSet);
        QCOMPARE(now, expected);
#endif
    }
};

TOLVEX_TEST_MAIN(TestSystemClock)
#include "tst_system_clock.moc"
