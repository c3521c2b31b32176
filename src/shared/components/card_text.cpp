#include "shared/components/card_text.h"

#include <QCache>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace {

// The one line drawText would lay out for a text in a font, kept laid out.
struct Shaped
{
    Shaped(const QString &text, const QFont &font, Qt::LayoutDirection direction)
        : layout(text, font)
    {
        QTextOption option;
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        width = line.naturalTextWidth();
        advance = line.horizontalAdvance();
        height = line.ascent() + line.descent();
    }

    QTextLayout layout;
    qreal width = 0;
    qreal advance = 0;
    qreal height = 0;
};

struct Key
{
    QFont font;
    QString text;
    Qt::LayoutDirection direction;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.text, int(key.direction));
}

// Enough for the lines of a few screens of cards; an entry is a few hundred bytes per line.
constexpr qsizetype keptLines = 2048;

QCache<Key, Shaped> *kept()
{
    static QCache<Key, Shaped> *lines = nullptr;
    if (!lines && qGuiApp) {
        lines = new QCache<Key, Shaped>(keptLines);
        // The layouts hold font engines: they go before the application, and when fonts are
        // added or removed.
        qAddPostRoutine([] {
            delete lines;
            lines = nullptr;
        });
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] {
            if (lines)
                lines->clear();
        });
    }
    return lines;
}

const Shaped *shaped(const QFont &font, const QString &text, Qt::LayoutDirection direction)
{
    // A font sized in points is as large as the device's resolution makes it, which fonts that
    // compare equal do not tell apart: only lines of pixel-sized fonts are kept.
    QCache<Key, Shaped> *lines = kept();
    if (!lines || font.pixelSize() <= 0)
        return nullptr;
    Key key { font, text, direction };
    if (const Shaped *found = lines->object(key))
        return found;
    auto *made = new Shaped(text, font, direction);
    // insert() may delete what it is given when it cannot keep it; the line is laid out again
    // then.
    if (!lines->insert(std::move(key), made))
        return nullptr;
    return made;
}

// The text as drawText lays it out (carriage returns and tabs are spaces, so are line feeds on a
// single line), or nothing when that is more than one line or needs what the keeping leaves to
// drawText.
std::optional<QString> oneLine(const QString &text, bool singleLine)
{
    QString line = text;
    for (QChar &c : line) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\t' || (singleLine && u == u'\n'))
            c = u' ';
        else if (u == u'\n' || u == 0x2028 || u == 0x2029 || u == 0x9c)
            return std::nullopt;
    }
    return line;
}

bool decorated(const QFont &font)
{
    return font.underline() || font.overline() || font.strikeOut();
}

// Measuring lays a text out without its bidirectional order; for left-to-right text that is the
// same line.
bool leftToRight(const QString &text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
            return false;
        default:
            break;
        }
    }
    return true;
}

constexpr int keptFlags = Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignVCenter
    | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextDontClip;

} // namespace

void CardText::drawText(QPainter &p, const QRect &rect, int flags, const QString &text)
{
    if (!p.isActive() || text.isEmpty() || p.pen().style() == Qt::NoPen)
        return;
    const QFont &font = p.font();
    // A widget's painter runs left to right, an image's takes the direction of the text.
    const Qt::LayoutDirection direction = p.layoutDirection();
    const std::optional<QString> line
        = (flags & ~keptFlags) == 0 && direction != Qt::RightToLeft && !decorated(font)
        ? oneLine(text, flags & Qt::TextSingleLine)
        : std::nullopt;
    const Shaped *shape = line ? shaped(font, *line, direction) : nullptr;
    if (!shape) {
        p.drawText(rect, flags, text);
        return;
    }
    // Placed and clipped as drawText places a line.
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = rect.height() - shape->height;
    else if (flags & Qt::AlignVCenter)
        yoff = (rect.height() - shape->height) / 2;
    qreal xoff = 0;
    qreal lineOff = 0;
    if (flags & Qt::AlignHCenter) {
        xoff = (rect.width() - shape->width) / 2;
        lineOff = (rect.width() - shape->advance) / 2;
    }
    const QRectF bounds(rect.x() + xoff, rect.y() + yoff, shape->width, shape->height);
    const bool clip = !(flags & Qt::TextDontClip) && !QRectF(rect).contains(bounds);
    if (clip) {
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
    }
    shape->layout.lineAt(0).draw(&p, QPointF(rect.x() + lineOff, rect.y() + yoff));
    if (clip)
        p.restore();
}

namespace {

// The kept line of a text QFontMetrics measures as one plain line: tabs, breaks and length
// variants are its own to lay out.
const Shaped *plainLine(const QFont &font, const QString &text)
{
    const bool plain = !text.isEmpty() && leftToRight(text)
        && std::none_of(text.cbegin(), text.cend(), [](QChar c) {
               const char16_t u = c.unicode();
               return u == u'\r' || u == u'\t' || u == u'\n' || u == 0x2028 || u == 0x2029
                   || u == 0x9c;
           });
    return plain ? shaped(font, text, Qt::LeftToRight) : nullptr;
}

} // namespace

QString CardText::elided(const QFont &font, const QString &text, int width)
{
    const Shaped *shape = plainLine(font, text);
    if (shape && shape->advance <= width)
        return text;
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

int CardText::advance(const QFont &font, const QString &text)
{
    if (const Shaped *shape = plainLine(font, text))
        return qRound(shape->advance);
    return QFontMetrics(font).horizontalAdvance(text);
}

QSize CardText::textSize(const QFont &font, const QString &text)
{
    const std::optional<QString> line
        = text.isEmpty() || !leftToRight(text) ? std::nullopt : oneLine(text, false);
    const Shaped *shape = line ? shaped(font, *line, Qt::LeftToRight) : nullptr;
    if (!shape)
        return QFontMetrics(font).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text).size();
    return QRectF(0, 0, shape->width, shape->height).toAlignedRect().size();
}

QSize CardText::hintOf(const QWidget &widget)
{
    // As QWidgetItem::sizeHint() works it out for a shown widget.
    return widget.sizeHint()
        .expandedTo(widget.minimumSizeHint())
        .boundedTo(widget.maximumSize())
        .expandedTo(widget.minimumSize());
}
