/*
 * Checks that a token saved through TokenStore reaches the preferences only in protected form, and
 * that a stored value which cannot be turned back reads as absent. The tests act on a fake
 * platform whose preferences are a plain map, so they can look at the stored text, plant their
 * own, or make the protector fail. init() puts both back before each test and each data row.
 */
#include "core/network/token_store.h"
#include "support/fake_platform.h"
#include "support/core_test_main.h"

#include <stdexcept>

class TestTokenStore : public QObject
{
    Q_OBJECT

private:
    TestSupport::FakePlatform _platform;

    QMap<QString, QVariant> &prefs() { return _platform.preferences.values; }

private slots:
    void init()
    {
        prefs().clear();
        _platform.secretProtector.failProtect = false;
    }

    void storedOnlyInProtectedForm()
    {
        TokenStore::save(QStringLiteral("bearer-abc.def"));
        const QString stored = prefs().value(TokenStore::preferenceKey()).toString();
        // The stored text is base64 of the protected bytes. Protecting the token a second time
        // gives something to compare with only because the fake protector answers the same input
        // with the same bytes.
        QCOMPARE(QByteArray::fromBase64(stored.toLatin1()),
            _platform.secretProtector.protect("bearer-abc.def"));
        QCOMPARE(TokenStore::load(), std::optional<QString>("bearer-abc.def"));
        TokenStore::remove();
        QVERIFY(!prefs().contains(TokenStore::preferenceKey()));
        QCOMPARE(TokenStore::load(), std::nullopt);
    }

    void failingProtectorStoresNothing()
    {
        // With an older token in place, a failed save that erased or overwrote the entry would
        // show in the comparisons below.
        TokenStore::save(QStringLiteral("older-token"));
        const QVariant before = prefs().value(TokenStore::preferenceKey());
        _platform.secretProtector.failProtect = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TokenStore::save("bearer-in-clear"));
        // Never the clear text, not even as a fallback.
        QCOMPARE(prefs().value(TokenStore::preferenceKey()), before);
        for (const QVariant &value : std::as_const(prefs()))
            QVERIFY(!value.toString().contains(QLatin1String("bearer-in-clear")));
        QCOMPARE(TokenStore::load(), std::optional<QString>("older-token"));
    }

    void unreadableValuesReadAsAbsent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "";
        QTest::newRow("not base64") << "%%%";
        QTest::newRow("clear text token") << "bearer-abc.def";
        // This row decodes cleanly, so base64 alone cannot turn it away; the decoded bytes must be
        // refused for not being in protected form.
        QTest::newRow("base64 of a clear text token")
            << QString::fromLatin1(QByteArray("bearer-abc.def").toBase64());
    }

    void unreadableValuesReadAsAbsent()
    {
        QFETCH(QString, stored);
        prefs().insert(TokenStore::preferenceKey(), stored);
        QCOMPARE(TokenStore::load(), std::nullopt);
    }
};

TOLVEX_CORE_TEST_MAIN(TestTokenStore)
#include "tst_token_store.moc"
