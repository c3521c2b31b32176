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

// How a refresh tells the cards it may keep.
enum class Keep {
    nothing, // every card is made again
    byCheck, // isCurrent compares the card's text with the name
    byKey, // cardKey gives the name
    inPlace, // cardKey, and renewCard sets a changed name on the card itself
};

} // namespace

Q_DECLARE_METATYPE(Keep)

namespace {

// A list screen in miniature: the items, a card per item, and a count of cards made.
struct Screen
{
    explicit Screen(int items, ListPager::Options paging = { .pageSize = 12, .step = 12 },
        Keep keep = Keep::nothing)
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
                .isCurrent = keep == Keep::byCheck
                    ? std::function<bool(QWidget *, int)>([this](QWidget *card, int index) {
                          return static_cast<QLabel *>(card)->text() == names.at(index);
                      })
                    : nullptr,
                .cardKey = keep == Keep::byKey || keep == Keep::inPlace
                    ? std::function<QVariant(int)>([this](int index) { return names.at(index); })
                    : nullptr,
                .renewCard = keep == Keep::inPlace
                    ? std::function<bool(QWidget *, int)>([this](QWidget *card, int index) {
                          ++renewed;
                          static_cast<QLabel *>(card)->setText(names.at(index));
                          return true;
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
    int renewed = 0;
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
        QTest::addColumn<Keep>("keep");
        QTest::addColumn<QList<int>>("renamed");
        QTest::addColumn<int>("kept"); // items left after the reload
        QTest::addColumn<int>("cards");
        QList<int> every;
        for (int i = 0; i < 24; ++i)
            every << i;
        const QList<std::pair<const char *, Keep>> ways
            = { { "check", Keep::byCheck }, { "key", Keep::byKey }, { "in place", Keep::inPlace } };
        for (const auto &[way, keep] : ways) {
            const auto row = [way](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", way, name);
            };
            row("nothing changed") << keep << QList<int> {} << 30 << 24;
            row("first and last of a row") << keep << QList<int> { 0, 2 } << 30 << 24;
            row("last card shown") << keep << QList<int> { 23 } << 30 << 24;
            row("list shrinks, one renamed") << keep << QList<int> { 5 } << 20 << 20;
            row("every card") << keep << every << 30 << 24;
        }
    }
    void refreshMakesOnlyTheChangedCardsAgain()
    {
        QFETCH(Keep, keep);
        QFETCH(QList<int>, renamed);
        QFETCH(int, kept);
        QFETCH(int, cards);
        Screen screen(30, { .pageSize = 12, .step = 12 }, keep);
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
        const bool inPlace = keep == Keep::inPlace;
        QCOMPARE(screen.made, made + (inPlace ? 0 : renamed.size()));
        QCOMPARE(screen.renewed, inPlace ? renamed.size() : 0);
        for (int i = 0; i < cards; ++i) {
            QWidget *card = screen.view->cardAt(i);
            QCOMPARE(screen.cardText(i), screen.names.at(i));
            QCOMPARE(card == before.at(i), inPlace || !renamed.contains(i));
            // A new card takes the old one's place at once, shown.
            QVERIFY(card->isVisible());
            QCOMPARE(card->geometry(), places.at(i));
        }
        // The replaced cards go on a later turn.
        if (!inPlace) {
            for (const int index : renamed)
                QTRY_VERIFY(!before.at(index));
        }
        QCOMPARE(screen.view->pager().displayCount(), 24);

        // A renewed card is kept by the next refresh while its item stays the same.
        const int madeNow = screen.made;
        const int renewedNow = screen.renewed;
        screen.view->refresh();
        QTRY_VERIFY(!screen.view->isRefreshing());
        QCOMPARE(screen.made, madeNow);
        QCOMPARE(screen.renewed, renewedNow);
    }

    // Back to the first page (a search or filter change): a list that can tell kept cards keeps
    // the leading ones that still show their item, or show it once renewed in place; from the
    // first that does neither, cards are made again, so no card of another item stays in sight.
    // The cards past the page are out of sight at once and deleted on later turns.
    void backToTheFirstPageKeepsTheCardsThatStillShowTheirItem_data()
    {
        QTest::addColumn<Keep>("keep");
        QTest::addColumn<QList<int>>("renamed");
        QTest::addColumn<int>("kept");
        QTest::newRow("no way to tell: all made again") << Keep::nothing << QList<int> {} << 0;
        QTest::newRow("check, first renamed") << Keep::byCheck << QList<int> { 0 } << 0;
        QTest::newRow("key, nothing renamed") << Keep::byKey << QList<int> {} << 12;
        QTest::newRow("key, two renamed") << Keep::byKey << QList<int> { 4, 11 } << 4;
        QTest::newRow("in place, two renamed") << Keep::inPlace << QList<int> { 1, 11 } << 12;
    }
    void backToTheFirstPageKeepsTheCardsThatStillShowTheirItem()
    {
        QFETCH(Keep, keep);
        QFETCH(QList<int>, renamed);
        QFETCH(int, kept);
        Screen screen(40, { .pageSize = 12, .step = 12 }, keep);
        QTRY_COMPARE(screen.view->cardCount(), 12);
        screen.view->pager().loadMore();
        QTRY_COMPARE(screen.view->cardCount(), 24);
        QCoreApplication::processEvents();
        QList<QPointer<QWidget>> before;
        QList<QPoint> places;
        for (int i = 0; i < 24; ++i) {
            before << screen.view->cardAt(i);
            places << screen.view->cardAt(i)->mapTo(screen.view->widget(), QPoint());
        }
        const int made = screen.made;

        for (const int index : renamed)
            screen.names[index] = QStringLiteral("Renamed %1").arg(index);
        screen.view->resetPaging();
        QVERIFY(screen.view->cardCount() >= kept);
        for (int i = 0; i < screen.view->cardCount(); ++i)
            QCOMPARE(screen.cardText(i), screen.names.at(i));
        // The rows that went give up their height at once: laid out in a list still as high as
        // two pages, the first page would stand lower for a moment.
        QCoreApplication::processEvents();
        for (int i = 0; i < kept; ++i) {
            QCOMPARE(screen.view->cardAt(i), before.at(i).data());
            QCOMPARE(screen.view->cardAt(i)->mapTo(screen.view->widget(), QPoint()), places.at(i));
        }
        for (int i = 12; i < 24; ++i)
            QVERIFY(!before.at(i) || before.at(i)->visibleRegion().isEmpty());

        QTRY_COMPARE(screen.view->cardCount(), 12);
        QCOMPARE(screen.made, made + 12 - kept);
        QCOMPARE(screen.renewed, keep == Keep::inPlace ? int(renamed.size()) : 0);
        QCOMPARE(
            screen.view->footer()->statusText(), QStringLiteral("Showing 12 of 40 properties"));
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(screen.cardText(i), screen.names.at(i));
            QVERIFY(screen.view->cardAt(i)->isVisible());
        }
        for (int i = kept; i < 24; ++i)
            QTRY_VERIFY(!before.at(i));
        // The next step makes the second page again.
        screen.view->pager().loadMore();
        QTRY_COMPARE(screen.view->cardCount(), 24);
        QCOMPARE(screen.cardText(23), QStringLiteral("Property 24"));
    }

