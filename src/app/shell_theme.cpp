/*
 * Passes both calls to the single ThemeController, so no theme state is kept here.
 */
#include "app/shell_theme.h"

#include "shared/theme/theme_controller.h"

namespace ShellTheme {

void apply(bool dark)
{
    ThemeController::instance().setDarkMode(dark);
}

bool isDarkApplied()
{
    return ThemeController::instance().isDarkMode();
}

} // namespace ShellTheme
