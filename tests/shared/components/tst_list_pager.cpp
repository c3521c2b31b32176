/*
 * Drives a ListPager with a lambda that supplies the list's total, and checks how far the list
 * opens after stepping, resetting, scrolling and clicking. displayCount() is how far the pager has
 * opened the list, and shownCount() is the part of it that the current total can fill. A step is
 * asynchronous: loadMore() raises the loading state at once, but the count moves only when the
 * event loop runs, so the checks after a step wait with QTRY macros. A bound footer mirrors the
 * same state in its text, spinner and button.
 */
#include "support/test_main.h"

#include "shared/components/app_button.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/list_pager.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

class TestListPager : public QObject
{
    Q_OBJECT

private slots:
    void stepsAfterThePauseAndStopsAtTheTotal()
    {
        // Captured by reference, so a later assignment changes what the pager reads. At 16 a full
        // step from 15 would reach 30, and the clamp stops it at 16.
        int total = 16;
        ListPager pager({ .pageSize = 15, .step = 15, .pauseMs = 5 }, [&total] { return total; });
        LazyLoadingFooter footer({ .itemLabel = QStringLiteral("agreements") });
        pager.bindFooter(&footer);
        QCOMPARE(pager.displayCount(), 15);
        QCOMPARE(footer.statusText(), QStringLiteral("Showing 15 of 16 agreements"));

        pager.loadMore();
        QVERIFY(pager.isLoadingMore());
        QVERIFY(footer.showsSpinner());
        pager.loadMore(); // ignored while a step is pending
        QTRY_VERIFY(!pager.isLoadingMore());
        QCOMPARE(pager.displayCount(), 16);
        QCOMPARE(pager.shownCount(), 16);
        QCOMPARE(footer.statusText(), QStringLiteral("All 16 agreements loaded"));

        QSignalSpy changed(&pager, &ListPager::changed);
        pager.loadMore(); // nothing more to show
        QVERIFY(!pager.isLoadingMore());
        QCOMPARE(changed.count(), 0);

        // Assigning the int notifies nobody, so refresh() has to run before the footer is read
        // again. It keeps the count at 16.
        total = 40;
        pager.refresh();
        QCOMPARE(footer.statusText(), QStringLiteral("Showing 16 of 40 agreements"));
        pager.reset();
        QCOMPARE(pager.displayCount(), 15);
    }

    void aShrinkingListKeepsTheCount()
    {
        int total = 40;
        ListPager pager({ .pageSize = 15, .step = 15, .pauseMs = 0 }, [&total] { return total; });
        pager.loadMore();
        QTRY_COMPARE(pager.displayCount(), 30);
        // The count stays at 30, while shownCount() drops to the smaller of 30 and 20.
        total = 20;
        QCOMPARE(pager.displayCount(), 30);
        QCOMPARE(pager.shownCount(), 20);
    }

    void catalogueStepsWithoutLimit()
    {
        // Without the clamp the count runs past the 13 items, 12 to 24 to 36, and shownCount()
        // stays at 13.
        ListPager pager(
            { .pageSize = 12, .step = 12, .clampToTotal = false, .pauseMs = 0 }, [] { return 13; });
        pager.loadMore();
        QTRY_COMPARE(pager.displayCount(), 24);
        pager.loadMore();
        QTRY_COMPARE(pager.displayCount(), 36);
        QCOMPARE(pager.shownCount(), 13);
        pager.reset();
        QCOMPARE(pager.displayCount(), 12);
    }

    void resetCancelsAPendingStep()
    {
        ListPager pager({ .pageSize = 15, .step = 15, .pauseMs = 0 }, [] { return 100; });
        pager.loadMore();
        pager.reset();
        QVERIFY(!pager.isLoadingMore());
        // Attached after reset(), so a signal from the reset itself is not counted.
        QSignalSpy changed(&pager, &ListPager::changed);
        // A timer started after the step's pause falls due after it: once this one has fired,
        // the cancelled step would have come.
        QTimer after;
        after.setSingleShot(true);
        QSignalSpy fired(&after, &QTimer::timeout);
        after.start(0);
        QVERIFY(fired.wait());
        QCOMPARE(pager.displayCount(), 15);
        QCOMPARE(changed.count(), 0);
    }

    void scrollingNearTheEndLoadsMore()
    {
        QScrollArea area;
        auto *content = new QWidget;
        content->setMinimumHeight(2000);
        area.setWidget(content);
        area.resize(300, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        ListPager pager({ .pageSize = 15, .step = 15, .pauseMs = 0 }, [] { return 100; });
        pager.attach(&area);
        QScrollBar *bar = area.verticalScrollBar();
        const int end = bar->maximum();
        // The trigger distance is 250 pixels from the end, inclusive: 251 away leaves the pager
        // idle, 250 starts a step. The bar reports its new value synchronously, so no wait is
        // needed before either check.
        bar->setValue(end - 251);
        QVERIFY(!pager.isLoadingMore());
        bar->setValue(end - 250);
        QVERIFY(pager.isLoadingMore());
        QTRY_COMPARE(pager.displayCount(), 30);
    }

    void loadMoreButtonDrivesThePager()
    {
        ListPager pager({ .pageSize = 15, .step = 15, .pauseMs = 0 }, [] { return 40; });
        LazyLoadingFooter footer({ .itemLabel = QStringLiteral("tenants") });
        pager.bindFooter(&footer);
        footer.show();
        QVERIFY(footer.showsLoadMore());
        QTest::mouseClick(footer.loadMoreButton(), Qt::LeftButton);
        QVERIFY(footer.showsSpinner());
        QTRY_COMPARE(footer.statusText(), QStringLiteral("Showing 30 of 40 tenants"));
    }
};

TOLVEX_TEST_MAIN(TestListPager)
#include "tst_list_pager.moc"
