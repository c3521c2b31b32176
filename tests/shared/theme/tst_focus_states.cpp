/*
 * Checks how keyboard focus is drawn: a text field or dropdown colours its frame once, and other
 * controls get a ring around them that goes away after a click. Each test puts its controls in an
 * ActiveHost, shows it, sets the focus with an explicit reason and then looks at rendered pixels
 * or at the ring's geometry and visibility. The reason matters, since Tab focus is expected to
 * draw the ring and mouse focus is not. The theme controller is shared by all the tests, so the
 * light theme is set again before each one.
 */
#include "support/test_main.h"

#include "features/auth/widgets/auth_link.h"
#include "features/auth/widgets/password_text_field.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/input_frame.h"
#include "shared/forms/toggle_switch.h"
#include "shared/theme/focus_ring.h"
#include "shared/theme/theme_controller.h"
#include "support/contrast.h"
#include "support/focus_chain.h"

#include <QToolButton>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// Pixels of the widget's picture close to the colour, along the edges of `rect`.
int pixelsOnEdges(QWidget *widget, const QRect &rect, const QColor &colour)
{
    // The picture includes the child widgets and is in device pixels, while `rect` is in the
    // widget's own coordinates. At a ratio of 2 the point (10, 4) is read from pixel (20, 8). The
    // rectangle has to lie inside the widget.
    const QImage image = widget->grab().toImage();
    const qreal dpr = widget->devicePixelRatioF();
    auto near = [&](int x, int y) {
        const QColor c = image.pixelColor(QPoint(x, y) * dpr);
        // The differences of the three channels are added up, which lets slightly blended pixels
        // count: 15 off in each channel gives 45 and matches, 20 in each gives 60 and does not.
        return qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green())
            + qAbs(c.blue() - colour.blue())
            < 60;
    };
    int count = 0;
    for (int x = rect.left(); x <= rect.right(); ++x)
        count += near(x, rect.top()) + near(x, rect.bottom());
    // Starts below the top row and stops above the bottom one, so no corner is counted twice. A
    // rectangle 10 wide and 5 high gives at most 20 + 6 = 26.
    for (int y = rect.top() + 1; y < rect.bottom(); ++y)
        count += near(rect.left(), y) + near(rect.right(), y);
    return count;
}

// A window that holds the keyboard focus, so that ":focus" style rules apply.
struct ActiveHost
{
    // Has to be declared before `column`, whose initialiser uses it. Widgets added to the column
    // become children of this window and are deleted with it.
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);

    // Returns false if the window does not become active in time, so callers wrap it in QVERIFY.
    // The tests call it once their widgets are in the column.
    bool show()
    {
        window.resize(420, 300);
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};
} // namespace

