#pragma once

// Applies the light or the dark theme to the whole application.
namespace ShellTheme {
void apply(bool dark);
bool isDarkApplied();
} // namespace ShellTheme
