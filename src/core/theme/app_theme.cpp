/*
 * Builds the light and dark themes as plain values and derives the widget palette and the sync
 * chip's colours from them. The dark theme starts as a copy of the light one and replaces colours,
 * so sizes, paddings and radii are set in one place. Colours that follow a role are copied out of
 * the theme's roles while it is built, so the roles must be filled first. The palette and chip
 * methods read the finished theme and change nothing in it.
 */
#include "core/theme/app_theme.h"

namespace {
// Takes 0xAARRGGBB and keeps the alpha byte, which the QColor constructor for a QRgb ignores. For
// example 0xFF3B66F5 is opaque with red 59, green 102 and blue 245; without the leading FF the
// colour would be fully transparent.
QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}
const QColor white = argb(0xFFFFFFFF);
const QColor none = QColor(Qt::transparent);
} // namespace

ThemeData AppTheme::lightTheme()
{
    ThemeData t;
    t.brightness = Brightness::light;
    t.primary = argb(0xFF3B66F5);
    t.pageBackground = argb(0xFFF8FAFC);
    t.divider = argb(0xFFE2E8F0);
    t.scheme = {
        .primary = argb(0xFF3B66F5),
        .onPrimary = white,
        .primaryContainer = argb(0xFFEEF3FF),
        .onPrimaryContainer = argb(0xFF1E3A8A),
        .secondary = argb(0xFF0EA5E9),
        .onSecondary = white,
        .secondaryContainer = argb(0xFFF0F9FF),
        .error = argb(0xFFE21313),
        .onError = white,
        .surface = white,
        .onSurface = argb(0xFF0F172A),
        .outline = argb(0xFFE2E8F0),
        .outlineVariant = argb(0xFFF1F5F9),
    };
    t.card = { .fill = white, .border = argb(0xFFE2E8F0) };
    // Comes before the input theme, which copies its border, error and hint colours from these
    // roles.
    t.roles = AppColors::roles(Brightness::light);
    t.input = {
        .fill = white,
        .border = t.roles.controlBorder,
        .focusedBorder = argb(0xFF3B66F5),
        .errorBorder = t.roles.error,
        .labelColor = argb(0xFF475569),
        .hintColor = t.roles.hintText,
    };
    // Margins run left, top, right, bottom: 20 at the sides and 14 above and below.
    t.elevatedButton = { .fill = argb(0xFF3B66F5),
        .foreground = white,
        .border = none,
        .padding = { 20, 14, 20, 14 },
        .radius = 12 };
    t.outlinedButton = { .fill = none,
        .foreground = argb(0xFF3B66F5),
        .border = argb(0xFFE2E8F0),
        .padding = { 18, 14, 18, 14 },
        .radius = 12 };
    t.textButton = { .fill = none,
        .foreground = argb(0xFF3B66F5),
        .border = none,
        .padding = { 12, 8, 12, 8 },
        .radius = 8 };
    t.dialog = { .fill = white, .border = argb(0xFFE2E8F0) };
    t.dividerTheme = { .color = argb(0xFFE2E8F0) };
    t.topBar = { .fill = white, .foreground = argb(0xFF0F172A) };
    return t;
}

ThemeData AppTheme::darkTheme()
{
    // Whatever is not assigned below keeps its light value, such as the transparent fills of
    // outlined and text buttons. A colour added to the light theme needs a line here too if it
    // must differ in the dark.
    ThemeData t = lightTheme();
    t.brightness = Brightness::dark;
    // The copied input colours still hold the light roles' values, since they were taken by value;
    // that is why they are assigned again below, after this line.
    t.roles = AppColors::roles(Brightness::dark);
    // The brand blue darkened enough to carry white text; text and outlines in the brand colour
    // use the lighter accentForeground on the dark surfaces.
    const QColor primaryFill = argb(0xFF3669F9);
    t.primary = primaryFill;
    t.pageBackground = argb(0xFF0A0F1D);
    t.divider = argb(0xFF223249);
    // Replaces the whole scheme, so no light colour survives in it; a member left out here would
    // become an invalid colour, not the light one.
    t.scheme = {
        .primary = primaryFill,
        .onPrimary = white,
        .primaryContainer = argb(0xFF1E3A8A),
        .onPrimaryContainer = white,
        .secondary = argb(0xFF38BDF8),
        .onSecondary = white,
        .secondaryContainer = argb(0xFF134E4A),
        .error = argb(0xFFE21313),
        .onError = white,
        .surface = argb(0xFF131D2E),
        .onSurface = argb(0xFFF8FAFC),
        .outline = argb(0xFF223249),
        .outlineVariant = argb(0xFF162335),
    };
    t.card.fill = argb(0xFF131D2E);
    t.card.border = argb(0xFF223249);
    t.input.fill = argb(0xFF1E2B40);
    t.input.border = t.roles.controlBorder;
    t.input.focusedBorder = t.roles.accentForeground;
    t.input.errorBorder = t.roles.error;
    t.input.labelColor = argb(0xFF94A3B8);
    t.input.hintColor = t.roles.hintText;
    // The foreground stays the white inherited from the light theme, which this fill is chosen to
    // carry.
    t.elevatedButton.fill = primaryFill;
    t.outlinedButton.foreground = argb(0xFFF8FAFC);
    t.outlinedButton.border = argb(0xFF223249);
    t.textButton.foreground = t.roles.accentForeground;
    t.dialog.fill = argb(0xFF131D2E);
    t.dialog.border = argb(0xFF223249);
    t.dividerTheme.color = argb(0xFF223249);
    t.topBar.fill = argb(0xFF131D2E);
    t.topBar.foreground = argb(0xFFF8FAFC);
    return t;
}

