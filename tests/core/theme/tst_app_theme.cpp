#include "support/test_main.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_style_sheet.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/material_icon_table.h"

#include <cstring>

Q_DECLARE_METATYPE(TextStyle)

namespace {
QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}
} // namespace

class TestAppTheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppFonts::load(); }

    void themeValues_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QColor>("actual");
        QTest::addColumn<QColor>("expected");
        for (bool dark : { false, true }) {
            const ThemeData t = AppTheme::forDarkMode(dark);
            const char *n = dark ? "dark" : "light";
            auto row
                = [&](const char *what, const QColor &actual, quint32 light, quint32 darkValue) {
                      QTest::addRow("%s %s", n, what) << dark << QString::fromLatin1(what) << actual
                                                      << argb(dark ? darkValue : light);
                  };
            row("primary", t.primary, 0xFF3B66F5, 0xFF3669F9);
            row("scheme primary", t.scheme.primary, 0xFF3B66F5, 0xFF3669F9);
            row("page background", t.pageBackground, 0xFFF8FAFC, 0xFF0A0F1D);
            row("divider", t.divider, 0xFFE2E8F0, 0xFF223249);
            row("error fill stays", t.scheme.error, 0xFFE21313, 0xFFE21313);
            row("surface", t.scheme.surface, 0xFFFFFFFF, 0xFF131D2E);
            row("on surface", t.scheme.onSurface, 0xFF0F172A, 0xFFF8FAFC);
            row("primary container", t.scheme.primaryContainer, 0xFFEEF3FF, 0xFF1E3A8A);
            row("secondary container", t.scheme.secondaryContainer, 0xFFF0F9FF, 0xFF134E4A);
            row("card fill", t.card.fill, 0xFFFFFFFF, 0xFF131D2E);
            row("card border", t.card.border, 0xFFE2E8F0, 0xFF223249);
            row("input fill", t.input.fill, 0xFFFFFFFF, 0xFF1E2B40);
            row("input focused border", t.input.focusedBorder, 0xFF3B66F5, 0xFF668EFA);
            row("input error border", t.input.errorBorder, 0xFFE21313, 0xFFF26565);
            row("input label", t.input.labelColor, 0xFF475569, 0xFF94A3B8);
            row("input hint", t.input.hintColor, 0xFF5F738F, 0xFF8694A8);
            row("filled button", t.elevatedButton.fill, 0xFF3B66F5, 0xFF3669F9);
            row("outlined button text", t.outlinedButton.foreground, 0xFF3B66F5, 0xFFF8FAFC);
            row("outlined button border", t.outlinedButton.border, 0xFFE2E8F0, 0xFF223249);
            row("text button", t.textButton.foreground, 0xFF3B66F5, 0xFF668EFA);
            row("dialog fill", t.dialog.fill, 0xFFFFFFFF, 0xFF131D2E);
            row("top bar text", t.topBar.foreground, 0xFF0F172A, 0xFFF8FAFC);
            row("role text", t.roles.text, 0xFF0F172A, 0xFFF8FAFC);
            row("role muted", t.roles.mutedText, 0xFF475569, 0xFF94A3B8);
            row("role raised fill", t.roles.raisedFill, 0xFFFFFFFF, 0xFF1E2B40);
            row("role brand accent", t.roles.brandAccent, 0xFF3B66F5, 0xFF3B66F5);
            row("role success", t.roles.success, 0xFF0B825B, 0xFF10B981);
        }
    }
    void themeValues()
    {
        QFETCH(QColor, actual);
        QFETCH(QColor, expected);
        QCOMPARE(actual.rgba(), expected.rgba());
    }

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
        QVERIFY(!AppTheme::lightTheme().isDark());
        QVERIFY(AppTheme::darkTheme().isDark());
    }

    void styleSheetCarriesTheThemesColours()
    {
        const QString light = AppStyleSheet::build(AppTheme::lightTheme());
        const QString dark = AppStyleSheet::build(AppTheme::darkTheme());
        QVERIFY(light.contains(
            QStringLiteral("QPushButton[variant=\"filled\"] { background: #3b66f5")));
        QVERIFY(
            dark.contains(QStringLiteral("QPushButton[variant=\"filled\"] { background: #3669f9")));
        QVERIFY(dark.contains(
            QStringLiteral("QPushButton[variant=\"destructive\"] { background: #e21313")));
        QVERIFY(light.contains(
            QStringLiteral("QPushButton[variant=\"destructive\"] { background: #e21313")));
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
        QCOMPARE(style.letterSpacing.value_or(0.0), spacing);
        QCOMPARE(f.letterSpacing(), spacing);
        QCOMPARE(style.lineHeight.value_or(0.0), lineHeight);
        if (lineHeight > 0)
            QCOMPARE(style.lineSpacing(), lineHeight * size);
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
        for (std::size_t i = 1; i < MaterialIconTable::entryCount; ++i)
            QVERIFY(std::strcmp(
                        MaterialIconTable::entries[i - 1].name, MaterialIconTable::entries[i].name)
                < 0);
        QFETCH(QString, name);
        QFETCH(uint, codepoint);
        QCOMPARE(uint(AppIcons::codepoint(name).value_or(0)), codepoint);
        QCOMPARE(AppIcons::glyph(name).size(), 1);
    }

    void unknownIconHasNoGlyph()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unknown icon name")));
        QVERIFY(!AppIcons::codepoint(u"no_such_icon_here").has_value());
        QVERIFY(AppIcons::glyph(u"no_such_icon_here").isEmpty());
    }

    void iconFontHasTheGlyphs()
    {
        const QFontMetrics fm(AppIcons::font(24));
        for (const char *name : { "update", "schedule", "timelapse", "error_outline", "edit_note",
                 "history", "door_front", "bookmark_border", "build_circle", "unfold_more",
                 "keyboard_arrow_down", "expand_more", "calendar_today" })
            QVERIFY2(fm.inFontUcs4(*AppIcons::codepoint(QString::fromLatin1(name))), name);
    }
};

TOLVEX_TEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
