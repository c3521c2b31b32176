#pragma once

#include <QColor>
#include <QList>
#include <functional>

class QObject;
class QWidget;
class ViewModel;

// Pieces the billing screens and the bill detail share.
namespace BillingWidgets {

// Still owed, settled, metered and the brand's blue, as the bills show them in both themes.
inline const QColor owedRed { 0xEF, 0x44, 0x44 };
inline const QColor settledGreen { 0x10, 0xB9, 0x81 };
inline const QColor meterAmber { 0xFF, 0x8F, 0x00 };
inline const QColor brandBlue { 0x3B, 0x66, 0xF5 };

// Runs `rebuild` once, on the next turn of the event loop, after any of the models or the theme
// changed: models notify one after another after a change, and the screen builds once.
void rebuildOnChange(
    QObject *owner, const QList<ViewModel *> &models, std::function<void()> rebuild);

// A small grey caption over `value` (named `name`), with `rightGap` pixels kept at its right.
QWidget *captioned(const QString &label, QWidget *value, const char *name, int rightGap = 0);

} // namespace BillingWidgets
