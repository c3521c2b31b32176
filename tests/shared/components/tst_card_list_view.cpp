/*
 * Drives a CardListView in a shown window through paging, layout, mouse, keyboard, accessibility
 * and its empty, loading and error faces. Records go in through CardRows::setRows; the view asks
 * TestDelegate for heights, parts and painting, and whatever the user sets off comes back as
 * "row:part" text in its `runs`. Screen builds the whole arrangement for each test. The view lays
 * out and measures over several turns of the event loop, so tests call settle() or repaint()
 * before they read positions or painted states.
 */
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/card_list_model.h"
#include "shared/components/card_list_view.h"
#include "shared/components/empty_state.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/linear_progress_bar.h"
#include "shared/components/load_error_state.h"
#include "shared/theme/theme_controller.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <memory>

namespace {

// A record of the list: its card is `lines` lines high, and opens on a click when tappable.
struct Row
{
    QString id;
    QString name;
    int lines = 1;
    bool tappable = true;

    // Tells which record this is. A reload with the same keys in the same places counts as the
    // same records, however their other fields differ.
    QString key() const { return id; }
    // Compares every field; a record with the same key that is not equal is reported as changed.
    bool operator==(const Row &) const = default;
};

// The first text is the card's name for assistive technology and the model's display text, the
// second its description.
QStringList readOut(const Row &row)
{
    return { row.name, QStringLiteral("%1 lines").arg(row.lines) };
}

// Cards of a fixed look: an "edit" button and a "menu" at the top right; counts what the list
// asks of it.
class TestDelegate final : public CardDelegate
{
public:
    // Keeps a reference, so the rows must exist for as long as the list asks the delegate
    // anything.
    explicit TestDelegate(const CardRows<Row> &rows)
        : _rows(rows)
    { }

    // One line gives 120, two 140, three 160, four 180. Tests work out the heights they expect
    // from this too.
    static int heightOf(int lines) { return 100 + 20 * lines; }

    int heightFor(const QModelIndex &index, int) const override
    {
        // Counts calls, not cards: a card measured twice counts twice.
        ++measured;
        return heightOf(_rows.row(index.row()).lines);
    }
    QList<CardPart> parts(const QModelIndex &, const QSize &size) const override
    {
        // Placed from the right edge: on a card 400 wide, "edit" covers 300 to 336 and "menu" 344
        // to 380. The order here is also the order of the Tab stops and of the accessible
        // children. "edit" has no accessible name, so its tool tip is read out.
        return { { .name = QStringLiteral("edit"),
                     .rect = QRect(size.width() - 100, 20, 36, 36),
                     .toolTip = QStringLiteral("Edit it") },
            { .name = QStringLiteral("menu"),
                .rect = QRect(size.width() - 56, 20, 36, 36),
                .kind = CardPart::Kind::menu,
                .toolTip = QStringLiteral("More"),
                .accessibleName = QStringLiteral("More actions") } };
    }
    bool isTappable(const QModelIndex &index) const override
    {
        return _rows.row(index.row()).tappable;
    }
    void paintCard(
        QPainter &, const QRect &, const QModelIndex &index, const CardState &state) const override
    {
        ++painted;
        // Keeps the state each row was last painted with. A row not painted since keeps its old
        // entry, hence the repaint() before tests read it.
        states[index.row()] = state;
    }
    void activate(const QModelIndex &index, const QString &part, QWidget *, const QRect &) override
    {
        // The part is empty for the card itself, so card 4 gives "4:" and its button "4:edit".
        runs << QStringLiteral("%1:%2").arg(index.row()).arg(part);
    }

