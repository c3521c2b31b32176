#pragma once

#include <QString>

// Names of the images shipped in the resource file (":/" + name).
namespace AppAssets {

inline const QString appIcon = QStringLiteral("assets/icon/app_icon.png");
// The same picture drawn at the sizes a window shows it (16 to 256 pixels), also the program's
// own icon on Windows: a window handed the 512-pixel picture decodes it and passes all of it to
// the window system at start-up.
inline const QString windowIcon = QStringLiteral("assets/icon/app_icon.ico");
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
