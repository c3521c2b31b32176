/*
 * Checks where a menu lands relative to its opener and its window. The geometry is tested first,
 * by giving MenuPlacement::place() fixed rectangles, then with real menus opened by a click in the
 * bottom right corner of a window. initTestCase() has to run before these, because in the tool
 * button case Qt opens the menu and the test makes no placement call of its own. Positions are
 * compared in global coordinates.
 */
#include "support/test_main.h"

#include "shared/components/menu_placement.h"
#include "shared/theme/theme_controller.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {
// Covers the widget's own area; for a window that leaves out the frame drawn by the platform.
QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

class TestMenuPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ThemeController::instance().setTransitionMs(0); // installs the placement
    }

    void place_data()
    {
        QTest::addColumn<QPoint>("requested");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QPoint>("placed");
        // A window at 100,100 of 600 x 400; menus of 200 x 150; anchors 30 x 30.
        QTest::newRow("fits as asked")
            << QPoint(150, 160) << QRect(150, 130, 30, 30) << QPoint(150, 160);
        // The window ends at x 700 and 640 + 200 passes it, so the menu's right edge moves to the
        // anchor's, 670, and it starts at 470.
        QTest::newRow("past the right edge: ends at the anchor's right")
            << QPoint(640, 160) << QRect(640, 130, 30, 30) << QPoint(470, 160);
        // 420 + 150 passes the window's end at 500, so the menu's bottom meets the anchor's top:
        // 390 - 150 = 240.
        QTest::newRow("past the bottom: above the anchor")
            << QPoint(150, 420) << QRect(150, 390, 30, 30) << QPoint(150, 240);
        QTest::newRow("past both")
            << QPoint(640, 420) << QRect(640, 390, 30, 30) << QPoint(470, 240);
        // A null rectangle means no anchor, and the point takes its role: 650 - 200 = 450 and 460
        // - 150 = 310.
        QTest::newRow("no anchor: ends at the point, above it")
            << QPoint(650, 460) << QRect() << QPoint(450, 310);
        // Ending at the anchor's right, 730, would still leave the window, so the start is pulled
        // back to 700 - 200 = 500.
        QTest::newRow("anchor past the right edge: kept inside")
            << QPoint(690, 160) << QRect(690, 130, 40, 30) << QPoint(500, 160);
    }
    void place()
    {
        QFETCH(QPoint, requested);
        QFETCH(QRect, anchor);
        QFETCH(QPoint, placed);
        QCOMPARE(
            MenuPlacement::place(QSize(200, 150), requested, anchor, QRect(100, 100, 600, 400)),
            placed);
        // A window smaller than the menu keeps its top left corner.
        QCOMPARE(
            MenuPlacement::place(QSize(200, 150), requested, anchor, QRect(100, 100, 150, 100)),
            QPoint(100, 100));
    }

    // The "⋮" of a card at the right edge of a window that does not fill the screen, opened
    // by a button of its own and by a tool button that holds the menu.
    void menusAtTheWindowsEdgeOpenInsideIt_data()
    {
        QTest::addColumn<bool>("toolButton");
        QTest::newRow("opened by a button") << false;
        QTest::newRow("held by a tool button") << true;
    }
    void menusAtTheWindowsEdgeOpenInsideIt()
    {
        QFETCH(bool, toolButton);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        window.setGeometry(screen.x() + 20, screen.y() + 20, 420, 300);
        auto *menu = new QMenu(&window);
        for (const char *entry : { "View Details", "Edit Bill / Readings", "Waive Charge" })
            menu->addAction(QString::fromLatin1(entry));
        QAbstractButton *opener = nullptr;
        if (toolButton) {
            auto *tool = new QToolButton(&window);
            tool->setMenu(menu);
            tool->setPopupMode(QToolButton::InstantPopup);
            opener = tool;
        } else {
            auto *button = new QPushButton(QStringLiteral("⋮"), &window);
            QObject::connect(button, &QPushButton::clicked, menu,
                [menu, button] { MenuPlacement::popup(menu, button); });
            opener = button;
        }
        // Leaves 8 pixels to the right and below, so a menu opened downwards from here would leave
        // the window.
        opener->setGeometry(window.width() - 40, window.height() - 40, 32, 32);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Proves there is room on the screen for the whole menu beside the window, so keeping
        // menus on the screen cannot explain a menu that stays inside the window.
        QVERIFY(globalRect(&window).right() + menu->sizeHint().width() < screen.right());
        // A tool button's menu runs its own event loop until it closes.
        QRect shown;
        // Has to be running before the click: with the tool button, mouseClick() does not return
        // until the menu closes, so only a timer served by the menu's own loop can record its
        // geometry and close it.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, menu, [menu, &shown, &watch] {
            if (!menu->isVisible())
                return;
            shown = menu->geometry();
            watch.stop();
            menu->close();
        });
        watch.start();
        QTest::mouseClick(opener, Qt::LeftButton);
        // The rectangle starts out invalid and becomes valid once the timer has seen the menu
        // open.
        QTRY_VERIFY(shown.isValid());
        QVERIFY2(globalRect(&window).contains(shown),
            qPrintable(
                describe(shown) + QStringLiteral(" outside ") + describe(globalRect(&window))));
        // Beside its opener still: it ends at the opener's right and stands above it.
        QCOMPARE(shown.right(), globalRect(opener).right());
        // QRect::bottom() is the last row inside the rectangle, y + height - 1, so one is added to
        // reach the opener's top. The right edges are both inclusive and compare directly.
        QCOMPARE(shown.bottom() + 1, globalRect(opener).top());
    }
};

TOLVEX_TEST_MAIN(TestMenuPlacement)
#include "tst_menu_placement.moc"
