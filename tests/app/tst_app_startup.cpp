/*
 * Checks three start-up steps: setting the application icon, opening the database and applying the
 * stored currency. The database step is given a RecordingOpener, which logs each call and fails as
 * often as the test asks, while a message handler collects the debug output to look for the note a
 * failed attempt leaves. The currency step reads a repository held in memory and is judged by what
 * CurrencyFormatter then reports.
 */
#include "app/app_startup.h"
#include "core/utils/currency_formatter.h"
#include "domain/repositories/settings_repository.h"
#include "support/fake_platform.h"
#include "support/loaded_image_plugins.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <stdexcept>

namespace {

// Global because a Qt message handler is a plain function and cannot carry state. The data-driven
// test clears it for each row.
QStringList debugLines;

void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Other message types are dropped, not passed on, so warnings stay out of the test output
    // while this handler is installed.
    if (type == QtDebugMsg)
        debugLines << message;
}

// Records the calls of the database step; the first `failures` calls throw.
struct RecordingOpener
{
    QStringList calls;
    // One budget for both calls. With 1, the first call sees 1 and throws, the second sees 0 and
    // succeeds; from then on the value is negative and nothing throws.
    int failures = 0;

    // Both lambdas hold a pointer to this recorder, so it must outlive the opener and the tasks
    // made from it.
    AppStartup::DatabaseOpener opener()
    {
        return {
            [this](const QString &userId) -> QCoro::Task<void> {
                // Logged before the throw, so that a failed attempt shows up in the list too.
                calls << QStringLiteral("switch:") + userId;
                if (failures-- > 0)
                    throw std::runtime_error("disk I/O error");
                // This makes the lambda a coroutine even though it awaits nothing; the throw above
                // then reaches whoever awaits the task.
                co_return;
            },
            [this]() -> QCoro::Task<void> {
                calls << QStringLiteral("open");
                if (failures-- > 0)
                    throw std::runtime_error("unable to open database file");
                co_return;
            },
        };
    }
};

class StoredSettings final : public SettingsRepository
{
public:
    AppSettings stored;
    QCoro::Task<AppSettings> getSettings() override
    {
        const AppSettings copy = stored;
        co_return copy;
    }
    QCoro::Task<void> saveSettings(AppSettings settings) override
    {
        stored = settings;
        co_return;
    }
};

} // namespace

