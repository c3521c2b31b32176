/*
 * Compares, pixel by pixel, a CardButton painted from its snapshot with an AppButton of the same
 * content on the same card, over variants, states and both themes. The second test covers
 * plainFillUnder, which gives the card's colour under a rectangle when that area is plain, and
 * nothing when it is not. Bench builds the card and both buttons; its at() grabs the card, so what
 * lies under a button is compared too. The theme controller is one for the process, so cleanup()
 * returns it to light after each row.
 */
#include "support/test_main.h"

#include "core/theme/app_fonts.h"
#include "shared/components/app_card.h"
#include "shared/components/card_button.h"
#include "shared/theme/theme_controller.h"

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A card with a button drawn from its snapshot and the same button as any AppButton draws it,
// side by side.
struct Bench
{
    // Owns the card and, through the layouts, the buttons; the pointers below are valid as long as
    // it is.
    QWidget window;
    AppCard *card = nullptr;
    AppButton *snapshot = nullptr;
    AppButton *drawn = nullptr;

    Bench(AppButton::Variant variant, const QString &text, const QString &icon)
    {
        auto *column = new QVBoxLayout(&window);
        // The empty onTap makes the card react to presses, which the ripple test needs.
        card = new AppCard({ .padding = { 20, 20, 20, 20 }, .onTap = [] {} });
        column->addWidget(card);
        auto *row = new QHBoxLayout;
        row->setSpacing(24);
        snapshot = new CardButton(variant, text, icon);
        drawn = new AppButton(variant, text, icon);
        // Size and name are set alike on both, so a difference in the pictures can come only from
        // the way they are drawn.
        for (AppButton *button : { snapshot, drawn }) {
            button->setCompact(true);
            button->setObjectName(u"cardButton"_s);
            row->addWidget(button);
        }
        // Takes up the spare width, so the buttons are not stretched.
        row->addStretch(1);
        card->contentLayout()->addLayout(row);
        window.resize(520, 160);
        window.show();
    }

    // What the card shows where each button stands.
    QImage at(const AppButton *button) const
    {
        // Lets pending layout, hover and focus events take effect before the picture is taken.
        QCoreApplication::processEvents();
        // geometry() is relative to the button's parent, so this holds while the buttons are
        // direct children of the card.
        return card->grab(button->geometry()).toImage();
    }
};

} // namespace

class TestCardButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppFonts::load()); }
    void cleanup() { ThemeController::instance().setDarkMode(false); }

    // Drawn twice from the snapshot (made, then kept) and once as the style draws it.
    void looksAsTheStyleDrawsIt_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("dark");
        const int outlined = int(AppButton::Variant::outlined);
        const int destructive = int(AppButton::Variant::destructive);
        const int filled = int(AppButton::Variant::filled);
        const int text = int(AppButton::Variant::text);
        // Eight rows for each theme: five states of the outlined button and one each of the other
        // three looks.
        for (const bool dark : { false, true }) {
            const QString theme = dark ? u", dark"_s : u", light"_s;
            for (const QString &state :
                { u"at rest"_s, u"hovered"_s, u"pressed"_s, u"focused"_s, u"disabled"_s }) {
                QTest::addRow("outlined with icon, %s%s", qPrintable(state), qPrintable(theme))
                    << outlined << u"View / Print"_s << u"visibility"_s << state << dark;
            }
            QTest::addRow("destructive%s", qPrintable(theme))
                << destructive << u"Terminate Lease"_s << u"cancel"_s << u"hovered"_s << dark;
            QTest::addRow("filled%s", qPrintable(theme))
                << filled << u"Record Payment"_s << u"payment"_s << u"pressed"_s << dark;
            QTest::addRow("icon only%s", qPrintable(theme))
                << text << QString() << u"print"_s << u"hovered"_s << dark;
        }
    }

    void looksAsTheStyleDrawsIt()
    {
        QFETCH(int, variant);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QFETCH(QString, state);
        QFETCH(bool, dark);
        // Comes before the change of theme: with a running transition the two grabs could catch
        // different colours.
        ThemeController::instance().setTransitionMs(0);
        ThemeController::instance().setDarkMode(dark);
        Bench bench(AppButton::Variant(variant), text, icon);
        // A window that is not active does not give its buttons the focus the "focused" rows look
        // at.
        bench.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&bench.window));
        for (int round = 0; round < 2; ++round) {
            QImage expected;
            // The plain button goes first, as its picture is what the snapshot is held against.
            for (AppButton *button : { bench.drawn, bench.snapshot }) {
                if (state == u"hovered")
                    QTest::mouseMove(button, button->rect().center());
                else if (state == u"pressed")
                    button->setDown(true);
                else if (state == u"focused")
                    button->setFocus(Qt::TabFocusReason);
                else if (state == u"disabled")
                    button->setEnabled(false);
                if (button == bench.drawn)
                    expected = bench.at(button);
                else
                    QCOMPARE(bench.at(button), expected);
                // Only the pressed state is undone by hand. Hover and focus pass on to the next
                // button, and a disabled one may stay so, since each row builds its own Bench.
                button->setDown(false);
            }
        }
    }

    void plainFillOnlyAwayFromEdgesAndRipples()
    {
        Bench bench(AppButton::Variant::outlined, u"View / Print"_s, u"visibility"_s);
        QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
        const AppCard &card = *bench.card;
        const QRect surface = card.surfaceRect();
        const QColor fill = ThemeController::current().card.fill;
        QCOMPARE(card.plainFillUnder(bench.snapshot->geometry()), std::optional<QColor>(fill));
        // A square of 20 pixels in the surface's corner takes in the edge and its rounding.
        QCOMPARE(card.plainFillUnder(QRect(surface.topLeft(), QSize(20, 20))), std::nullopt);
        // Kept 20 pixels clear of the left, top and bottom but reaching the right side: touching
        // one edge is enough.
        QCOMPARE(card.plainFillUnder(surface.adjusted(20, 20, 0, -20)), std::nullopt);
        // A press on the card starts its ripple, which shows under the buttons until released.
        const QPoint onCard(surface.right() - 30, surface.center().y());
        QTest::mousePress(bench.card, Qt::LeftButton, {}, onCard);
        QCOMPARE(card.plainFillUnder(bench.snapshot->geometry()), std::nullopt);
        QTest::mouseRelease(bench.card, Qt::LeftButton, {}, onCard);
        // Tried repeatedly, since the ripple may take a while to fade after the release.
        QTRY_COMPARE(card.plainFillUnder(bench.snapshot->geometry()), std::optional<QColor>(fill));
    }
};

TOLVEX_TEST_MAIN(TestCardButton)
#include "tst_card_button.moc"
