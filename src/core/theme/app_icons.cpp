/*
 * Turns an icon name into a codepoint, then into text in the icon font, a pixmap and finally a
 * cached QIcon. Each step builds on the one before, so an unknown name ends as a blank picture and
 * one warning in the log. The set of warned names and the icon cache are unlocked statics that
 * last as long as the program.
 */
#include "core/theme/app_icons.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icon_table.h"

#include <QDebug>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cstring>

namespace {
// Names in use whose glyph the packaged font knows under another name.
struct Alias
{
    const char *name;
    const char *target;
};
constexpr Alias aliases[] = {
    { "door_front_door", "door_front" },
};

std::optional<char32_t> lookup(const QByteArray &name)
{
    using MaterialIconTable::entries;
    using MaterialIconTable::entryCount;
    const auto *end = entries + entryCount;
    // The binary search needs the table sorted by strcmp order; an entry out of place may not be
    // found.
    const auto *it = std::lower_bound(
        entries, end, name.constData(), [](const MaterialIconTable::Entry &e, const char *key) {
            return std::strcmp(e.name, key) < 0;
        });
    if (it != end && std::strcmp(it->name, name.constData()) == 0)
        return char32_t(it->codepoint);
    // Reached only when the table lacks the name, so a real entry wins over an alias. The target
    // is looked up the same way, hence aliases must not form a circle.
    for (const Alias &alias : aliases) {
        if (name == alias.name)
            return lookup(QByteArray(alias.target));
    }
    return std::nullopt;
}
} // namespace

std::optional<char32_t> AppIcons::codepoint(QStringView name)
{
    QByteArray key = name.toLatin1();
    if (auto cp = lookup(key))
        return cp;
    // The full name was tried first, so an entry that itself ends in a suffix keeps its own glyph.
    // "home_outlined" is then looked up as "home".
    for (const char *suffix : { "_outlined", "_rounded", "_sharp" }) {
        if (key.endsWith(suffix)) {
            key.chop(int(std::strlen(suffix)));
            if (auto cp = lookup(key))
                return cp;
        }
    }
    // Icons are asked for again and again while painting, so each unknown name is reported once.
    static QSet<QString> warned;
    if (!warned.contains(name.toString())) {
        warned.insert(name.toString());
        qWarning() << "[AppIcons] Unknown icon name" << name;
    }
    return std::nullopt;
}

QString AppIcons::glyph(QStringView name)
{
    const auto cp = codepoint(name);
    if (!cp)
        return {};
    // A codepoint above U+FFFF becomes two QChars, so the text's length is not a glyph count.
    return QString::fromUcs4(&*cp, 1);
}

QFont AppIcons::font(int pixelSize)
{
    QFont f(AppFonts::iconFamily());
    // QFont rejects a pixel size of zero or less.
    f.setPixelSize(qMax(1, pixelSize));
    f.setHintingPreference(QFont::PreferNoHinting);
    // Keeps Qt from taking a missing glyph out of another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QPixmap AppIcons::pixmap(QStringView name, const QColor &color, int size, qreal dpr)
{
    // Size 18 at a ratio of 2 makes 36 by 36 device pixels; the drawing below still works in 18 by
    // 18 units.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    const QString text = glyph(name);
    if (text.isEmpty())
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font(size));
    p.setPen(color);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
    return pm;
}

QIcon AppIcons::icon(QStringView name, const QColor &color, int size)
{
    // Lists make the same few icons for every row: each is drawn once and then shared (pixmaps
    // live on the interface thread only, so the cache needs no lock).
    static QHash<QString, QIcon> made;
    // The colour goes in with its alpha, as in "home|ff3b66f5|18", so tints of one colour do not
    // share an entry.
    const QString key = name.toString() + QLatin1Char('|') + QString::number(color.rgba(), 16)
        + QLatin1Char('|') + QString::number(size);
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    QIcon icon;
    const QPixmap drawn = pixmap(name, color, size);
    icon.addPixmap(drawn, QIcon::Normal);
    icon.addPixmap(drawn, QIcon::Active);
    // withAlpha sets the opacity outright, so a translucent colour also ends at 0.38 here.
    icon.addPixmap(pixmap(name, AppColors::withAlpha(color, 0.38), size), QIcon::Disabled);
    // A bound for a run that sees many colours (theme changes): drawing again is cheap.
    if (made.size() >= 1024)
        made.clear();
    made.insert(key, icon);
    return icon;
}
