#include "app/app_startup.h"
#include "app/route_screens.h"
#include "core/theme/app_fonts.h"
#include "shared/theme/theme_controller.h"
#include "support/memory_app_context.h"
#include "support/test_main.h"

#include <QGlyphRun>
#include <QLabel>
#include <QProcess>
#include <QRawFont>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextLayout>

namespace {
// The faces (in small letters) that drew `text` in `font`; "" where none had the letters.
QStringList facesDrawing(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        // Letters no face has come out of Qt's box engine, which has no tables and no name.
        const QRawFont face = run.rawFont();
        faces << (face.fontTable("head").isEmpty() ? QString() : face.familyName().toLower());
    }
    return faces;
}

const QString hindiName
    = QStringLiteral("\u0930\u093E\u091C\u0947\u0936 \u0936\u0930\u094D\u092E\u093E");
} // namespace

// A start on the sign-in page draws its first frame before the faces for the Indian scripts
// load (as main does it), and they are in place right after that frame.
class TestFirstFrameFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppFonts::deferFallbacks();
        QVERIFY(AppFonts::load());
        ThemeController::instance();
    }

    void indianFacesFollowTheFirstFrame()
    {
        TestSupport::MemoryAppContext app;
        std::unique_ptr<QWidget> signIn(RouteScreens::createLogin(app.context, nullptr));
        signIn->resize(1100, 760);
        const QImage firstFrame = signIn->grab().toImage();
        // A label that exists before the faces come, as the first screen's do.
        QLabel earlier(hindiName);
        QVERIFY(AppFonts::fallbackFamilies().isEmpty());
        QVERIFY(!facesDrawing(hindiName, earlier.font()).contains("noto sans devanagari"));

        QWidget window;
        window.resize(320, 200);
        AppStartup::loadFallbacksAfterFirstFrame(window);
        QCoreApplication::processEvents();
        QVERIFY2(AppFonts::fallbackFamilies().isEmpty(), "loaded before any frame");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!AppFonts::fallbackFamilies().isEmpty());

        QCOMPARE(facesDrawing(hindiName, earlier.font()), QStringList { "noto sans devanagari" });
        QFont body(AppFonts::bodyFamily());
        body.setPixelSize(14);
        QCOMPARE(facesDrawing(hindiName, body), QStringList { "noto sans devanagari" });
        // Nothing on the sign-in page needed them: it draws as its first frame did.
        QCOMPARE(signIn->grab().toImage(), firstFrame);
    }

    // The program itself: in a new home (the sign-in page) the faces follow the first frame; with
    // a signed-in owner (whose name the first frame shows) they come before it. Read from the
    // folder of faces beside the program, they cost nothing and come before it in either.
    void theProgramLoadsThemBeforeAFrameThatCanShowTheUsersText_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("facesFirst");
        QTest::newRow("new home") << false << false;
        QTest::newRow("signed-in owner") << true << true;
    }
    void theProgramLoadsThemBeforeAFrameThatCanShowTheUsersText()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, facesFirst);
        const QString binary = qEnvironmentVariable("TOLVEX_APP_BINARY");
        QVERIFY2(!binary.isEmpty(), "TOLVEX_APP_BINARY is not set");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        if (signedIn) {
            // What a sign-in leaves in the preferences for the next start.
            QSettings preferences(
                home.filePath(QStringLiteral("config/TolvexIvrel/TolvexIvrel.ini")),
                QSettings::IniFormat);
            preferences.setValue(QStringLiteral("active_user_id"), QStringLiteral("API_7"));
            preferences.setValue(QStringLiteral("auth_user_cache"),
                QStringLiteral(R"({"id":"API_7","name":"Aster Kell","email":"aster@example.com",)"
                               R"("role":"owner","roles":["owner"]})"));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(binary, { QStringLiteral("--quit-after-first-frame") });
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QString output = QString::fromUtf8(process.readAll());
        const qsizetype frame = output.indexOf(QStringLiteral("first frame"));
        const qsizetype faces = output.indexOf(QStringLiteral("Loaded Noto Sans Devanagari"));
        QVERIFY2(frame >= 0, qPrintable(output));
        // Quitting right after the first frame may come before the deferred faces.
        const bool fromFolder = output.contains(QStringLiteral("from the faces' folder"));
        QCOMPARE(faces >= 0 && faces < frame, facesFirst || fromFolder);
    }
};

TOLVEX_TEST_MAIN(TestFirstFrameFonts)
#include "tst_first_frame_fonts.moc"