    mutable int measured = 0;
    mutable int painted = 0;
    mutable QHash<int, CardState> states;
    QStringList runs;

private:
    const CardRows<Row> &_rows;
};

// Keys count from 0 and names from 1: the first row is P0, "Property 1". Two calls give the same
// keys, so a test can edit a fresh list and pass it as a reload.
QList<Row> makeRows(int count, int lines = 1)
{
    QList<Row> rows;
    for (int i = 0; i < count; ++i)
        rows << Row { QStringLiteral("P%1").arg(i), QStringLiteral("Property %1").arg(i + 1), lines };
    return rows;
}

// A list screen in miniature: a button before the list, the list, a button after it.
struct Screen
{
    explicit Screen(int count, ListPager::Options paging = { .pageSize = 12, .step = 12 },
        int width = 1300, int height = 600)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        auto *column = new QVBoxLayout(window.get());
        before = new QPushButton(QStringLiteral("Before"), window.get());
        before->setObjectName(QStringLiteral("before"));
        // Filled before the view is made, so the view starts with its first page rather than with
        // a reload.
        rows = new CardRows<Row>(&readOut, window.get());
        rows->setRows(makeRows(count));
        delegate = new TestDelegate(*rows);
        delegate->setParent(window.get());
        // A pause of 200 is cut to 1 so that most tests need not wait; any other value, such as
        // the 80 of the paging test, is kept.
        paging.pauseMs = paging.pauseMs == 200 ? 1 : paging.pauseMs;
        // The limits are exclusive: 1201 gives three columns, 1200 and 701 two, 700 one. The
        // callbacks capture `this`, so a Screen must not be moved once built.
        view = new CardListView(
            { .paging = paging,
                .itemLabel = QStringLiteral("properties"),
                .onRetry = [this] { ++retries; },
                .columns = [](int w) { return w > 1200 ? 3
                                           : w > 700   ? 2
                                                       : 1; },
                .empty = { .title = QStringLiteral("No properties found"),
                    .actionLabel = QStringLiteral("Add Property"),
                    .onAction = [this] { ++emptyActions; } },
                .spacing = 16 },
            rows, delegate, window.get());
        // Made after the view because Qt's Tab order follows the order of creation; the keyboard
        // tests rely on before, list, after.
        after = new QPushButton(QStringLiteral("After"), window.get());
        after->setObjectName(QStringLiteral("after"));
        column->addWidget(before);
        column->addWidget(view);
        column->addWidget(after);
        window->show();
        // Without an active window the focus and keyboard tests have no focus widget to work with.
        window->activateWindow();
        settle();
    }

    // Until the view has laid out and measured what it waits to.
    void settle()
    {
        // One pass is not enough, since layout and measuring leave further work for later turns.
        // The fixed number keeps a test from hanging.
        for (int i = 0; i < 200; ++i)
            QCoreApplication::processEvents();
    }
    // In viewport coordinates, so the result moves when the list is scrolled.
    QRect cardRect(int row) const { return view->visualRect(rows->index(row, 0)); }
    QPoint partCenter(int row, const QString &part) const
    {
        return view->partRect(row, part).center();
    }
    void click(const QPoint &at)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    // The parent of all the objects below, which are deleted with it.
    std::unique_ptr<QWidget> window;
    QPushButton *before;
    QPushButton *after;
    CardRows<Row> *rows;
    TestDelegate *delegate;
    CardListView *view;
    int retries = 0;
    int emptyActions = 0;
};

} // namespace

