#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QPainter;

// Controls that a list draws on every card (buttons, menu buttons) look the same from one card
// to the next: each look is drawn once into a pixmap over the card's fill and copied from there
// on every paint, instead of going through the style sheet again.
namespace ControlSnapshots {

// Draws what `draw` paints into a rectangle of `rect`'s size (from its origin) at `rect`: from the
// snapshot kept under `key` when `backdrop` (the opaque colour under the control) is known and
// the painter's pixels fall on whole device pixels, else directly. `key` names everything `draw`
// depends on but the size, the backdrop and the pixel ratio.
void paint(QPainter &painter, const QRect &rect, const QString &key,
    const std::optional<QColor> &backdrop, const std::function<void(QPainter &)> &draw);

} // namespace ControlSnapshots
