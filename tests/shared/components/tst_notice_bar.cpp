/*
 * Exercises a NoticeBar on a real shown window. Each case builds its own window and bar, shows
 * notices directly or through ErrorHandler, and reads message, icon, colour and geometry back from
 * the bar. The handler's presenter outlasts a single call, so the case that sets it also clears
 * it.
 */
#include "support/test_main.h"

#include "core/errors/error_handler.h"
#include "core/theme/app_colors.h"
#include "shared/components/notice_bar.h"

class TestNoticeBar : public QObject
{
    Q_OBJECT

private slots:
    void showsAtTheBottomAndReplacesAtOnce()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Declared after the window, so it is destroyed first, while the window still exists.
        NoticeBar bar(&window);
        QVERIFY(!bar.isShowing());

        bar.showNotice(NoticeKind::error, QStringLiteral("Please select a tenant."));
        QVERIFY(bar.isShowing());
        QCOMPARE(bar.message(), QStringLiteral("Please select a tenant."));
        QCOMPARE(bar.iconName(), QStringLiteral("error_outline"));
        QCOMPARE(bar.backgroundColor(), AppColors::noticeError());
        QVERIFY(bar.geometry().bottom() <= window.height());
        QVERIFY(bar.geometry().top() > window.height() / 2);
        QCOMPARE(bar.geometry().center().x(), window.rect().center().x());

        // Shown while the first notice is still up and checked without waiting: a queued second
        // notice would fail here.
        bar.showNotice(
            NoticeKind::success, QStringLiteral("Payment of ₹500 recorded successfully."));
        QCOMPARE(bar.message(), QStringLiteral("Payment of ₹500 recorded successfully."));
        QCOMPARE(bar.iconName(), QStringLiteral("check_circle_outline"));
        QCOMPARE(bar.backgroundColor(), AppColors::noticeSuccess());

        window.resize(360, 600);
        // QRect::right() is left + width - 1, so 359 is the largest value that still fits a 360
        // pixel window.
        QTRY_VERIFY(bar.geometry().right() < 360);
        QVERIFY(bar.geometry().left() >= 0);
    }

    void goesAwayAfterItsDisplayTime()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        NoticeBar bar(&window);
        QCOMPARE(bar.displayMs(), NoticeBar::defaultDisplayMs);
        // Shortened only after the default was checked; the wait below then polls until the 20 ms
        // have run out.
        bar.setDisplayMs(20);
        bar.showNotice(NoticeKind::success, QStringLiteral("Saved"));
        QVERIFY(bar.isShowing());
        QTRY_VERIFY(!bar.isShowing());
    }

    void errorHandlerReachesTheBar()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        NoticeBar bar(&window);
        ErrorHandler::setPresenter(&bar);
        ErrorHandler::showErrorSnackBar(QStringLiteral("Please select a tenant."));
        QCOMPARE(bar.message(), QStringLiteral("Please select a tenant."));
        QCOMPARE(bar.kind(), NoticeKind::error);
        ErrorHandler::showSuccessSnackBar(QStringLiteral("Tenant added successfully"));
        QCOMPARE(bar.kind(), NoticeKind::success);
        // The bar dies with this function, so the handler must let go of its pointer first.
        ErrorHandler::setPresenter(nullptr);
    }
};

TOLVEX_TEST_MAIN(TestNoticeBar)
#include "tst_notice_bar.moc"