    // A card past the first page that holds the focus gives it up when the page goes.
    void backToTheFirstPageTakesTheFocusFromACardThatGoes()
    {
        Screen screen(40, { .pageSize = 12, .step = 12 }, Keep::byKey);
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get()));
        QTRY_COMPARE(screen.view->cardCount(), 12);
        screen.view->pager().loadMore();
        QTRY_COMPARE(screen.view->cardCount(), 24);
        QCoreApplication::processEvents();
        const QPointer<QWidget> focused = screen.view->cardAt(20);
        focused->setFocusPolicy(Qt::StrongFocus);
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());
        screen.view->resetPaging();
        QVERIFY(!focused || !focused->hasFocus());
        QVERIFY(!focused || !focused->isVisible());
    }

    // A new theme: every shown card is made again, even with keys that did not change.
    void remakeAllMakesEveryShownCardAgain()
    {
        Screen screen(30, { .pageSize = 12, .step = 12 }, Keep::byKey);
        QTRY_COMPARE(screen.view->cardCount(), 12);
        const QPointer<QWidget> first = screen.view->cardAt(0);
        screen.view->remakeAll();
        QTRY_COMPARE(screen.view->cardCount(), 12);
        QCOMPARE(screen.made, 24);
        QVERIFY(screen.view->cardAt(0) != first.data());
        QCOMPARE(screen.cardText(11), QStringLiteral("Property 12"));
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
