/*
 * Checks three dialogs: the yes-or-no question, the responsive frame for forms and details, and
 * the date picker. For the question and the picker, show() returns a task; the test finds the
 * dialog under its window, answers it by click or key, and runs the task to read the answer. The
 * responsive dialog is built directly and measured after events have been processed, so that its
 * layout is settled. The theme controller is shared, so a test that turns dark mode on turns it
 * off again before it ends.
 */
#include "support/run_sync.h"
#include "support/test_main.h"

#include "core/theme/app_theme.h"
#include "shared/components/app_button.h"
#include "shared/components/flow_layout.h"
#include "shared/dialogs/confirm_dialog.h"
#include "shared/dialogs/date_picker_dialog.h"
#include "shared/dialogs/responsive_dialog.h"
#include "shared/theme/theme_controller.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Opens nothing itself: it finds the dialog that show() has just put under the window, or gives
// null when there is none.
ConfirmDialog *openConfirm(QWidget &window)
{
    return window.findChild<ConfirmDialog *>();
}
} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // With no transition a colour can be compared right after the theme is switched, as the colour
    // test does.
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }

    void confirmAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm button") << "confirm" << true;
        QTest::newRow("cancel button") << "cancel" << false;
        QTest::newRow("click outside") << "outside" << false;
        QTest::newRow("escape") << "escape" << false;
        // Nobody answers in this row. The task must still end, with false, and not wait for a
        // dialog that is gone.
        QTest::newRow("window closed under it") << "destroyed" << false;
    }
    void confirmAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        // Held by a pointer so that one row can destroy it, and the open dialog with it, while the
        // task is still waiting.
        auto window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // No label is given for the other button, so the "Cancel" checked below is the default.
        auto task = ConfirmDialog::show(window.get(),
            { .title = QStringLiteral("Delete Property"),
                .message = QStringLiteral("Are you sure?"),
                .confirmLabel = QStringLiteral("Delete"),
                .isDestructive = true });
        ConfirmDialog *dialog = openConfirm(*window);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Delete"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        // The corner point (5, 5) is on the dialog but outside its panel. In the last branch the
        // window goes and takes the dialog along, so the dialog pointer must not be used after
        // this.
        if (how == "confirm")
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        else if (how == "cancel")
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (how == "outside")
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        else if (how == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            window.reset();
        // Only the confirm button gives true; the four other ways out all count as a no.
        QCOMPARE(runSync(std::move(task), 2000), answer);
    }

    void confirmDefaultsAndColours()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto task = ConfirmDialog::show(&window,
            { .title = QStringLiteral("Mark as paid"),
                .message = QStringLiteral("Record the payment?") });
        ConfirmDialog *dialog = openConfirm(window);
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Confirm"));
        // The destructive flag was left out as well, so its default must be false.
        QVERIFY(!dialog->isDestructive());
        // The brand's accent, the same in both themes.
        const QColor accent = AppTheme::lightTheme().roles.brandAccent;
        // The expected colour is taken from the light theme once and compared again in dark mode,
        // which shows that the accent does not follow the theme.
        QCOMPARE(dialog->confirmColor(), accent);
        ThemeController::instance().setDarkMode(true);
        QCOMPARE(dialog->confirmColor(), accent);
        // Needed beyond this test too: the error colour compared at its end is the light theme's.
        ThemeController::instance().setDarkMode(false);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCOMPARE(runSync(std::move(task), 2000), false);

        // Built but not opened: the colour depends on the options and the theme, not on the dialog
        // being visible.
        ConfirmDialog destructive(&window,
            { .title = QStringLiteral("Delete"),
                .message = QStringLiteral("Sure?"),
                .isDestructive = true });
        QCOMPARE(destructive.confirmColor(), AppTheme::lightTheme().scheme.error);
    }

    void responsiveBreakpoint_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("heightShare");
        // The two rows sit on either side of the breakpoint: 599 is still compact, 600 is not. A
        // height share of 0.78 or 0.85 goes with each.
        QTest::newRow("599 compact") << 599 << true << 0.78;
        QTest::newRow("600 wide") << 600 << false << 0.85;
    }
    void responsiveBreakpoint()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        QFETCH(double, heightShare);
        QWidget window;
        // A height of 1000 makes the shares easy to read: the body may take 780 pixels when
        // compact and 850 when wide.
        window.resize(width, 1000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *tall = new QLabel(QStringLiteral("body"));
        // Taller than either limit, so the body has to be held back by the limit and not by its
        // own content.
        tall->setMinimumHeight(3000);
        ResponsiveDialog dialog(&window,
            { .title = QStringLiteral("Add Unit"),
                .content = tall,
                .actions = { AppButton::textButton(QStringLiteral("Cancel")),
                    AppButton::filled(QStringLiteral("Save")) },
                .maxWidth = 620 });
        dialog.open();
        // Lets the pending layout work run; before that the sizes read below could be those from
        // before opening.
        QCoreApplication::processEvents();
        QCOMPARE(dialog.isCompact(), compact);
        QCOMPARE(dialog.bodyMaxHeight(), int(1000 * heightShare));
        QVERIFY(dialog.scrollArea()->height() <= dialog.bodyMaxHeight());
        QVERIFY(dialog.scrollArea()->height() > 0);
        // Margin and padding come off on both sides. At 599 that leaves 599 - 24 - 32 = 543 for
        // the body, at 600 it leaves 600 - 80 - 48 = 472, so the body gets narrower as the window
        // passes the breakpoint. Both are under the maximum of 620.
        QCOMPARE(dialog.windowMargin(), compact ? 12 : 40);
        QCOMPARE(dialog.bodyPadding(), compact ? 16 : 24);
        // The body takes the width the window leaves, up to maxWidth.
        QCOMPARE(dialog.bodyWidth(),
            std::min(620, width - 2 * dialog.windowMargin() - 2 * dialog.bodyPadding()));
        // The panel as a whole must keep the margin on both sides, not only the body inside it.
        QVERIFY(dialog.panel()->geometry().left() >= dialog.windowMargin());
        QVERIFY(dialog.panel()->geometry().right() <= width - dialog.windowMargin());
    }

    void responsiveBodyIsMaxWidthOnWideWindows()
    {
        QWidget window;
        window.resize(1400, 900);
        window.show();
        ResponsiveDialog dialog(&window,
            { .title = QStringLiteral("Agreement"),
                .content = new QLabel(QStringLiteral("x")),
                .maxWidth = 720 });
        dialog.open();
        QCoreApplication::processEvents();
        // The window would leave 1400 - 80 - 48 = 1272 pixels, so here it is the maximum of 720
        // that decides.
        QCOMPARE(dialog.bodyWidth(), 720);
        QVERIFY(!dialog.isCompact());
    }

    void responsiveActions()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        // Without actions no row is built. This is already settled in the constructor, as the
        // dialog is not opened.
        ResponsiveDialog none(&window,
            { .title = QStringLiteral("Detail"), .content = new QLabel(QStringLiteral("x")) });
        QVERIFY(!none.hasActionRow());

        auto *only = AppButton::filled(QStringLiteral("Close"));
        ResponsiveDialog one(&window,
            { .title = QStringLiteral("Detail"),
                .content = new QLabel(QStringLiteral("x")),
                .actions = { only } });
        QVERIFY(one.hasActionRow());
        // One action gets a plain row, while the three further down get a layout that can wrap.
        QVERIFY(qobject_cast<QHBoxLayout *>(one.actionRow()->layout()));
        // The button was made without a parent, so this shows that the row has taken it over.
        QCOMPARE(only->parentWidget(), one.actionRow());

        ResponsiveDialog many(&window,
            { .title = QStringLiteral("Form"),
                .content = new QLabel(QStringLiteral("x")),
                .actions = { AppButton::textButton(QStringLiteral("Cancel")),
                    AppButton::outlined(QStringLiteral("Save Draft")),
                    AppButton::filled(QStringLiteral("Save")) } });
        QVERIFY(dynamic_cast<FlowLayout *>(many.actionRow()->layout()));
        // Unlike the two dialogs before it, this one is opened, because its buttons have no real
        // positions until the layout has run.
        many.open();
        QCoreApplication::processEvents();
        // The main action ends the run at the right.
        const QRect row = many.actionRow()->contentsRect();
        // Index 2 is the third action, "Save", which was passed last.
        const QWidget *last = many.actionRow()->layout()->itemAt(2)->widget();
        // A difference of one pixel is allowed for rounding in the layout.
        QVERIFY(qAbs(last->geometry().right() - row.right()) <= 1);
    }

    // The layer repaints only where its panel's shadow was and is: the window shows what a
    // fresh paint of it would, after the panel grew and moved, and after a change inside the
    // panel that kept its place.
    void theLayerIsNeverLeftStale()
    {
        QWidget window;
        window.resize(900, 700);
        auto *backdrop = new QVBoxLayout(&window);
        // Six stripes in different hues, 0 to 250 in steps of 50, give the page a pattern, so that
        // a part not repainted stands out in the comparison.
        for (int i = 0; i < 6; ++i) {
            auto *stripe = new QLabel(QStringLiteral("Row %1 of the page under the dialog").arg(i));
            // Without this a label does not fill its background, and the colour set below would
            // not be seen.
            stripe->setAutoFillBackground(true);
            QPalette palette = stripe->palette();
            palette.setColor(QPalette::Window, QColor::fromHsv(i * 50, 160, 230));
            stripe->setPalette(palette);
            backdrop->addWidget(stripe);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *line = new QLabel(QStringLiteral("First line"));
        column->addWidget(line);
        ResponsiveDialog dialog(&window,
            { .title = QStringLiteral("Record Payment"),
                .content = content,
                .actions = { AppButton::filled(QStringLiteral("Save")) } });
        dialog.open();
        // Compares what is on screen with a full new rendering of the window. Both are brought to
        // one pixel format first, since images in different formats do not count as equal.
        const auto shown = [&window] {
            QImage onScreen = window.screen()->grabWindow(window.winId()).toImage();
            QImage fresh = window.grab().toImage();
            return onScreen.convertToFormat(QImage::Format_RGB32)
                == fresh.convertToFormat(QImage::Format_RGB32);
        };
        // The screen may lag behind the widgets, so each comparison is repeated until it holds or
        // the time runs out.
        QTRY_VERIFY(shown());
        const QRect before = dialog.panel()->geometry();

        auto *more = new QLabel(QStringLiteral("More"));
        more->setMinimumHeight(220);
        column->addWidget(more);
        // Waits for the panel to change first; otherwise the next comparison could pass on the old
        // picture before the new label has had any effect.
        QTRY_VERIFY(dialog.panel()->geometry() != before);
        QTRY_VERIFY(shown());

        // The text changes inside a line that is already there, so this covers a repaint within
        // the panel after the one that moved it.
        line->setText(QStringLiteral("First line, changed"));
        QCoreApplication::processEvents();
        QTRY_VERIFY(shown());
        // Switching the theme changes colours across the window, and each direction is checked on
        // its own.
        ThemeController::instance().setDarkMode(true);
        QTRY_VERIFY(shown());
        ThemeController::instance().setDarkMode(false);
        QTRY_VERIFY(shown());
    }

    void datePickerAnswers()
    {
        QWidget window;
        window.resize(800, 700);
        window.show();
        auto picked = DatePickerDialog::show(&window,
            { .initialDate = QDate(2025, 3, 14),
                .firstDate = QDate(2000, 1, 1),
                .lastDate = QDate(2100, 1, 1) });
        auto *dialog = window.findChild<DatePickerDialog *>();
        QVERIFY(dialog);
        // The picker starts on the initial date, so pressing OK without a choice would return the
        // 14th.
        QCOMPARE(dialog->selectedDate(), QDate(2025, 3, 14));
        dialog->calendar()->setSelectedDate(QDate(2025, 3, 20));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QCOMPARE(runSync(std::move(picked), 2000), std::optional<QDate>(QDate(2025, 3, 20)));

        // A closed dialog is deleted later, through a posted event. Running those events now makes
        // sure that the next search finds the second picker and not the first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window.findChild<DatePickerDialog *>());
        auto cancelled = DatePickerDialog::show(&window,
            { .initialDate = QDate(2025, 3, 14),
                .firstDate = QDate(2000, 1, 1),
                .lastDate = QDate(2100, 1, 1) });
        dialog = window.findChild<DatePickerDialog *>();
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // Cancelling gives no date at all, even though the initial date was selected in the
        // picker.
        QCOMPARE(runSync(std::move(cancelled), 2000), std::optional<QDate>());
    }

    // A date of birth decades back: the year typed (on the days or in its box), then one key or
    // one click per step.
    void datePickerTakesATypedYearThenOneKeyOrClick_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("keyboard") << false;
        QTest::newRow("mouse") << true;
    }
    void datePickerTakesATypedYearThenOneKeyOrClick()
    {
        QFETCH(bool, byMouse);
        QWidget window;
        window.resize(800, 700);
        window.show();
        // Key presses and focus checks need an active window, which being visible does not ensure.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto picked = DatePickerDialog::show(&window,
            { .initialDate = QDate(2001, 1, 1),
                .firstDate = QDate(1920, 1, 1),
                .lastDate = QDate(2026, 12, 15) });
        auto *dialog = window.findChild<DatePickerDialog *>();
        QVERIFY(dialog);
        auto *days = dialog->findChild<QTableView *>(QStringLiteral("datePickerDays"));
        // The days must have the focus from the start, as the keyboard case begins typing there
        // without a click.
        QTRY_VERIFY(days->hasFocus());
        QCOMPARE(dialog->yearBox()->value(), 2001);

        if (byMouse) {
            QTest::mouseClick(dialog->yearBox(), Qt::LeftButton);
            // Selects the 2001 in the box so that the typed digits replace it and are not added to
            // it.
            dialog->yearBox()->selectAll();
            QTest::keyClicks(dialog->yearBox(), QStringLiteral("1990"));
            // The page turns while typing; no Return or change of focus is needed.
            QCOMPARE(dialog->calendar()->yearShown(), 1990);
            // The box counts from 0 and the calendar from 1, so index 3 is April, month 4.
            dialog->monthBox()->setCurrentIndex(3);
            QCOMPARE(dialog->calendar()->monthShown(), 4);
            // One click on a day picks it, with the typed year.
            QModelIndex fifteenth;
            // The cell is looked up by its text, because its row and column depend on the weekday
            // the month starts on. The outer loop stops after the row with a match.
            for (int row = 0; row < days->model()->rowCount() && !fifteenth.isValid(); ++row)
                for (int col = 0; col < days->model()->columnCount(); ++col) {
                    const QModelIndex index = days->model()->index(row, col);
                    if (index.data().toString() == QLatin1String("15"))
                        fifteenth = index;
                }
            QVERIFY(fifteenth.isValid());
            QTest::mouseClick(
                days->viewport(), Qt::LeftButton, {}, days->visualRect(fifteenth).center());
            // The click only selects; the picker stays open until OK is pressed.
            QCOMPARE(dialog->selectedDate(), QDate(1990, 4, 15));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            QCOMPARE(runSync(std::move(picked), 2000), std::optional<QDate>(QDate(1990, 4, 15)));
            // The picker has been answered and its task used up, so the keyboard steps below must
            // not run in this case.
            return;
        }
        // A digit on the days moves to the year, which applies as soon as it is one.
        QTest::keyClick(days, Qt::Key_1);
        QVERIFY(dialog->yearBox()->hasFocus());
        // The first digit went to the year box along with the focus, so "1" and then "990" make
        // 1990.
        QTest::keyClicks(dialog->yearBox(), QStringLiteral("990"));
        QCOMPARE(dialog->calendar()->yearShown(), 1990);
        QCOMPARE(dialog->selectedDate(), QDate(1990, 1, 1));
        // Return leaves the year for the days without closing the picker.
        QTest::keyClick(dialog->yearBox(), Qt::Key_Return);
        // Return could also be taken as OK by a dialog; here it must only end the entry of the
        // year.
        QVERIFY(dialog->isVisible());
        QTRY_VERIFY(days->hasFocus());
        // Two steps to the right lead from 1 January to 3 January.
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Right);
        QCOMPARE(dialog->selectedDate(), QDate(1990, 1, 3));
        // With the focus on the days, Return accepts the date and closes the picker, unlike Return
        // in the year box.
        QTest::keyClick(days, Qt::Key_Return);
        QCOMPARE(runSync(std::move(picked), 2000), std::optional<QDate>(QDate(1990, 1, 3)));
    }

    void datePickerNavigationStaysInTheRange()
    {
        QWidget window;
        window.resize(800, 700);
        window.show();
        // The start lies in the first month of the range, so the way back must be closed from the
        // outset.
        auto picked = DatePickerDialog::show(&window,
            { .initialDate = QDate(1920, 1, 20),
                .firstDate = QDate(1920, 1, 1),
                .lastDate = QDate(2026, 12, 15) });
        auto *dialog = window.findChild<DatePickerDialog *>();
        // The year box takes its limits from the first and last date, so a year outside the range
        // cannot be stepped to.
        QCOMPARE(dialog->yearBox()->minimum(), 1920);
        QCOMPARE(dialog->yearBox()->maximum(), 2026);
        auto *previous = dialog->findChild<QToolButton *>(QStringLiteral("datePickerPrevious"));
        auto *next = dialog->findChild<QToolButton *>(QStringLiteral("datePickerNext"));
        QVERIFY(!previous->isEnabled());
        next->click();
        QCOMPARE(dialog->monthBox()->currentText(), QStringLiteral("February"));
        QVERIFY(previous->isEnabled());
        // Year and month are changed in two steps, February 2026 and then December. The selected
        // day goes along: the 20th would lie past the last date, 15 December, so the selection
        // stops at the 15th.
        dialog->yearBox()->setValue(2026);
        dialog->monthBox()->setCurrentIndex(11);
        QVERIFY(!next->isEnabled());
        // The day follows into the page shown, within the range.
        QCOMPARE(dialog->selectedDate(), QDate(2026, 12, 15));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCOMPARE(runSync(std::move(picked), 2000), std::optional<QDate>());
    }
};

TOLVEX_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
