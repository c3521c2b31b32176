#include "core/constants/app_assets.h"
#include "shared/components/app_images.h"
#include "support/isolated_home.h"
#include "support/test_main.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>

#ifdef Q_OS_LINUX
#include <link.h>
#endif

namespace {
#ifdef Q_OS_LINUX
// The image plugins this process has loaded so far.
QStringList loadedImagePlugins()
{
    QStringList found;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *list) {
            const QString name = QString::fromLocal8Bit(info->dlpi_name);
            if (name.contains(QLatin1String("/imageformats/")))
                static_cast<QStringList *>(list)->append(name);
            return 0;
        },
        &found);
    return found;
}
#endif
} // namespace

class TestAppImages : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { AppImages::setImageRoot(QStringLiteral(":/")); }

    // The images of the first screens are read without Qt's image plugins (loading them, and
    // the SVG and JPEG libraries behind them, cost start-up several milliseconds). First here:
    // the later cases load the plugins on purpose.
    void firstScreenImagesNeedNoImagePlugin()
    {
#ifdef Q_OS_LINUX
        QVERIFY(loadedImagePlugins().isEmpty());
        AppImages::prefetchAppIcon();
        std::unique_ptr<QLabel> icon(AppImages::appLogoImage(14, 64, false, Qt::blue));
        std::unique_ptr<QLabel> logo(AppImages::logoImage(30, false, Qt::blue));
        std::unique_ptr<QLabel> darkLogo(AppImages::logoImage(30, true, Qt::blue));
        std::unique_ptr<QLabel> branding(AppImages::brandingImage());
        for (QLabel *label : { icon.get(), logo.get(), darkLogo.get(), branding.get() })
            QCOMPARE(label->property("fallback").toBool(), false);
        QCOMPARE(loadedImagePlugins(), QStringList());
#else
        QSKIP("reads the loaded libraries of a Linux process");
#endif
    }

    void shippedImagesLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("icon") << AppAssets::appIcon;
        QTest::newRow("logo") << AppAssets::logoLight;
        QTest::newRow("dark logo") << AppAssets::logoDark;
        QTest::newRow("branding") << AppAssets::branding;
    }

    // The same pixels as Qt's reader that guesses the format, from the file and from its bytes.
    void shippedImagesLoad()
    {
        QFETCH(QString, name);
        const QString path = AppAssets::resourcePath(name);
        const QImage guessed(path);
        QVERIFY(!guessed.isNull());
        QCOMPARE(AppImages::readPng(path), guessed);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(AppImages::decodePng(file.readAll()), guessed);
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
        QVERIFY(branding->height() == 18 || branding->width() == 110);
    }

    // The icon decoded ahead on a pool thread draws the same logo as one loaded on the spot, the
    // first time and from the cache after.
    void prefetchedIconDrawsTheSameLogo()
    {
        const auto drawn = [] {
            std::unique_ptr<QLabel> icon(AppImages::appLogoImage(14, 64, false, Qt::blue));
            return icon->pixmap().toImage();
        };
        const QImage loaded = drawn();
        AppImages::prefetchAppIcon();
        QCOMPARE(drawn(), loaded);
        QCOMPARE(drawn(), loaded);
    }

    // Images decoded ahead on the pool, in one task and before the theme is known (the brand
    // strip in both letterings), draw what is made on the spot in either theme, taken at once
    // (before the task may have begun) or after the other theme's; the dark strip has its
    // lettering drawn light.
    void prefetchedImagesDrawTheSame_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("the brand strip") << QStringList { AppAssets::branding };
        QTest::newRow("the shell's first window")
            << QStringList { AppAssets::logoLight, AppAssets::logoDark, AppAssets::branding };
    }
    void prefetchedImagesDrawTheSame()
    {
        QFETCH(QStringList, names);
        const auto drawn = [](bool dark) {
            QWidget parent;
            QPalette palette;
            palette.setColor(
                QPalette::Window, dark ? QColor(0x11, 0x18, 0x27) : QColor(0xF8, 0xFA, 0xFC));
            parent.setPalette(palette);
            std::unique_ptr<QLabel> logo(AppImages::logoImage(30, dark, Qt::blue, &parent));
            std::unique_ptr<QLabel> strip(AppImages::brandingImage(&parent));
            return QList<QImage> { logo->pixmap().toImage(), strip->pixmap().toImage() };
        };
        QPixmapCache::clear();
        const QList<QImage> light = drawn(false);
        const QList<QImage> dark = drawn(true);
        QVERIFY(!light.at(0).isNull() && !light.at(1).isNull());
        QVERIFY(light.at(0) != dark.at(0));
        QVERIFY(light.at(1) != dark.at(1));
        for (bool darkFirst : { false, true }) {
            QPixmapCache::clear();
            AppImages::prefetch(names);
            QCOMPARE(drawn(darkFirst), darkFirst ? dark : light);
            QCOMPARE(drawn(!darkFirst), darkFirst ? light : dark);
        }
    }

    void fallbacksWhenImagesAreMissing()
    {
        TestSupport::IsolatedHome home;
        AppImages::setImageRoot(home.filePath(QStringLiteral("missing/")));
        const QColor primary(0x63, 0x66, 0xF1);

        std::unique_ptr<QLabel> logo(AppImages::logoImage(30, true, primary));
        QVERIFY(logo->property("fallback").toBool());
        QCOMPARE(logo->text(), QStringLiteral("TOLVEX"));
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
        QLabel *logo = AppImages::logoImage(30, &parent);
        QCOMPARE(logo->parent(), &parent);
        QCOMPARE(logo->palette().color(QPalette::WindowText), QColor(0x60, 0xA5, 0xFA));
    }
};

TOLVEX_TEST_MAIN(TestAppImages)
#include "tst_app_images.moc"