// Focus is shown once per field, and every control the keyboard reaches shows that it has it.
class TestFocusStates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }
    // Runs before each test and each data row, so a dark row does not carry over into the next.
    void init() { ThemeController::instance().setDarkMode(false); }

    // The frame turns the focus colour; the editor inside draws no frame of its own.
    void aFocusedFieldShowsOneFrame_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("lines");
        QTest::newRow("light, one line") << false << 1;
        QTest::newRow("dark, one line") << true << 1;
        QTest::newRow("light, notes") << false << 2;
    }
    void aFocusedFieldShowsOneFrame()
    {
        QFETCH(bool, dark);
        QFETCH(int, lines);
        ThemeController::instance().setDarkMode(dark);
        ActiveHost host;
        auto *field = new AppTextField({ .label = QStringLiteral("Full Name"), .maxLines = lines });
        host.column->addWidget(field);
        host.column->addStretch();
        QVERIFY(host.show());
        field->editor()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->frame()->hasFocusWithin());
        // Read after the theme is set, as the colour belongs to the current theme.
        const QColor focus = ThemeController::current().input.focusedBorder;
        QCOMPARE(field->frame()->borderColor(), focus);
        // With 12 pixels cut off at top and bottom, the matches come from the left and right
        // borders. A frame 48 high leaves 24 rows, so 48 border pixels could match.
        QVERIFY(pixelsOnEdges(field->frame(), field->frame()->rect().adjusted(0, 12, 0, -12), focus)
            > 20);
        // The editor's geometry is relative to its parent, so this reads the right pixels as long
        // as the editor sits directly in the frame.
        QCOMPARE(pixelsOnEdges(field->frame(), field->editor()->geometry(), focus), 0);
    }

    void aFocusedDropdownShowsOneFrame()
    {
        ActiveHost host;
        auto *dropdown = new AppDropdown({ .label = QStringLiteral("Currency"),
            .items = { { .value = QStringLiteral("INR"), .text = QStringLiteral("INR") } } });
        host.column->addWidget(dropdown);
        host.column->addStretch();
        QVERIFY(host.show());
        QComboBox *combo = dropdown->findChild<QComboBox *>();
        QVERIFY(combo);
        combo->setFocus(Qt::TabFocusReason);
        auto *frame = dropdown->findChild<InputFrame *>();
        QTRY_VERIFY(frame->hasFocusWithin());
        const QColor focus = ThemeController::current().input.focusedBorder;
        // As with the text field, the geometry serves as frame coordinates, which needs the combo
        // box to be a direct child of the frame.
        QCOMPARE(pixelsOnEdges(frame, combo->geometry(), focus), 0);
    }

    // Each kind of control the keyboard reaches shows a ring around itself; a click shows none.
    void keyboardFocusShowsARing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dark");
        // Each kind gets a light and a dark row, fourteen in all; the last name, "eye button", is
        // handled by the final else of the test.
        for (const char *kind : { "filled button", "text button", "icon button", "link", "switch",
                 "clickable card", "eye button" }) {
            QTest::addRow("%s, light", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, dark", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void keyboardFocusShowsARing()
    {
        QFETCH(QString, kind);
        QFETCH(bool, dark);
        ThemeController::instance().setDarkMode(dark);
        ActiveHost host;
        QWidget *control = nullptr;
        if (kind == "filled button") {
            control = AppButton::filled(QStringLiteral("Save Settings"), QStringLiteral("save"));
        } else if (kind == "text button") {
            control = AppButton::textButton(QStringLiteral("Cancel"), {});
        } else if (kind == "icon button") {
            auto *button = new QToolButton;
            button->setText(QStringLiteral("x"));
            control = button;
        } else if (kind == "link") {
            control = new AuthLink(QStringLiteral("Forgot Password?"), false);
        } else if (kind == "switch") {
            control = new ToggleSwitch;
        } else if (kind == "clickable card") {
            control = new AppCard({ .child = new QWidget, .onTap = [] {} });
        } else {
            auto *password = new PasswordTextField({ .label = QStringLiteral("Password") });
            host.column->addWidget(password);
            control = password->eyeButton();
        }
        // The eye button already has its place inside the password field; adding it to the column
        // would pull it out of there.
        if (!control->parentWidget())
            host.column->addWidget(control, 0, Qt::AlignLeft);
        host.column->addStretch();
        QVERIFY(host.show());

        // The window gave the first control the focus when it opened; Tab comes to it anew.
        control->clearFocus();
        control->setFocus(Qt::TabFocusReason);
        QWidget *ring = FocusRing::ringOf(&host.window);
        QVERIFY(ring);
        QTRY_VERIFY(ring->isVisible());
        // Mapped to the window, so that the control and the ring are compared in the same
        // coordinates.
        const QRect box(control->mapTo(&host.window, QPoint()), control->size());
        QVERIFY(ring->geometry().contains(box));
        // The ring must also fit closely. Shrunk by 4 pixels it may not hold the control grown by
        // 1, so on at least one side the gap is below 5: a gap of 3 all round passes, one of 6
        // fails.
        QVERIFY(!ring->geometry().adjusted(4, 4, -4, -4).contains(box.adjusted(-1, -1, 1, 1)));
        // The ring stands out from the window behind it.
        QVERIFY(TestSupport::renderedContrast(
                    &host.window, QRect(ring->geometry().topLeft(), QSize(ring->width(), 3)))
            >= 3.0);

        control->clearFocus();
        QTRY_VERIFY(!ring->isVisible());
        control->setFocus(Qt::MouseFocusReason);
        // Lets pending events run first; otherwise a ring that appears a moment later would go
        // unnoticed.
        QCoreApplication::processEvents();
        QVERIFY(!ring->isVisible());
    }

    // A click after Tab ends the ring, also a click on what takes no focus at all.
    void aClickEndsTheRing()
    {
        ActiveHost host;
        auto *button = AppButton::filled(QStringLiteral("Save Settings"), QStringLiteral("save"));
        auto *plain = new QWidget;
        plain->setFixedSize(120, 60);
        // Clicking this widget leaves the focus on the button, so the ring has to go because of
        // the click itself and not because of a focus change.
        plain->setFocusPolicy(Qt::NoFocus);
        host.column->addWidget(button, 0, Qt::AlignLeft);
        host.column->addWidget(plain, 0, Qt::AlignLeft);
        host.column->addStretch();
        QVERIFY(host.show());
        // Setting the focus on a widget that already has it sends no focus event, so the Tab
        // reason would be lost without this.
        button->clearFocus();
        button->setFocus(Qt::TabFocusReason);
        QWidget *ring = FocusRing::ringOf(&host.window);
        QTRY_VERIFY(ring && ring->isVisible());
        QTest::mouseClick(plain, Qt::LeftButton);
        QTRY_VERIFY(!ring->isVisible());
        QVERIFY(button->hasFocus()); // the focus itself stays where it was
        QCOMPARE(FocusRing::instance()->target(), nullptr);
        // After a click, a focus Qt passes on "by Tab" (its control was rebuilt) draws none.
        button->clearFocus();
        button->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(!ring->isVisible());
        // A key brings keyboard navigation back.
        QTest::keyClick(&host.window, Qt::Key_Shift);
        // Shift moves no focus by itself, so the button has to lose the focus and get it by Tab
        // again before the ring can show.
        button->clearFocus();
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(ring->isVisible());
    }

    // The field shows the focus of its editor; the eye beside it has its own.
    void aButtonInsideAFieldTakesTheRingNotTheFrame()
    {
        ActiveHost host;
        auto *password = new PasswordTextField({ .label = QStringLiteral("Password") });
        auto *after = AppButton::filled(QStringLiteral("Sign In"), {});
        // The Tab order is compared by object names, so this button needs one.
        after->setObjectName(QStringLiteral("after"));
        host.column->addWidget(password);
        host.column->addWidget(after);
        QVERIFY(host.show());
        password->editor()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(password->frame()->hasFocusWithin());
        QWidget *ring = FocusRing::ringOf(&host.window);
        // No ring may exist yet at this point, so a null pointer is accepted here; after the Tab
        // steps below it is not.
        QVERIFY(!ring || !ring->isVisible());

        // Two Tab steps from the editor lead to the eye button and then to the button after the
        // field, where the ring is expected in the end.
        QCOMPARE(TestSupport::tabChain(2),
            (QStringList { password->eyeButton()->objectName(), "after" }));
        QVERIFY(!password->frame()->hasFocusWithin());
        // Asked for again, because the earlier pointer may have been null.
        ring = FocusRing::ringOf(&host.window);
        QVERIFY(ring && ring->isVisible());
        QVERIFY(
            ring->geometry().contains(QRect(after->mapTo(&host.window, QPoint()), after->size())));
    }
};

TOLVEX_TEST_MAIN(TestFocusStates)
#include "tst_focus_states.moc"
