/*
 * Gives widgets their colours, fonts and icons from one place. The colour functions each read one
 * palette role of the widget passed in, which must not be null, so a new palette changes their
 * answers without any state here. Icons are characters of an icon font: iconGlyph() turns a name
 * into text that has to be drawn with iconFont(), and glyphIcon() does both to make a QIcon.
 */
#include "app/shell_style.h"

#include "core/theme/app_fonts.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace ShellStyle {

bool isDark(const QWidget *widget)
{
    // Judged by the window background's lightness on a scale of 0 to 255: 127 counts as dark, 128
    // as light.
    return widget->palette().color(QPalette::Window).lightness() < 128;
}

QColor primary(const QWidget *widget)
{
    return widget->palette().color(QPalette::Highlight);
}

QColor surface(const QWidget *widget)
{
    return widget->palette().color(QPalette::Base);
}

QColor pageBackground(const QWidget *widget)
{
    return widget->palette().color(QPalette::Window);
}

QColor divider(const QWidget *widget)
{
    return widget->palette().color(QPalette::Mid);
}

QColor onSurface(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

QColor muted(const QWidget *widget)
{
    return widget->palette().color(QPalette::PlaceholderText);
}

QFont headingFont(int pixelSize, QFont::Weight weight)
{
    QFont font(AppFonts::headingFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont bodyFont(int pixelSize, QFont::Weight weight)
{
    QFont font(AppFonts::bodyFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont iconFont(int pixelSize)
{
    QFont font(AppFonts::iconFamily());
    font.setPixelSize(pixelSize);
    return font;
}

QString iconGlyph(const QString &name)
{
    // Built once, on the first call. A char16_t holds a single UTF-16 unit, so an entry above
    // 0xffff would not fit; a new icon needs its entry here before its name works.
    static const QHash<QString, char16_t> codepoints = {
        { QStringLiteral("space_dashboard"), 0xe66b },
        { QStringLiteral("dashboard"), 0xe871 },
        { QStringLiteral("apartment"), 0xea40 },
        { QStringLiteral("door_front"), 0xeffd },
        { QStringLiteral("room_service"), 0xeb49 },
        { QStringLiteral("people_alt"), 0xea21 },
        { QStringLiteral("description"), 0xe873 },
        { QStringLiteral("receipt_long"), 0xef6e },
        { QStringLiteral("insights"), 0xf092 },
        { QStringLiteral("settings"), 0xe8b8 },
        { QStringLiteral("menu"), 0xe5d2 },
        { QStringLiteral("menu_open"), 0xe9bd },
        { QStringLiteral("light_mode"), 0xe518 },
        { QStringLiteral("dark_mode"), 0xe51c },
        { QStringLiteral("person_outline"), 0xe7ff },
        { QStringLiteral("admin_panel_settings"), 0xef3d },
        { QStringLiteral("logout"), 0xe9ba },
        { QStringLiteral("apps"), 0xe5c3 },
        { QStringLiteral("view_list"), 0xe8ef },
        { QStringLiteral("close"), 0xe5cd },
        { QStringLiteral("home_work"), 0xea09 },
        { QStringLiteral("construction"), 0xea3c },
    };
    const auto it = codepoints.constFind(name);
    // An unknown name gives an empty string, so the icon is blank and no error is raised.
    return it == codepoints.constEnd() ? QString() : QString(QChar(it.value()));
}

QIcon glyphIcon(const QString &name, const QColor &colour, int pixelSize)
{
    // The pixmap is made in device pixels and drawn in logical ones: size 20 at a ratio of 2 gives
    // 40 by 40 pixels, while the glyph is still placed in a 20 by 20 box. Without an application
    // object the ratio is taken as 1.
    const qreal ratio = qApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(pixelSize, pixelSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The colour is baked into the pixels, so an icon has to be made again after a theme change.
    p.setPen(colour);
    p.setFont(iconFont(pixelSize));
    p.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, iconGlyph(name));
    // Painting has to end before the icon takes its copy of the pixmap.
    p.end();
    return QIcon(pixmap);
}

} // namespace ShellStyle
