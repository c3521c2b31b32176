#pragma once

#include <QString>

namespace LiteralText {

// Buttons, check boxes, tabs and menu entries read "&" as a shortcut mark ("Gym & Pool" would
// draw as "Gym _Pool"); this text shows every "&" as written.
inline QString forButton(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace LiteralText
