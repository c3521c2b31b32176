/*
 * Checks that turning the mouse wheel over an input in a scrolling form moves the form and leaves
 * the input's value alone, while an open dropdown list still scrolls. The form test builds one
 * form per row, puts the keyboard focus on the control or on another field, notes the value, sends
 * wheel events and compares value and scroll position. The window has to be shown and active
 * before the focus is set, because a widget in an inactive window does not get the keyboard focus.
 * The wheel events are built by hand and go through the application's own delivery.
 */
#include "support/test_main.h"

#include "shared/forms/app_date_picker.h"
#include "shared/forms/app_dropdown.h"
#include "shared/theme/theme_controller.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <functional>
#include <memory>

namespace {

// One control at the top of a long form in a scroll area, as in the unit dialog.
struct Form
{
    // Owns the whole form: the raw pointers below and the one captured in `value` are valid while
    // this area lives.
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    QWidget *control = nullptr; // what the wheel is turned over
    // The same widget as `control` in each form built here; it takes the focus and the key
    // presses.
    QWidget *focusTarget = nullptr;
    QLineEdit *otherField = nullptr; // where the keyboard focus is while the user scrolls past
    // Reads the current value as text, so that one comparison serves numbers, dates and lists
    // alike.
    std::function<QString()> value;
};

// Builds the form for one kind of control. A kind that no branch names, such as "date field", gets
// the AppDatePicker from the last branch.
Form makeForm(const QString &kind)
{
    Form form;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    form.otherField = new QLineEdit;
    layout->addWidget(form.otherField);
    if (kind == u"dropdown") {
        QList<AppDropdown::Item> items;
        for (const char *type : { "1 BHK", "2 BHK", "3 BHK", "4 BHK" })
            items << AppDropdown::Item { .value = QString::fromLatin1(type),
                .text = QString::fromLatin1(type) };
        auto *dropdown = new AppDropdown({ .label = QStringLiteral("Unit Type"),
            .value = QStringLiteral("2 BHK"),
            .items = items });
        layout->addWidget(dropdown);
        form.control = form.focusTarget = dropdown->comboBox();
        form.value = [dropdown] { return dropdown->value().toString(); };
    } else if (kind == u"combo box") {
        auto *combo = new QComboBox;
        combo->addItems({ QStringLiteral("Available"), QStringLiteral("Occupied"),
            QStringLiteral("Inactive") });
        layout->addWidget(combo);
        form.control = form.focusTarget = combo;
        form.value = [combo] { return combo->currentText(); };
    } else if (kind == u"spin box") {
        auto *spin = new QSpinBox;
        // Starting at 2 in 0 to 10 leaves room both ways, so a step up or down would show in the
        // value.
        spin->setRange(0, 10);
        spin->setValue(2);
        layout->addWidget(spin);
        form.control = form.focusTarget = spin;
        form.value = [spin] { return QString::number(spin->value()); };
    } else if (kind == u"decimal box") {
        auto *spin = new QDoubleSpinBox;
        spin->setRange(0, 10);
        spin->setValue(2.5);
        layout->addWidget(spin);
        form.control = form.focusTarget = spin;
        form.value = [spin] { return QString::number(spin->value()); };
    } else if (kind == u"date box") {
        auto *date = new QDateEdit(QDate(2026, 12, 15));
        date->setCurrentSection(QDateTimeEdit::DaySection);
        layout->addWidget(date);
        form.control = form.focusTarget = date;
        form.value = [date] { return date->date().toString(Qt::ISODate); };
    } else {
        auto *picker = new AppDatePicker(
            { .label = QStringLiteral("Start Date"), .value = QDate(2026, 12, 1) });
        layout->addWidget(picker);
        form.control = form.focusTarget = picker->lineEdit();
        form.value = [picker] { return picker->value()->toString(Qt::ISODate); };
    }
    // Makes the content far taller than the 300 pixel area, so the scroll bar has a range to move
    // in.
    layout->addSpacing(3000);
    form.area->setWidgetResizable(true);
    form.area->setWidget(content);
    form.area->resize(400, 300);
    return form;
}

// A wheel turn as the window system delivers it: spontaneous, so Qt passes a refused one on to
// the parents.
void turnWheel(QWidget *over, int notches)
{
    const QPointF local = QRectF(over->rect()).center();
    // A positive count turns the wheel towards the user and scrolls down: 3 notches give an angle
    // delta of -360. The pixel delta is left empty, so the angle alone counts.
    QWheelEvent wheel(local, over->mapToGlobal(local), QPoint(), QPoint(0, -120 * notches),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Delivery is finished when notify() returns, so the event can live on the stack and the
    // caller can check the result at once.
    qApp->notify(over, &wheel);
}

} // namespace

// Both tests check the scroll position as well as the value, so a control that merely swallows the
// wheel fails too.
class TestWheelGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }

    // Focused (a value just picked keeps the focus) or not, the wheel scrolls the form.
    void wheelOverControl_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("focused");
        for (const char *kind :
            { "dropdown", "combo box", "spin box", "decimal box", "date box", "date field" }) {
            const QString name = QString::fromLatin1(kind);
            // Two rows for each of the six kinds, twelve in all.
            QTest::newRow(qPrintable(name + QStringLiteral(" without focus"))) << name << false;
            QTest::newRow(qPrintable(name + QStringLiteral(" with focus"))) << name << true;
        }
    }
    void wheelOverControl()
    {
        QFETCH(QString, kind);
        QFETCH(bool, focused);
        Form form = makeForm(kind);
        form.area->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.area.get()));
        form.area->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.area.get()));
        QWidget *focus = focused ? form.focusTarget : form.otherField;
        focus->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(focus->hasFocus());
        // Focus that comes by Tab can select another section of a QDateEdit, so the day is chosen
        // again; Key_Down then goes from the 15th to the 14th.
        if (auto *date = qobject_cast<QDateEdit *>(form.focusTarget))
            date->setCurrentSection(QDateTimeEdit::DaySection);
        const QString before = form.value();
        QScrollBar *scroll = form.area->verticalScrollBar();
        QCOMPARE(scroll->value(), 0);

        // Down, up, down leaves a net turn of one notch down. A spin box that took the wheel would
        // go 2, 1, 2, 1 and fail the comparison, while the form ends below its top.
        turnWheel(form.control, 1);
        turnWheel(form.control, -1);
        turnWheel(form.control, 1);

        QCOMPARE(form.value(), before);
        QVERIFY(scroll->value() > 0);
        // The wheel gives no focus.
        QCOMPARE(form.focusTarget->hasFocus(), focused);
        // The keys still change the value.
        if (focused && kind != u"date field") {
            QTest::keyClick(form.focusTarget, Qt::Key_Down);
            QVERIFY(form.value() != before);
        }
    }

    // An open list scrolls under the wheel; the value is still only what is picked.
    void anOpenListScrollsWithTheWheel()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QList<AppDropdown::Item> items;
        // Sixty entries make the list too long to show at once, so its scroll bar can move.
        for (int i = 0; i < 60; ++i)
            items << AppDropdown::Item { .value = i, .text = QStringLiteral("Tenant %1").arg(i) };
        auto *dropdown
            = new AppDropdown({ .label = QStringLiteral("Tenant"), .value = 0, .items = items });
        layout->addWidget(dropdown);
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QComboBox *combo = dropdown->comboBox();
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        // The list sits in a popup window of its own, so that window tells whether the list is
        // open.
        QTRY_VERIFY(list->window()->isVisible());
        QScrollBar *scroll = list->verticalScrollBar();
        QCOMPARE(scroll->value(), 0);
        // In a scrolling view the viewport is the widget under the mouse, so the wheel goes there
        // and not to the view itself.
        turnWheel(list->viewport(), 3);
        QTRY_VERIFY(scroll->value() > 0);
        QCOMPARE(dropdown->value(), QVariant(0));
        combo->hidePopup();
    }
};

TOLVEX_TEST_MAIN(TestWheelGuard)
#include "tst_wheel_guard.moc"
