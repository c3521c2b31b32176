#include "core/app_resources.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icon_table.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>

namespace {
// The faces that drew the text, and whether any character came out as the missing-glyph box.
struct Drawn
{
    QStringList families;
    bool missingGlyph = false;
};

Drawn draw(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Drawn drawn;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        // Faces reached as fallbacks report their family in small letters.
        drawn.families << run.rawFont().familyName().toLower();
        if (run.glyphIndexes().contains(0u))
            drawn.missingGlyph = true;
    }
    return drawn;
}
// What the loading said, as it went.
QStringList loadingLines;
QtMessageHandler defaultHandler = nullptr;

void captureLoading(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("[AppFonts]")))
        loadingLines << message;
    if (defaultHandler)
        defaultHandler(type, context, message);
}
} // namespace

// Names in Indian scripts are drawn with the shipped faces, behind both text faces, in the
// weights the styles ask for.
class TestAppFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        defaultHandler = qInstallMessageHandler(captureLoading);
        QVERIFY(AppFonts::load());
    }

    // Run with a folder of the faces (as the program beside the build's folder is), they are
    // added from its files; without one, from the resources. A face the folder spoilt comes from
    // the resources (and is drawn: see below).
    void facesComeFromTheFolderWhenThereIsOne()
    {
        const QString expected = qEnvironmentVariable("TOLVEX_TEST_FACES_EXPECTED", "resources");
        const bool fromFolder
            = !loadingLines.filter(QStringLiteral("from the faces' folder")).isEmpty();
        QCOMPARE(fromFolder ? QStringLiteral("folder") : QStringLiteral("resources"), expected);
        QVERIFY2(loadingLines.filter(QStringLiteral("Could not load")).isEmpty(),
            qPrintable(loadingLines.join(u'\n')));
        QCOMPARE(QFontDatabase::families().count(AppFonts::bodyFamily()), 1);
        QVERIFY(AppFonts::fallbackFamilies().contains(QStringLiteral("Noto Sans Devanagari")));
    }

    // The shipped faces give the outlines drawn, also where the system has a copy of the face
    // (the Material Icons package of the build machines installs it as TTF, WOFF and WOFF2):
    // every icon of the table, and text of each face.
    void shippedFacesAreDrawn_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QString icons;
        for (std::size_t i = 0; i < MaterialIconTable::entryCount; ++i) {
            const char32_t codepoint = char32_t(MaterialIconTable::entries[i].codepoint);
            icons += QString::fromUcs4(&codepoint, 1);
        }
        const QString latin = QStringLiteral("Rent due 18,000 \u20b9 Pune 411001");
        const QString fonts = QStringLiteral(":/assets/fonts/");
        QTest::newRow("icons") << AppFonts::iconFamily() << int(QFont::Normal)
                               << fonts + "material-icons/MaterialIcons-Regular.ttf" << icons;
        QTest::newRow("body") << AppFonts::bodyFamily() << int(QFont::Normal)
                              << fonts + "inter/inter-400-normal.ttf" << latin;
        QTest::newRow("body, medium") << AppFonts::bodyFamily() << int(QFont::Medium)
                                      << fonts + "inter/inter-500-normal.ttf" << latin;
        QTest::newRow("heading") << AppFonts::headingFamily() << int(QFont::Bold)
                                 << fonts + "outfit/outfit-700-normal.ttf" << latin;
        QTest::newRow("Devanagari")
            << QStringLiteral("Noto Sans Devanagari") << int(QFont::Normal)
            << fonts + "noto/NotoSansDevanagari-Regular.ttf"
            << QStringLiteral("\u0915\u093f\u0930\u093e\u092f\u093e \u092c\u093e\u0915\u0940");
    }
    void shippedFacesAreDrawn()
    {
        QFETCH(QString, family);
        QFETCH(int, weight);
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFont font(family);
        font.setPixelSize(20);
        font.setWeight(QFont::Weight(weight));
        QFile shippedFile(file);
        QVERIFY(shippedFile.open(QIODevice::ReadOnly));
        const QRawFont shipped(shippedFile.readAll(), 20);
        const QRawFont drawn = QRawFont::fromFont(font);
        QCOMPARE(drawn.familyName(), shipped.familyName());
        // Another version of the face would differ in a glyph or its outline.
        const QList<quint32> drawnGlyphs = drawn.glyphIndexesForString(text);
        const QList<quint32> shippedGlyphs = shipped.glyphIndexesForString(text);
        QCOMPARE(drawnGlyphs, shippedGlyphs);
        for (qsizetype i = 0; i < shippedGlyphs.size(); ++i) {
            if (drawn.pathForGlyph(drawnGlyphs[i]) != shipped.pathForGlyph(shippedGlyphs[i]))
                QFAIL(qPrintable(QStringLiteral("glyph %1 has another outline").arg(i)));
        }
    }

    // Qt's Windows font database takes TrueType and OpenType only: a WOFF or WOFF2 file that
    // loads here would leave every screen and PDF there in the system face.
    void everyShippedFaceIsTrueTypeOrOpenType()
    {
        int faces = 0;
        QDirIterator files(
            QStringLiteral(":/assets/fonts"), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray tag = file.read(4);
            const bool sfnt
                = tag == QByteArray("\x00\x01\x00\x00", 4) || tag == "OTTO" || tag == "true";
            QVERIFY2(sfnt, qPrintable(file.fileName()));
            ++faces;
        }
        QVERIFY(faces > 0);
    }

    void indianScriptsFallBackToShippedFaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::newRow("Hindi") << QStringLiteral(
            "\u0930\u093E\u091C\u0947\u0936 \u0936\u0930\u094D\u092E\u093E")
                               << "Noto Sans Devanagari";
        QTest::newRow("Bengali") << QStringLiteral("\u0985\u09AE\u09BF\u09A4")
                                 << "Noto Sans Bengali";
        QTest::newRow("Gujarati") << QStringLiteral("\u0AAA\u0AB0\u0AC7\u0AB6")
                                  << "Noto Sans Gujarati";
        QTest::newRow("Gurmukhi") << QStringLiteral("\u0A38\u0A3F\u0A70\u0A18")
                                  << "Noto Sans Gurmukhi";
        QTest::newRow("Kannada") << QStringLiteral("\u0C95\u0CB5\u0CBF\u0CA4\u0CBE")
                                 << "Noto Sans Kannada";
        QTest::newRow("Malayalam") << QStringLiteral("\u0D05\u0D28\u0D41") << "Noto Sans Malayalam";
        QTest::newRow("Oriya") << QStringLiteral("\u0B38\u0B41\u0B28\u0B3F\u0B24\u0B3E")
                               << "Noto Sans Oriya";
        QTest::newRow("Tamil") << QStringLiteral("\u0BAE\u0BC0\u0BA9\u0BBE") << "Noto Sans Tamil";
        QTest::newRow("Telugu") << QStringLiteral("\u0C38\u0C41\u0C27") << "Noto Sans Telugu";
    }
    void indianScriptsFallBackToShippedFaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, family);
        QVERIFY(AppFonts::fallbackFamilies().contains(family));
        for (const QString &face : { AppFonts::bodyFamily(), AppFonts::headingFamily() }) {
            for (const QFont::Weight weight : { QFont::Normal, QFont::DemiBold, QFont::Bold }) {
                QFont font(face);
                font.setPixelSize(14);
                font.setWeight(weight);
                const Drawn drawn = draw(text, font);
                QVERIFY2(!drawn.missingGlyph, qPrintable(face));
                QCOMPARE(drawn.families, QStringList { family.toLower() });
            }
        }
    }

    // A sign the Indian script's face lacks, inside that script's run ("•" after a name), comes
    // from a shipped text face rather than from whatever the system has (a box on a system
    // without such a face). Which of the two can depend on the text Qt laid out first.
    void signsInAnIndianRunComeFromAShippedFace()
    {
        const QString text = QStringLiteral("\u092A\u094D\u0930\u093F\u092F\u093E "
                                            "\u0936\u0930\u094D\u092E\u093E \u2022 Unit A-101");
        const int bullet = int(text.indexOf(QChar(0x2022)));
        const QStringList shipped { AppFonts::bodyFamily().toLower(),
            AppFonts::headingFamily().toLower() };
        for (const QString &face : { AppFonts::bodyFamily(), AppFonts::headingFamily() }) {
            QFont font(face);
            font.setPixelSize(14);
            font.setWeight(face == AppFonts::headingFamily() ? QFont::DemiBold : QFont::Normal);
            QVERIFY2(!draw(text, font).missingGlyph, qPrintable(face));
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns(bullet, 1);
            QCOMPARE(runs.size(), 1);
            const QString family = runs.first().rawFont().familyName().toLower();
            QVERIFY2(shipped.contains(family), qPrintable(face + QStringLiteral(": ") + family));
        }
    }

    // Latin letters and the rupee sign stay with the text face around an Indian name.
    void mixedTextKeepsTheTextFace()
    {
        QFont font(AppFonts::bodyFamily());
        font.setPixelSize(14);
        const Drawn drawn = draw(QStringLiteral("\u20B9500 \u0930\u093E\u091C Rent"), font);
        QVERIFY(!drawn.missingGlyph);
        QVERIFY(drawn.families.contains(AppFonts::bodyFamily().toLower()));
        QVERIFY(drawn.families.contains(QStringLiteral("noto sans devanagari")));
    }
};

// TOLVEX_TEST_FACES_FOLDER names a folder of the faces to add them from, and with
// TOLVEX_TEST_FACES_BROKEN set, a copy of it with one face spoilt.
int main(int argc, char *argv[])
{
    const QString folder = qEnvironmentVariable("TOLVEX_TEST_FACES_FOLDER");
    QTemporaryDir copy;
    if (!folder.isEmpty() && !qEnvironmentVariableIsSet("TOLVEX_TEST_FACES_BROKEN")) {
        AppFonts::setFacesFolder(folder);
    } else if (!folder.isEmpty()) {
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            const QString target = copy.filePath(QDir(folder).relativeFilePath(file));
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
        QFile spoilt(copy.filePath(QStringLiteral("inter/inter-500-normal.ttf")));
        if (!spoilt.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || spoilt.write("not a face") < 0)
            return 1;
        spoilt.close();
        AppFonts::setFacesFolder(copy.path());
    }
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    AppResources::init();
    TestAppFonts tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_app_fonts.moc"