// Each result lists fill, border, label and indicator in that order. The tinted fills depend on
// the theme's surface, so the scheme must be set before this is called.
ChipColors ThemeData::syncChip(SyncTone tone) const
{
    // Pale pills on the light header; on the dark one, the state's colour tints the surface and
    // the label takes a light shade of it.
    const bool dark = isDark();
    const QColor surface = scheme.surface;
    switch (tone) {
    case SyncTone::errors:
        return dark ? ChipColors { AppColors::mix(surface, argb(0xFFEF4444), 0.18),
            AppColors::withAlpha(argb(0xFFEF4444), 0.5), argb(0xFFFCA5A5), argb(0xFFF87171) }
                    : ChipColors { argb(0xFFFEF2F2), AppColors::withAlpha(argb(0xFFEF4444), 0.4),
                          argb(0xFF991B1B), argb(0xFFDC2626) };
    case SyncTone::pending:
        return dark ? ChipColors { AppColors::mix(surface, argb(0xFFF59E0B), 0.16),
            AppColors::withAlpha(argb(0xFFF59E0B), 0.5), argb(0xFFFCD34D), argb(0xFFF59E0B) }
                    : ChipColors { argb(0xFFFFFBEB), AppColors::withAlpha(argb(0xFFF59E0B), 0.4),
                          argb(0xFF92400E), argb(0xFFC98108) };
    case SyncTone::connected:
        return dark ? ChipColors { AppColors::mix(surface, argb(0xFF10B981), 0.16),
            AppColors::withAlpha(argb(0xFF10B981), 0.5), argb(0xFF6EE7B7), argb(0xFF10B981) }
                    : ChipColors { argb(0xFFECFDF5), AppColors::withAlpha(argb(0xFF10B981), 0.3),
                          argb(0xFF065F46), argb(0xFF0EA372) };
    case SyncTone::offline:
        // Offline takes the neutral colours below. With no default label, compilers that check
        // enum switches can point out a tone added without a case.
        break;
    }
    // Fill, border and label follow the theme by themselves; only the dot's grey is chosen by
    // brightness, 158 per channel in the dark and 144 in the light.
    return { pageBackground, divider, scheme.onSurface,
        dark ? argb(0xFF9E9E9E) : argb(0xFF909090) };
}

// Setting a colour without naming a group sets it for the active, inactive and disabled groups
// alike, so the disabled overrides have to come last.
QPalette ThemeData::palette() const
{
    QPalette p;
    const QColor text = roles.text;
    const QColor disabledText = AppColors::withAlpha(text, 0.38);
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, text);
    // Editors and item views take the input fill, which in the dark theme is lighter than the
    // surface used for buttons.
    p.setColor(QPalette::Base, input.fill);
    p.setColor(QPalette::AlternateBase, scheme.outlineVariant);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, input.hintColor);
    p.setColor(QPalette::Button, scheme.surface);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, scheme.onPrimary);
    p.setColor(QPalette::Highlight, scheme.primary);
    p.setColor(QPalette::HighlightedText, scheme.onPrimary);
    p.setColor(QPalette::Link, roles.accentForeground);
    p.setColor(QPalette::LinkVisited, roles.accentForeground);
    // Tooltips are inverted: the text colour is their ground and the surface colour their writing.
    p.setColor(QPalette::ToolTipBase, roles.text);
    p.setColor(QPalette::ToolTipText, scheme.surface);
    // From here to Shadow are the roles that widget styles use for bevels and frames.
    p.setColor(QPalette::Light, scheme.surface);
    p.setColor(QPalette::Midlight, scheme.outlineVariant);
    p.setColor(QPalette::Mid, scheme.outline);
    p.setColor(QPalette::Dark, roles.mutedText);
    p.setColor(QPalette::Shadow, AppColors::shadow(brightness));
    // Fades the three text roles for disabled widgets only; run earlier, this would be overwritten
    // by the calls above.
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}