class TestCardListView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }

    void pagesAsTheUserScrolls_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<QString>("firstFooter");
        QTest::addColumn<int>("afterStep");
        QTest::addColumn<QString>("stepFooter");
        QTest::newRow("none") << 0 << 0 << QString() << 0 << QString();
        // The label is put in as given, with no singular form.
        QTest::newRow("one") << 1 << 1 << "All 1 properties loaded" << 1 << "All 1 properties loaded";
        QTest::newRow("a page") << 12 << 12 << "All 12 properties loaded" << 12
                                << "All 12 properties loaded";
        // The step stops at the last record: 12 and 12 more would be 24, but 13 exist.
        QTest::newRow("a page and one") << 13 << 12 << "Showing 12 of 13 properties" << 13
                                        << "All 13 properties loaded";
        QTest::newRow("2000") << 2000 << 12 << "Showing 12 of 2000 properties" << 24
                              << "Showing 24 of 2000 properties";
    }
    void pagesAsTheUserScrolls()
    {
        QFETCH(int, total);
        QFETCH(int, firstPage);
        QFETCH(QString, firstFooter);
        QFETCH(int, afterStep);
        QFETCH(QString, stepFooter);
        // The low window makes the first page scroll: twelve cards in three columns are four rows
        // of 120 with three gaps of 16, 528 pixels before the footer. The pause of 80 leaves time
        // to see the loading state.
        Screen screen(total, { .pageSize = 12, .step = 12, .pauseMs = 80 }, 1300, 400);
        QCOMPARE(screen.view->cardCount(), firstPage);
        QCOMPARE(screen.view->footer()->statusText(), firstFooter);
        QCOMPARE(screen.view->footer()->isVisible(), total > 0);
        QCOMPARE(screen.view->showsEmptyState(), total == 0);

        // Within 250 pixels of the end, not before.
        QScrollBar *bar = screen.view->verticalScrollBar();
        // In a shorter list there is little or no room outside the last 250 pixels, so "not
        // before" cannot be tried.
        if (bar->maximum() > 300) {
            bar->setValue(bar->maximum() - 260);
            QVERIFY(!screen.view->pager().isLoadingMore());
        }
        bar->setValue(bar->maximum() - 240);
        // At 240 from the end a page is fetched, provided records are left.
        QCOMPARE(screen.view->pager().isLoadingMore(), afterStep > firstPage);
        if (afterStep > firstPage) {
            // The pause: the footer's spinner, the same cards.
            QVERIFY(screen.view->footer()->showsSpinner());
            QCOMPARE(screen.view->cardCount(), firstPage);
        }
        QTRY_COMPARE(screen.view->cardCount(), afterStep);
        QVERIFY(!screen.view->pager().isLoadingMore());
        QCOMPARE(screen.view->footer()->statusText(), stepFooter);
        screen.settle();
        if (afterStep > 0) {
            // The new cards stand under the old ones, the footer under them all.
            const QRect last = screen.cardRect(afterStep - 1);
            // When no step took place, both rows are the same card and the second condition
            // applies.
            QVERIFY(last.top() > screen.cardRect(firstPage - 1).top() || afterStep == firstPage);
            QVERIFY(screen.view->footer()->geometry().top() > last.bottom());
        }
    }

    // Scrolled to the end as the cards stood: cards laid out (or measured) since, which move the
    // end away, do not keep the next page back.
    void theEndAsShownBeforeTheLayoutSteps()
    {
        Screen screen(40, { .pageSize = 12, .step = 12, .pauseMs = 1 }, 1300, 400);
        // Set up before the first step, so that its signal cannot be missed.
        QSignalSpy stepped(&screen.view->pager(), &ListPager::changed);
        screen.view->pager().loadMore();
        QVERIFY(stepped.wait());
        // No settle() before or after this: it would lay out the new rows and move the end, and
        // the case under test would be gone.
        QCOMPARE(screen.view->cardCount(), 24);
        // The new rows are not laid out yet: the bar still ends where the first page did.
        QScrollBar *bar = screen.view->verticalScrollBar();
        bar->setValue(bar->maximum());
        // Scrolling made the view lay out the twelve new cards: four rows of 120 and 16, 544
        // pixels more. The position is now farther than 250 from the end, yet the step has begun.
        QVERIFY(bar->value() < bar->maximum() - 250);
        QVERIFY(screen.view->pager().isLoadingMore());
        QVERIFY(stepped.wait());
        QCOMPARE(screen.view->cardCount(), 36);
    }

    void loadMoreStepsWhileEverythingFits()
    {
        Screen screen(13, { .pageSize = 3, .step = 3, .pauseMs = 1 }, 1300, 900);
        // With three cards in one row there is nothing to scroll, so the button is the one way to
        // the next page.
        QCOMPARE(screen.view->verticalScrollBar()->maximum(), 0);
        AppButton *more = screen.view->footer()->loadMoreButton();
        QVERIFY(more->isVisible());
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_COMPARE(screen.view->cardCount(), 6);
        QCOMPARE(screen.view->footer()->statusText(), QStringLiteral("Showing 6 of 13 properties"));
    }

    void reloadKeepsThePageAndRepaintsOnlyWhatChanged()
    {
        Screen screen(30);
        // A second page first, so that a reload falling back to 12 cards would show.
        screen.view->pager().loadMore();
        QTRY_COMPARE(screen.view->cardCount(), 24);
        screen.settle();
        QScrollBar *bar = screen.view->verticalScrollBar();
        bar->setValue(200);
        // Read back rather than taken as 200, as the bar limits what it is given.
        const int scrolled = bar->value();

        QSignalSpy changed(screen.rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(screen.rows, &QAbstractItemModel::modelReset);
        QList<Row> rows = makeRows(30);
        rows[3].name = QStringLiteral("Lake View");
        // Row 3 changes only its text and row 20 its height, so both kinds of change go through
        // one reload.
        rows[20].lines = 3;
        screen.rows->setRows(rows);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(screen.view->cardCount(), 24);
        QCOMPARE(bar->value(), scrolled);
        QSet<int> changedRows;
        for (const QList<QVariant> &args : std::as_const(changed)) {
            // One signal can cover a range of rows. Spreading it out accepts any grouping, but a
            // range that takes in an unchanged row fails.
            for (int r = args.at(0).toModelIndex().row(); r <= args.at(1).toModelIndex().row(); ++r)
                changedRows << r;
        }
        QCOMPARE(changedRows, (QSet<int> { 3, 20 }));
        QCOMPARE(screen.rows->index(3, 0).data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("Lake View"));
        // The taller card is measured again, and makes its grid row taller.
        screen.settle();
        QCOMPARE(screen.cardRect(20).height(), TestDelegate::heightOf(3));
        // Row 20 ends the grid row of 18 to 20, so row 21 starts the next one, 160 and 16 further
        // down.
        QCOMPARE(screen.cardRect(21).top(), screen.cardRect(20).top() + TestDelegate::heightOf(3) + 16);

        // Fewer records than the page: those at the end go.
        QSignalSpy removed(screen.rows, &QAbstractItemModel::rowsRemoved);
        screen.rows->setRows(rows.mid(0, 20));
        QCOMPARE(reset.count(), 0);
        // Rows 20 to 23 go in one removal, not one by one.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(screen.view->cardCount(), 20);
        QCOMPARE(screen.view->footer()->statusText(), QStringLiteral("All 20 properties loaded"));

        // Other records in the places: all are new.
        std::reverse(rows.begin(), rows.end());
        screen.rows->setRows(rows);
        QCOMPARE(reset.count(), 1);
        // The page still reaches to 24: shrinking to 20 records did not lower it, so 30 records
        // fill it again.
        QCOMPARE(screen.view->cardCount(), 24);
        QCOMPARE(screen.rows->index(0, 0).data().toString(), QStringLiteral("Property 30"));

        // A search: back to the first page, at the top.
        screen.view->resetPaging();
        // Unlike setRows, this gives up the pages loaded so far and the scroll position.
        QCOMPARE(screen.view->cardCount(), 12);
        QCOMPARE(bar->value(), 0);
    }

    void aLongListIsMeasuredAndPaintedInParts()
    {
        // One page takes in all the records, so the amount of measuring depends on the layout and
        // not on paging.
        Screen screen(0, { .pageSize = 2000, .step = 12 });
        QList<Row> rows = makeRows(2000);
        for (int i = 0; i < rows.size(); i += 3)
            rows[i].lines = 2; // the first card of each grid row is the taller
        screen.rows->setRows(rows);
        QCOMPARE(screen.view->cardCount(), 2000);
        // The first layout measures the cards in sight and a screen about them.
        screen.view->viewport()->repaint();
        // The bound is loose on purpose; it tells a few screens of cards from the full 2000.
        QVERIFY2(screen.delegate->measured < 200, qPrintable(QString::number(screen.delegate->measured)));

        // Scrolled far while the rest wait: the cards there are measured for the scroll; what
        // is in sight stays in place while those above take their heights.
        QScrollBar *bar = screen.view->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const QPoint probe(20, 60);
        const int shown = screen.view->indexAt(probe).row();
        // Between cards indexAt gives row -1, so this also makes sure that the probe hit one.
        QVERIFY(shown > 0);
        const int shownTop = screen.cardRect(shown).top();
        // Some cards must still be waiting here, or the check that the view stays in place would
        // prove nothing.
        QVERIFY(screen.delegate->measured < 2000);
        QTRY_VERIFY(screen.delegate->measured >= 2000);
        screen.settle();
        // The cards above grew or shrank to their true heights meanwhile; the view has to shift
        // its scroll position by as much.
        QCOMPARE(screen.cardRect(shown).top(), shownTop);

        // Every grid row 140 high, 16 apart.
        const int expected = 666 * (TestDelegate::heightOf(2) + 16) + TestDelegate::heightOf(2);
        // 2000 cards are 666 full rows and one of two cards: 666 times 156, and 140 for the last
        // without a gap, make 104036. The 1 is added because QRect::bottom() is the last pixel
        // inside.
        QCOMPARE(screen.cardRect(1999).bottom() + 1 - screen.cardRect(0).top(), expected);

        // A repaint paints the cards in sight, not the list.
        screen.delegate->painted = 0;
        screen.view->viewport()->repaint();
        // An upper bound: the 2 allows for rows cut off at the top and bottom. A viewport 500 high
        // gives 4 and 2 rows of three, 18 cards.
        const int inSight = (screen.view->viewport()->height() / TestDelegate::heightOf(1) + 2) * 3;
        QVERIFY2(screen.delegate->painted > 0 && screen.delegate->painted <= inSight,
            qPrintable(QString::number(screen.delegate->painted)));
    }

    void cardsStandInAGridAsWideAsTheWindowAllows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The widths are the window's and lie on either side of the limits in Screen.
        QTest::newRow("1201: three") << 1201 << 3;
        QTest::newRow("1200: two") << 1200 << 2;
        QTest::newRow("700: one") << 700 << 1;
    }
    void cardsStandInAGridAsWideAsTheWindowAllows()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        Screen screen(13);
        QList<Row> rows = makeRows(13);
        rows[1].lines = 4; // the first grid row as high as its tallest card
        screen.rows->setRows(rows);
        screen.window->resize(width, 600);
        // The resize reaches the view through events, so the new column count is waited for.
        QTRY_COMPARE(screen.view->columnCount(), columns);
        screen.settle();
        const int contentWidth = screen.view->viewport()->width();
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            const QRect card = screen.cardRect(c);
            QCOMPARE(card.left(), x);
            // The gaps come off before the width is shared out: 1184 pixels in three columns leave
            // 1152, 384 for each card. The pixel of tolerance is for widths that do not divide
            // evenly.
            QVERIFY(qAbs(card.width() - (contentWidth - 16 * (columns - 1)) / columns) <= 1);
            x = card.right() + 1 + 16;
        }
        // The last step of x added a gap that no card follows. The cards must end exactly at the
        // edge, with no remainder left over.
        QCOMPARE(x - 16, contentWidth);
        // Each grid row as high as its tallest card, the others as high as it.
        const int firstRowHeight
            = columns > 1 ? TestDelegate::heightOf(4) : TestDelegate::heightOf(1);
        // With two or three columns the card of four lines shares this row and makes it 180 high;
        // with one column it stands below and this row stays 120.
        QCOMPARE(screen.cardRect(0).height(), firstRowHeight);
        QCOMPARE(screen.cardRect(columns - 1).top(), screen.cardRect(0).top());
        QCOMPARE(screen.cardRect(columns - 1).height(), firstRowHeight);
        QCOMPARE(screen.cardRect(columns).top(), screen.cardRect(0).top() + firstRowHeight + 16);
    }

    void clicksReachTheCardAndItsParts_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("tappable");
        QTest::addColumn<QString>("runs");
        QTest::newRow("the card") << "body" << true << "4:";
        QTest::newRow("a card that opens nothing") << "body" << false << "";
        QTest::newRow("its shadow") << "shadow" << true << "";
        QTest::newRow("its button") << "edit" << true << "4:edit";
        // The card opens nothing here, yet its parts still work.
        QTest::newRow("its menu") << "menu" << false << "4:menu";
        QTest::newRow("pressed, released elsewhere") << "away" << true << "";
    }
    void clicksReachTheCardAndItsParts()
    {
        QFETCH(QString, where);
        QFETCH(bool, tappable);
        QFETCH(QString, runs);
        Screen screen(12);
        QList<Row> rows = makeRows(12);
        rows[4].tappable = tappable;
        screen.rows->setRows(rows);
        screen.settle();
        const QRect card = screen.cardRect(4);
        QVERIFY(!card.isEmpty());
        if (where == QLatin1String("body")) {
            screen.click(card.center());
        } else if (where == QLatin1String("shadow")) {
            // The rectangle of a card includes its shadow, so a point just inside the bottom edge
            // is in the rectangle but off the surface.
            screen.click(QPoint(card.center().x(), card.bottom() - 1));
        } else if (where == QLatin1String("away")) {
            // Press and release fall on different cards, and neither may run.
            QTest::mousePress(screen.view->viewport(), Qt::LeftButton, {}, card.center());
            QTest::mouseMove(screen.view->viewport(), screen.cardRect(5).center());
            QTest::mouseRelease(screen.view->viewport(), Qt::LeftButton, {}, screen.cardRect(5).center());
        } else {
            // The remaining values of `where` are names of parts.
            screen.click(screen.partCenter(4, where));
        }
        // All runs are joined, so a click that set off both the card and its part would fail.
        QCOMPARE(screen.delegate->runs.join(QLatin1Char(',')), runs);
    }

    void thePointerAndTheFocusShowOnTheCards()
    {
        Screen screen(12);
        QTest::mouseMove(screen.view->viewport(), screen.partCenter(2, QStringLiteral("edit")));
        QCOMPARE(screen.view->hoveredRow(), 2);
        QCOMPARE(screen.view->hoveredPart(), QStringLiteral("edit"));
        QCOMPARE(screen.view->viewport()->cursor().shape(), Qt::PointingHandCursor);
        // Paints at once, so the delegate's states are those of this moment.
        screen.view->viewport()->repaint();
        QVERIFY(screen.delegate->states.value(2).hovered);
        QCOMPARE(screen.delegate->states.value(2).hoveredPart, QStringLiteral("edit"));
        QVERIFY(!screen.delegate->states.value(1).hovered);

        // Press and release are sent apart, to look at the state between them.
        QTest::mousePress(screen.view->viewport(), Qt::LeftButton, {},
            screen.partCenter(2, QStringLiteral("edit")));
        screen.view->viewport()->repaint();
        QCOMPARE(screen.delegate->states.value(2).pressedPart, QStringLiteral("edit"));
        // A click gives the focus without the keyboard's ring.
        QCOMPARE(screen.delegate->states.value(2).focusedPart, QStringLiteral("edit"));
        QVERIFY(!screen.delegate->states.value(2).focusRing);
        QTest::mouseRelease(screen.view->viewport(), Qt::LeftButton, {},
            screen.partCenter(2, QStringLiteral("edit")));
        screen.view->viewport()->repaint();
        QVERIFY(screen.delegate->states.value(2).pressedPart.isEmpty());

        // The pointer leaves: no card is hovered.
        QEvent leave(QEvent::Leave);
        // Sent by hand, as the simulated pointer has not left the viewport.
        QCoreApplication::sendEvent(screen.view->viewport(), &leave);
        QCOMPARE(screen.view->hoveredRow(), -1);
    }

    void theKeyboardVisitsTheCardsAndTheirParts()
    {
        Screen screen(5, { .pageSize = 5, .step = 5 });
        QList<Row> rows = makeRows(5);
        rows[1].tappable = false; // only its parts take the focus
        screen.rows->setRows(rows);
        screen.before->setFocus(Qt::OtherFocusReason);
        QStringList visited;
        // Four cards with three stops, one with two and the button after the list make 15 presses,
        // just enough. A stop too many would leave "after" out of the result.
        for (int i = 0; i < 15; ++i) {
            // Sent to whichever widget has the focus, as a real key would be.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            if (focus != screen.view) {
                visited << focus->objectName();
                break;
            }
            visited << QStringLiteral("%1:%2").arg(screen.view->currentIndex().row()).arg(
                screen.view->focusedPart());
        }
        QCOMPARE(visited.join(QLatin1Char(' ')),
            QStringLiteral("0: 0:edit 0:menu 1:edit 1:menu 2: 2:edit 2:menu 3: 3:edit 3:menu 4: "
                           "4:edit 4:menu after"));
        screen.view->viewport()->repaint();

        // Backtab comes back to the last card's last part.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), screen.view);
        QCOMPARE(screen.view->currentIndex().row(), 4);
        QCOMPARE(screen.view->focusedPart(), QStringLiteral("menu"));
        screen.view->viewport()->repaint();
        QVERIFY(screen.delegate->states.value(4).focusRing);
        QCOMPARE(screen.delegate->states.value(4).focusedPart, QStringLiteral("menu"));

        // Arrows move between cards, a grid row at a time up and down.
        QTest::keyClick(screen.view, Qt::Key_Up);
        // Three columns: up from card 4 is card 1. Tab passes over that card itself, since it
        // opens nothing, but the arrows can make it current.
        QCOMPARE(screen.view->currentIndex().row(), 1);
        QVERIFY(screen.view->focusedPart().isEmpty());
        QTest::keyClick(screen.view, Qt::Key_Right);
        QCOMPARE(screen.view->currentIndex().row(), 2);
        QTest::keyClick(screen.view, Qt::Key_End);
        QCOMPARE(screen.view->currentIndex().row(), 4);
        QTest::keyClick(screen.view, Qt::Key_Home);
        QCOMPARE(screen.view->currentIndex().row(), 0);

        // Enter runs what has the focus; the menu key opens the card's menu.
        QTest::keyClick(screen.view, Qt::Key_Return);
        QTest::keyClick(screen.view, Qt::Key_Tab);
        QTest::keyClick(screen.view, Qt::Key_Space);
        // The menu key goes to the card's menu although "edit" has the focus at this point.
        QTest::keyClick(screen.view, Qt::Key_Menu);
        QTest::keyClick(screen.view, Qt::Key_Right);
        QTest::keyClick(screen.view, Qt::Key_F10, Qt::ShiftModifier);
        // In order: Return on card 0, Space on its "edit", the menu key, then Shift+F10 after
        // moving to card 1.
        QCOMPARE(screen.delegate->runs.join(QLatin1Char(',')),
            QStringLiteral("0:,0:edit,0:menu,1:menu"));
    }

    void readsOutToAssistiveTechnology()
    {
        Screen screen(3);
        // Qt keeps accessible interfaces in its own cache, so the test does not delete them.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(screen.view);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        // A lower bound, since the list may have children besides its cards.
        QVERIFY(list->childCount() >= 3);
        QAccessibleInterface *card = list->child(1);
        QVERIFY(card);
        QCOMPARE(card->role(), QAccessible::ListItem);
        QCOMPARE(card->text(QAccessible::Name), QStringLiteral("Property 2"));
        QCOMPARE(card->text(QAccessible::Description), QStringLiteral("1 lines"));
        QCOMPARE(card->parent(), list);
        QCOMPARE(list->indexOfChild(card), 1);
        const QRect rect = screen.cardRect(1);
        // Accessible rectangles are in screen coordinates, those of the view in viewport
        // coordinates.
        QCOMPARE(card->rect(),
            QRect(screen.view->viewport()->mapToGlobal(rect.topLeft()), rect.size()));
        // Looks the card up by its centre; it must give the card and not one of its parts, which
        // sit at the top right.
        QCOMPARE(list->childAt(card->rect().center().x(), card->rect().center().y()), card);

        QCOMPARE(card->childCount(), 2);
        QAccessibleInterface *menu = card->child(1);
        QCOMPARE(menu->role(), QAccessible::ButtonMenu);
        QCOMPARE(menu->text(QAccessible::Name), QStringLiteral("More actions"));
        QCOMPARE(card->child(0)->text(QAccessible::Name), QStringLiteral("Edit it"));
        QCOMPARE(card->child(0)->role(), QAccessible::Button);

        // Its actions run the card's and its parts'.
        QAccessibleActionInterface *actions = card->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        card->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // One entry for each of the three actions, in the order they were run.
        QCOMPARE(screen.delegate->runs.join(QLatin1Char(',')), QStringLiteral("1:,1:menu,1:edit"));

        // The focused card is the list's focus child; a changed record reads out anew.
        screen.view->setFocus(Qt::OtherFocusReason);
        // The focus child follows the current index, so the list must have the focus and a current
        // card before the checks.
        screen.view->setCurrentIndex(screen.rows->index(2, 0));
        QVERIFY(card->state().focusable);
        QCOMPARE(list->focusChild(), list->child(2));
        QVERIFY(list->child(2)->state().focused);
        QList<Row> rows = makeRows(3);
        rows[1].name = QStringLiteral("Lake View");
        screen.rows->setRows(rows);
        // Asked of the list again, so the check does not depend on the earlier pointer still being
        // the card's interface.
        QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("Lake View"));
        // Rows that go take their interfaces with them.
        screen.rows->setRows(rows.mid(0, 1));
        QVERIFY(list->child(0)->isValid());
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("Property 1"));
        // Either nothing is at this place now, or a child that stands for a real object; a
        // leftover card would be neither.
        QVERIFY(!list->child(1) || list->child(1)->object());
    }

    void emptyLoadingAndFailedFaces()
    {
        Screen screen(0);
        QVERIFY(screen.view->showsEmptyState());
        QVERIFY(screen.view->emptyState()->isVisible());
        QVERIFY(!screen.view->footer()->isVisible());
        // An empty list takes no focus, so Tab passes it by; the focus policy comes back with the
        // cards further down.
        QCOMPARE(screen.view->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(screen.view->emptyState()->actionButton(), Qt::LeftButton);
        QCOMPARE(screen.emptyActions, 1);

        screen.view->setLoading(true);
        // While loading it is not known that there are no records, so the spinner replaces the
        // empty state.
        QVERIFY(!screen.view->emptyState()->isVisible());
        QVERIFY(screen.view->findChild<QWidget *>("cardListSpinner")->isVisible());

        screen.view->setLoading(false);
        screen.view->setLoadError(QStringLiteral("The disk is full."));
        // There are no records here either, and the error takes precedence over the empty state.
        QVERIFY(screen.view->showsLoadError());
        QVERIFY(!screen.view->emptyState()->isVisible());
        QVERIFY(screen.view->loadErrorState()->isVisible());
        QTest::mouseClick(screen.view->loadErrorState()->findChild<AppButton *>(), Qt::LeftButton);
        QCOMPARE(screen.retries, 1);

        // An empty optional takes the error away; the cards are expected only after this.
        screen.view->setLoadError(std::nullopt);
        screen.rows->setRows(makeRows(2));
        QVERIFY(screen.view->showsCards());
        QVERIFY(!screen.view->loadErrorState()->isVisible());
        QCOMPARE(screen.view->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(screen.view->cardCount(), 2);

        // A reload of shown cards: they stay, under the running line.
        screen.view->setReloading(true);
        // Unlike setLoading, this leaves the cards on show.
        QVERIFY(screen.view->reloadLine()->isVisible());
        QVERIFY(screen.view->showsCards());
        screen.view->setReloading(false);
        QVERIFY(!screen.view->reloadLine()->isVisible());
    }

    void aLeadingWidgetScrollsAboveTheCards()
    {
        Screen screen(30);
        auto *header = new QWidget;
        header->setFixedHeight(80);
        auto *search = new QPushButton(QStringLiteral("Search"), header);
        screen.view->setLeadingWidget(header);
        screen.view->setContentMargins(QMargins(24, 10, 24, 10));
        screen.settle();
        QCOMPARE(header->geometry().top(), 10);
        // The first card stands below the top margin of 10, the header of 80 and one gap of 16, at
        // 106.
        QCOMPARE(screen.cardRect(0).top(), 10 + 80 + 16);
        QCOMPARE(screen.cardRect(0).left(), 24);
        screen.view->verticalScrollBar()->setValue(50);
        screen.settle();
        // The header moves with the cards: 10 less 50 is -40, and the first card goes from 106 to
        // 56.
        QCOMPARE(header->geometry().top(), -40);
        QCOMPARE(screen.cardRect(0).top(), 10 + 80 + 16 - 50);
        // Tab: the header, then the cards.
        screen.before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(screen.before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), search);
        QTest::keyClick(search, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen.view);
        // Coming in from the header starts at the first card, even though the list is scrolled.
        QCOMPARE(screen.view->currentIndex().row(), 0);
        // And back: from the first card to the header, from the header out of the list.
        QTest::keyClick(screen.view, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), search);
        QTest::keyClick(search, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), screen.before);
    }
};

TOLVEX_TEST_MAIN(TestCardListView)
#include "tst_card_list_view.moc"
