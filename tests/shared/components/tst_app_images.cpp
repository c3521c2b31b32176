/*
 * Checks the labels that AppImages builds: which images load, at what size and colour, and what
 * text stands in when a file is missing. Each label's "fallback" property tells the two cases
 * apart, so the tests read it before they look at pixels or fonts. The image root is shared by the
 * whole process; two tests point it at a missing directory and cleanup() puts it back. The plugin
 * test has to stay first, because a plugin once loaded by another test would still be listed.
 */
#include "core/constants/app_assets.h"
#include "shared/components/app_images.h"
#include "support/isolated_home.h"
#include "support/loaded_image_plugins.h"
#include "support/test_main.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>

class TestAppImages : public QObject
{
    Q_OBJECT

private slots:
    // Runs after a failed test as well, so a changed root does not spread to the next one.
    void cleanup() { AppImages::setImageRoot(QStringLiteral(":/")); }

    // The images of the first screens are read without Qt's image plugins (loading them, and
    // the SVG and JPEG libraries behind them, cost start-up several milliseconds). First here:
    // the later cases load the plugins on purpose.
    void firstScreenImagesNeedNoImagePlugin()
    {
        if (!TestSupport::canListLoadedLibraries())
            QSKIP("reads the loaded libraries of a Linux process");
        // The starting point: with nothing loaded yet, whatever the last check finds was loaded by
        // the four calls between.
        QVERIFY(TestSupport::loadedImagePlugins().isEmpty());
        std::unique_ptr<QLabel> icon(AppImages::appLogoImage(14, 64, false, Qt::blue));
        std::unique_ptr<QLabel> logo(AppImages::logoImage(30, false, Qt::blue));
        std::unique_ptr<QLabel> darkLogo(AppImages::logoImage(30, true, Qt::blue));
        std::unique_ptr<QLabel> branding(AppImages::brandingImage());
        for (QLabel *label : { icon.get(), logo.get(), darkLogo.get(), branding.get() })
            QCOMPARE(label->property("fallback").toBool(), false);
        QCOMPARE(TestSupport::loadedImagePlugins(), QStringList());
    }

