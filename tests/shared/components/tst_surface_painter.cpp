#include "support/test_main.h"

#include "shared/components/surface_painter.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPixmapCache>
#include <QtMath>

namespace {

// Blending the layers into the pixmap first rounds differently from blending them one by one onto
// the page: a few levels of 255, where a surface one pixel off differs by a hundred at its edges.
constexpr int kRounding = 6;

// A surface on a light backdrop, as a card lies on a page: drawn as widgets are (a painter
// translated by whole pixels), or with an opacity that never goes through the cached pixmap.
QImage painted(const QRectF &rect, const SurfacePainter::Surface &surface, Brightness brightness,
    bool cachedPath)
{
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF4, 0xF6, 0xFA));
    QPainter p(&image);
    p.translate(3, 2);
    if (!cachedPath)
        p.setOpacity(0.99999);
    SurfacePainter::paint(p, rect, surface, brightness);
    return image;
}

int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(pa) - qRed(pb)),
                std::abs(qGreen(pa) - qGreen(pb)), std::abs(qBlue(pa) - qBlue(pb)) });
        }
    }
    return largest;
}

// The surface drawn as widgets draw it (through the kept image, on a backdrop), and the same
// surface drawn by its layers alone (recorded, as a picture has no pixmaps), then blended whole
// onto the backdrop.
std::pair<QImage, QImage> framedAndWhole(
    const QRectF &rect, qreal ratio, const SurfacePainter::Surface &surface)
{
    const QSize room(qCeil(rect.right()) + 60, qCeil(rect.bottom()) + 60);
    const auto image = [ratio, room](const QColor &fill) {
        QImage made(room * ratio, QImage::Format_ARGB32_Premultiplied);
        made.setDevicePixelRatio(ratio);
        made.fill(fill);
        return made;
    };
    QPicture recorded;
    {
        QPainter p(&recorded);
        SurfacePainter::paint(p, rect, surface, Brightness::dark);
    }
    QImage alone = image(Qt::transparent);
    {
        QPainter p(&alone);
        p.translate(3, 2);
        p.drawPicture(0, 0, recorded);
    }
    QImage whole = image(QColor(0x0A, 0x0F, 0x1D));
    {
        QPainter p(&whole);
        p.drawImage(QPointF(0, 0), alone);
    }
    QImage framed = image(QColor(0x0A, 0x0F, 0x1D));
    {
        QPainter p(&framed);
        p.translate(3, 2);
        SurfacePainter::paint(p, rect, surface, Brightness::dark);
    }
    return { framed, whole };
}

} // namespace

