/*
 * Checks the form fields one by one and together: how a row shares its width, which texts and
 * values a field accepts, when an error message comes and goes, how a dropdown opens its list and
 * how a date is picked. Tests build real widgets, show them where layout, focus or popups matter,
 * and send them key presses and clicks. A recurring rule is that a value set by code is not
 * reported through onChanged, while one entered by the user is. Theme mode, currency and error
 * presenter are global, so a test that changes one puts it back before it ends.
 */
#include "support/fake_platform.h"
#include "support/recording_notice_presenter.h"
#include "support/scripted_date_picker.h"
#include "support/test_main.h"

#include "core/errors/error_handler.h"

#include "core/utils/currency_formatter.h"
#include "shared/components/themed_label.h"
#include "shared/dialogs/date_picker_dialog.h"
#include "shared/dialogs/responsive_dialog.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_date_picker.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_form.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/input_frame.h"
#include "shared/forms/money_field.h"
#include "shared/theme/theme_controller.h"

#include "shared/components/app_button.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// Blanks alone count as empty. As in the other validators here, no value means the text is
// accepted and a string is the message to show.
std::optional<QString> required(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Full name is required");
    return std::nullopt;
}
} // namespace

class TestFormFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }

    // The breakpoint itself belongs to the row: at 480 the fields stand side by side, at 479 they
    // are stacked. The 540 pair and the 400 case show that the limit is the one passed in, not a
    // fixed number.
    void formRowBreakpoint_data()
    {
        QTest::addColumn<int>("breakpoint");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("row");
        QTest::newRow("480 at 480: row") << 480 << 480 << true;
        QTest::newRow("480 at 479: column") << 480 << 479 << false;
        QTest::newRow("agreement terms 540 at 539") << 540 << 539 << false;
        QTest::newRow("agreement terms 540 at 540") << 540 << 540 << true;
        QTest::newRow("service rows 400 at 400") << 400 << 400 << true;
    }
    void formRowBreakpoint()
    {
        QFETCH(int, breakpoint);
        QFETCH(int, width);
        QFETCH(bool, row);
        auto *a = new AppTextField({ .label = QStringLiteral("Phone") });
        auto *b = new AppTextField({ .label = QStringLiteral("Email") });
        AdaptiveFormRow formRow({ .children = { a, b }, .breakpoint = breakpoint });
        formRow.resize(width, 300);
        formRow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&formRow));
        QCOMPARE(formRow.isRowLayout(), row);
        if (row) {
            QCOMPARE(a->y(), b->y());
            // Side by side, 12 pixels lie between the fields, so the second starts at the first
            // one's width plus 12.
            QCOMPARE(b->x(), a->width() + 12);
        } else {
            // Stacked, both fields start at the same x, the first fills the whole width, and the
            // gap beneath it is 14 pixels instead of 12.
            QCOMPARE(a->x(), b->x());
            QCOMPARE(a->width(), width);
            QCOMPARE(b->y(), a->height() + 14);
        }
    }

    void formRowShares()
    {
        auto *a = new QLabel(QStringLiteral("a"));
        auto *b = new QLabel(QStringLiteral("b"));
        AdaptiveFormRow formRow({ .children = { a, b }, .flexes = { 3, 2 } });
        formRow.resize(612, 80);
        formRow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&formRow));
        // The gap comes off before the shares are worked out: 612 - 12 leaves 600, of which 3/5 is
        // 360 and 2/5 is 240. The width was picked so that both divide evenly and no rounding
        // enters the comparison.
        QCOMPARE(a->width(), (612 - 12) * 3 / 5);
        QCOMPARE(b->width(), (612 - 12) * 2 / 5);
        QCOMPARE(formRow.flexAt(0), 3);

        // Without an entry a field keeps its own stretch.
        auto *c = new QLabel(QStringLiteral("c"));
        auto *d = new QLabel(QStringLiteral("d"));
        // A size policy is a value, so the changed copy has to be set back on the label. The
        // untouched label has a stretch of 0, which the row counts as a share of 1, while this one
        // counts as 2.
        QSizePolicy wide = d->sizePolicy();
        wide.setHorizontalStretch(2);
        d->setSizePolicy(wide);
        AdaptiveFormRow own({ .children = { c, d } });
        QCOMPARE(own.flexAt(0), 1);
        QCOMPARE(own.flexAt(1), 2);
    }

    // A lone field has nothing to be arranged with, so it fills the row from (0, 0) at any of
    // these widths, narrow or wide. Its height is compared with itself and therefore left open.
    void singleFieldIsShownAsItIs()
    {
        for (int width : { 300, 479, 480, 900 }) {
            auto *only = new AppTextField({ .label = QStringLiteral("Notes") });
            AdaptiveFormRow formRow({ .children = { only } });
            formRow.resize(width, 200);
            formRow.show();
            QVERIFY(QTest::qWaitForWindowExposed(&formRow));
            QCOMPARE(only->geometry(), QRect(0, 0, width, only->height()));
        }
        // Without children the row asks for no height, so it leaves no blank strip in a form.
        AdaptiveFormRow empty({ .children = {} });
        QCOMPARE(empty.sizeHint().height(), 0);
    }

    // Parsing and acceptance are separate columns: "-5" is refused, yet its amount is still -5.
    // That leaves -1 free to mean that there is no amount, as long as no row uses -1 as a real
    // value. Zero is a valid amount even for a required field, and blanks around a number are
    // ignored.
    void moneyRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isRequired");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<double>("amount"); // -1: no amount
        QTest::newRow("optional, empty") << "" << false << "" << -1.0;
        QTest::newRow("grouped with decimals") << "1,250.50" << false << "" << 1250.5;
        QTest::newRow("zero") << "0" << true << "" << 0.0;
        QTest::newRow("negative") << "-5" << false << "Rent cannot be negative" << -5.0;
        QTest::newRow("letters") << "abc" << false << "Please enter a valid number" << -1.0;
        QTest::newRow("required, blanks") << "   " << true << "Rent is required" << -1.0;
        QTest::newRow("required, empty") << "" << true << "Rent is required" << -1.0;
        QTest::newRow("blanks around") << "  2,500 " << true << "" << 2500.0;
    }
    void moneyRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, isRequired);
        QFETCH(QString, message);
        QFETCH(double, amount);
        MoneyField field(
            { .label = QStringLiteral("Rent"), .text = text, .isRequired = isRequired });
        QCOMPARE(field.isRequired(), isRequired);
        QCOMPARE(field.validate(), message.isEmpty());
        QCOMPARE(field.errorText(), message);
        QCOMPARE(field.messageLabel()->text(), message);
        // The static check has to give the same verdict as the field itself. A missing message
        // becomes an empty string, which is how the table writes "accepted".
        QCOMPARE(MoneyField::check(text, QStringLiteral("Rent"), isRequired).value_or(QString()),
            message);
        // Comparing doubles exactly works here because the marker is the very literal written in
        // the rows, not a computed number.
        if (amount == -1.0)
            QVERIFY(!field.amount().has_value());
        else
            QCOMPARE(*field.amount(), amount);
    }

    void moneyFieldLooks()
    {
        CurrencyFormatter::setCurrency(QStringLiteral("USD"), QStringLiteral("$"));
        MoneyField active({ .label = QStringLiteral("Deposit") });
        // The currency is reset before the first check, for two reasons: the field must keep the
        // symbol it was built with, and a failing check returns early, which would otherwise leave
        // the dollar set for later tests.
        CurrencyFormatter::setCurrency(QString(), QString());
        QCOMPARE(active.currencySymbol(), QStringLiteral("$"));
        QCOMPARE(qobject_cast<QLabel *>(active.prefixWidget())->text(), QStringLiteral("$"));
        QCOMPARE(active.hint(), QStringLiteral("0.00"));
        QCOMPARE(active.keyboardType(), AppTextField::KeyboardType::decimal);
        // A symbol passed in is used as given, even with no currency set.
        MoneyField given(
            { .label = QStringLiteral("Deposit"), .currencySymbol = QStringLiteral("€") });
        QCOMPARE(given.currencySymbol(), QStringLiteral("€"));
    }

    void validatesOnlyOnSubmit()
    {
        QWidget form;
        auto *column = new QVBoxLayout(&form);
        auto *name = new AppTextField(
            { .label = QStringLiteral("Full Name"), .validator = &required, .isRequired = true });
        auto *rent = new MoneyField({ .label = QStringLiteral("Rent"), .isRequired = true });
        auto *hidden
            = new AppTextField({ .label = QStringLiteral("Hidden"), .validator = &required });
        // Hidden explicitly, so showing the form does not bring it back. Its rule would fail on
        // the empty text, but validation passes over it, since the user could not see or mend the
        // fault.
        hidden->hide();
        column->addWidget(name);
        column->addWidget(rent);
        column->addWidget(hidden);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(name->captionLabel()->text() == QStringLiteral("Full Name"));

        // The text passes through two invalid states, blanks and then nothing, and neither may
        // raise a message before the form is validated.
        QTest::keyClicks(name->lineEdit(), QStringLiteral("  "));
        name->lineEdit()->clear();
        QVERIFY(!name->hasError());
        QVERIFY(!name->messageLabel()->isVisible());

        QVERIFY(!AppForm::validate(&form));
        QCOMPARE(name->errorText(), QStringLiteral("Full name is required"));
        QVERIFY(name->messageLabel()->isVisible());
        // The message has to sit beneath the frame and not over it, so its top is compared with
        // the frame's bottom edge.
        QVERIFY(name->messageLabel()->geometry().top() >= name->frame()->geometry().bottom());
        QVERIFY(name->frame()->hasError());
        QCOMPARE(rent->errorText(), QStringLiteral("Rent is required"));
        QVERIFY(!hidden->hasError());

        // A message shown goes once its value is valid; another still shows the current fault.
        QTest::keyClicks(name->lineEdit(), QStringLiteral("Priya"));
        // Polled, because the repeated check need not happen within the key press itself.
        QTRY_VERIFY(!name->hasError());
        QVERIFY(!name->messageLabel()->isVisible());
        QVERIFY(!name->frame()->hasError());
        // The value goes from missing to negative, so the message has to change and not merely
        // stay or vanish.
        QTest::keyClicks(rent->lineEdit(), QStringLiteral("-5"));
        QTRY_COMPARE(rent->errorText(), QStringLiteral("Rent cannot be negative"));
        rent->lineEdit()->clear();
        QTest::keyClicks(rent->lineEdit(), QStringLiteral("18,500"));
        QTRY_VERIFY(!rent->hasError());
        // A field without a message is left alone while the user types: none shows before the
        // next press of the main button.
        name->lineEdit()->clear();
        // An edit in one field may cause fields with a message to be checked again, but the
        // emptied name has none and must stay quiet. Events are processed first, so that a queued
        // check would have had its chance to run.
        QTest::keyClicks(rent->lineEdit(), QStringLiteral("0"));
        QCoreApplication::processEvents();
        QVERIFY(!name->hasError());
        QVERIFY(!AppForm::validate(&form));
        QCOMPARE(name->errorText(), QStringLiteral("Full name is required"));
    }

    // A rule that reads another field (an end date after a start date) is asked again when that
    // other field changes.
    void aMessageFollowsTheValueItDependsOn()
    {
        QWidget form;
        auto *column = new QVBoxLayout(&form);
        auto *start = new AppTextField({ .label = QStringLiteral("Start") });
        // The rule reads the other field each time it runs, so it follows later changes. With 10
        // and 5 it fails, as 5 <= 10; once the start is 2 it passes. A text that is no number
        // counts as 0.
        auto *end = new AppTextField({ .label = QStringLiteral("End"),
            .validator = [start](const QString &text) -> std::optional<QString> {
                if (text.toInt() <= start->text().toInt())
                    return QStringLiteral("The end must be after the start.");
                return std::nullopt;
            } });
        auto *unit = new AppDropdown({ .label = QStringLiteral("Unit"),
            .items = { { 1, QStringLiteral("A-101"), {} } },
            .validator = [](const QVariant &v) -> std::optional<QString> {
                if (!v.isValid())
                    return QStringLiteral("Please select a unit");
                return std::nullopt;
            } });
        column->addWidget(start);
        column->addWidget(end);
        column->addWidget(unit);
        start->setText(QStringLiteral("10"));
        end->setText(QStringLiteral("5"));
        QVERIFY(!AppForm::validate(&form));
        QVERIFY(end->hasError());
        QVERIFY(unit->hasError());

        start->setText(QStringLiteral("2")); // set by the form, as a picked date is
        QTRY_VERIFY(!end->hasError());
        // The unit is still unchosen, so its message has to survive the recheck that cleared the
        // other one: a message goes only when its own rule passes.
        QVERIFY(unit->hasError());
        unit->setValue(1);
        QTRY_VERIFY(!unit->hasError());
    }

    // With nothing chosen the value is an invalid QVariant, and that is what the rule tests for.
    void dropdownValuesAndRule()
    {
        QVariant changedTo;
        AppDropdown dropdown({ .label = QStringLiteral("Status"),
            .items = { { 1, QStringLiteral("Active"), {} }, { 2, QStringLiteral("Inactive"), {} } },
            .onChanged = [&changedTo](const QVariant &v) { changedTo = v; },
            .validator = [](const QVariant &v) -> std::optional<QString> {
                if (!v.isValid())
                    return QStringLiteral("Please select a status");
                return std::nullopt;
            },
            .hint = QStringLiteral("Select a status"),
            .isRequired = true });
        QVERIFY(!dropdown.value().isValid());
        QCOMPARE(dropdown.hint(), QStringLiteral("Select a status"));
        QVERIFY(!dropdown.validate());
        QCOMPARE(dropdown.errorText(), QStringLiteral("Please select a status"));
        dropdown.setValue(2);
        QCOMPARE(dropdown.valueAs<int>(), std::optional<int>(2));
        QVERIFY(!changedTo.isValid()); // set by the form, not picked by the user
        // Stands in for a pick by the user, which is what calls onChanged. The signal carries the
        // row and not the value: row 0 holds the value 1.
        emit dropdown.comboBox()->activated(0);
        QCOMPARE(changedTo.toInt(), 1);
        // No item has the value 7, so the dropdown ends with nothing chosen instead of keeping the
        // 2 or storing the unknown value.
        dropdown.setValue(QVariant(7));
        QVERIFY(!dropdown.value().isValid());
    }

    // Every entry of an open list is in view, or the list scrolls to it, in a dialog as on a
    // screen and in both themes; a list of one entry shows that entry.
    void dropdownListShowsEveryEntry_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("inDialog");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("chosen"); // a value set before the list opens
        // Five counts, two places, two themes, and with or without a chosen entry give 40 rows. A
        // name reads like "10 entries in a dialog dark, last chosen". Choosing the last entry is
        // the harder case, because the list then opens at its far end.
        for (const int count : { 1, 2, 5, 10, 30 }) {
            for (const bool inDialog : { false, true }) {
                for (const bool dark : { false, true }) {
                    const QString name = QStringLiteral("%1 %2 %3 %4")
                                             .arg(count)
                                             .arg(count == 1 ? u"entry" : u"entries")
                                             .arg(inDialog ? u"in a dialog" : u"on a screen")
                                             .arg(dark ? u"dark" : u"light");
                    QTest::newRow(qPrintable(name)) << count << inDialog << dark << false;
                    QTest::newRow(qPrintable(name + QStringLiteral(", last chosen")))
                        << count << inDialog << dark << true;
                }
            }
        }
    }
    void dropdownListShowsEveryEntry()
    {
        QFETCH(int, count);
        QFETCH(bool, inDialog);
        QFETCH(bool, dark);
        QFETCH(bool, chosen);
        ThemeController::instance().setDarkMode(dark);
        // A failing check returns from the test at once; the guard restores the light theme on
        // that path too.
        const auto light = qScopeGuard([] { ThemeController::instance().setDarkMode(false); });
        QList<AppDropdown::Item> items;
        for (int i = 0; i < count; ++i)
            items.append({ i, QStringLiteral("Lakeview Residency %1").arg(i + 1), {} });
        QWidget window;
        window.resize(700, 560);
        auto *dropdown = new AppDropdown({ .label = QStringLiteral("Property"),
            .value = chosen ? QVariant(count - 1) : QVariant(),
            .items = items,
            .hint = QStringLiteral("Select property") });
        // The dialog deletes itself on closing, so a plain pointer could dangle. On a screen it
        // stays null, which the end of the test uses to tell the two cases apart.
        QPointer<ResponsiveDialog> dialog;
        if (inDialog) {
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->addWidget(new AppTextField({ .label = QStringLiteral("Tenant") }));
            column->addWidget(dropdown);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            dialog = new ResponsiveDialog(
                &window, { .title = QStringLiteral("New Agreement"), .content = content });
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
            QTRY_VERIFY(dropdown->isVisible());
        } else {
            auto *column = new QVBoxLayout(&window);
            column->addWidget(dropdown);
            column->addStretch();
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }

        QComboBox *combo = dropdown->comboBox();
        combo->showPopup();
        // The window of the view is the popup that holds the list, not the form. It is fetched
        // after showPopup(), since the list is made when it first opens.
        QAbstractItemView *view = combo->view();
        QWidget *popup = view->window();
        QTRY_VERIFY(popup->isVisible());
        const QRect screen = popup->screen()->availableGeometry();
        QVERIFY(screen.contains(popup->geometry()));
        const QRect viewport = view->viewport()->rect();
        // A scroll bar whose maximum is above 0 has somewhere to go, which means that the entries
        // do not all fit in the viewport.
        const bool scrolls = view->verticalScrollBar()->maximum() > 0;
        // Only a list taller than the screen scrolls.
        QCOMPARE(scrolls, count * view->sizeHintForRow(0) > screen.height());
        for (int row = 0; row < count; ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            // Only a scrolling list is helped along. In any other the entry has to be in view
            // already, so a row cut off at the edge fails the check below.
            if (scrolls)
                view->scrollTo(index);
            const QRect entry = view->visualRect(index);
            QVERIFY2(viewport.contains(entry),
                qPrintable(QStringLiteral("entry %1 at %2..%3 outside the list's %4..%5")
                               .arg(row)
                               .arg(entry.top())
                               .arg(entry.bottom())
                               .arg(viewport.top())
                               .arg(viewport.bottom())));
        }
        combo->hidePopup();
        if (dialog)
            dialog->close();
    }

    // The list drops from the field's left edge and is at least as wide as the whole field.
    void dropdownListIsAsWideAsTheField()
    {
        QWidget window;
        auto *dropdown = new AppDropdown({ .label = QStringLiteral("Status"),
                                             .items = { { 1, QStringLiteral("Active"), {} },
                                                 { 2, QStringLiteral("Inactive"), {} } } },
            &window);
        window.resize(420, 200);
        // Placed by hand without a layout, so the field has a known width and a left edge away
        // from the window's.
        dropdown->setGeometry(10, 10, 400, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        dropdown->comboBox()->showPopup();
        QWidget *popup = dropdown->comboBox()->view()->window();
        QTRY_VERIFY(popup->isVisible());
        QVERIFY2(popup->width() >= dropdown->frame()->width(),
            qPrintable(
                QStringLiteral("%1 < %2").arg(popup->width()).arg(dropdown->frame()->width())));
        // A popup is a window of its own with its position in screen coordinates, so the frame's
        // corner is mapped to the screen before comparing.
        QCOMPARE(popup->x(), dropdown->frame()->mapToGlobal(QPoint(0, 0)).x());
        dropdown->comboBox()->hidePopup();
    }

    // A short list opens as a menu over its field; a list of hundreds (every open bill of a
    // large portfolio) opens below the field, a few rows tall, on the chosen entry, and picks and
    // finds by key as the menu does. The field itself looks the same.
    void dropdownListOpensBelowTheFieldWhenLong_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("below");
        QTest::newRow("a few") << 3 << false;
        QTest::newRow("hundreds") << 400 << true;
    }
    void dropdownListOpensBelowTheFieldWhenLong()
    {
        QFETCH(int, count);
        QFETCH(bool, below);
        QList<AppDropdown::Item> items;
        // Padding to three digits makes each name unique as typed: "Entry 001" matches one entry,
        // whereas an unpadded "Entry 1" would also begin "Entry 10" and "Entry 100".
        for (int i = 0; i < count; ++i)
            items.append({ i, QStringLiteral("Entry %1").arg(i, 3, 10, QLatin1Char('0')), {} });
        // Listed before it is placed in its window, as a form lists what its models hold.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QVariant changedTo;
        auto *dropdown = new AppDropdown({ .label = QStringLiteral("Bill"),
            .onChanged = [&changedTo](const QVariant &v) { changedTo = v; } });
        dropdown->setItems(items);
        // The middle entry, row 1 of 3 or row 200 of 400, so opening on the chosen entry differs
        // from opening at the top.
        dropdown->setValue(count / 2);
        // Leaves room above the field, so the short menu can extend over and above it without
        // meeting the top of the window.
        layout->addSpacing(200);
        layout->addWidget(dropdown);
        layout->addStretch();
        window.resize(420, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QComboBox *combo = dropdown->comboBox();
        combo->showPopup();
        QWidget *popup = combo->view()->window();
        QTRY_VERIFY(popup->isVisible());
        // The screen y of the frame's corner at (0, 0). A menu laid over the field with its middle
        // entry chosen starts higher than this, a list dropped below starts further down.
        const int fieldBottom = dropdown->frame()->mapToGlobal(QPoint(0, 0)).y();
        QCOMPARE(popup->y() >= fieldBottom, below);
        QCOMPARE(combo->view()->currentIndex().row(), count / 2);
        if (below) {
            // Fewer than 20 rows tall although it holds 400, so the list has to be kept short by a
            // limit of its own and not by the screen.
            QVERIFY(popup->height() < 20 * combo->view()->sizeHintForRow(0));
            // Without the menu's margins: nothing of the list window is left unpainted.
            QCOMPARE(combo->view()->geometry(), popup->rect());
        }
        // Typing moves to the entry and Return picks it. With three entries number 1 is chosen
        // already, so picking it again must still call onChanged; an unset changedTo would read as
        // 0.
        QTest::keyClicks(combo->view(), QStringLiteral("Entry 001"));
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(changedTo.toInt(), 1);
    }

    // The list is made when it first opens: a value set and keys pressed before then select as
    // ever, and it opens on the chosen item with the styled rows of every list.
    void dropdownBeforeItsListIsMade()
    {
        QWidget window;
        QVariant changedTo;
        auto *dropdown = new AppDropdown(
            { .label = QStringLiteral("Status"),
                .items = { { 1, QStringLiteral("Active"), {} },
                    { 2, QStringLiteral("Inactive"), {} }, { 3, QStringLiteral("Closed"), {} } },
                .onChanged = [&changedTo](const QVariant &v) { changedTo = v; } },
            &window);
        dropdown->setValue(2);
        window.resize(420, 200);
        dropdown->setGeometry(10, 10, 400, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QComboBox *combo = dropdown->comboBox();
        QCOMPARE(combo->currentText(), QStringLiteral("Inactive"));
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(dropdown->valueAs<int>(), std::optional<int>(3));
        QCOMPARE(changedTo.toInt(), 3);
        QTest::keyClick(combo, Qt::Key_I);
        QCOMPARE(dropdown->valueAs<int>(), std::optional<int>(2));
        QCOMPARE(changedTo.toInt(), 2);

        combo->showPopup();
        QAbstractItemView *view = combo->view();
        QTRY_VERIFY(view->window()->isVisible());
        // The value 2 is in row 1. The list has to open there even though the choice was made
        // before the list existed.
        QCOMPARE(view->currentIndex().row(), 1);
        // A delegate of another kind makes the cast null and fails the check.
        QVERIFY(qobject_cast<QStyledItemDelegate *>(view->itemDelegate()));
        QCOMPARE(view->window()->font(), combo->font());
        combo->hidePopup();
    }

    // The hint's colour when nothing is chosen, the text's once something is, whether the value
    // was set before the field was first shown or after.
    void dropdownColoursItsHintAndItsChoice()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        const QList<AppDropdown::Item> items { { 1, QStringLiteral("Active"), {} } };
        auto *empty = new AppDropdown({ .items = items, .hint = QStringLiteral("Pick") }, &window);
        auto *chosen = new AppDropdown({ .value = 1, .items = items }, &window);
        layout->addWidget(empty);
        layout->addWidget(chosen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto colour
            = [](AppDropdown *d) { return d->comboBox()->palette().color(QPalette::ButtonText); };
        const QColor hint = colour(empty);
        const QColor text = colour(chosen);
        // Without this the comparisons below would prove nothing, as they would also hold if both
        // states had the same colour.
        QVERIFY(hint != text);
        // The two fields swap roles, so each colour is checked once for a value given at
        // construction and once for a change after showing.
        empty->setValue(1);
        QCOMPARE(colour(empty), text);
        chosen->setValue(QVariant());
        QCOMPARE(colour(chosen), hint);
    }

    // The starting date is the value, or today without one, moved into the allowed range. A value
    // in 1990 with no limits given opens on 1 January 2000, the default first date; today in
    // December 2026 with a last date in 2024 opens on that last date.
    void datePickerOpensOnAClampedDate_data()
    {
        QTest::addColumn<QDate>("value"); // invalid: none
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("initial");
        // Has to be the same day as the one the picker gets as today while FakePlatform is in
        // place.
        const QDate today(2026, 12, 15);
        QTest::newRow("no value opens on today") << QDate() << QDate() << QDate() << today;
        QTest::newRow("value inside")
            << QDate(2025, 1, 5) << QDate() << QDate() << QDate(2025, 1, 5);
        QTest::newRow("value before first")
            << QDate(1990, 6, 1) << QDate() << QDate() << QDate(2000, 1, 1);
        QTest::newRow("value after last")
            << QDate(2030, 6, 1) << QDate(2020, 1, 1) << QDate(2026, 1, 1) << QDate(2026, 1, 1);
        QTest::newRow("today after last")
            << QDate() << QDate(2020, 1, 1) << QDate(2024, 12, 31) << QDate(2024, 12, 31);
    }
    void datePickerOpensOnAClampedDate()
    {
        QFETCH(QDate, value);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, initial);
        TestSupport::FakePlatform platform;
        // The table cannot leave a date out, so an invalid one stands for "not given" and is
        // turned into an empty optional here.
        AppDatePicker picker({ .label = QStringLiteral("Start Date"),
            .value = value.isValid() ? std::optional<QDate>(value) : std::nullopt,
            .firstDate = first.isValid() ? std::optional<QDate>(first) : std::nullopt,
            .lastDate = last.isValid() ? std::optional<QDate>(last) : std::nullopt });
        QCOMPARE(picker.initialPickerDate(), initial);
    }

    void datePickerPicksAndShowsTheDate()
    {
        TestSupport::FakePlatform platform;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        QList<QDate> picked;
        auto *picker = new AppDatePicker({ .label = QStringLiteral("Start Date"),
            .onChanged = [&picked](const QDate &d) { picked << d; } });
        column->addWidget(picker);
        window.resize(700, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // None of these were asked for: a picker with just a label is empty, read-only and
        // required, and allows dates from 2000 to 2100.
        QCOMPARE(picker->text(), QString());
        QCOMPARE(picker->hint(), QStringLiteral("Select date"));
        QVERIFY(picker->isReadOnly());
        QVERIFY(picker->isRequired());
        QCOMPARE(picker->firstDate(), QDate(2000, 1, 1));
        QCOMPARE(picker->lastDate(), QDate(2100, 1, 1));

        QTest::mouseClick(picker->lineEdit(), Qt::LeftButton);
        auto *dialog = window.findChild<DatePickerDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->selectedDate(), QDate(2026, 12, 15));
        dialog->calendar()->setSelectedDate(QDate(2025, 1, 5));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // The picked date reaches the field some time after OK is pressed, so the test waits for
        // onChanged before it reads the text and value.
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked.first(), QDate(2025, 1, 5));
        QCOMPARE(picker->text(), QStringLiteral("05 Jan 2025"));
        QCOMPARE(picker->value(), std::optional<QDate>(QDate(2025, 1, 5)));

        // Deletes the first dialog if it is still waiting for that. Otherwise findChild() below
        // could return it instead of the one just opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        picker->openPicker();
        dialog = window.findChild<DatePickerDialog *>();
        QCOMPARE(dialog->selectedDate(), QDate(2025, 1, 5));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // Gives the cancelled dialog's result time to arrive; an unwanted second onChanged would
        // then show up in the count.
        QCoreApplication::processEvents();
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picker->text(), QStringLiteral("05 Jan 2025"));
    }

    // A pick that fails is reported and the field still opens the next time.
    void aFailedPickLeavesTheFieldWorking()
    {
        TestSupport::FakePlatform platform;
        TestSupport::RecordingNoticePresenter notices;
        ErrorHandler::setPresenter(&notices);
        // Declared after the recorder and so destroyed before it: the global presenter is unset
        // while the recorder still exists, on an early return as well.
        const auto unset = qScopeGuard([] { ErrorHandler::setPresenter(nullptr); });
        const TestSupport::ScriptedDatePicker scripted(QDate(2025, 3, 4));
        QList<QDate> picked;
        AppDatePicker picker({ .label = QStringLiteral("Start Date"),
            .onChanged = [&picked](const QDate &d) { picked << d; } });
        // The first of the two scripted calls is the one that fails. It gives one error notice and
        // leaves the value unset, and the second open then has to deliver 4 March 2025.
        picker.openPicker();
        QTRY_COMPARE(notices.notices.size(), 1);
        QVERIFY(notices.lastIsError());
        QCOMPARE(picker.value(), std::nullopt);
        picker.openPicker();
        QTRY_COMPARE(picked, QList<QDate> { QDate(2025, 3, 4) });
        QCOMPARE(picker.text(), QStringLiteral("04 Mar 2025"));
        QCOMPARE(scripted.calls, 2);
    }

    // Each key press reports the whole text so far and not the single character, so "ab" gives "a"
    // and then "ab". A text set by code adds no third entry.
    void textFieldReportsEdits()
    {
        QStringList edits;
        AppTextField field({ .label = QStringLiteral("Notes"),
            .hint = QStringLiteral("Anything"),
            .maxLines = 1,
            .onChanged = [&edits](const QString &t) { edits << t; } });
        field.show();
        QTest::keyClicks(field.lineEdit(), QStringLiteral("ab"));
        QCOMPARE(edits, QStringList({ QStringLiteral("a"), QStringLiteral("ab") }));
        field.setText(QStringLiteral("set by the form"));
        QCOMPARE(edits.size(), 2);
        // More than one line swaps the editor: lineEdit() is then null and textEdit() takes over,
        // so callers must check which one they have. The line break survives a round trip through
        // setText() and text().
        AppTextField notes({ .label = QStringLiteral("Notes"), .maxLines = 2 });
        QVERIFY(!notes.lineEdit());
        QVERIFY(notes.textEdit());
        notes.setText(QStringLiteral("two\nlines"));
        QCOMPARE(notes.text(), QStringLiteral("two\nlines"));
    }
};

TOLVEX_TEST_MAIN(TestFormFields)
#include "tst_form_fields.moc"
