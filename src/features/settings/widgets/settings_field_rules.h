#pragma once

#include "shared/forms/app_text_field.h"

#include <QString>
#include <optional>

// The rules of the settings fields and how a save reads them.
namespace SettingsFieldRules {

// The whole number typed, or `fallback` for anything else.
int wholeNumberOr(const QString &text, int fallback);
// A whole number the user typed outside the range the label names. Empty or other text is not
// refused: saving stores the default for it.
TextRule wholeNumberWithin(const QString &label, int minimum, std::optional<int> maximum);
// Refuses a blank entry with "<label> is required".
TextRule required(const QString &label);

} // namespace SettingsFieldRules
