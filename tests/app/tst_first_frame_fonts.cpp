/*
 * Runs the real program in a temporary home, once empty and once with a signed-in user's
 * preferences, and lets it quit after its first frame. The order of events is then read from its
 * output: the line about the loaded font must stand before the one about the first frame.
 */
#include "support/core_test_main.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

// The faces for the Indian scripts are in place before the program's first frame, whichever
// screen it opens on: a name in those scripts is drawn in the shipped faces from the start.
class TestFirstFrameFonts : public QObject
{
    Q_OBJECT

private slots:
    void theProgramLoadsThemBeforeItsFirstFrame_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("new home: the sign-in page") << false;
        QTest::newRow("signed-in owner: the dashboard") << true;
    }
    void theProgramLoadsThemBeforeItsFirstFrame()
    {
        QFETCH(bool, signedIn);
        const QString binary = qEnvironmentVariable("TOLVEX_APP_BINARY");
        QVERIFY2(!binary.isEmpty(), "TOLVEX_APP_BINARY is not set");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // The file lies under the config folder that the environment below points to. The
        // QSettings object ends with this block and writes the file out then, before the program
        // starts.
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
        // These variables send the program to the temporary folder instead of the files of the
        // account running the tests.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        QProcess process;
        process.setProcessEnvironment(env);
        // With both streams merged into one text, the positions of two messages can be compared.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(binary, { QStringLiteral("--quit-after-first-frame") });
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QString output = QString::fromUtf8(process.readAll());
        const qsizetype frame = output.indexOf(QStringLiteral("first frame"));
        const qsizetype faces = output.indexOf(QStringLiteral("Loaded Noto Sans Devanagari"));
        QVERIFY2(frame >= 0, qPrintable(output));
        // A missing line gives -1, which would count as lying before the frame, so its presence is
        // checked as well.
        QVERIFY2(faces >= 0 && faces < frame, qPrintable(output));
    }
};

TOLVEX_CORE_TEST_MAIN(TestFirstFrameFonts)
#include "tst_first_frame_fonts.moc"
