/*
 * Opens the add and edit service form in a real window over in-memory repositories, drives it
 * through its widgets and checks what is shown, stored and reported. Each test gets the dialog and
 * its pending task from open(), fills in the fields, submits or rejects, then runs the task to its
 * end. That task yields the saved service, or nullopt when the dialog is rejected. The
 * repositories sit in _app and the notices land in _notices, so a test can compare the form, the
 * stored row and the message with one another.
 */
#include "core/errors/error_handler.h"
#include "features/services/add_edit_service_dialog.h"
#include "features/services/service_view_model.h"
#include "shared/components/app_button.h"
#include "shared/components/themed_label.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"
#include "shared/forms/toggle_switch.h"
#include "shared/theme/theme_controller.h"
#include "support/fake_platform.h"
#include "support/memory_app_context.h"
#include "support/recording_notice_presenter.h"
#include "support/required_markers.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;
using TestSupport::MemoryAppContext;
using TestSupport::RecordingNoticePresenter;

namespace {

// The fixed timestamp lets an edit test prove that the creation time survives a save.
CustomService stored(const QString &id, const QString &name, double cost,
    ServiceCostingInterval interval, std::optional<QString> description = std::nullopt)
{
    CustomService s;
    s.id = id;
    s.name = name;
    s.cost = cost;
    s.defaultInterval = interval;
    s.description = description;
    s.isActive = true;
    s.createdAt = s.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    return s;
}

template<typename T> T *field(QWidget *dialog, const char *name)
{
    // findChild matches both the type and the object name, so a renamed field or one of another
    // widget type counts as missing. Aborting here lets callers use the result without a null
    // check.
    T *found = dialog->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no field %s", name);
    return found;
}

} // namespace

