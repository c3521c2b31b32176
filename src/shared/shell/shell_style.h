#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QWidget;

// The colours, fonts and icon glyphs the frame, the sidebar and the loading screen draw with,
// read from the widget's theme so both themes follow.
namespace ShellStyle {

bool isDark(const QWidget *widget);
QColor primary(const QWidget *widget);
QColor surface(const QWidget *widget);
QColor pageBackground(const QWidget *widget);
QColor divider(const QWidget *widget);
QColor onSurface(const QWidget *widget);
QColor muted(const QWidget *widget);

QFont headingFont(int pixelSize, QFont::Weight weight = QFont::DemiBold);
QFont bodyFont(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont iconFont(int pixelSize);
// The glyph of a Material icon name, drawn with iconFont().
QString iconGlyph(const QString &name);
// The glyph painted into an icon, for menus and buttons that take a QIcon.
QIcon glyphIcon(const QString &name, const QColor &colour, int pixelSize = 18);

} // namespace ShellStyle
