#include "shared/components/page_stack.h"
#include "support/test_main.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

// Detail pages over a route's screen: found from inside a page or from a dialog over the
// window, popped pages freed, the root never popped.
class TestPageStack : public QObject
{
    Q_OBJECT

private slots:
    void pushPopAndFindFromADialog()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *root = new QWidget;
        auto *stack = new PageStack(root);
        layout->addWidget(stack);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(PageStack::of(root), stack);
        QVERIFY(!PageStack::pop(root));
        QCOMPARE(stack->depth(), 1);

        QPointer<QWidget> first = new QWidget;
        QVERIFY(PageStack::push(root, first));
        QCOMPARE(stack->top(), first.data());
        // A dialog over the window is not inside the stack, yet pushes on the shown one.
        QDialog dialog(&window);
        QPointer<QWidget> second = new QWidget;
        QVERIFY(PageStack::push(&dialog, second));
        QCOMPARE(stack->depth(), 3);

        QVERIFY(PageStack::pop(second));
        QCOMPARE(stack->top(), first.data());
        QTRY_VERIFY(second.isNull());
        stack->popToRoot();
        QCOMPARE(stack->top(), root);
        QTRY_VERIFY(first.isNull());
        QVERIFY(!stack->popPage());
    }

    void withoutAStackThePageIsFreed()
    {
        QWidget lone;
        QPointer<QWidget> page = new QWidget;
        QVERIFY(!PageStack::push(&lone, page));
        QVERIFY(page.isNull());
    }
};

TOLVEX_TEST_MAIN(TestPageStack)
#include "tst_page_stack.moc"
