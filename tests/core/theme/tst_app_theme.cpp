/*
 * Compares what the theme hands out with numbers written down here: component shapes, button
 * colours in the style sheet, text styles and icon code points. A deliberate change to one of
 * these values has to be made in both places. The typography and icon table tests take their rows
 * from the function of the same name ending in _data, and Qt runs them once per row. The faces are
 * loaded once, ahead of the tests, and serve the whole run.
 */
#include "support/test_main.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_style_sheet.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/material_icon_table.h"

#include <cstring>

using namespace Qt::StringLiterals;

// Test columns keep their values in a QVariant, so Qt's type system has to know TextStyle before
// typography_data() makes a column of it.
Q_DECLARE_METATYPE(TextStyle)

class TestAppTheme : public QObject
{
    Q_OBJECT

private slots:
    // Without the shipped faces, QFontInfo in typography() and the metrics in
    // iconFontHasTheGlyphs() would answer for whatever face the system puts in their place.
    void initTestCase() { AppFonts::load(); }

    void componentShapes()
    {
        for (const ThemeData &t : { AppTheme::lightTheme(), AppTheme::darkTheme() }) {
            QCOMPARE(t.card.radius, 14);
            QCOMPARE(t.input.radius, 12);
            QCOMPARE(t.input.padding, QMargins(16, 14, 16, 14));
            QCOMPARE(t.input.focusedBorderWidth, 1.5);
            QCOMPARE(t.elevatedButton.padding, QMargins(20, 14, 20, 14));
            QCOMPARE(t.outlinedButton.padding, QMargins(18, 14, 18, 14));
            QCOMPARE(t.textButton.padding, QMargins(12, 8, 12, 8));
            QCOMPARE(t.textButton.radius, 8);
            QCOMPARE(t.dialog.radius, 16);
            QCOMPARE(t.notice.radius, 12);
        }
        // Shows that the loop above met two different themes and not one of them twice.
        QVERIFY(!AppTheme::lightTheme().isDark());
        QVERIFY(AppTheme::darkTheme().isDark());
    }

    // The sheet is made from the theme it is given: each theme's button colours.
    void styleSheetCarriesTheThemesColours()
    {
        for (const ThemeData &t : { AppTheme::lightTheme(), AppTheme::darkTheme() }) {
            const QString sheet = AppStyleSheet::build(t);
            // An exact text search: the spaces count, and background must be the rule's first
            // declaration. name() writes #rrggbb, without the alpha.
            QVERIFY(sheet.contains(u"QPushButton[variant=\"filled\"] { background: "_s
                + t.elevatedButton.fill.name()));
            QVERIFY(sheet.contains(u"QPushButton[variant=\"destructive\"] { background: "_s
                + t.scheme.error.name()));
        }
        // Were the two fills equal, a sheet with one fixed colour would pass both turns of the
        // loop.
        QVERIFY(AppTheme::lightTheme().elevatedButton.fill
            != AppTheme::darkTheme().elevatedButton.fill);
    }

