#include "shared/components/app_button.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/paged_list_view.h"
#include "shared/theme/theme_controller.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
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
                        if (whileMaking)
                            whileMaking();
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
    std::function<void()> whileMaking; // runs as each card is made
    std::unique_ptr<QWidget> window;
    PagedListView *view;
    int made = 0;
    int renewed = 0;
    int emptyActions = 0;
};

// Cards that take a while to make: a turn's budget holds only a few of them.
void makeSlowly()
{
    QElapsedTimer spent;
    spent.start();
    while (spent.nsecsElapsed() < 2'000'000) { }
}

// The sizes each watched widget was given, and how often it moved.
class Geometries final : public QObject
{
public:
    void watch(QWidget *widget) { widget->installEventFilter(this); }
    QHash<QObject *, QList<QSize>> sizes;
    QHash<QObject *, int> moves;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            sizes[watched] << static_cast<QResizeEvent *>(event)->size();
        else if (event->type() == QEvent::Move)
            ++moves[watched];
        return false;
    }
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

    // A step lays out the rows it adds, once each at their width: the rows shown before keep
    // their places and sizes (laying them out again would repaint the whole window).
    void aStepLaysOutOnlyItsNewRows()
    {
        Screen screen(30);
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        QTRY_COMPARE(screen.view->cardCount(), 12);
        QCoreApplication::processEvents();
        Geometries seen;
        QList<QRect> before;
        for (int i = 0; i < 12; ++i) {
            QWidget *card = screen.view->cardAt(i);
            seen.watch(card);
            seen.watch(card->parentWidget());
            before << card->geometry();
        }
        screen.whileMaking = [&] {
            // The card being made is watched once the list has it.
            QTimer::singleShot(0, &seen, [&] {
                for (int i = 12; i < screen.view->cardCount(); ++i)
                    seen.watch(screen.view->cardAt(i));
            });
        };

        screen.scrollToEnd();
        QTRY_COMPARE(screen.view->cardCount(), 24);
        QCoreApplication::processEvents();
        for (int i = 0; i < 12; ++i) {
            QWidget *card = screen.view->cardAt(i);
            QVERIFY2(!seen.sizes.contains(card) && !seen.moves.contains(card),
                qPrintable(QStringLiteral("card %1").arg(i)));
            QVERIFY(!seen.sizes.contains(card->parentWidget()));
            QCOMPARE(card->geometry(), before.at(i));
        }
        // As wide as the card above it, from the first time it was laid out.
        for (int i = 12; i < 24; ++i) {
            QWidget *card = screen.view->cardAt(i);
            const int width = before.at(i - 12).width();
            QCOMPARE(card->width(), width);
            for (const QSize &size : seen.sizes.value(card))
                QCOMPARE(size.width(), width);
        }
    }

    // A refresh in the turn that made cards makes none beyond the turn's budget: a screen being
    // built refreshes its list right after making it.
    void aRefreshInTheSameTurnKeepsToTheTurnsBudget()
    {
        auto slow = std::make_shared<bool>(true);
        QStringList names;
        for (int i = 0; i < 12; ++i)
            names << QStringLiteral("Property %1").arg(i + 1);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *view
            = new PagedListView({ .paging = { .pageSize = 12, .step = 12 },
                                    .count = [&names] { return int(names.size()); },
                                    .makeCard =
                                        [&names, slow](int index) {
                                            if (*slow)
                                                makeSlowly();
                                            return new QLabel(names.at(index));
                                        },
                                    .cardKey = [&names](int index) { return names.at(index); } },
                &window);
        column->addWidget(view);
        const int first = view->cardCount();
        QVERIFY(first >= 1 && first < 12);
        view->refresh();
        QCOMPARE(view->cardCount(), first);
        *slow = false;
        window.show();
        QTRY_COMPARE(view->cardCount(), 12);
    }

    // A list stepped while hidden (another page in front) is laid out in full once shown again.
    void aListSteppedWhileHiddenIsLaidOutWhenShown()
    {
        Screen screen(30);
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        QTRY_COMPARE(screen.view->cardCount(), 12);
        QCoreApplication::processEvents();
        const int maximum = screen.view->verticalScrollBar()->maximum();
        screen.view->hide();
        screen.view->pager().loadMore();
        QTRY_COMPARE(screen.view->cardCount(), 24);
        screen.view->show();
        QTRY_VERIFY(screen.view->verticalScrollBar()->maximum() > maximum);
        QWidget *last = screen.view->cardAt(23);
        QTRY_VERIFY(last->height() >= 120);
        const QPoint bottom = last->mapTo(screen.view->widget(), QPoint(0, last->height()));
        QVERIFY(bottom.y() <= screen.view->widget()->height());
        QVERIFY(bottom.y() > screen.view->cardAt(11)->mapTo(screen.view->widget(), QPoint()).y());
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
