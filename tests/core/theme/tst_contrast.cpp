/*
 * Builds a table of colour pairs and measures the contrast of each. pairsMeetTheirMinimum_data()
 * goes through the light and the dark theme, adds a row per pair with the least ratio it may have,
 * and adds the status badges once at the end. pairsMeetTheirMinimum() then runs per row and sees
 * just two colours and a number, so the theme and the purpose of a pair are told by the row's name
 * alone. The contrast formula has no place for alpha, which is why blending is done while the
 * table is built.
 */
#include "support/contrast.h"
#include "support/test_main.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

using TestSupport::composite;
using TestSupport::contrastRatio;

// Every pair of foreground and background colour the screens draw, in both themes: text needs
// 4.5:1, icons, dots, control outlines and focus rings 3:1 (WCAG 2, level AA).
class TestContrast : public QObject
{
    Q_OBJECT

private slots:
    void pairsMeetTheirMinimum_data()
    {
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("minimum");
        const double text = 4.5;
        const double graphic = 3.0;
        const QColor white = AppColors::white();

        for (const ThemeData &t : { AppTheme::lightTheme(), AppTheme::darkTheme() }) {
            const char *theme = t.isDark() ? "dark" : "light";
            const ColorRoles &r = t.roles;
            // Blends the foreground over its background but stores the background as given, so a
            // translucent background must be blended by the caller first, as the sync chips below
            // do. The theme in the name keeps the light and dark rows apart.
            auto row = [&](const char *what, const QColor &fg, const QColor &bg, double minimum) {
                QTest::addRow("%s: %s", theme, what) << composite(fg, bg) << bg << minimum;
            };
            // In the dark theme the menu row measures the same pair as "text on raised fill"; in
            // the light one it brings in the scheme's surface.
            const QColor menuFill = t.isDark() ? r.raisedFill : t.scheme.surface;

            row("text on card", r.text, t.card.fill, text);
            row("text on page", r.text, t.pageBackground, text);
            row("text on raised fill", r.text, r.raisedFill, text);
            row("text in a field", r.text, t.input.fill, text);
            row("text in a menu", r.text, menuFill, text);
            row("muted text on card", r.mutedText, t.card.fill, text);
            row("muted text on page", r.mutedText, t.pageBackground, text);
            row("muted text on raised fill", r.mutedText, r.raisedFill, text);
            row("hint in a field", t.input.hintColor, t.input.fill, text);
            row("field label on card", t.input.labelColor, t.card.fill, text);
            row("white on primary", t.scheme.onPrimary, t.scheme.primary, text);
            row("filled button", t.elevatedButton.foreground, t.elevatedButton.fill, text);
            // Outlined and text buttons are measured against the surface behind them, the filled
            // button against its own fill.
            row("outlined button on card", t.outlinedButton.foreground, t.card.fill, text);
            row("outlined button on page", t.outlinedButton.foreground, t.pageBackground, text);
            row("text button on card", t.textButton.foreground, t.card.fill, text);
            row("text button on page", t.textButton.foreground, t.pageBackground, text);
            row("text button on dialog", t.textButton.foreground, t.dialog.fill, text);
            row("accent text on card", r.accentForeground, t.card.fill, text);
            row("accent text on page", r.accentForeground, t.pageBackground, text);
            row("accent text on raised fill", r.accentForeground, r.raisedFill, text);
            row("error message on card", r.error, t.card.fill, text);
            row("error message on raised fill", r.error, r.raisedFill, text);
            row("error message on page", r.error, t.pageBackground, text);
            row("destructive button", t.scheme.onError, t.scheme.error, text);
            row("success text on card", r.success, t.card.fill, text);
            row("warning text on card", r.warning, t.card.fill, text);
            // White text limits how light a fill may be: by the WCAG formula, 1.05 / (L + 0.05) >=
            // 4.5 holds up to a luminance L of about 0.18.
            row("white on brand fill", white, r.brandAccent, text);
            row("white on tenant fill", white, r.tenantAccent, text);
            row("error notice", white, AppColors::noticeError(), text);
            row("success notice", white, AppColors::noticeSuccess(), text);
            row("top bar", t.topBar.foreground, t.topBar.fill, text);
            row("sidebar error pill", white, AppColors::alertPill(), text);
            row("sidebar pending pill", white, AppColors::pendingPill(), text);
            row("sidebar pill on the active item", t.primary, white, text);

            // The names go into the row names. The list is kept by hand: a tone left out of it is
            // not measured.
            const struct
            {
                const char *name;
                SyncTone tone;
            } tones[] = { { "errors", SyncTone::errors }, { "pending", SyncTone::pending },
                { "connected", SyncTone::connected }, { "offline", SyncTone::offline } };
            for (const auto &tone : tones) {
                const ChipColors chip = t.syncChip(tone.tone);
                // The order matters: the chip's fill is laid over the top bar first, and the label
                // and the dot are then laid over that result, not over the bar.
                const QColor fill = composite(chip.fill, t.topBar.fill);
                QTest::addRow("%s: sync chip label, %s", theme, tone.name)
                    << composite(chip.label, fill) << fill << text;
                QTest::addRow("%s: sync chip dot, %s", theme, tone.name)
                    << composite(chip.indicator, fill) << fill << graphic;
            }
            // The same two colours stand above as "accent text on page" at 4.5; this row states
            // the spinner's own, lower minimum.
            row("sync spinner", r.accentForeground, t.pageBackground, graphic);

            // An outline borders on two colours, the field's fill inside and the surface outside,
            // and has to stand out from both.
            row("focused field outline", t.input.focusedBorder, t.input.fill, graphic);
            row("focused field outline on card", t.input.focusedBorder, t.card.fill, graphic);
            row("field outline", t.input.border, t.input.fill, graphic);
            row("field outline on card", t.input.border, t.card.fill, graphic);
            row("field outline on page", t.input.border, t.pageBackground, graphic);
            row("field outline with error", t.input.errorBorder, t.input.fill, graphic);
            row("switch off on card", r.controlBorder, t.card.fill, graphic);
            row("switch on on card", t.primary, t.card.fill, graphic);
            // controlBorder is squeezed from two sides: as the track it must stand out from the
            // card, and the white knob must stand out from it. 1.05 / (L + 0.05) >= 3 allows a
            // luminance up to 0.30, while a black card would need at least 0.10.
            row("switch knob when off", white, r.controlBorder, graphic);
            row("switch knob when on", white, t.primary, graphic);
            row("focus ring on page", r.focusRing, t.pageBackground, graphic);
            row("focus ring on card", r.focusRing, t.card.fill, graphic);
            row("focus ring around a filled button", r.focusRing, t.elevatedButton.fill, graphic);
            row("owner icon on header", r.brandAccent, t.topBar.fill, graphic);
            row("tenant icon on header", r.tenantAccent, t.topBar.fill, graphic);
            row("accent icon on card", r.accentForeground, t.card.fill, graphic);
            row("success icon on card", r.success, t.card.fill, graphic);
            // The dots carry no text and get by with 3:1; the pills of the same states hold white
            // text and are measured at 4.5:1 above.
            row("sidebar error dot", AppColors::alertDot(), t.scheme.surface, graphic);
            row("sidebar pending dot", AppColors::pendingDot(), t.scheme.surface, graphic);
        }

        // Status badges look the same in both themes.
        for (const BadgeTone tone : { BadgeTone::neutral, BadgeTone::muted, BadgeTone::info,
                 BadgeTone::occupied, BadgeTone::success, BadgeTone::warning, BadgeTone::attention,
                 BadgeTone::danger, BadgeTone::special }) {
            const BadgeColors badge = AppColors::badge(tone);
            // These colours go in without composite(), so both must be opaque. A failing row shows
            // the tone's number in the enum, not its name.
            QTest::addRow("badge %d", int(tone)) << badge.foreground << badge.background << text;
        }
    }

    void pairsMeetTheirMinimum()
    {
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        QFETCH(double, minimum);
        const double ratio = contrastRatio(foreground, background);
        // The unrounded ratio decides, while the message rounds to two places: 4.496 fails a
        // minimum of 4.5 although it is printed as 4.50.
        QVERIFY2(ratio >= minimum,
            qPrintable(QStringLiteral("%1 on %2: %3:1, needs %4:1")
                           .arg(foreground.name(), background.name())
                           .arg(ratio, 0, 'f', 2)
                           .arg(minimum)));
    }
};

TOLVEX_TEST_MAIN(TestContrast)
#include "tst_contrast.moc"
