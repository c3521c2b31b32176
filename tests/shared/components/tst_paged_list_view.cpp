#include "shared/components/app_button.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/paged_list_view.h"
#include "shared/theme/theme_controller.h"
#include "support/test_main.h"

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

namespace {

// A list screen in miniature: the items, a card per item, and a count of cards made.
struct Screen
{
    // With `keepCurrent` a refresh keeps the cards whose name did not change.
    explicit Screen(int items, ListPager::Options paging = { .pageSize = 12, .step = 12 },
        bool keepCurrent = false)
    {
        for (int i = 0; i < items; ++i)
            names << QStringLiteral("Property %1").arg(i + 1);
        window = std::make_unique<QWidget>();
        window->resize(1300, 500);
        auto *column = new QVBoxLayout(window.get());
        paging.pauseMs = 1;
        view = new PagedListView(
            { .paging = paging,
                .itemLabel = QStringLiteral("properties"),
                .count = [this] { return int(names.size()); },
                .makeCard =
                    [this](int index) {
                        ++made;
                        auto *card = new QLabel(names.at(index));
                        card->setMinimumHeight(120);
                        return card;
                    },
                .isCurrent = keepCurrent
                    ? std::function<bool(QWidget *, int)>([this](QWidget *card, int index) {
                          return static_cast<QLabel *>(card)->text() == names.at(index);
                      })
                    : nullptr,
                .columns = [](int width) { return width > 1200 ? 3
                                               : width > 700   ? 2
                                                               : 1; },
                .empty = { .title = QStringLiteral("No properties found"),
                    .actionLabel = QStringLiteral("Add Property"),
                    .onAction = [this] { ++emptyActions; } } },
            window.get());
        column->addWidget(view);
        window->show();
    }

    QString cardText(int index) const { return static_cast<QLabel *>(view->cardAt(index))->text(); }
    // As the user would, once the last step's cards are laid out.
    void scrollToEnd()
    {
        QCoreApplication::processEvents();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    }

    QStringList names;
    std::unique_ptr<QWidget> window;
    PagedListView *view;
    int made = 0;
    int emptyActions = 0;
};

} // namespace