// The catalogue service form: start values, validation on the main button only, what it
// saves, and a failed save.
class TestAddEditServiceDialog : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    RecordingNoticePresenter _notices;
    std::unique_ptr<MemoryAppContext> _app;
    std::unique_ptr<QWidget> _window;

    // Opens the dialog and hands it back with the task that completes when it closes.
    std::pair<QPointer<AddEditServiceDialog>, QCoro::Task<std::optional<CustomService>>> open(
        std::optional<CustomService> service = std::nullopt)
    {
        // A QCoro task starts running as soon as it is called, so the dialog must already exist
        // under the window when show() first suspends. The lookup below depends on that, as no
        // event loop turn comes between.
        auto task = AddEditServiceDialog::show(_window.get(), _app->context, service);
        auto *dialog = _window->findChild<AddEditServiceDialog *>();
        if (!dialog)
            qFatal("the dialog did not open");
        // The QPointer turns null if the dialog is deleted, while the task is moved out because it
        // cannot be copied.
        return { dialog, std::move(task) };
    }

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }
    void init()
    {
        ErrorHandler::setPresenter(&_notices);
        _app = std::make_unique<MemoryAppContext>();
        _window = std::make_unique<QWidget>();
        _window->resize(900, 760);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    void cleanup()
    {
        // The window goes before the context because the dialog inside it was opened with that
        // context. The presenter is unhooked afterwards, and _notices is emptied because the same
        // object serves the next test.
        _window.reset();
        _app.reset();
        ErrorHandler::setPresenter(nullptr);
        _notices.clear();
    }

    void startsEmptyForANewService()
    {
        auto [dialog, task] = open();
        QCOMPARE(dialog->findChild<ThemedLabel *>(u"serviceDialogTitle"_s)->text(),
            u"Add Custom Service"_s);
        QCOMPARE(dialog->submitLabel(), u"Create Service"_s);
        QCOMPARE(field<AppTextField>(dialog, "serviceNameField")->text(), QString());
        // A new service has no cost yet, so the field is blank. A stored cost of zero is a real
        // value and shows as 0 in the edit test.
        QCOMPARE(field<MoneyField>(dialog, "serviceCostField")->text(), QString());
        QCOMPARE(field<AppDropdown>(dialog, "serviceIntervalField")->valueAs<int>(),
            int(ServiceCostingInterval::monthly));
        QCOMPARE(field<ToggleSwitch>(dialog, "serviceActiveSwitch")->isOn(), true);
        QStringList intervals;
        for (const AppDropdown::Item &item :
            field<AppDropdown>(dialog, "serviceIntervalField")->items())
            intervals << item.text;
        QCOMPARE(intervals,
            QStringList({ u"Monthly (/month)"_s, u"Annual (/annual)"_s,
                u"Included in Rent (/included in the unit cost)"_s }));
        QCOMPARE(TestSupport::unmarkedRequiredFields(dialog), QStringList());
        dialog->reject();
        QCOMPARE(runSync(std::move(task)), std::nullopt);
    }

    // The stored amount shows exactly, so an untouched edit saves it unchanged.
    void editShowsTheStoredCostAndSavesItUnchanged_data()
    {
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("shown");
        // Whole amounts show no decimals, a half is padded to two (499.5 gives 499.50), and 0.125
        // keeps its third digit. Rounding that last one for display would make an untouched save
        // store a different amount.
        QTest::newRow("a half") << 499.5 << u"499.50"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
        QTest::newRow("whole") << 12500.0 << u"12500"_s;
        QTest::newRow("paise") << 12500.75 << u"12500.75"_s;
        QTest::newRow("finer than paise") << 0.125 << u"0.125"_s;
    }
    void editShowsTheStoredCostAndSavesItUnchanged()
    {
        QFETCH(double, cost);
        QFETCH(QString, shown);
        // open() takes the service by value, so the form works on a copy and the later check of
        // the repository row shows what was really written back.
        _app->repos.services.services
            << stored(u"SVC_1"_s, u"Gym Access"_s, cost, ServiceCostingInterval::annual);
        auto [dialog, task] = open(_app->repos.services.services.first());
        QCOMPARE(field<MoneyField>(dialog, "serviceCostField")->text(), shown);
        QCOMPARE(field<AppDropdown>(dialog, "serviceIntervalField")->valueAs<int>(),
            int(ServiceCostingInterval::annual));

        dialog->submit();
        const std::optional<CustomService> saved = runSync(std::move(task));
        QVERIFY(saved);
        // QCOMPARE on doubles is approximate, so a plain == is used to catch the slightest drift.
        // The costs in the table are exact in binary, which makes that comparison fair.
        QVERIFY(_app->repos.services.services.first().cost == cost);
        QCOMPARE(_notices.lastMessage(), u"Service \"Gym Access\" updated successfully."_s);
    }

    void refusesOnSubmitOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("costError");
        // An empty expected error means that the field must stay without one. Spaces alone count
        // as missing, -5 is read as a number and then refused for its sign, and abc is refused as
        // no number.
        QTest::newRow("blank name and cost") << u"   "_s << u"  "_s << u"Service name is required"_s
                                             << u"Standard Cost is required"_s;
        QTest::newRow("negative cost")
            << u"Gym"_s << u"-5"_s << QString() << u"Standard Cost cannot be negative"_s;
        QTest::newRow("letters") << u"Gym"_s << u"abc"_s << QString()
                                 << u"Please enter a valid number"_s;
    }
    void refusesOnSubmitOnly()
    {
        QFETCH(QString, name);
        QFETCH(QString, cost);
        QFETCH(QString, nameError);
        QFETCH(QString, costError);
        auto [dialog, task] = open();
        auto *nameField = field<AppTextField>(dialog, "serviceNameField");
        auto *costField = field<MoneyField>(dialog, "serviceCostField");
        // Key clicks go through the line edit one by one as from a user, so a check that ran on
        // each change would already show an error in the two verifications below.
        QTest::keyClicks(nameField->lineEdit(), name);
        QTest::keyClicks(costField->lineEdit(), cost);
        QVERIFY(!nameField->hasError());
        QVERIFY(!costField->hasError());

        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(nameField->errorText(), nameError);
        QCOMPARE(costField->errorText(), costError);
        QCOMPARE(_app->repos.services.callCount(u"saveService"_s), 0);
        QVERIFY(dialog->isVisible());
        // A refused submit leaves the task pending. Rejecting the dialog completes it, so
        // runSync() can return before the window is torn down.
        dialog->reject();
        runSync(std::move(task));
    }

    void createsWhatTheFormSays()
    {
        auto [dialog, task] = open();
        // The input is untidy on purpose: the name is stored without its outer spaces, " 1,250 "
        // becomes 1250, and a description of spaces alone is stored as nullopt, not as an empty
        // string.
        field<AppTextField>(dialog, "serviceNameField")->setText(u"  Covered Parking "_s);
        field<MoneyField>(dialog, "serviceCostField")->setText(u" 1,250 "_s);
        field<AppDropdown>(dialog, "serviceIntervalField")
            ->setValue(int(ServiceCostingInterval::annual));
        field<AppTextField>(dialog, "serviceDescriptionField")->setText(u"   "_s);
        auto *active = field<ToggleSwitch>(dialog, "serviceActiveSwitch");
        // The switch starts on for a new service, so a single click turns it off and the line
        // beside it must change too.
        QTest::mouseClick(active, Qt::LeftButton);
        QCOMPARE(active->isOn(), false);
        QCOMPARE(field<ThemedLabel>(dialog, "serviceActiveLine")->text(),
            u"Disabled (hidden from new units)"_s);

        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        const std::optional<CustomService> saved = runSync(std::move(task));
        QVERIFY(saved);
        QCOMPARE(_app->repos.services.services.size(), 1);
        const CustomService &row = _app->repos.services.services.first();
        // The id is generated during the save, so the test checks its prefix and that the returned
        // service and the stored row agree on it.
        QCOMPARE(row.id, saved->id);
        QVERIFY(row.id.startsWith(u"SVC_"_s));
        QCOMPARE(row.name, u"Covered Parking"_s);
        QVERIFY(row.cost == 1250.0);
        QCOMPARE(row.defaultInterval, ServiceCostingInterval::annual);
        QCOMPARE(row.description, std::nullopt);
        QCOMPARE(row.isActive, false);
        QCOMPARE(_notices.lastMessage(), u"Service \"Covered Parking\" created successfully."_s);
        QVERIFY(!_notices.lastIsError());
        // The catalogue was read again, so every screen shows the new service.
        QCOMPARE(_app->context.model<ServiceViewModel>().services().size(), 1);
    }

    // On an edit, an emptied description does not overwrite the stored text, although the new name
    // from the same submit is saved. A new service differs: its blank description is stored as
    // nullopt.
    void clearingTheDescriptionOfAnEditKeepsTheStoredOne()
    {
        _app->repos.services.services << stored(
            u"SVC_1"_s, u"WiFi"_s, 700, ServiceCostingInterval::monthly, u"100 Mbps fibre"_s);
        auto [dialog, task] = open(_app->repos.services.services.first());
        auto *description = field<AppTextField>(dialog, "serviceDescriptionField");
        QCOMPARE(description->text(), u"100 Mbps fibre"_s);
        description->setText(QString());
        field<AppTextField>(dialog, "serviceNameField")->setText(u"WiFi Plus"_s);
        dialog->submit();
        QVERIFY(runSync(std::move(task)));
        const CustomService &row = _app->repos.services.services.first();
        QCOMPARE(row.name, u"WiFi Plus"_s);
        QCOMPARE(row.description, u"100 Mbps fibre"_s);
        QCOMPARE(row.createdAt, QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    }

    void aSaveInFlightLocksTheFormAndAFailureKeepsItOpen()
    {
        // hold() keeps the save waiting until release(), and failOn() makes it fail once it goes
        // on. Both are set before the click, so the test can look at the locked form first and at
        // the failure afterwards.
        _app->repos.services.hold(u"saveService"_s);
        _app->repos.services.failOn(u"saveService"_s);
        auto [dialog, task] = open();
        field<AppTextField>(dialog, "serviceNameField")->setText(u"Gym"_s);
        field<MoneyField>(dialog, "serviceCostField")->setText(u"300"_s);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(dialog->isSaving());
        QVERIFY(!dialog->submitButton()->isEnabled());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        dialog->submit(); // a second press while saving does nothing
        // The call is counted when it is made, not when it ends, so the held save already gives 1
        // and a second one would show here at once.
        QCOMPARE(_app->repos.services.callCount(u"saveService"_s), 1);

        _app->repos.services.release();
        // The failure travels back through the event loop after the release, so the test polls
        // until the form leaves its saving state.
        QTRY_VERIFY(!dialog->isSaving());
        QVERIFY(dialog->isVisible());
        QVERIFY(_notices.lastIsError());
        QCOMPARE(_notices.lastMessage(), u"An unexpected error occurred. Please try again."_s);
        // The typed values survive the failure, so the user can try again without filling in the
        // form a second time.
        QCOMPARE(field<AppTextField>(dialog, "serviceNameField")->text(), u"Gym"_s);
        QCOMPARE(field<MoneyField>(dialog, "serviceCostField")->text(), u"300"_s);
        // The failed save did not complete the task. Only this reject does, hence nullopt as the
        // result.
        dialog->reject();
        QCOMPARE(runSync(std::move(task)), std::nullopt);
    }
};

TOLVEX_TEST_MAIN(TestAddEditServiceDialog)
#include "tst_add_edit_service_dialog.moc"
