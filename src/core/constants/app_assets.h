#pragma once

#include <QString>

// Names of the images shipped in the resource file (":/" + name).
namespace AppAssets {

inline const QString appIcon = QStringLiteral("assets/icon/app_icon.png");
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