class TestSurfacePainter : public QObject
{
    Q_OBJECT

private slots:
    void cachedSurfaceLooksAsDrawn_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<int>("borderAlpha");
        QTest::newRow("card, light")
            << QRectF(10, 10, 120, 80) << int(Brightness::light) << 5.0 << 255;
        QTest::newRow("card, dark")
            << QRectF(10, 10, 120, 80) << int(Brightness::dark) << 5.0 << 255;
        QTest::newRow("half-pixel rect")
            << QRectF(10.5, 9.5, 119, 79) << int(Brightness::light) << 5.0 << 255;
        QTest::newRow("no shadow, no border")
            << QRectF(20, 15, 100, 60) << int(Brightness::light) << 0.0 << 0;
        QTest::newRow("fractions of a pixel in its size")
            << QRectF(10.25, 9.5, 110.5, 90.75) << int(Brightness::light) << 5.0 << 255;
    }
    void cachedSurfaceLooksAsDrawn()
    {
        QFETCH(QRectF, rect);
        QFETCH(int, brightness);
        QFETCH(qreal, blur);
        QFETCH(int, borderAlpha);
        const SurfacePainter::Surface surface { .fill = QColor(0xFF, 0xFF, 0xFF),
            .border = QColor(0xD0, 0xD5, 0xDD, borderAlpha),
            .radius = 14,
            .blur = blur,
            .offsetY = 2 };
        const auto b = Brightness(brightness);
        const QImage drawn = painted(rect, surface, b, false);
        // Twice: once made, once from the cache.
        QVERIFY(largestDifference(painted(rect, surface, b, true), drawn) <= kRounding);
        QVERIFY(largestDifference(painted(rect, surface, b, true), drawn) <= kRounding);
    }

    // An opaque surface blends only its frame from the pixmap and fills the rest: the pixels of
    // the whole pixmap blended, at any whole-pixel place and pixel ratio. A surface larger than
    // its corners is drawn small and its middle repeated: the pixels its layers would give.
    void framedCopyLooksAsTheWholeSurface_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("fillAlpha");
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("strength");
        QTest::newRow("card") << QRectF(10, 10, 120, 80) << 1.0 << 255 << 5.0 << 2.0 << 14.0 << 1.0;
        QTest::newRow("half-pixel rect")
            << QRectF(10.5, 9.5, 119, 79) << 1.0 << 255 << 5.0 << 2.0 << 14.0 << 1.0;
        QTest::newRow("twice the density")
            << QRectF(10, 10, 120, 80) << 2.0 << 255 << 5.0 << 2.0 << 14.0 << 1.0;
        QTest::newRow("narrower than its corners")
            << QRectF(10, 10, 26, 80) << 1.0 << 255 << 5.0 << 2.0 << 14.0 << 1.0;
        QTest::newRow("translucent fill, blended whole")
            << QRectF(10, 10, 120, 80) << 1.0 << 200 << 5.0 << 2.0 << 14.0 << 1.0;
        QTest::newRow("wide list card")
            << QRectF(12, 8, 1040, 236) << 1.0 << 255 << 5.0 << 2.0 << 14.0 << 1.6;
        QTest::newRow("large, at half a pixel")
            << QRectF(10.5, 9.5, 301, 140) << 1.0 << 255 << 5.0 << 2.0 << 14.0 << 1.0;
        QTest::newRow("lower than its corners, wide")
            << QRectF(10, 10, 400, 30) << 1.0 << 255 << 5.0 << 2.0 << 14.0 << 1.0;
        QTest::newRow("large, twice the density")
            << QRectF(10, 10, 420, 260) << 2.0 << 255 << 5.0 << 2.0 << 14.0 << 1.0;
        QTest::newRow("dialog shadow")
            << QRectF(40, 30, 548, 612) << 1.0 << 255 << 22.0 << 8.0 << 16.0 << 2.0;
        QTest::newRow("dialog shadow, translucent fill")
            << QRectF(40.5, 30, 548, 612) << 1.0 << 120 << 22.0 << 8.0 << 16.0 << 2.0;
        QTest::newRow("no shadow, small radius")
            << QRectF(10, 10, 240, 100) << 1.0 << 255 << 0.0 << 0.0 << 4.0 << 1.0;
    }
    void framedCopyLooksAsTheWholeSurface()
    {
        QFETCH(QRectF, rect);
        QFETCH(qreal, ratio);
        QFETCH(int, fillAlpha);
        QFETCH(qreal, blur);
        QFETCH(qreal, offset);
        QFETCH(qreal, radius);
        QFETCH(qreal, strength);
        QPixmapCache::clear();
        const SurfacePainter::Surface surface { .fill = QColor(0x13, 0x1D, 0x2E, fillAlpha),
            .border = QColor(0x33, 0x41, 0x55),
            .radius = radius,
            .blur = blur,
            .offsetY = offset,
            .strength = strength };
        const auto [framed, whole] = framedAndWhole(rect, ratio, surface);
        QCOMPARE(framed, whole);
        // Again from the kept image.
        QCOMPARE(framedAndWhole(rect, ratio, surface).first, whole);
    }

    // Surfaces of one style and other sizes are drawn from the image the first one kept, with
    // the pixels each gets from an image of its own, and within rounding of its layers'.
    void surfacesOfOneStyleShareTheirImage_data()
    {
        QTest::addColumn<QRectF>("first");
        QTest::addColumn<QRectF>("second");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("wider and higher")
            << QRectF(10, 10, 120, 80) << QRectF(10, 10, 300, 190) << 1.0;
        QTest::newRow("narrower and lower")
            << QRectF(10, 10, 300, 190) << QRectF(10, 10, 90, 70) << 1.0;
        QTest::newRow("at half a pixel")
            << QRectF(10.5, 9.5, 120, 80) << QRectF(10.5, 9.5, 260, 81) << 1.0;
        QTest::newRow("twice the density")
            << QRectF(10, 10, 120, 80) << QRectF(10, 10, 410, 95) << 2.0;
    }
    void surfacesOfOneStyleShareTheirImage()
    {
        QFETCH(QRectF, first);
        QFETCH(QRectF, second);
        QFETCH(qreal, ratio);
        const SurfacePainter::Surface surface { .fill = QColor(0xFF, 0xFF, 0xFF),
            .border = QColor(0xD0, 0xD5, 0xDD),
            .radius = 14,
            .blur = 5,
            .offsetY = 2 };
        QPixmapCache::clear();
        const QImage alone = framedAndWhole(second, ratio, surface).first;
        QPixmapCache::clear();
        (void)framedAndWhole(first, ratio, surface);
        const auto [shared, layers] = framedAndWhole(second, ratio, surface);
        QCOMPARE(shared, alone);
        QVERIFY(largestDifference(shared, layers) <= kRounding);
    }

    void aChangedStyleIsDrawnAgain()
    {
        QPixmapCache::clear();
        const QRectF rect(10, 10, 120, 80);
        SurfacePainter::Surface surface { .fill = QColor(0xFF, 0xFF, 0xFF),
            .border = QColor(0xD0, 0xD5, 0xDD),
            .blur = 5,
            .offsetY = 2 };
        const QImage before = painted(rect, surface, Brightness::light, true);
        surface.fill = QColor(0x20, 0x24, 0x2C);
        const QImage filled = painted(rect, surface, Brightness::light, true);
        QCOMPARE(filled.pixel(70, 50), QColor(0x20, 0x24, 0x2C).rgb());
        QVERIFY(filled != before);
        const QImage dark = painted(rect, surface, Brightness::dark, true);
        QVERIFY(dark != filled);
        QVERIFY(
            largestDifference(dark, painted(rect, surface, Brightness::dark, false)) <= kRounding);
    }
};

TOLVEX_TEST_MAIN(TestSurfacePainter)
#include "tst_surface_painter.moc"
