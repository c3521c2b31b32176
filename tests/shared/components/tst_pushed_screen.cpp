/*
 * Drives PushedScreen pages over a real window. Each case starts with showWindow(), which fills
 * the two shared members: the window and the widget inside it that opens pages. A page is then
 * built from its opener, pushed, and left by a call, a click or a key. Pages are created with
 * plain new and not deleted by the cases, so a QPointer that turns null shows that a page was
 * freed.
 */
#include "shared/components/icon_button.h"
#include "shared/components/pushed_screen.h"
#include "support/test_main.h"

#include <QDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>

// Detail pages over a window: pushed over the whole window from inside it or from a dialog over
// it, gone (and freed) on every way back, and gone without a way back when what opened it goes.
class TestPushedScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> _window;
    // Owned by the window once it is in the layout; the QPointer turns null when the widget is
    // deleted, by a case or with the window.
    QPointer<QWidget> _screen;

    void showWindow()
    {
        _window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(_window.get());
        _screen = new QWidget;
        layout->addWidget(_screen);
        _window->resize(900, 700);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

private slots:
    // Runs after every case and data row. Deleting the window also deletes a page still open on
    // it, such as the last one in coversTheWindowAndFollowsIt().
    void cleanup() { _window.reset(); }

    void coversTheWindowAndFollowsIt()
    {
        showWindow();
        QDialog dialog(_window.get());
        // The cast gives both list entries the type QWidget *, which the braced list needs to
        // deduce its element type.
        for (QWidget *from : { _screen.data(), static_cast<QWidget *>(&dialog) }) {
            auto *page = new PushedScreen(from);
            page->push();
            QCOMPARE(page->parentWidget(), _window.get());
            QCOMPARE(page->geometry(), _window->rect());
            QVERIFY(page->isVisible());
            page->goBack();
        }
        auto *page = new PushedScreen(_screen);
        page->push();
        // Down from 900 x 700; the page is compared with no wait, so it has to follow during the
        // resize itself.
        _window->resize(640, 500);
        QCOMPARE(page->geometry(), QRect(0, 0, 640, 500));
    }

    void titleAndSubtitle()
    {
        showWindow();
        auto *page = new PushedScreen(_screen);
        page->push();
        page->setTitle(QStringLiteral("Asha Rao"));
        QCOMPARE(page->titleLabel()->text(), QStringLiteral("Asha Rao"));
        // isVisible() is true only if the ancestors are shown too, hence the push before the label
        // checks.
        QVERIFY(!page->subtitleLabel()->isVisible());
        page->setSubtitle(QStringLiteral("Lake View"));
        QVERIFY(page->subtitleLabel()->isVisible());
        page->setSubtitle(QString());
        QVERIFY(!page->subtitleLabel()->isVisible());
    }

    void waysBack_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("back button") << QStringLiteral("button");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("Alt+Left") << QStringLiteral("alt-left");
    }
    void waysBack()
    {
        QFETCH(QString, way);
        showWindow();
        QPointer<PushedScreen> page = new PushedScreen(_screen);
        page->setBody(new QWidget);
        page->push();
        QSignalSpy back(page.data(), &PushedScreen::wentBack);
        if (way == QLatin1String("button"))
            QTest::mouseClick(page->backButton(), Qt::LeftButton);
        else if (way == QLatin1String("escape"))
            QTest::keyClick(page.data(), Qt::Key_Escape);
        else
            QTest::keyClick(page.data(), Qt::Key_Left, Qt::AltModifier);
        // The signal is expected by the time the click or key call returns, while the page may be
        // freed on a later turn.
        QCOMPARE(back.size(), 1);
        QTRY_VERIFY(page.isNull());
        QVERIFY(_screen);
    }

    void aPlainLeftKeyStays()
    {
        showWindow();
        QPointer<PushedScreen> page = new PushedScreen(_screen);
        page->push();
        QTest::keyClick(page.data(), Qt::Key_Left);
        // Lets a close that was merely queued take effect before the page is checked.
        QCoreApplication::processEvents();
        QVERIFY(page && page->isVisible());
    }

    void goesWhenWhatOpenedItGoes()
    {
        showWindow();
        QPointer<PushedScreen> page = new PushedScreen(_screen);
        page->push();
        QSignalSpy back(page.data(), &PushedScreen::wentBack);
        // Clears the QPointer and takes the widget out of the window, so cleanup() does not delete
        // it twice.
        delete _screen;
        QTRY_VERIFY(page.isNull());
        // wentBack is kept for the user's ways back; losing the opener removes the page without
        // it.
        QCOMPARE(back.size(), 0);
    }
};

TOLVEX_TEST_MAIN(TestPushedScreen)
#include "tst_pushed_screen.moc"
