#pragma once

#include <QList>
#include <QString>

// Names of the images shipped in the resource file (":/" + name).
namespace AppAssets {

inline const QString appIcon = QStringLiteral("assets/icon/app_icon.png");
// The same picture drawn at each size a window or a logo shows it, one PNG file each (the
// program's icon file on Windows holds the same images): Qt reads PNG itself, while reading an
// ICO file loads the image plugins.
inline const QList<int> appIconSizes { 16, 20, 24, 32, 40, 48, 64, 128, 256 };
inline QString appIconAt(int size)
{
    return QStringLiteral("assets/icon/app_icon_%1.png").arg(size);
}
inline const QString logoLight = QStringLiteral("assets/tolvex-logo.png");
inline const QString logoDark = QStringLiteral("assets/tolvex-logo-dark.png");
inline const QString branding = QStringLiteral("assets/tolvex-branding.png");

// The logo for the theme's brightness.
inline QString logo(bool dark)
{
    return dark ? logoDark : logoLight;
}

inline QString resourcePath(const QString &assetName)
{
    return QStringLiteral(":/") + assetName;
}

} // namespace AppAssets
