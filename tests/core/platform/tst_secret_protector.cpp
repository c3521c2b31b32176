/*
 * Checks SystemSecretProtector with real key files in throwaway home folders. protect() makes the
 * key file when there is none, and unprotect() gives back the value only when the key and the
 * stored bytes are both intact. The tests expose, damage or exchange the key, or alter the stored
 * bytes, and expect an absent value each time, never wrong text. They also check that storing
 * works again afterwards with a private key.
 */
#include "core/platform/secret_protector.h"
#include "support/file_modes.h"
#include "support/isolated_home.h"
#include "support/core_test_main.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

class TestSecretProtector : public QObject
{
    Q_OBJECT

private slots:
    void roundTripAndStoredFormIsNotClearText()
    {
        TestSupport::IsolatedHome home;
        SystemSecretProtector protector(home.filePath(QStringLiteral("keys/secret.key")));
        const QByteArray token = QByteArrayLiteral("eyJhbGciOi.bearer-token.value");
        const QByteArray stored = protector.protect(token);
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains(token));
        QCOMPARE(protector.unprotect(stored), std::optional<QByteArray>(token));
        // A fresh nonce each time: the same value never stores twice the same way.
        QVERIFY(protector.protect(token) != stored);
    }

    void keyFileIsOwnerOnly()
    {
#ifdef Q_OS_WIN
        QSKIP("the mode bits are not the access rules on Windows");
#else
        ::umask(022); // a file made without a mode of its own would be readable by others
#endif
        TestSupport::IsolatedHome home;
        SystemSecretProtector protector(home.filePath(QStringLiteral("config/keys/secret.key")));
        // Neither folder exists yet, so this first protect() has to make the folders as well as
        // the key, and the modes below show that each was made for the owner alone.
        QVERIFY(!protector.protect("x").isEmpty());
        QCOMPARE(TestSupport::modeOf(protector.keyFilePath()), "600");
        QCOMPARE(TestSupport::modeOf(home.filePath(QStringLiteral("config/keys"))), "700");
        QCOMPARE(TestSupport::modeOf(home.filePath(QStringLiteral("config"))), "700");
    }

    void keyThatOthersCanReadIsReplaced_data()
    {
        // The permission is passed as an int, a type the test table can hold without further
        // registration, and cast back where it is used.
        QTest::addColumn<int>("extra");
        QTest::newRow("group may read") << int(QFileDevice::ReadGroup);
        QTest::newRow("others may read") << int(QFileDevice::ReadOther);
        QTest::newRow("others may write") << int(QFileDevice::WriteOther);
    }

    void keyThatOthersCanReadIsReplaced()
    {
#ifdef Q_OS_WIN
        QSKIP("the mode bits are not the access rules on Windows");
#endif
        QFETCH(int, extra);
        TestSupport::IsolatedHome home;
        SystemSecretProtector protector(home.filePath(QStringLiteral("secret.key")));
        const QByteArray stored = protector.protect("token");
        QVERIFY(!stored.isEmpty());
        QFile key(protector.keyFilePath());
        // Adds one bit to the 600 the key was made with: the rows give 640, 604 and 602.
        QVERIFY(key.setPermissions(key.permissions() | QFileDevice::Permission(extra)));
        // Keeps the bytes of the exposed key, to show later that the new file holds a different
        // key and was not merely narrowed.
        const QByteArray exposedKey = [&] {
            QFile file(protector.keyFilePath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        // What the exposed key protected is lost; the next value gets a new, private key.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("readable by others"));
        // ignoreMessage() does more than silence the warning: the test fails if no matching
        // warning comes. The exposed key is refused for reading too, although its bytes are
        // unchanged and would still fit.
        QCOMPARE(protector.unprotect(stored), std::nullopt);
        const QByteArray again = protector.protect("token");
        QVERIFY(!again.isEmpty());
        QCOMPARE(TestSupport::modeOf(protector.keyFilePath()), "600");
        QFile file(protector.keyFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() != exposedKey);
        QCOMPARE(protector.unprotect(again), std::optional<QByteArray>("token"));
        // Asked again now that a good key is in place: the new key must not open what the old one
        // protected.
        QCOMPARE(protector.unprotect(stored), std::nullopt);
    }

    void damagedKeyIsReplacedWhenAValueIsStored()
    {
        TestSupport::IsolatedHome home;
        SystemSecretProtector protector(home.filePath(QStringLiteral("secret.key")));
        const QByteArray stored = protector.protect("token");
        {
            // The block closes the file at its end, so the five bytes are on disk before the
            // protector looks at the key again.
            QFile key(protector.keyFilePath());
            QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
            key.write("short");
        }
        // Reading with a damaged key gives an absent value, not an exception.
        QCOMPARE(protector.unprotect(stored), std::nullopt);
        // Storing must recover without help, since a damaged key that was kept would block every
        // later save.
        const QByteArray again = protector.protect("token");
        QVERIFY(!again.isEmpty());
        QCOMPARE(protector.unprotect(again), std::optional<QByteArray>("token"));
    }

    void otherKeyCannotRead()
    {
        TestSupport::IsolatedHome home;
        SystemSecretProtector first(home.filePath(QStringLiteral("a.key")));
        SystemSecretProtector second(home.filePath(QStringLiteral("b.key")));
        const QByteArray stored = first.protect("secret");
        // Gives the second protector a key of its own. Without it, the refusal below could come
        // merely from a missing key.
        QVERIFY(!second.protect("other").isEmpty());
        QCOMPARE(second.unprotect(stored), std::nullopt);
    }

    void damagedOrMissingReadsAsAbsent()
    {
        TestSupport::IsolatedHome home;
        SystemSecretProtector protector(home.filePath(QStringLiteral("secret.key")));
        QCOMPARE(protector.unprotect("anything"), std::nullopt); // no key yet
        QByteArray stored = protector.protect("secret");
        // Flips the lowest bit of the last byte. One changed bit must make the whole value absent,
        // not return a slightly different secret.
        stored[stored.size() - 1] = char(stored.at(stored.size() - 1) ^ 0x01);
        QCOMPARE(protector.unprotect(stored), std::nullopt);
        // Empty input is refused as well, with a valid key in place.
        QCOMPARE(protector.unprotect(QByteArray()), std::nullopt);
    }
};

TOLVEX_CORE_TEST_MAIN(TestSecretProtector)
#include "tst_secret_protector.moc"