class TestAppStartup : public QObject
{
    Q_OBJECT

private slots:
    // First here: nothing before it has loaded an image plugin.
    void everyWindowCarriesTheApplicationIcon()
    {
        QVERIFY(AppStartup::setApplicationIcon());
        // Read without the image plugins (loading them cost start-up some ten milliseconds).
        QCOMPARE(TestSupport::loadedImagePlugins(), QStringList());
        // A widget without an icon of its own reports the application's, which is how the icon set
        // above is seen here.
        QWidget window;
        const QIcon icon = window.windowIcon();
        QVERIFY(!icon.isNull());
        // Every size of the program's icon, from the title bar's to the window switcher's.
        const QList<QSize> sizes = icon.availableSizes();
        for (const int edge : { 16, 20, 24, 32, 40, 48, 64, 128 }) {
            QVERIFY2(sizes.contains(QSize(edge, edge)), qPrintable(QString::number(edge)));
            // Each drawn from its own picture, not scaled from another size.
            const QImage drawn = icon.pixmap(QSize(edge, edge), 1.0).toImage();
            QCOMPARE(drawn.size(), QSize(edge, edge));
            // Both pictures are brought to one pixel format, so that a difference in format does
            // not count as a difference in the drawing.
            QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32),
                QImage(QStringLiteral(":/assets/icon/app_icon_%1.png").arg(edge))
                    .convertToFormat(QImage::Format_ARGB32));
        }
    }

    void opensTheRecordedUsersDatabase_data()
    {
        QTest::addColumn<QVariant>("activeUserId"); // invalid: not stored
        QTest::addColumn<int>("failures");
        QTest::addColumn<QStringList>("expectedCalls");
        QTest::addColumn<bool>("noteLogged");

        QTest::newRow("no user recorded") << QVariant() << 0 << QStringList { "open" } << false;
        // A QVariant holding an empty string is still valid, so here the preference is stored, but
        // empty. It must lead to the same plain open as no preference at all.
        QTest::newRow("empty user id")
            << QVariant(QString()) << 0 << QStringList { "open" } << false;
        QTest::newRow("recorded user")
            << QVariant(QStringLiteral("API_42")) << 0 << QStringList { "switch:API_42" } << false;
        // The switch throws and uses up the one failure, so the open after it succeeds: two calls
        // and one note.
        QTest::newRow("failed switch retries through the ordinary path")
            << QVariant(QStringLiteral("API_42")) << 1 << QStringList { "switch:API_42", "open" }
            << true;
        // Without a user the second attempt is the same call again, so "open" is listed twice.
        QTest::newRow("failed default open is asked once more")
            << QVariant() << 1 << QStringList { "open", "open" } << true;
    }

    void opensTheRecordedUsersDatabase()
    {
        QFETCH(QVariant, activeUserId);
        QFETCH(int, failures);
        QFETCH(QStringList, expectedCalls);
        QFETCH(bool, noteLogged);

        TestSupport::FakePlatform platform;
        if (activeUserId.isValid())
            platform.preferences.setString(
                QStringLiteral("active_user_id"), activeUserId.toString());
        RecordingOpener recorder;
        recorder.failures = failures;

        debugLines.clear();
        // The handler is put back before the first comparison: a failed QCOMPARE leaves the
        // function at once, and the handler would stay installed for the tests that follow.
        QtMessageHandler previous = qInstallMessageHandler(captureDebug);
        runSync(AppStartup::openDatabase(platform.preferences, recorder.opener()));
        qInstallMessageHandler(previous);

        QCOMPARE(recorder.calls, expectedCalls);
        const QStringList notes
            = debugLines.filter(QStringLiteral("Database startup initialization note: "));
        QCOMPARE(notes.size(), noteLogged ? 1 : 0);
        if (noteLogged)
            QVERIFY(
                notes.first().startsWith(QStringLiteral("Database startup initialization note: ")));
    }

    void secondFailureRises()
    {
        TestSupport::FakePlatform platform;
        platform.preferences.setString(QStringLiteral("active_user_id"), QStringLiteral("API_9"));
        RecordingOpener recorder;
        // Both attempts fail. The second exception must reach the caller, and the recorded calls
        // show that no third attempt is made.
        recorder.failures = 2;
        QtMessageHandler previous = qInstallMessageHandler(captureDebug);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            runSync(AppStartup::openDatabase(platform.preferences, recorder.opener())));
        qInstallMessageHandler(previous);
        // The outer parentheses are needed, since the macro would otherwise split the list at its
        // comma.
        QCOMPARE(recorder.calls, (QStringList { "switch:API_9", "open" }));
    }

    void appliesTheStoredCurrency()
    {
        StoredSettings settings;
        settings.stored.currencyCode = QStringLiteral("USD");
        settings.stored.currencySymbol = QStringLiteral("$");
        runSync(AppStartup::applyStoredCurrency(settings));
        QCOMPARE(CurrencyFormatter::currentCode(), QStringLiteral("USD"));
        QCOMPARE(CurrencyFormatter::currentSymbol(), QStringLiteral("$"));

        // Nothing stored: the settings' defaults.
        StoredSettings defaults;
        // The formatter still holds USD from the first half, so this also shows that the defaults
        // replace an earlier currency.
        runSync(AppStartup::applyStoredCurrency(defaults));
        QCOMPARE(CurrencyFormatter::currentCode(), QStringLiteral("INR"));
        QCOMPARE(CurrencyFormatter::currentSymbol(), QStringLiteral("\u20B9"));
    }
};

TOLVEX_TEST_MAIN(TestAppStartup)
#include "tst_app_startup.moc"
