#include "shared/components/app_images.h"

#include "core/constants/app_assets.h"

#include <QBuffer>
#include <QFile>
#include <QFuture>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QPromise>
#include <QThreadPool>
#include <deque>
#include <memory>

namespace {

QString &imageRoot()
{
    static QString root = QStringLiteral(":/");
    return root;
}

// Images decoded on the thread pool while start-up does other work, by path; each is taken once
// and then stays in the pixmap cache for the labels that follow.
QHash<QString, QFuture<QImage>> &prefetched()
{
    static QHash<QString, QFuture<QImage>> images;
    return images;
}

QString cacheKey(const QString &path)
{
    return QStringLiteral("AppImages:") + path;
}

QImage readPngFrom(QIODevice *device)
{
    QImageReader reader(device, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The strip's navy lettering drawn light, for a dark background; the blue tile keeps its
// colours and every pixel its transparency.
QImage lightLettering(QImage image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QColor light(0xE2, 0xE8, 0xF0);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            if (qAlpha(px) == 0)
                continue;
            if (QColor::fromRgb(px).lightness() < 100)
                line[x] = qRgba(light.red(), light.green(), light.blue(), qAlpha(px));
        }
    }
    return image;
}

// The name the brand strip drawn with light lettering goes by among the decoded images.
QString lightLetteredName(const QString &path)
{
    return path + QStringLiteral("#light-lettering");
}

// The light-lettered strip as it was made from the pixmap of the decoded image (which holds its
// colours premultiplied), so that the pixels are the same wherever it is made.
QImage withLightLettering(const QImage &decoded)
{
    return decoded.isNull()
        ? decoded
        : lightLettering(decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// A decoded image with transparency in the premultiplied form a pixmap keeps it in: made on the
// thread pool, the pixmap takes it as it is instead of converting it on the interface thread.
QImage forPainting(const QImage &decoded)
{
    return decoded.hasAlphaChannel()
        ? decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        : decoded;
}

// Each image is read once; the labels that follow take it from the pixmap cache.
QPixmap loadImage(const QString &assetName, bool lightLettered = false)
{
    const QString path = imageRoot() + assetName;
    const QString name = lightLettered ? lightLetteredName(path) : path;
    const QString key = cacheKey(name);
    QPixmap pixmap;
    if (const QFuture<QImage> decoding = prefetched().take(name); decoding.isValid())
        pixmap = QPixmap::fromImage(decoding.result());
    else if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    if (pixmap.isNull()) {
        const QImage decoded = AppImages::readPng(path);
        pixmap = QPixmap::fromImage(lightLettered ? withLightLettering(decoded) : decoded);
    }
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

qreal pixelRatio(const QWidget *parent)
{
    return parent ? parent->devicePixelRatioF() : qGuiApp->devicePixelRatio();
}

// Scaled for the screen's pixel ratio so the image stays sharp on high-density displays.
QPixmap fitted(const QPixmap &source, const QSize &box, qreal ratio)
{
    QPixmap scaled = source.scaled(box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

QLabel *imageLabel(const QPixmap &pixmap, const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(pixmap);
    label->setFixedSize(pixmap.deviceIndependentSize().toSize());
    label->setProperty("fallback", false);
    return label;
}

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
    if (source.isNull() || source.height() == 0)
        return textLabel(
            "logoImage", primary, qMax(1, qRound(height / 2.0)), QFont::Black, 1.0, parent);
    const qreal ratio = pixelRatio(parent);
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
    const QPixmap source = loadImage(AppAssets::appIcon);
    if (source.isNull()) {
        QLabel *fallback = logoImage(size, dark, primary, parent);
        fallback->setObjectName(QStringLiteral("appLogoImage"));
        return fallback;
    }
    const qreal ratio = pixelRatio(parent);
    QPixmap rounded(QSize(size, size) * ratio);
    rounded.setDevicePixelRatio(ratio);
    rounded.fill(Qt::transparent);
    {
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

void prefetch(const QStringList &assetNames)
{
    // One pool task decodes them in turn: a pool thread started for each image cost the
    // interface thread more than the decoding saved, and the images are wanted only once the
    // first window is laid out.
    struct Decoding
    {
        QString path;
        bool lightLettered = false;
        QPromise<QImage> promise;
    };
    auto decodings = std::make_shared<std::deque<Decoding>>();
    const auto queue = [&decodings](const QString &path, bool lightLettered) {
        Decoding &decoding = decodings->emplace_back();
        decoding.path = path;
        decoding.lightLettered = lightLettered;
        // Started here, so that taking the image waits for it even before the task begins.
        decoding.promise.start();
        prefetched().insert(
            lightLettered ? lightLetteredName(path) : path, decoding.promise.future());
    };
    const auto wanted = [](const QString &name) {
        QPixmap cached;
        return !prefetched().contains(name) && !QPixmapCache::find(cacheKey(name), &cached);
    };
    for (const QString &name : assetNames) {
        const QString path = imageRoot() + name;
        if (wanted(path))
            queue(path, false);
        // Both strips, as the first window's theme is read later.
        if (name == AppAssets::branding && wanted(lightLetteredName(path)))
            queue(path, true);
    }
    if (decodings->empty())
        return;
    QThreadPool::globalInstance()->start([decodings] {
        QString lastPath;
        QImage lastDecoded;
        for (Decoding &decoding : *decodings) {
            // The light-lettered strip is made from the strip decoded just before it.
            if (decoding.path != lastPath) {
                lastDecoded = readPng(decoding.path);
                lastPath = decoding.path;
            }
            decoding.promise.addResult(decoding.lightLettered ? withLightLettering(lastDecoded)
                                                              : forPainting(lastDecoded));
            decoding.promise.finish();
        }
    });
}

void prefetchAppIcon()
{
    prefetch({ AppAssets::appIcon });
}

QImage readPng(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readPngFrom(&file);
}

QImage decodePng(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return readPngFrom(&buffer);
}

void setImageRoot(const QString &root)
{
    imageRoot() = root;
}

} // namespace AppImages