    void shippedImagesLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("icon") << AppAssets::appIcon;
        // One row for each size, so a missing file is reported by its own name.
        for (const int size : AppAssets::appIconSizes)
            QTest::addRow("icon %d", size) << AppAssets::appIconAt(size);
        QTest::newRow("logo") << AppAssets::logoLight;
        QTest::newRow("dark logo") << AppAssets::logoDark;
        QTest::newRow("branding") << AppAssets::branding;
    }

    // The same pixels as Qt's reader that guesses the format.
    void shippedImagesLoad()
    {
        QFETCH(QString, name);
        const QString path = AppAssets::resourcePath(name);
        const QImage guessed(path);
        // Two null images are equal, so without this check the comparison below could pass for a
        // file that does not load.
        QVERIFY(!guessed.isNull());
        QCOMPARE(AppImages::readPng(path), guessed);
    }

    void logoFollowsBrightness()
    {
        QCOMPARE(AppAssets::logo(true), QStringLiteral("assets/tolvex-logo-dark.png"));
        QCOMPARE(AppAssets::logo(false), QStringLiteral("assets/tolvex-logo.png"));
    }

    void imagesAtTheirSizes()
    {
        std::unique_ptr<QLabel> logo(AppImages::logoImage(30, false, Qt::blue));
        QCOMPARE(logo->property("fallback").toBool(), false);
        QCOMPARE(logo->height(), 30);
        const QPixmap source(AppAssets::resourcePath(AppAssets::logoLight));
        // The width follows the source's proportions, give or take a pixel of rounding: a source
        // of 300 by 100 would give a label 90 wide at height 30.
        QVERIFY(qAbs(logo->width() - 30.0 * source.width() / source.height()) <= 1.0);

        std::unique_ptr<QLabel> icon(AppImages::appLogoImage(14, 64, false, Qt::blue));
        QCOMPARE(icon->property("fallback").toBool(), false);
        QCOMPARE(icon->size(), QSize(64, 64));
        // The rounded corner leaves the very corner pixel transparent; the centre is opaque.
        const QImage drawn = icon->pixmap().toImage();
        QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), 255);

        std::unique_ptr<QLabel> branding(AppImages::brandingImage());
        QCOMPARE(branding->property("fallback").toBool(), false);
        QVERIFY(branding->height() <= 18 && branding->width() <= 110);
        // With the line above: the strip fits a box of 110 by 18 and fills it one way. A source of
        // 220 by 30 would become 110 by 15, one of 100 by 30 would become 60 by 18.
        QVERIFY(branding->height() == 18 || branding->width() == 110);

        // On a dark window the strip's navy lettering is drawn light.
        QWidget dark;
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0x11, 0x18, 0x27));
        dark.setPalette(palette);
        // Declared after `dark`, so the label is deleted first. If it is a child of that widget,
        // the other order would delete it twice.
        std::unique_ptr<QLabel> darkStrip(AppImages::brandingImage(&dark));
        QCOMPARE(darkStrip->property("fallback").toBool(), false);
        QCOMPARE(darkStrip->size(), branding->size());
        QVERIFY(darkStrip->pixmap().toImage() != branding->pixmap().toImage());
    }

    void fallbacksWhenImagesAreMissing()
    {
        TestSupport::IsolatedHome home;
        // Nothing creates this directory, so every image read below fails.
        AppImages::setImageRoot(home.filePath(QStringLiteral("missing/")));
        const QColor primary(0x63, 0x66, 0xF1);

        std::unique_ptr<QLabel> logo(AppImages::logoImage(30, true, primary));
        QVERIFY(logo->property("fallback").toBool());
        QCOMPARE(logo->text(), QStringLiteral("TOLVEX"));
        // Half the height asked for, 15 of 30. The icon below follows the same proportion, 28 of
        // 56.
        QCOMPARE(logo->font().pixelSize(), 15);
        QCOMPARE(logo->font().weight(), QFont::Black);
        QCOMPARE(logo->font().letterSpacing(), 1.0);
        QCOMPARE(logo->palette().color(QPalette::WindowText), primary);

        std::unique_ptr<QLabel> icon(AppImages::appLogoImage(12, 56, false, primary));
        QVERIFY(icon->property("fallback").toBool());
        QCOMPARE(icon->text(), QStringLiteral("TOLVEX"));
        QCOMPARE(icon->font().pixelSize(), 28);

        std::unique_ptr<QLabel> branding(AppImages::brandingImage());
        QVERIFY(branding->property("fallback").toBool());
        QCOMPARE(branding->text(), QStringLiteral("TOLVEX"));
        QCOMPARE(branding->font().weight(), QFont::ExtraBold);
        // This call is given no colour, unlike the two above, so the expected one is fixed.
        QCOMPARE(branding->palette().color(QPalette::WindowText), QColor(0x1E, 0x3A, 0x8A));
    }

    void themeFromPalette()
    {
        TestSupport::IsolatedHome home;
        AppImages::setImageRoot(home.filePath(QStringLiteral("missing/")));
        QWidget parent;
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x11, 0x18, 0x27));
        dark.setColor(QPalette::Highlight, QColor(0x60, 0xA5, 0xFA));
        parent.setPalette(dark);
        // This overload takes its colour from the parent's Highlight. The parent owns the label,
        // hence a plain pointer here and no unique_ptr.
        QLabel *logo = AppImages::logoImage(30, &parent);
        QCOMPARE(logo->parent(), &parent);
        QCOMPARE(logo->palette().color(QPalette::WindowText), QColor(0x60, 0xA5, 0xFA));
    }
};

TOLVEX_TEST_MAIN(TestAppImages)
#include "tst_app_images.moc"
