#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QLabel;
class QWidget;

// The shipped images as labels, each with a text fallback when its image cannot be loaded.
// A label that fell back carries the dynamic property "fallback" = true.
namespace AppImages {

// The themed logo at the given height, width from its proportions. Fallback: "TOLVEX" in the
// primary colour at half the height, weight 900, letter spacing 1.
QLabel *logoImage(int height, bool dark, const QColor &primary, QWidget *parent = nullptr);
// Brightness and primary colour from the parent's palette (window and highlight roles).
QLabel *logoImage(int height, QWidget *parent);

// The application icon at size x size with rounded corners. Fallback: the logo at that height.
QLabel *appLogoImage(
    qreal cornerRadius, int size, bool dark, const QColor &primary, QWidget *parent = nullptr);
QLabel *appLogoImage(qreal cornerRadius, int size, QWidget *parent);

// The branding strip, 18 high and at most 110 wide. Fallback: "TOLVEX" in #1E3A8A.
QLabel *brandingImage(QWidget *parent = nullptr);

// A shipped PNG read by Qt's own PNG reader; null when it cannot be read. A reader left to guess
// the format loads every image plugin first (SVG, GIF, ICO, JPEG and their libraries), which a
// PNG never needs.
QImage readPng(const QString &path);

// Where the images are looked up, ":/" by default. Tests point it at a folder without them.
void setImageRoot(const QString &root);

} // namespace AppImages
