/*
 * Checks that a change of theme reaches widgets that are already on screen, that it can fade, and
 * that the app's text styles measure text as widgets draw it. The theme tests share the one
 * ThemeController instance, so init() puts its fade time and mode back before each test runs. The
 * colour test opens a window and a dialog once, then runs the same comparisons under the light and
 * the dark theme. The fade test sets a fade time of its own and follows the overlay from its
 * appearance to its removal.
 */
#include "support/test_main.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"

#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/themed_label.h"
#include "shared/dialogs/responsive_dialog.h"
#include "shared/shell/shell_style.h"
#include "shared/theme/theme_controller.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Reads one pixel of a fresh rendering of the widget. The point is in the widget's logical
// coordinates while the image is in device pixels, so at a ratio of 2 the point (4, 10) reads
// image pixel (8, 20).
QRgb pixel(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixel(at * widget->devicePixelRatioF());
}
} // namespace

// Switching the theme reaches windows and dialogs that are already open.
class TestThemeController : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The fade time goes to zero before the mode changes, or the return to light after the
        // fade test would still run with its 40 ms.
        ThemeController::instance().setTransitionMs(0);
        ThemeController::instance().setDarkMode(false);
    }

    // A font measured on its own (to elide or size a text) measures what a widget draws with it:
    // the widget resolves it against the application's unhinted font, and a font hinted
    // otherwise is another engine with other advances.
    void stylesMeasureTheTextTheyDraw_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::newRow("shell heading") << ShellStyle::headingFont(22, QFont::Bold);
        QTest::newRow("shell body") << ShellStyle::bodyFont(13, QFont::Medium);
        QTest::newRow("shell caption") << ShellStyle::bodyFont(11);
        QTest::newRow("title") << AppTypography::titleMedium(Qt::black).font();
        QTest::newRow("label") << AppTypography::labelSmall(Qt::black).font();
    }
    void stylesMeasureTheTextTheyDraw()
    {
        QFETCH(QFont, font);
        const QString text = QStringLiteral("Outstanding Dues across 12 properties, Wk 47");
        // resolve() fills in what the style left unset from the application's font and keeps what
        // it set, so a style that names no hinting of its own takes the application's here.
        const QFont drawn = font.resolve(QApplication::font());
        QCOMPARE(font.hintingPreference(), drawn.hintingPreference());
        QCOMPARE(QFontMetricsF(font).horizontalAdvance(text),
            QFontMetricsF(drawn).horizontalAdvance(text));
    }

    void switchReachesOpenWidgetsAndDialogs()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *muted
            = new ThemedLabel(QStringLiteral("Muted"), &AppTypography::bodyMedium, TextRole::muted);
        column->addWidget(muted);
        auto *button = AppButton::filled(QStringLiteral("Save"));
        column->addWidget(button);
        auto *outlined = AppButton::outlined(QStringLiteral("Export"));
        column->addWidget(outlined);
        auto *destructive = AppButton::destructive(QStringLiteral("Delete"));
        column->addWidget(destructive);
        auto *card = new AppCard(
            { .child = new QLabel(QStringLiteral(" ")), .padding = { 20, 20, 20, 20 } });
        column->addWidget(card);
        window.resize(700, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *dialog = new ResponsiveDialog(&window,
            { .title = QStringLiteral("Add Tenant"), .content = new QLabel(QStringLiteral(" ")) });
        dialog->open();
        QCoreApplication::processEvents();

        // The sample points sit near the edges to keep clear of text, whose pixels would not have
        // the plain fill. In the card, 10 pixels in lies within its padding of 20.
        const QPoint inButton(4, button->height() / 2);
        const QPoint inCard = card->surfaceRect().topLeft() + QPoint(10, 10);
        const QPoint inPanel
            = dialog->panel()->rect().topLeft() + QPoint(8, dialog->panel()->height() - 6);
        // What is open shows the colours of the theme in force, whatever they are.
        const auto showsTheme = [&](const ThemeData &t) {
            QCOMPARE(muted->palette().color(QPalette::WindowText).rgba(), t.roles.mutedText.rgba());
            QCOMPARE(pixel(button, inButton), t.elevatedButton.fill.rgba());
            QCOMPARE(pixel(card, inCard), t.card.fill.rgba());
            QCOMPARE(pixel(dialog->panel(), inPanel), t.dialog.fill.rgba());
            QCOMPARE(outlined->foregroundColor().rgba(), t.outlinedButton.foreground.rgba());
            QCOMPARE(pixel(destructive, QPoint(4, destructive->height() / 2)),
                t.scheme.error.rgba());
            QCOMPARE(window.palette().color(QPalette::Window).rgba(), t.pageBackground.rgba());
        };
        // Were the fills equal in both themes, a widget that ignored the switch would still pass
        // the second round.
        const ThemeData light = AppTheme::lightTheme();
        const ThemeData dark = AppTheme::darkTheme();
        // The switch changes each of them.
        QVERIFY(light.elevatedButton.fill != dark.elevatedButton.fill);
        QVERIFY(light.card.fill != dark.card.fill);
        QVERIFY(light.pageBackground != dark.pageBackground);
        showsTheme(light);
        // A failing QCOMPARE returns from the lambda alone, so the test has to stop itself here.
        if (QTest::currentTestFailed())
            return;

        ThemeController::instance().setDarkMode(true);
        QCoreApplication::processEvents();
        showsTheme(dark);
    }

    void switchFadesOpenWindows()
    {
        QWidget window;
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ThemeController &theme = ThemeController::instance();
        QCOMPARE(theme.transitionMs(), 0);
        theme.setTransitionMs(40);
        theme.setDarkMode(true);
        // The new mode is already in force while the fade is still running.
        QVERIFY(theme.isDarkMode());
        QVERIFY(theme.isTransitionRunning());
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("themeFadeOverlay")));
        QTRY_VERIFY(!theme.isTransitionRunning());
        // Waited for on its own, since the overlay need not be gone at the moment the transition
        // reports its end.
        QTRY_VERIFY(!window.findChild<QWidget *>(QStringLiteral("themeFadeOverlay")));
        theme.setDarkMode(true); // no change, no fade
        QVERIFY(!theme.isTransitionRunning());
    }
};

TOLVEX_TEST_MAIN(TestThemeController)
#include "tst_theme_controller.moc"
