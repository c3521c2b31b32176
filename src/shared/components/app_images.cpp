/*
 * Turns the shipped PNGs into labels. A file is decoded through readPng, kept in the
 * application-wide pixmap cache, scaled or clipped for the parent's pixel ratio and put in a
 * QLabel of fixed size. When an image comes back null, the builder makes a text label instead; the
 * application icon tries the logo before that. The path prefix is shared state read at each load,
 * so setImageRoot reaches only labels made after it. Theme colours and pixel ratio are read once,
 * while a label is built.
 */
#include "shared/components/app_images.h"

#include "core/constants/app_assets.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

namespace {

// Built on the first call, so it does not depend on the order static objects are initialised in.
// The reference lets setImageRoot replace the value in place.
QString &imageRoot()
{
    static QString root = QStringLiteral(":/");
    return root;
}

// The prefix keeps these entries apart from others in the shared QPixmapCache. The path holds the
// image root, so after a change of root the pictures of the old one are not served.
QString cacheKey(const QString &path)
{
    return QStringLiteral("AppImages:") + path;
}

QImage readPngFrom(QIODevice *device)
{
    QImageReader reader(device, "png");
    // With detection on, the format is only the first one tried and the content is probed for
    // others. With it off, data that is no PNG gives a null image.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The strip's navy lettering drawn light, for a dark background; the blue tile keeps its
// colours and every pixel its transparency.
QImage lightLettering(QImage image)
{
    // Plain ARGB32 makes each line an array of QRgb whose colour is not multiplied by alpha, so
    // the colour can be swapped while the alpha is kept. Premultiplied pixels would need scaling
    // at soft edges.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QColor light(0xE2, 0xE8, 0xF0);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            if (qAlpha(px) == 0)
                continue;
            // Lightness is the mean of the largest and smallest channel, 0 to 255. A navy of
            // #1E3A8A has (138 + 30) / 2 = 84 and is replaced; a blue of #3B82F6 has (246 + 59) /
            // 2 = 152 and stays.
            if (QColor::fromRgb(px).lightness() < 100)
                line[x] = qRgba(light.red(), light.green(), light.blue(), qAlpha(px));
        }
    }
    return image;
}

