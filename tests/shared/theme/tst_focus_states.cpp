#include "support/test_main.h"

#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/input_frame.h"
#include "shared/theme/theme_controller.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// Pixels of the widget's picture close to the colour, along the edges of `rect`.
int pixelsOnEdges(QWidget *widget, const QRect &rect, const QColor &colour)
{
    const QImage image = widget->grab().toImage();
    const qreal dpr = widget->devicePixelRatioF();
    auto near = [&](int x, int y) {
        const QColor c = image.pixelColor(QPoint(x, y) * dpr);
        return qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green())
            + qAbs(c.blue() - colour.blue())
            < 60;
    };
    int count = 0;
    for (int x = rect.left(); x <= rect.right(); ++x)
        count += near(x, rect.top()) + near(x, rect.bottom());
    for (int y = rect.top() + 1; y < rect.bottom(); ++y)
        count += near(rect.left(), y) + near(rect.right(), y);
    return count;
}

// A window that holds the keyboard focus, so that ":focus" style rules apply.
struct ActiveHost
{
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);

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
        const QColor focus = ThemeController::current().input.focusedBorder;
        QCOMPARE(field->frame()->borderColor(), focus);
        QVERIFY(pixelsOnEdges(field->frame(), field->frame()->rect().adjusted(0, 12, 0, -12), focus)
            > 20);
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
        QCOMPARE(pixelsOnEdges(frame, combo->geometry(), focus), 0);
    }
};

TOLVEX_TEST_MAIN(TestFocusStates)
#include "tst_focus_states.moc"
