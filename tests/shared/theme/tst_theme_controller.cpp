#include "support/test_main.h"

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
QRgb pixel(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixel(at * widget->devicePixelRatioF());
}
QRgb argb(quint32 v)
{
    return QColor::fromRgba(v).rgba();
}
} // namespace

// Switching the theme reaches windows and dialogs that are already open.
class TestThemeController : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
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

        const QPoint inButton(4, button->height() / 2);
        const QPoint inCard = card->surfaceRect().topLeft() + QPoint(10, 10);
        const QPoint inPanel
            = dialog->panel()->rect().topLeft() + QPoint(8, dialog->panel()->height() - 6);
        QCOMPARE(muted->palette().color(QPalette::WindowText).rgba(), argb(0xFF475569));
        QCOMPARE(pixel(button, inButton), argb(0xFF3B66F5));
        QCOMPARE(pixel(card, inCard), argb(0xFFFFFFFF));
        QCOMPARE(pixel(dialog->panel(), inPanel), argb(0xFFFFFFFF));
        QCOMPARE(outlined->foregroundColor().rgba(), argb(0xFF3B66F5));

        ThemeController::instance().setDarkMode(true);
        QCoreApplication::processEvents();
        QCOMPARE(muted->palette().color(QPalette::WindowText).rgba(), argb(0xFF94A3B8));
        QCOMPARE(pixel(button, inButton), argb(0xFF3669F9));
        QCOMPARE(pixel(card, inCard), argb(0xFF131D2E));
        QCOMPARE(pixel(dialog->panel(), inPanel), argb(0xFF131D2E));
        QCOMPARE(outlined->foregroundColor().rgba(), argb(0xFFF8FAFC));
        // The error colour stays the same.
        QCOMPARE(pixel(destructive, QPoint(4, destructive->height() / 2)), argb(0xFFE21313));
        QCOMPARE(window.palette().color(QPalette::Window).rgba(), argb(0xFF0A0F1D));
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
        QVERIFY(theme.isDarkMode());
        QVERIFY(theme.isTransitionRunning());
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("themeFadeOverlay")));
        QTRY_VERIFY(!theme.isTransitionRunning());
        QTRY_VERIFY(!window.findChild<QWidget *>(QStringLiteral("themeFadeOverlay")));
        theme.setDarkMode(true); // no change, no fade
        QVERIFY(!theme.isTransitionRunning());
    }
};

TOLVEX_TEST_MAIN(TestThemeController)
#include "tst_theme_controller.moc"
