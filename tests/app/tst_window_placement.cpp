/*
 * Checks where the first window is placed on four screen areas and that it stays inside the frame
 * margins.
 */
#include "app/window_placement.h"
#include "support/test_main.h"

// The first window fits the screen's available area with room for its frame.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initialGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // The usable area is 1904 x 1036 after 8 px left, right and below and 36 px on top: x = 8
        // + (1904 - 1280) / 2 = 320, y = 36 + (1036 - 800) / 2 = 154.
        QTest::newRow("large screen keeps the preferred size, centred")
            << QRect(0, 0, 1920, 1080) << QRect(320, 154, 1280, 800);
        QTest::newRow("768 px tall screen with a panel")
            << QRect(0, 0, 1366, 740) << QRect(43, 36, 1280, 696);
        QTest::newRow("narrow and short screen")
            << QRect(0, 0, 1024, 600) << QRect(8, 36, 1008, 556);
        // Positions count from the screen's own origin: 1920 + 43 = 1963 and 27 + 36 = 63.
        QTest::newRow("second screen to the right, panel on top")
            << QRect(1920, 27, 1366, 741) << QRect(1963, 63, 1280, 697);
    }
    void initialGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect placed
            = WindowPlacement::initialGeometry(WindowPlacement::preferredSize, available);
        QCOMPARE(placed, expected);
        QVERIFY(available.marginsRemoved(WindowPlacement::frameAllowance).contains(placed));
    }
};

TOLVEX_TEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
