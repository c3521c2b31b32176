// Draws the brand images: a rounded blue tile with a roof over a "T", and the word TOLVEX; and
// the Windows icon file of the program (each size drawn at that size, stored as PNG images).
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Navy does double duty: it is the dark end of the tile's gradient and the colour of the word on
// light backgrounds.
const QColor navy(0x1E, 0x3A, 0x8A);
const QColor blue(0x25, 0x63, 0xEB);
const QColor amber(0xF5, 0x9E, 0x0B);

// Every length is a fraction of the box's width, so the mark keeps its proportions at any size;
// the box is expected to be square. The painter comes back with its pen and brush changed, so a
// caller that goes on drawing sets its own, as lockup() does.
void drawMark(QPainter &p, const QRectF &box)
{
    const qreal s = box.width();
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, blue);
    fill.setColorAt(1, navy);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, s * 0.22, s * 0.22);

    // Maps fractions of the box to painter coordinates. In a 144-pixel box whose top left is (0,
    // 8), at(0.50, 0.50) is (72, 80).
    auto at
        = [&box, s](qreal x, qreal y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    QPen pen(Qt::white, s * 0.085, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF roof[] = { at(0.20, 0.50), at(0.50, 0.24), at(0.80, 0.50) };
    p.drawPolyline(roof, 3);
    p.drawLine(at(0.36, 0.55), at(0.64, 0.55));
    p.drawLine(at(0.50, 0.55), at(0.50, 0.78));
    // A lit window under the roof's eave.
    p.setPen(Qt::NoPen);
    p.setBrush(amber);
    // The dot reaches from 0.36 to 0.45 of the height, clear of the T's bar, whose upper edge is
    // at 0.5075 (0.55 less half the pen width).
    p.drawEllipse(at(0.50, 0.405), s * 0.045, s * 0.045);
}

QFont wordFont(const QString &family, qreal pixelSize)
{
    QFont font(family);
    // Pixel sizes are whole numbers, while the spacing below uses the unrounded value: 99.2 gives
    // a 99-pixel font with 5.952 pixels between letters.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, pixelSize * 0.06);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The mark and the word on one line, on a transparent background.
QImage lockup(const QString &family, int height, const QColor &wordColour, qreal markScale)
{
    const QFont font = wordFont(family, height * 0.62);
    const QFontMetricsF metrics(font);
    const QString word = QStringLiteral("TOLVEX");
    const qreal mark = height * markScale;
    const qreal gap = height * 0.22;
    const qreal wordWidth = metrics.horizontalAdvance(word);
    // Rounded up, with 4% of the height to spare, so the last letter is not cut off at the right
    // edge.
    const int width = qCeil(mark + gap + wordWidth + height * 0.04);

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawMark(p, QRectF(0, (height - mark) / 2, mark, mark));
    p.setFont(font);
    p.setPen(wordColour);
    // drawText() takes the baseline, not the top. Capitals 70 pixels high in a 160-pixel image get
    // a baseline of 115 and so span 45 to 115, centred beside the mark.
    const qreal baseline = (height + metrics.capHeight()) / 2;
    p.drawText(QPointF(mark + gap, baseline), word);
    return image;
}

QImage appIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawMark(p, QRectF(0, 0, size, size));
    return image;
}

// Makes the folders on the way to the path. saveIcon() does not, so it has to run after a save()
// into the same folder.
bool save(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

// An .ico file: its directory, then one PNG image per size (Windows Vista and later read PNG
// entries; 256 is written as 0 in the one-byte size fields).
bool saveIcon(const QList<int> &sizes, const QString &path)
{
    // The PNGs are encoded first because the directory in front of them states their lengths and
    // positions.
    QList<QByteArray> images;
    for (const int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!appIcon(size).save(&buffer, "PNG"))
            return false;
        images << png;
    }
    QByteArray file;
    // Writes the low byte first, as the icon format requires: 0x0120 becomes 20 01. put32 does the
    // same with its halves.
    const auto put16 = [&file](quint16 v) { file.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto put32 = [&](quint32 v) {
        put16(quint16(v & 0xFFFF));
        put16(quint16(v >> 16));
    };
    put16(0); // reserved
    put16(1); // icon
    put16(quint16(sizes.size()));
    // The first image follows the 6-byte header and one 16-byte entry per size: with nine sizes,
    // at 6 + 144 = 150.
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const char edge = char(sizes[i] >= 256 ? 0 : sizes[i]);
        file.append(edge).append(edge).append(char(0)).append(char(0));
        put16(1); // colour planes
        put16(32); // bits per pixel
        put32(quint32(images[i].size()));
        put32(offset);
        // Holds only while the images are appended below in the order of their entries.
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : std::as_const(images))
        file.append(image);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %d sizes\n", qPrintable(path), int(sizes.size()));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform plugin is chosen when QGuiApplication is constructed, so this must come first.
    // Offscreen needs no display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QString source = QStringLiteral(TOLVEX_SOURCE_DIR);
    const QString out
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : source + QStringLiteral("/assets");
    // Loaded from the source tree even when argv[1] names another output folder. Fonts can only be
    // added once the application object exists.
    const int id = QFontDatabase::addApplicationFont(
        source + QStringLiteral("/assets/fonts/outfit/outfit-700-normal.ttf"));
    if (id < 0) {
        std::fprintf(stderr, "could not load the Outfit typeface\n");
        return 1;
    }
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);

    const QList<int> sizes { 16, 20, 24, 32, 40, 48, 64, 128, 256 };
    bool ok = save(appIcon(512), out + QStringLiteral("/icon/app_icon.png"));
    // The sizes once more as files of their own, for the windows and logos of the program.
    for (const int size : sizes)
        ok = save(appIcon(size), out + QStringLiteral("/icon/app_icon_%1.png").arg(size)) && ok;
    // The call stands to the left of "&& ok" so that it still runs after an earlier failure; one
    // failed file does not stop the others but does make the exit code 1.
    ok = saveIcon(sizes, out + QStringLiteral("/icon/app_icon.ico")) && ok;
    ok = save(lockup(family, 160, navy, 0.9), out + QStringLiteral("/tolvex-logo.png")) && ok;
    ok = save(lockup(family, 160, Qt::white, 0.9), out + QStringLiteral("/tolvex-logo-dark.png"))
        && ok;
    ok = save(lockup(family, 108, navy, 0.86), out + QStringLiteral("/tolvex-branding.png")) && ok;
    return ok ? 0 : 1;
}
