#pragma once

#include "shared/components/themed_label.h"

#include <QColor>
#include <QString>
#include <QWidget>

class IconTile;
class QToolButton;

// Small pieces the finance screens' cards are built from.
namespace FinanceWidgets {

// An icon on a round (or rounded-square) tile: the pale `fill` in the light theme, a faint
// wash of the icon colour in the dark one; without an icon a plain swatch of `fill`.
IconTile *iconTile(const QString &icon, const QColor &color, const QColor &fill, int size,
    bool round, QWidget *parent = nullptr);

// A flat icon-only button with a tooltip (also its accessible name).
QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &tooltip,
    const QColor &color, QWidget *parent = nullptr);
// A label in a fixed colour.
ThemedLabel *coloured(
    const QString &text, TextStyleFactory style, const QColor &color, QWidget *parent = nullptr);
// A bold label.
ThemedLabel *strong(const QString &text, TextStyleFactory style, TextRole role = TextRole::text,
    QWidget *parent = nullptr);
// A card's heading row: an icon and a title.
QWidget *heading(
    const QString &icon, const QColor &iconColor, const QString &title, QWidget *parent = nullptr);

} // namespace FinanceWidgets