    void typography_data()
    {
        QTest::addColumn<TextStyle>("style");
        QTest::addColumn<bool>("heading");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<qreal>("spacing"); // 0: the typeface's own
        QTest::addColumn<qreal>("lineHeight"); // 0: the typeface's own
        const QColor c(Qt::red);
        QTest::newRow("displayLarge")
            << AppTypography::displayLarge(c) << true << 32 << 700 << -0.5 << 0.0;
        QTest::newRow("displayMedium")
            << AppTypography::displayMedium(c) << true << 26 << 700 << -0.5 << 0.0;
        QTest::newRow("titleLarge")
            << AppTypography::titleLarge(c) << true << 20 << 600 << 0.0 << 0.0;
        QTest::newRow("titleMedium")
            << AppTypography::titleMedium(c) << true << 16 << 600 << 0.0 << 0.0;
        QTest::newRow("titleSmall")
            << AppTypography::titleSmall(c) << true << 14 << 600 << 0.0 << 0.0;
        QTest::newRow("bodyMedium")
            << AppTypography::bodyMedium(c) << false << 14 << 400 << 0.0 << 1.4;
        QTest::newRow("bodySmall")
            << AppTypography::bodySmall(c) << false << 12 << 400 << 0.0 << 0.0;
        QTest::newRow("labelLarge")
            << AppTypography::labelLarge(c) << false << 14 << 600 << 0.0 << 0.0;
        QTest::newRow("labelMedium")
            << AppTypography::labelMedium(c) << false << 12 << 500 << 0.0 << 0.0;
        QTest::newRow("labelSmall")
            << AppTypography::labelSmall(c) << false << 10 << 600 << 0.5 << 0.0;
        // The arguments are weight, then size (700, 22), while the columns take size, then weight
        // (22, 700).
        QTest::newRow("financialNumber")
            << AppTypography::financialNumber(c, 700, 22) << true << 22 << 700 << 0.0 << 0.0;
    }
    void typography()
    {
        QFETCH(TextStyle, style);
        QFETCH(bool, heading);
        QFETCH(int, size);
        QFETCH(int, weight);
        QFETCH(qreal, spacing);
        QFETCH(qreal, lineHeight);
        QCOMPARE(style.family, heading ? AppFonts::headingFamily() : AppFonts::bodyFamily());
        QCOMPARE(style.color, QColor(Qt::red));
        const QFont f = style.font();
        QCOMPARE(f.pixelSize(), size);
        QCOMPARE(int(f.weight()), weight);
        // An unset spacing reads as 0 in both checks: value_or() turns the empty optional into
        // 0.0, and a QFont starts with 0. labelSmall must show its 0.5 in both.
        QCOMPARE(style.letterSpacing.value_or(0.0), spacing);
        QCOMPARE(f.letterSpacing(), spacing);
        QCOMPARE(style.lineHeight.value_or(0.0), lineHeight);
        // The height is a factor of the pixel size: bodyMedium gives 1.4 * 14 = 19.6. For rows
        // with 0 the product would ask for a spacing of 0.
        if (lineHeight > 0)
            QCOMPARE(style.lineSpacing(), lineHeight * size);
        // The expected value hangs on the row's name, so renaming that row in typography_data()
        // would turn this check round for it.
        QCOMPARE(style.tabularFigures, QByteArray(QTest::currentDataTag()) == "financialNumber");
        // The shipped face, not a fallback, answers for the style.
        QCOMPARE(QFontInfo(f).family(), style.family);
    }

    void iconTableIsSortedAndResolvesNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("codepoint");
        QTest::newRow("plain") << "update" << 0xe923u;
        QTest::newRow("outlined falls back to regular") << "cancel_outlined" << 0xe5c9u;
        QTest::newRow("rounded falls back to regular") << "check_circle_outline_rounded" << 0xe92du;
        QTest::newRow("renamed glyph") << "door_front_door_outlined" << 0xeffdu;
        QTest::newRow("calendar") << "calendar_today_outlined" << 0xe935u;
    }
    void iconTableIsSortedAndResolvesNames()
    {
        // Compares neighbours from the second entry on; strictly below 0 rules out duplicates as
        // well as disorder. strcmp goes by bytes, so "edit_note" must stand before "error_outline"
        // ('d' is below 'r').
        for (std::size_t i = 1; i < MaterialIconTable::entryCount; ++i)
            QVERIFY(std::strcmp(
                        MaterialIconTable::entries[i - 1].name, MaterialIconTable::entries[i].name)
                < 0);
        QFETCH(QString, name);
        QFETCH(uint, codepoint);
        // An unresolved name becomes 0, which no row expects, so it fails here.
        QCOMPARE(uint(AppIcons::codepoint(name).value_or(0)), codepoint);
        QCOMPARE(AppIcons::glyph(name).size(), 1);
    }

    void unknownIconHasNoGlyph()
    {
        // Has to come before the calls: it swallows one matching warning and fails the test if
        // none arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unknown icon name")));
        QVERIFY(!AppIcons::codepoint(u"no_such_icon_here").has_value());
        QVERIFY(AppIcons::glyph(u"no_such_icon_here").isEmpty());
    }

    void iconFontHasTheGlyphs()
    {
        const QFontMetrics fm(AppIcons::font(24));
        // A name added here must be in the icon table, as the optional is dereferenced directly.
        for (const char *name : { "update", "schedule", "timelapse", "error_outline", "edit_note",
                 "history", "door_front", "bookmark_border", "build_circle", "unfold_more",
                 "keyboard_arrow_down", "expand_more", "calendar_today" })
            QVERIFY2(fm.inFontUcs4(*AppIcons::codepoint(QString::fromLatin1(name))), name);
    }
};

TOLVEX_TEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