class TestPagedListView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }

    void scrollingNearTheEndStepsAndMakesOnlyTheNewCards()
    {
        Screen screen(30);
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        QTRY_COMPARE(screen.view->cardCount(), 12);
        QCOMPARE(screen.made, 12);
        QCOMPARE(
            screen.view->footer()->statusText(), QStringLiteral("Showing 12 of 30 properties"));
        QWidget *first = screen.view->cardAt(0);

        screen.scrollToEnd();
        QVERIFY(screen.view->pager().isLoadingMore());
        QVERIFY(screen.view->footer()->showsSpinner());
        QTRY_COMPARE(screen.view->cardCount(), 24);
        QCOMPARE(screen.made, 24);
        QCOMPARE(screen.view->cardAt(0), first);
        QCOMPARE(screen.cardText(23), QStringLiteral("Property 24"));

        screen.scrollToEnd();
        QTRY_COMPARE(screen.view->cardCount(), 30);
        QCOMPARE(screen.made, 30);
        QCOMPARE(screen.view->footer()->statusText(), QStringLiteral("All 30 properties loaded"));
        screen.scrollToEnd();
        QVERIFY(!screen.view->pager().isLoadingMore());
    }

    void reloadKeepsThePageAndAFilterChangeStartsOver()
    {
        Screen screen(30);
        QTRY_COMPARE(screen.view->cardCount(), 12);
        screen.view->pager().loadMore();
        QTRY_COMPARE(screen.view->cardCount(), 24);

        // New data: the same number of cards, made again from the new list.
        screen.names[0] = QStringLiteral("Renamed");
        screen.view->refresh();
        QTRY_COMPARE(screen.view->cardCount(), 24);
        QCOMPARE(screen.cardText(0), QStringLiteral("Renamed"));

        // A reload that shrinks the list shows fewer cards but keeps the count for later.
        screen.names = screen.names.mid(0, 20);
        screen.view->refresh();
        QTRY_COMPARE(screen.view->cardCount(), 20);
        QCOMPARE(screen.view->pager().displayCount(), 24);

        screen.view->resetPaging();
        QTRY_COMPARE(screen.view->cardCount(), 12);
        QCOMPARE(screen.view->verticalScrollBar()->value(), 0);
    }

    void refreshMakesOnlyTheChangedCardsAgain_data()
    {
        QTest::addColumn<QList<int>>("renamed");
        QTest::addColumn<int>("kept"); // items left after the reload
        QTest::addColumn<int>("cards");
        QTest::newRow("nothing changed") << QList<int> {} << 30 << 24;
        QTest::newRow("first and last of a row") << QList<int> { 0, 2 } << 30 << 24;
        QTest::newRow("last card shown") << QList<int> { 23 } << 30 << 24;
        QTest::newRow("list shrinks, one renamed") << QList<int> { 5 } << 20 << 20;
        QTest::newRow("every card") << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
            14, 15, 16, 17, 18, 19, 20, 21, 22, 23 }
                                    << 30 << 24;
    }
    void refreshMakesOnlyTheChangedCardsAgain()
    {
        QFETCH(QList<int>, renamed);
        QFETCH(int, kept);
        QFETCH(int, cards);
        Screen screen(30, { .pageSize = 12, .step = 12 }, true);
        QTRY_COMPARE(screen.view->cardCount(), 12);
        screen.view->pager().loadMore();
        QTRY_COMPARE(screen.view->cardCount(), 24);
        QCoreApplication::processEvents();
        QList<QPointer<QWidget>> before;
        QList<QRect> places;
        for (int i = 0; i < 24; ++i) {
            before << screen.view->cardAt(i);
            places << screen.view->cardAt(i)->geometry();
        }
        const int made = screen.made;

        for (const int index : renamed)
            screen.names[index] = QStringLiteral("Renamed %1").arg(index);
        screen.names = screen.names.mid(0, kept);
        screen.view->refresh();
        QTRY_VERIFY(!screen.view->isRefreshing());
        QCOMPARE(screen.view->cardCount(), cards);
        QCOMPARE(screen.made, made + renamed.size());
        for (int i = 0; i < cards; ++i) {
            QWidget *card = screen.view->cardAt(i);
            QCOMPARE(screen.cardText(i), screen.names.at(i));
            QCOMPARE(card == before.at(i), !renamed.contains(i));
            // A new card takes the old one's place at once, shown.
            QVERIFY(card->isVisible());
            QCOMPARE(card->geometry(), places.at(i));
        }
        // The replaced cards go on a later turn.
        for (const int index : renamed)
            QTRY_VERIFY(!before.at(index));
        QCOMPARE(screen.view->pager().displayCount(), 24);
    }

    void emptyListShowsTheEmptyStateAndLoadingShowsTheSpinner()
    {
        Screen screen(0);
        QVERIFY(screen.view->showsEmptyState());
        QVERIFY(screen.view->emptyState()->isVisible());
        QVERIFY(!screen.view->footer()->isVisible());
        QTest::mouseClick(screen.view->emptyState()->actionButton(), Qt::LeftButton);
        QCOMPARE(screen.emptyActions, 1);

        screen.view->setLoading(true);
        QVERIFY(!screen.view->showsEmptyState());
        QVERIFY(!screen.view->emptyState()->isVisible());
        QVERIFY(screen.view->findChild<QWidget *>("pagedListSpinner")->isVisible());

        screen.names << QStringLiteral("Lake View");
        screen.view->setLoading(false);
        screen.view->refresh();
        QVERIFY(!screen.view->emptyState()->isVisible());
        QTRY_COMPARE(screen.view->cardCount(), 1);
        QVERIFY(screen.view->cardAt(0)->isVisible());
    }

    void columnsFollowTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1201: three") << 1201 << 3;
        QTest::newRow("1200: two") << 1200 << 2;
        QTest::newRow("700: one") << 700 << 1;
    }
    void columnsFollowTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        Screen screen(13);
        QTRY_COMPARE(screen.view->cardCount(), 12);
        QWidget *first = screen.view->cardAt(0);
        screen.window->resize(width, 500);
        QTRY_COMPARE(screen.view->columnCount(), columns);
        // The same cards, regrouped; columns share the width equally.
        QCOMPARE(screen.view->cardCount(), 12);
        QCOMPARE(screen.view->cardAt(0), first);
        // Cards 0 .. columns-1 share the first row; the next one starts the second.
        QWidget *rowStart = screen.view->cardAt(columns);
        QTRY_VERIFY(
            rowStart->mapTo(screen.view, QPoint()).y() > first->mapTo(screen.view, QPoint()).y());
        QWidget *lastOfRow = screen.view->cardAt(columns - 1);
        QCOMPARE(
            lastOfRow->mapTo(screen.view, QPoint()).y(), first->mapTo(screen.view, QPoint()).y());
        QCOMPARE(lastOfRow->width(), first->width());
    }
};

TOLVEX_TEST_MAIN(TestPagedListView)
#include "tst_paged_list_view.moc"
