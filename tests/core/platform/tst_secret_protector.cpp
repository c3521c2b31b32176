#include "core/platform/secret_protector.h"
#include "support/isolated_home.h"
#include "support/test_main.h"

#include <QFile>
#include <QFileInfo>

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
        TestSupport::IsolatedHome home;
        SystemSecretProtector protector(home.filePath(QStringLiteral("secret.key")));
        QVERIFY(!protector.protect("x").isEmpty());
        const QFileInfo info(protector.keyFilePath());
        QVERIFY(info.exists());
        QCOMPARE(info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void otherKeyCannotRead()
    {
        TestSupport::IsolatedHome home;
        SystemSecretProtector first(home.filePath(QStringLiteral("a.key")));
        SystemSecretProtector second(home.filePath(QStringLiteral("b.key")));
        const QByteArray stored = first.protect("secret");
        QVERIFY(!second.protect("other").isEmpty());
        QCOMPARE(second.unprotect(stored), std::nullopt);
    }

    void damagedOrMissingReadsAsAbsent()
    {
        TestSupport::IsolatedHome home;
        SystemSecretProtector protector(home.filePath(QStringLiteral("secret.key")));
        QCOMPARE(protector.unprotect("anything"), std::nullopt); // no key yet
        QByteArray stored = protector.protect("secret");
        stored[stored.size() - 1] = char(stored.at(stored.size() - 1) ^ 0x01);
        QCOMPARE(protector.unprotect(stored), std::nullopt);
        QCOMPARE(protector.unprotect(QByteArray()), std::nullopt);
    }
};

TOLVEX_TEST_MAIN(TestSecretProtector)
#include "tst_secret_protector.moc"