// Each image is read once; the labels that follow take it from the pixmap cache.
QPixmap loadImage(const QString &assetName, bool lightLettered = false)
{
    // Joined as they are, with no separator added: a folder given as root brings its own closing
    // slash, as the default does.
    const QString path = imageRoot() + assetName;
    // The suffix gives the recoloured picture its own entry. Without it, whichever variant was
    // loaded first would be served for both backgrounds.
    const QString key = cacheKey(lightLettered ? path + QStringLiteral("#light-lettering") : path);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QImage decoded = AppImages::readPng(path);
    pixmap = QPixmap::fromImage(
        lightLettered && !decoded.isNull() ? lightLettering(decoded) : decoded);
    // A failed load is not kept, so the next label tries the file again. The cache may also evict
    // an entry, and then the picture is decoded anew.
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

qreal pixelRatio(const QWidget *parent)
{
    // Without a parent there is no screen to ask; the application's value is the highest ratio of
    // all its screens.
    return parent ? parent->devicePixelRatioF() : qGuiApp->devicePixelRatio();
}

// Scaled for the screen's pixel ratio so the image stays sharp on high-density displays.
QPixmap fitted(const QPixmap &source, const QSize &box, qreal ratio)
{
    // Scaling counts device pixels, so the ratio is set afterwards. A 440x72 source for a 110x18
    // box at ratio 2 becomes 220x36 pixels, shown as 110x18.
    QPixmap scaled = source.scaled(box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

QLabel *imageLabel(const QPixmap &pixmap, const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(pixmap);
    // The label is measured in logical pixels: pixmap.size() would make it twice as wide and high
    // at ratio 2.
    label->setFixedSize(pixmap.deviceIndependentSize().toSize());
    label->setProperty("fallback", false);
    return label;
}

// Unlike imageLabel this sets no fixed size, so the label's size follows from its text and font.
// The colour goes into WindowText, the role a QLabel draws its text with.
QLabel *textLabel(const char *name, const QColor &colour, int pixelSize, QFont::Weight weight,
    qreal spacing, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("TOLVEX"), parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    label->setProperty("fallback", true);
    return label;
}

bool paletteIsDark(const QWidget *parent)
{
    const QPalette palette = parent ? parent->palette() : QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor palettePrimary(const QWidget *parent)
{
    const QPalette palette = parent ? parent->palette() : QGuiApplication::palette();
    return palette.color(QPalette::Highlight);
}

} // namespace

namespace AppImages {

QLabel *logoImage(int height, bool dark, const QColor &primary, QWidget *parent)
{
    const QPixmap source = loadImage(AppAssets::logo(dark));
    // Half the height becomes the font's pixel size, 28 giving 14. The lower bound of 1 matters
    // for a height of 0, since QFont refuses a pixel size that is not positive.
    if (source.isNull() || source.height() == 0)
        return textLabel(
            "logoImage", primary, qMax(1, qRound(height / 2.0)), QFont::Black, 1.0, parent);
    const qreal ratio = pixelRatio(parent);
    // At height 28 and ratio 1.5 this makes 42 rows of pixels, which the ratio set next shows as
    // 28.
    QPixmap scaled = source.scaledToHeight(qRound(height * ratio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return imageLabel(scaled, "logoImage", parent);
}

QLabel *logoImage(int height, QWidget *parent)
{
    return logoImage(height, paletteIsDark(parent), palettePrimary(parent), parent);
}

QLabel *appLogoImage(
    qreal cornerRadius, int size, bool dark, const QColor &primary, QWidget *parent)
{
    const qreal ratio = pixelRatio(parent);
    // The smallest picture of the mark that covers the label's pixels: smaller files decode
    // sooner, and each size is drawn for itself.
    QString asset = AppAssets::appIcon;
    // Stops at the first edge that is large enough, so the sizes have to be listed in ascending
    // order. A size of 40 at ratio 1.5 needs an edge of 60 or more; if none reaches it, the full
    // icon stays chosen.
    for (const int edge : AppAssets::appIconSizes) {
        if (edge >= size * ratio) {
            asset = AppAssets::appIconAt(edge);
            break;
        }
    }
    const QPixmap source = loadImage(asset);
    if (source.isNull()) {
        QLabel *fallback = logoImage(size, dark, primary, parent);
        // Renamed so that a search by object name finds this label whichever picture it ended up
        // with.
        fallback->setObjectName(QStringLiteral("appLogoImage"));
        return fallback;
    }
    QPixmap rounded(QSize(size, size) * ratio);
    rounded.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content; the corners outside the clip keep this transparency.
    rounded.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is copied into the label. Coordinates
        // inside are logical, because the ratio was set on the pixmap beforehand.
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, size, size), cornerRadius, cornerRadius);
        painter.setClipPath(clip);
        painter.drawPixmap(QRectF(0, 0, size, size), source, QRectF(source.rect()));
    }
    return imageLabel(rounded, "appLogoImage", parent);
}

QLabel *appLogoImage(qreal cornerRadius, int size, QWidget *parent)
{
    return appLogoImage(cornerRadius, size, paletteIsDark(parent), palettePrimary(parent), parent);
}

QLabel *brandingImage(QWidget *parent)
{
    const bool dark = paletteIsDark(parent);
    const QPixmap source = loadImage(AppAssets::branding, dark);
    if (source.isNull())
        return textLabel("brandingImage",
            dark ? QColor(0xE2, 0xE8, 0xF0) : QColor(0x1E, 0x3A, 0x8A), 11, QFont::ExtraBold, 0.8,
            parent);
    return imageLabel(fitted(source, QSize(110, 18), pixelRatio(parent)), "brandingImage", parent);
}

QImage readPng(const QString &path)
{
    // An unopened file gives a null image, which is what makes the label builders fall back to
    // text.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readPngFrom(&file);
}

void setImageRoot(const QString &root)
{
    imageRoot() = root;
}

} // namespace AppImages
