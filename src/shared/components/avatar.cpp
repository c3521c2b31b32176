/*
 * Draws round avatars: a letter on a tinted disc, or a disc under an IconGlyph child. The static
 * paint() serves both the widget's own paintEvent and controls that draw an avatar inside
 * themselves, so the two look alike. Its disc is copied from QPixmapCache where the painter allows
 * an exact copy and drawn directly elsewhere. Theme values are read at each paint, so a theme
 * change needs no more than an update().
 */
#include "shared/components/avatar.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "shared/components/icon_glyph.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>

Avatar::Avatar(int size, QWidget *parent)
    : QWidget(parent)
    , _size(size)
{
    setFixedSize(size, size);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

Avatar::Avatar(const QString &name, int size, QWidget *parent)
    : Avatar(size, parent)
{
    _initial = initialFor(name);
    setAccessibleName(_initial);
}

Avatar *Avatar::withIcon(
    const QString &icon, const QColor &color, int size, int iconSize, QWidget *parent)
{
    auto *avatar = new Avatar(size, parent);
    avatar->_accent = color;
    auto *row = new QHBoxLayout(avatar);
    row->setContentsMargins(0, 0, 0, 0);
    // A set _glyph is what switches paintEvent to drawing the disc alone; the glyph, a child
    // widget, then paints itself above it.
    avatar->_glyph = new IconGlyph(icon, iconSize, TextRole::text, avatar);
    avatar->_glyph->setColor(color);
    row->addWidget(avatar->_glyph, 0, Qt::AlignCenter);
    return avatar;
}

QString Avatar::initialFor(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("T");
    // Counts UTF-16 units: "anna" takes one and gives "A", while an emoji outside the basic plane
    // takes both halves of its pair. Upper-casing can lengthen the result, as "ß" becomes "SS".
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

void Avatar::setDiameter(int size)
{
    if (size == _size)
        return;
    _size = size;
    setFixedSize(size, size);
    update();
}

namespace {

// Leaves its pen, brush and render hint set on the painter; paint() restores them for its caller.
void drawDisc(QPainter &painter, const QRectF &rect, const QColor &fill)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(rect);
}

} // namespace

// A list shows an avatar per card, and the disc's smooth edge is most of an avatar's paint: it is
// drawn once per size and colour into a pixmap and copied from there, where device pixels fall
// as they would on the pixmap (a translation by whole pixels) and it blends as the disc would.
void Avatar::_paintDisc(QPainter &painter, const QRect &rect, const QColor &fill)
{
    const QTransform &world = painter.worldTransform();
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The offset is tested in device pixels: 10.5 at ratio 2 is 21 and passes, 10.5 at ratio 1
    // does not. Scaling and rotation fail on the transform's type, and a fractional ratio fails by
    // itself.
    const bool wholePixels = world.type() <= QTransform::TxTranslate
        && qFuzzyCompare(world.dx() * dpr, qRound(world.dx() * dpr))
        && qFuzzyCompare(world.dy() * dpr, qRound(world.dy() * dpr))
        && qFuzzyCompare(dpr, qRound(dpr));
    // An empty rect has no pixmap to make, and an engine that is not raster, such as a PDF's,
    // would get a picture instead of a shape.
    if (!wholePixels || rect.isEmpty() || painter.opacity() < 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || !painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) {
        drawDisc(painter, QRectF(rect), fill);
        return;
    }
    // The fill goes in with its alpha, so the light and dark tints have separate entries and a
    // theme change needs no clearing. The ratio counts too: 40 logical pixels are 80 device pixels
    // at ratio 2.
    const QString key = QStringLiteral("avatarDisc|%1x%2|%3|%4")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(fill.rgba(), 8, 16)
                            .arg(dpr);
    QPixmap disc;
    if (!QPixmapCache::find(key, &disc)) {
        disc = QPixmap(rect.size() * dpr);
        disc.setDevicePixelRatio(dpr);
        disc.fill(Qt::transparent);
        QPainter into(&disc);
        drawDisc(into, QRectF(QPointF(0, 0), rect.size()), fill);
        // Painting has to be over before the cache takes its copy of the pixmap.
        into.end();
        QPixmapCache::insert(key, disc);
    }
    painter.drawPixmap(rect.topLeft(), disc);
}

void Avatar::paint(QPainter &painter, const QRect &rect, const QString &initial)
{
    const ThemeData &theme = ThemeController::current();
    const QColor accent = theme.roles.brandAccent;
    // The painter may belong to a card that goes on drawing, so its font, pen, brush and hints are
    // put back at the end.
    painter.save();
    _paintDisc(painter, rect, AppColors::withAlpha(accent, theme.isDark() ? 0.22 : 0.12));
    // On the dark disc the accent is too dim for a letter: the letter takes the text colour.
    TextStyle style = AppTypography::titleMedium(theme.isDark() ? theme.roles.text : accent);
    style.weight = 700;
    // The letter grows with the disc: a rect 40 wide gives 16.8.
    style.size = rect.width() * 0.42;
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(rect, Qt::AlignCenter, initial);
    painter.restore();
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!_glyph) {
        paint(painter, rect(), _initial);
        return;
    }
    const ThemeData &theme = ThemeController::current();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Drawn here and not through paint(), which would tint the disc with the brand accent instead
    // of the icon's own colour.
    painter.setBrush(AppColors::withAlpha(_accent, theme.isDark() ? 0.22 : 0.12));
    painter.drawEllipse(QRectF(rect()));
}
