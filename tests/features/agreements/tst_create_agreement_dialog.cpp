/*
 * Drives the agreement form as a user would, over in-memory repositories and a fake clock, and
 * checks both what it shows and what it writes. Each test gets a new application context, window
 * and catalogue; open() presents a dialog, choose() fills the required choices, and submit()
 * presses the main button and waits for the result. A gate around the unit repository lets tests
 * hold back the reads that build the service rows, since those finish asynchronously and decide
 * when saving is allowed. Errors are looked for in the form's fields and in the recorded notices.
 */
#include "support/required_markers.h"
#include "support/test_main.h"

#include "agreement_records.h"
#include "core/errors/error_handler.h"
#include "core/platform/platform.h"
#include "core/utils/currency_formatter.h"
#include "features/agreements/agreement_view_model.h"
#include "features/agreements/create_agreement_dialog.h"
#include "features/agreements/widgets/agreement_service_row.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/components/app_button.h"
#include "shared/components/themed_label.h"
#include "shared/forms/app_date_picker.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"
#include "shared/theme/theme_controller.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/memory_app_context.h"
#include "support/recording_notice_presenter.h"
#include "support/run_sync.h"
#include "support/scripted_date_picker.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace AgreementRecords;
using TestSupport::MemoryAppContext;

namespace {

// The unit repository of the fixture, with reads of a unit's services that wait while their
// unit is held: runs of the row building can then finish in any order.
class GatedUnits final : public QObject, public UnitRepository
{
    Q_OBJECT
public:
    // Keeps only a reference, so the wrapped repository must exist for as long as calls are made
    // through this object.
    explicit GatedUnits(UnitRepository &inner)
        : _inner(inner)
    { }

    // Ids of the units whose service reads must wait. A test fills it before the read starts;
    // adding an id later does not stop a read that has already passed the gate.
    QSet<QString> held;
    // The id is removed before the signal goes out, because a woken reader checks the set again
    // and would otherwise go back to waiting.
    void open(const QString &unitId)
    {
        held.remove(unitId);
        emit opened();
    }

    QCoro::Task<RecordList<Unit>> getAllUnits() override { return _inner.getAllUnits(); }
    QCoro::Task<std::optional<Unit>> getUnitById(QString id) override
    {
        return _inner.getUnitById(std::move(id));
    }
    // Takes the id by value so that the coroutine has its own copy while it is suspended; a
    // reference could outlive the caller's string.
    QCoro::Task<RecordList<UnitService>> getServicesForUnit(QString unitId) override
    {
        // The signal names no unit and so wakes all the waiting reads. The loop sends those whose
        // unit is still held back to sleep: with both units held, opening UNIT_2 lets its read
        // through while the one for UNIT_1 waits on.
        while (held.contains(unitId))
            co_await qCoro(this, &GatedUnits::opened);
        // If the wrapped read throws, the exception passes straight to the caller and answered is
        // not emitted.
        QList<UnitService> services = co_await _inner.getServicesForUnit(unitId);
        // The caller goes on with the rows before the event loop does.
        emit answered(unitId);
        co_return services;
    }
    QCoro::Task<void> saveUnit(Unit unit) override { return _inner.saveUnit(std::move(unit)); }
    QCoro::Task<void> saveUnitServices(QString unitId, QList<UnitService> list) override
    {
        return _inner.saveUnitServices(std::move(unitId), std::move(list));
    }
    QCoro::Task<void> updateUnitStatus(QString unitId, UnitStatus status) override
    {
        return _inner.updateUnitStatus(std::move(unitId), status);
    }
    // The overloads that take a WriteScope return their result directly and cannot suspend, so the
    // gate does not apply to them. Holding a unit delays the form's reads and not the reads made
    // inside a write.
    QList<UnitService> getServicesForUnit(WriteScope &scope, const QString &unitId) override
    {
        return _inner.getServicesForUnit(scope, unitId);
    }
    void saveUnitServices(
        WriteScope &scope, const QString &unitId, const QList<UnitService> &list) override
    {
        _inner.saveUnitServices(scope, unitId, list);
    }
    void updateUnitStatus(WriteScope &scope, const QString &unitId, UnitStatus status) override
    {
        _inner.updateUnitStatus(scope, unitId, status);
    }

signals:
    void opened();
    void answered(const QString &unitId);

private:
    UnitRepository &_inner;
};

// The exact text a new form starts with. It mentions the 5th although the due day field starts at
// 1; the test checks the two separately.
const QString defaultTerms = u"11-month lease agreement. Rent due on 5th of each month. 1-month "
                             "notice period for termination."_s;

} // namespace

// The agreement form over in-memory repositories: its starting values, its service rows, and
// what a create or an edit writes.
class TestCreateAgreementDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::FakePlatform> _platform;
    // Owns the in-memory repositories and the context the dialogs work with. The gate refers to
    // one of these repositories and the view model factory to the gate, so cleanup() releases
    // these members in a chosen order.
    std::unique_ptr<MemoryAppContext> _app;
    std::unique_ptr<GatedUnits> _gated;
    std::unique_ptr<QWidget> _window;
    TestSupport::RecordingNoticePresenter _notices;
    // One task for each dialog presented. They are kept so that cleanup() can run them to their
    // end after the window, and the dialogs with it, has gone.
    std::vector<QCoro::Task<bool>> _open;

    // Direct access to the stored data, past the gate: tests can read or prepare a unit's services
    // even while the form's reads of that unit are held.
    TestSupport::MemoryRepositories &repos() { return _app->repos; }

    // Two properties; A-101 with a Wi-Fi charge of its own and a service gone from the
    // catalogue; A-102 with none; three tenants; a catalogue of three, the last one inactive.
    void seed()
    {
        repos().properties.properties = { AgreementRecords::property(u"PROP_1"_s, u"Lake View"_s),
            AgreementRecords::property(u"PROP_2"_s, u"Hill Court"_s) };
        repos().units.add(unit(u"UNIT_1"_s, u"PROP_1"_s, u"A-101"_s, 12000, 24000));
        repos().units.add(unit(u"UNIT_2"_s, u"PROP_1"_s, u"A-102"_s, 13500.5, 27000));
        repos().units.add(unit(u"UNIT_3"_s, u"PROP_2"_s, u"B-201"_s));
        // The Wi-Fi charge differs from the catalogue in both amount and interval, 450 annual
        // against 500 monthly, so a row shows which source it was filled from. SVC_GONE has no
        // catalogue entry at all.
        repos().units.services = {
            unitService(u"USVC_1"_s, u"UNIT_1"_s, u"SVC_WIFI"_s, u"Wi-Fi"_s, 450,
                ServiceCostingInterval::annual),
            unitService(u"USVC_2"_s, u"UNIT_1"_s, u"SVC_GONE"_s, u"Laundry"_s, 300),
        };
        repos().tenants.tenants = { tenant(u"TNT_1"_s, u"Asha Rao"_s),
            tenant(u"TNT_2"_s, u"Meera Iyer"_s), tenant(u"TNT_3"_s, u"Ravi Kumar"_s) };
        CustomService gym
            = service(u"SVC_GYM"_s, u"Gym"_s, 1200, ServiceCostingInterval::annual, 2);
        // The inactive service is there to prove that it still gets a row.
        gym.isActive = false;
        repos().services.services = { service(u"SVC_WIFI"_s, u"Wi-Fi"_s, 500,
                                          ServiceCostingInterval::monthly, 0),
            service(u"SVC_PARK"_s, u"Parking"_s, 800, ServiceCostingInterval::monthly, 1), gym };
    }

    // Loads the view models first, so that the form finds its tenants, properties and units. Pass
    // false for waitForRows when the unit of the options is held by the gate: its rows cannot
    // arrive, and the wait would end in qFatal after 5 seconds.
    CreateAgreementDialog *open(
        CreateAgreementDialog::Options options = {}, bool waitForRows = true)
    {
        _app->loadAll();
        // The window is the dialog's parent, so a dialog still open at the end of a test is
        // deleted along with it.
        auto *dialog = new CreateAgreementDialog(_window.get(), _app->context, std::move(options));
        _open.push_back(FormDialog::present(dialog));
        if (waitForRows
            && !QTest::qWaitFor([dialog] { return dialog->servicesInitialized(); }, 5000))
            qFatal("the service rows were not built");
        return dialog;
    }

    // Gives one line for each row, such as "SVC_WIFI ticked 450 annual". Tests filter these lines
    // for "ticked" when only the selected services matter.
    static QStringList rowsShown(const CreateAgreementDialog *dialog)
    {
        QStringList shown;
        for (const AgreementServiceConfig &row : dialog->serviceConfigs())
            shown << u"%1 %2 %3 %4"_s.arg(row.service.id, row.selected ? u"ticked"_s : u"-"_s,
                row.costText, Enums::name(row.interval));
        return shown;
    }

    // Finds a money field by object name. The result is null when no such child exists, and
    // callers use it unchecked, so a renamed field crashes the test instead of failing a
    // comparison.
    static MoneyField *money(QObject *dialog, const char *name)
    {
        return dialog->findChild<MoneyField *>(QLatin1String(name));
    }
    static AppTextField *field(QObject *dialog, const char *name)
    {
        return dialog->findChild<AppTextField *>(QLatin1String(name));
    }

    // Fills what a new agreement needs: a tenant, Lake View and a unit.
    static void choose(
        CreateAgreementDialog *dialog, const QString &tenantId, const QString &unitId)
    {
        // The unit has to come last, because selecting a property clears the chosen unit.
        dialog->selectTenant(tenantId);
        dialog->selectProperty(u"PROP_1"_s);
        dialog->_onUnitSelected(unitId);
    }

    // Presses the main button once the rows for the chosen unit are in, and waits until the
    // dialog has closed or shown an error.
    void submit(CreateAgreementDialog *dialog)
    {
        // The dialog is deleted after a successful save, so it is watched through a QPointer,
        // which turns null at that moment, and not through the raw pointer.
        QPointer<CreateAgreementDialog> alive(dialog);
        // click() does nothing on a disabled button, and the button is disabled while rows are
        // being built.
        QVERIFY(
            QTest::qWaitFor([alive] { return alive && alive->submitButton()->isEnabled(); }, 5000));
        // Remembering the count keeps a notice from an earlier step from ending the wait too soon.
        const qsizetype before = _notices.notices.size();
        dialog->submitButton()->click();
        // A notice alone is not enough while the dialog lives: saving must have ended too, so that
        // the test sees the form's final state and not one in the middle of the save.
        QVERIFY(QTest::qWaitFor(
            [&] { return !alive || (_notices.notices.size() > before && !alive->isSaving()); },
            5000));
    }

private slots:
    // Runs once, before the first init(), so theme transitions take no time in the tests that
    // follow.
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }

    void init()
    {
        // The clock is set before anything that may read the date is built. Unless a test changes
        // it, today is 15 March 2026 and a new lease starts on 1 March.
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _platform->clock.set(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        CurrencyFormatter::setCurrency(u"INR"_s, u"\u20B9"_s);
        ErrorHandler::setPresenter(&_notices);
        _app = std::make_unique<MemoryAppContext>();
        _gated = std::make_unique<GatedUnits>(_app->repos.units);
        GatedUnits *gated = _gated.get();
        TestSupport::MemoryRepositories &r = _app->repos;
        // Replaces the way the context makes its agreement view model, so the form's reads of unit
        // services go through the gate. It must be set before loadAll() in open() can ask for the
        // model. The lambda holds a raw pointer to the gate, which therefore has to outlive the
        // context.
        _app->context.setFactory<AgreementViewModel>([gated, &r](AppContext &) {
            return std::make_unique<AgreementViewModel>(r.agreements, *gated, r.work);
        });
        seed();
        _window = std::make_unique<QWidget>();
        _window->resize(1000, 860);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    // The window goes first and takes the dialogs with it, which lets the tasks waiting on them
    // finish. The context follows, and only then the gate that its view model refers to. The
    // presenter is unset before the recorded notices are cleared, and the platform made first in
    // init() is released last.
    void cleanup()
    {
        _window.reset();
        for (QCoro::Task<bool> &task : _open)
            runSync(std::move(task));
        _open.clear();
        _app.reset();
        _gated.reset();
        ErrorHandler::setPresenter(nullptr);
        _notices.clear();
        _platform.reset();
    }

    void newAgreementStartsOnTheFirstOfThisMonth_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("mid March") << QDate(2026, 3, 15) << u"01 Mar 2026"_s << u"01 Mar 2027"_s;
        // The last day of the year checks that the first of the month is taken from the current
        // month and that only the year of the end date moves on.
        QTest::newRow("December") << QDate(2026, 12, 31) << u"01 Dec 2026"_s << u"01 Dec 2027"_s;
    }

    void newAgreementStartsOnTheFirstOfThisMonth()
    {
        QFETCH(QDate, today);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // Must come before open(), because the starting dates are worked out from the clock when
        // the form is made.
        _platform->clock.setToday(today);
        CreateAgreementDialog *dialog = open();
        QCOMPARE(dialog->submitLabel(), u"Activate Agreement"_s);
        QCOMPARE(dialog->findChild<AppDatePicker *>(u"agreementStartDate"_s)->text(), start);
        QCOMPARE(dialog->findChild<AppDatePicker *>(u"agreementEndDate"_s)->text(), end);
        QCOMPARE(money(dialog, "agreementRent")->text(), u"15000"_s);
        QCOMPARE(money(dialog, "agreementDeposit")->text(), u"30000"_s);
        QCOMPARE(field(dialog, "agreementDueDay")->text(), u"1"_s);
        QCOMPARE(field(dialog, "agreementGracePeriod")->text(), u"5"_s);
        QCOMPARE(money(dialog, "agreementLateFee")->text(), u"500"_s);
        QCOMPARE(field(dialog, "agreementTerms")->text(), defaultTerms);
        QVERIFY(!dialog->selectedTenantId());
        // Every tenant is offered as "<name> (<phone>)", in the list's order.
        const QList<AppDropdown::Item> tenants
            = dialog->findChild<AppDropdown *>(u"agreementTenant"_s)->items();
        QCOMPARE(tenants.size(), 3);
        QCOMPARE(tenants.first().text, u"Asha Rao (98765 43210)"_s);
        QCOMPARE(TestSupport::unmarkedRequiredFields(dialog), QStringList());
        // A new lease falls due on the day it starts; in an edit the due day stays.
        dialog->pickStartDate(QDate(2026, 6, 15));
        QCOMPARE(field(dialog, "agreementDueDay")->text(), u"15"_s);
    }

    // The rows stand for every catalogue service in order, active or not, with the unit's own
    // charge where it has one, then the unit's services the catalogue no longer holds.
    void serviceRowsFollowTheCatalogueAndTheUnit()
    {
        // No unit is chosen, so all three rows show catalogue charges and none is ticked.
        CreateAgreementDialog *dialog = open();
        QCOMPARE(rowsShown(dialog),
            QStringList({ u"SVC_WIFI - 500 monthly"_s, u"SVC_PARK - 800 monthly"_s,
                u"SVC_GYM - 1200 annual"_s }));
        QCOMPARE(dialog->findChild<ThemedLabel *>(u"assignedServicesHeading"_s)->text(),
            u"Assigned Services (0)"_s);

        // Opened for a unit chosen elsewhere: its services are ticked, the rent stays.
        CreateAgreementDialog *forUnit
            = open({ .initialPropertyId = u"PROP_1"_s, .initialUnitId = u"UNIT_1"_s });
        // Wi-Fi takes the unit's 450 annual in place of the catalogue's 500 monthly. Parking and
        // Gym stay unticked at catalogue charges, and Laundry, known only to the unit, is added
        // last. The heading counts ticked rows, hence 2 of 4.
        QCOMPARE(rowsShown(forUnit),
            QStringList({ u"SVC_WIFI ticked 450 annual"_s, u"SVC_PARK - 800 monthly"_s,
                u"SVC_GYM - 1200 annual"_s, u"SVC_GONE ticked 300 monthly"_s }));
        QCOMPARE(forUnit->findChild<ThemedLabel *>(u"assignedServicesHeading"_s)->text(),
            u"Assigned Services (2)"_s);
        // A-101 asks 12000 and 24000, so the form's own 15000 and 30000 show that a preset unit
        // does not overwrite the amounts, unlike picking one by hand.
        QCOMPARE(money(forUnit, "agreementRent")->text(), u"15000"_s);
        QCOMPARE(money(forUnit, "agreementDeposit")->text(), u"30000"_s);
        // A ticked row shows its charge and interval; an unticked one does not.
        const QList<AgreementServiceRow *> rows = forUnit->serviceRows();
        // isVisibleTo asks whether the field would show if its row did, so the answer does not
        // depend on the row being on screen at that moment.
        QVERIFY(rows[0]->chargeField()->isVisibleTo(rows[0]));
        QVERIFY(!rows[1]->chargeField()->isVisibleTo(rows[1]));
        QCOMPARE(rows[0]->intervalChip()->spec().label, u"/annual"_s);
    }

    void pickingAUnitTakesItsAskingRentAndServices()
    {
        CreateAgreementDialog *dialog = open();
        // A typed rent is replaced when a unit is picked: 99999 gives way to the 13500.5 stored
        // for A-102. That amount shows as 13500.50, while the whole deposit shows as 27000 without
        // decimals.
        money(dialog, "agreementRent")->setText(u"99999"_s);
        dialog->selectProperty(u"PROP_1"_s);
        QCOMPARE(dialog->findChild<AppDropdown *>(u"agreementUnit"_s)->items().size(), 2);
        dialog->_onUnitSelected(u"UNIT_2"_s);
        QCOMPARE(money(dialog, "agreementRent")->text(), u"13500.50"_s);
        QCOMPARE(money(dialog, "agreementDeposit")->text(), u"27000"_s);
        // Picking the unit starts a new row build that may end later, so the rows are read only
        // once it is over. A-102 has no services, so none is ticked.
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isBuildingServices(); }, 5000));
        QCOMPARE(rowsShown(dialog).filter(u"ticked"_s), QStringList());
        // Another property clears the unit.
        dialog->selectProperty(u"PROP_2"_s);
        QVERIFY(!dialog->selectedUnitId());
        QCOMPARE(dialog->findChild<AppDropdown *>(u"agreementUnit"_s)->items().size(), 1);
    }

    // Rows built for a unit that is no longer the chosen one never replace the chosen unit's,
    // and the form cannot be saved while the rows for the chosen unit are on their way.
    void theNewestRowBuildWinsAndHoldsTheSave()
    {
        // The gate holds both units before the form opens. The first row build still completes,
        // because no unit is chosen yet and so neither held unit is read.
        _gated->held = { u"UNIT_1"_s, u"UNIT_2"_s };
        CreateAgreementDialog *dialog = open();
        choose(dialog, u"TNT_1"_s, u"UNIT_1"_s);
        // Two builds are now waiting, A-101's older one and A-102's newer one. The button must be
        // off, since the rows on screen belong to neither choice.
        dialog->_onUnitSelected(u"UNIT_2"_s);
        QVERIFY(!dialog->submitButton()->isEnabled());

        // Lets the newer build finish first. The form then counts as ready although the older
        // build is still waiting, so being ready depends on the newest build alone.
        _gated->open(u"UNIT_2"_s);
        QTRY_VERIFY(!dialog->isBuildingServices());
        QCOMPARE(rowsShown(dialog).filter(u"ticked"_s), QStringList());
        QVERIFY(dialog->submitButton()->isEnabled());

        // The older build for A-101 ends last and is dropped.
        QSignalSpy answered(_gated.get(), &GatedUnits::answered);
        _gated->open(u"UNIT_1"_s);
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(rowsShown(dialog).filter(u"ticked"_s), QStringList());
    }

    void theMainButtonWaitsForTheFirstRows()
    {
        const TenancyAgreement lease = agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        repos().agreements.agreements = { lease };
        _gated->held = { u"UNIT_1"_s };
        // The lease's unit is held, so the form is opened without waiting for its rows and stays
        // in the state under test.
        CreateAgreementDialog *dialog = open({ .agreement = lease }, false);
        QCOMPARE(dialog->submitLabel(), u"Save Changes"_s);
        QVERIFY(!dialog->servicesInitialized());
        QVERIFY(!dialog->submitButton()->isEnabled());
        // Even pressed another way, nothing is written and the unit keeps its services.
        dialog->submit();
        QCOMPARE(repos().agreements.callCount(u"saveAgreement"_s), 0);
        QCOMPARE(repos().units.callCount(u"saveUnitServices"_s), 0);

        _gated->open(u"UNIT_1"_s);
        QTRY_VERIFY(dialog->submitButton()->isEnabled());
        // Wi-Fi and Laundry, the two services the unit holds.
        QCOMPARE(rowsShown(dialog).filter(u"ticked"_s).size(), 2);
    }

    // Amounts open exactly as stored; an edit that changes nothing writes every value back
    // unchanged, the terms with their blanks, the notes and the dates included.
    void anUntouchedEditKeepsEveryStoredValue_data()
    {
        // Whole amounts open without decimals and amounts with up to two decimals are padded to
        // two, so 15000.6 reads 15000.60. A finer amount keeps its digits: shown as 1234.57, it
        // would be written back changed.
        QTest::addColumn<double>("rent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 15000.0 << u"15000"_s;
        QTest::newRow("cents") << 15000.6 << u"15000.60"_s;
        QTest::newRow("half") << 15000.5 << u"15000.50"_s;
        QTest::newRow("finer than cents") << 1234.567 << u"1234.567"_s;
    }

    void anUntouchedEditKeepsEveryStoredValue()
    {
        QFETCH(double, rent);
        QFETCH(QString, shown);
        TenancyAgreement lease = agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        lease.monthlyRent = rent;
        lease.securityDeposit = 36000.25;
        lease.lateFeeAmount = 99.99;
        // The picker deals in days only, so the time of 09:30 is what would be lost if picking 3
        // January again built a new moment at midnight.
        lease.startDate = QDateTime(QDate(2026, 1, 3), QTime(9, 30));
        // Blanks at both ends show whether an edit trims the stored text. A create does trim its
        // terms, so the two paths differ here.
        lease.termsText = u"  No pets.  "_s;
        lease.notes = u" Keys with the guard "_s;
        repos().agreements.agreements = { lease };
        CreateAgreementDialog *dialog = open({ .agreement = lease });
        QCOMPARE(money(dialog, "agreementRent")->text(), shown);
        QCOMPARE(money(dialog, "agreementDeposit")->text(), u"36000.25"_s);
        QCOMPARE(money(dialog, "agreementLateFee")->text(), u"99.99"_s);
        // The same day picked again keeps the stored moment.
        dialog->pickStartDate(QDate(2026, 1, 3));

        submit(dialog);
        QCOMPARE(
            _notices.lastMessage(), u"Agreement and 2 assigned service(s) updated successfully."_s);
        const TenancyAgreement saved = *repos().agreements.find(u"AGR_1"_s);
        // Compared with == because QCOMPARE would accept a value that differs by a rounding error.
        QVERIFY(saved.monthlyRent == rent);
        QVERIFY(saved.securityDeposit == 36000.25);
        QVERIFY(saved.lateFeeAmount == 99.99);
        QCOMPARE(saved.startDate, lease.startDate);
        QCOMPARE(saved.endDate, lease.endDate);
        QCOMPARE(saved.rentDueDay, lease.rentDueDay);
        QCOMPARE(saved.gracePeriodDays, lease.gracePeriodDays);
        QCOMPARE(saved.termsText, lease.termsText);
        QCOMPARE(saved.notes, lease.notes);
        QCOMPARE(saved.status, AgreementStatus::active);
        QCOMPARE(saved.tenantId, lease.tenantId);
        // The unit keeps its two services at their charges and intervals.
        const QList<UnitService> services = runSync(repos().units.getServicesForUnit(u"UNIT_1"_s));
        QCOMPARE(services.size(), 2);
        QVERIFY(services[0].serviceId == u"SVC_WIFI"_s && services[0].cost == 450.0
            && services[0].costingInterval == ServiceCostingInterval::annual);
        QVERIFY(services[1].serviceId == u"SVC_GONE"_s && services[1].cost == 300.0);
    }

    // A service the unit keeps is rewritten under its own identity; only a newly ticked one is
    // made anew.
    void keptServicesKeepTheirIdentity_data()
    {
        // An empty charge means the Wi-Fi row is left alone.
        QTest::addColumn<QString>("wifiCharge");
        QTest::addColumn<bool>("wifiTouched");
        QTest::newRow("untouched") << QString() << false;
        QTest::newRow("charge changed") << u"475"_s << true;
    }
    void keptServicesKeepTheirIdentity()
    {
        QFETCH(QString, wifiCharge);
        QFETCH(bool, wifiTouched);
        const TenancyAgreement lease = agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        repos().agreements.agreements = { lease };
        CreateAgreementDialog *dialog = open({ .agreement = lease });
        // An hour passes between opening and saving, so a record stamped by this save can be told
        // from one that kept its older times.
        _platform->clock.advanceSeconds(3600);
        for (AgreementServiceRow *row : dialog->serviceRows()) {
            const QString id = row->property("serviceId").toString();
            if (id == u"SVC_PARK"_s)
                row->setSelected(true);
            if (id == u"SVC_WIFI"_s && !wifiCharge.isEmpty())
                row->chargeField()->setText(wifiCharge);
        }
        submit(dialog);
        // Keyed by service, so the checks do not depend on the order in which the unit's services
        // are stored.
        QHash<QString, UnitService> byService;
        for (const UnitService &s : runSync(repos().units.getServicesForUnit(u"UNIT_1"_s)))
            byService.insert(s.serviceId, s);
        // Wi-Fi and Laundry were kept and Parking was added; the unticked Gym leaves no record.
        QCOMPARE(byService.size(), 3);
        const UnitService wifi = byService.value(u"SVC_WIFI"_s);
        QCOMPARE(wifi.id, u"USVC_1"_s);
        QCOMPARE(wifi.createdAt, at(2025, 2, 1));
        // The record is stamped only if its charge really changed. An untouched one keeps its time
        // of February 2025 even though the agreement was saved.
        QCOMPARE(wifi.updatedAt, wifiTouched ? _platform->clock.now() : at(2025, 2, 1));
        QVERIFY(wifi.cost == (wifiTouched ? 475.0 : 450.0));
        QCOMPARE(byService.value(u"SVC_GONE"_s).id, u"USVC_2"_s);
        const UnitService parking = byService.value(u"SVC_PARK"_s);
        QVERIFY(parking.id.startsWith(u"USVC_"_s));
        QVERIFY(parking.id != u"USVC_1"_s && parking.id != u"USVC_2"_s);
        QCOMPARE(parking.createdAt, _platform->clock.now());
    }

    void anEditWithEveryServiceUntickedClearsTheUnit()
    {
        const TenancyAgreement lease = agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        repos().agreements.agreements = { lease };
        CreateAgreementDialog *dialog = open({ .agreement = lease });
        QCOMPARE(dialog->findChild<ThemedLabel *>(u"agreementEditTenant"_s)->text(), u"Asha Rao"_s);
        QCOMPARE(dialog->findChild<ThemedLabel *>(u"agreementEditUnit"_s)->text(),
            u"Unit: A-101 \u2022 Lake View"_s);
        // The tenant cannot be changed in an edit: a label stands where a new agreement has a
        // list.
        QVERIFY(!dialog->findChild<AppDropdown *>(u"agreementTenant"_s));
        for (AgreementServiceRow *row : dialog->serviceRows())
            row->setSelected(false);
        // The grouping comma is accepted on input and the amount is stored as 19500.
        money(dialog, "agreementRent")->setText(u"19,500"_s);
        dialog->pickStartDate(QDate(2026, 2, 10));
        submit(dialog);
        QCOMPARE(
            _notices.lastMessage(), u"Agreement and 0 assigned service(s) updated successfully."_s);
        QVERIFY(runSync(repos().units.getServicesForUnit(u"UNIT_1"_s)).isEmpty());
        const TenancyAgreement saved = *repos().agreements.find(u"AGR_1"_s);
        QVERIFY(saved.monthlyRent == 19500.0);
        // The due day stays 5 although the start moved to the 10th; only on a new agreement does
        // it follow the start date.
        QCOMPARE(saved.rentDueDay, 5);
        QCOMPARE(saved.startDate, at(2026, 2, 10));
    }

    // A new agreement on A-101 with Parking ticked: saved active with the form's values, the
    // unit's services replaced, the unit let, and this month's dues written.
    void createSavesTheAgreementAndGeneratesItsDues()
    {
        CreateAgreementDialog *dialog = open();
        choose(dialog, u"TNT_2"_s, u"UNIT_1"_s);
        // The row numbers used next hold only for A-101's finished build: 0 Wi-Fi, 1 Parking, 2
        // Gym, 3 Laundry. Before that there is no row 3, and changes made to older rows would be
        // lost.
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isBuildingServices(); }, 5000));
        dialog->serviceRows()[1]->setSelected(true);
        dialog->serviceRows()[1]->chargeField()->setText(u"750"_s);
        dialog->serviceRows()[3]->setSelected(false);
        // An empty grace period is not refused; the agreement is saved with 5 days.
        field(dialog, "agreementGracePeriod")->setText(QString());
        field(dialog, "agreementTerms")->setText(u"  Quiet hours after 10 PM.  "_s);

        QPointer<CreateAgreementDialog> alive(dialog);
        submit(dialog);
        QCOMPARE(
            _notices.lastMessage(), u"Tenancy agreement created with 2 service(s) assigned."_s);
        QVERIFY(!_notices.lastIsError());
        // submit() may return on the notice, a little before the dialog is deleted, so the closing
        // is waited for separately.
        QTRY_VERIFY(!alive);

        QCOMPARE(repos().agreements.agreements.size(), 1);
        const TenancyAgreement saved = repos().agreements.agreements.first();
        QCOMPARE(saved.tenantId, u"TNT_2"_s);
        QCOMPARE(saved.unitId, u"UNIT_1"_s);
        QCOMPARE(saved.buildingId, std::optional(u"BLDG_1"_s));
        // Both amounts are the unit's asking values, taken over when the unit was picked and not
        // touched since.
        QVERIFY(saved.monthlyRent == 12000.0 && saved.securityDeposit == 24000.0);
        QCOMPARE(saved.startDate, at(2026, 3, 1));
        QCOMPARE(saved.rentDueDay, 1);
        QCOMPARE(saved.gracePeriodDays, 5);
        QCOMPARE(saved.termsText, std::optional(u"Quiet hours after 10 PM."_s));
        QCOMPARE(saved.notes, std::nullopt);
        QCOMPARE(repos().units.find(u"UNIT_1"_s)->status, UnitStatus::occupied);
        QStringList assigned;
        for (const UnitService &s : runSync(repos().units.getServicesForUnit(u"UNIT_1"_s)))
            assigned
                << u"%1 %2 %3"_s.arg(s.serviceId).arg(s.cost).arg(Enums::name(s.costingInterval));
        // Laundry is gone because its row was unticked, and Parking carries the typed 750 and not
        // the catalogue's 800.
        QCOMPARE(assigned, QStringList({ u"SVC_WIFI 450 annual"_s, u"SVC_PARK 750 monthly"_s }));
        // Rent of March, the parking of March and the Wi-Fi of the year.
        QStringList dues;
        for (const Bill &bill : repos().bills.bills)
            dues << bill.billingPeriod + u' ' + QString::number(bill.totalAmount);
        // Sorting makes the comparison independent of the order in which bills were written. As
        // text, "2026-03 12000" comes before "2026-03 750", and the annual period comes last.
        dues.sort();
        QCOMPARE(dues, QStringList({ u"2026-03 12000"_s, u"2026-03 750"_s, u"2026-Annual 450"_s }));
    }

    void aFailedDuesRunIsReported_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("logged");
        QTest::newRow("create")
            << false << u"Tenancy agreement created with 0 service(s) assigned."_s
            << u"[AgreementViewModel] Notice on auto-generating initial dues: "_s;
        QTest::newRow("edit") << true
                              << u"Agreement and 2 assigned service(s) updated successfully."_s
                              << u"[AgreementViewModel] Auto-generating dues notice: "_s;
    }

    // The agreement stays saved and the form closes, but the user is told in an error notice
    // that its dues are missing.
    void aFailedDuesRunIsReported()
    {
        QFETCH(bool, edit);
        QFETCH(QString, saved);
        QFETCH(QString, logged);
        const TenancyAgreement lease = agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        if (edit)
            repos().agreements.agreements = { lease };
        // Only the writing of bills fails, so the agreement itself is saved before the trouble
        // starts.
        repos().bills.failOn(u"saveBill"_s);
        TestSupport::LogCapture log;
        CreateAgreementDialog::Options options;
        if (edit)
            options.agreement = lease;
        CreateAgreementDialog *dialog = open(options);
        // A-102 has no services, which gives the count of 0 in the create message; the edited
        // lease is on A-101 with its two.
        if (!edit)
            choose(dialog, u"TNT_2"_s, u"UNIT_2"_s);
        QPointer<CreateAgreementDialog> alive(dialog);
        submit(dialog);

        QVERIFY(_notices.lastIsError());
        const QString told = _notices.lastMessage();
        // The success sentence and the failure share one notice. The length check asks for a
        // reason after the lead, and the count of one rules out a separate success notice.
        const QString lead = saved + u" Its dues could not be generated: "_s;
        QVERIFY2(told.startsWith(lead) && told.size() > lead.size(), qPrintable(told));
        QCOMPARE(_notices.notices.size(), 1);
        QTRY_VERIFY(!alive);
        QCOMPARE(log.linesStartingWith(logged).size(), 1);
        // Holds for both rows: the create added its agreement, and the edit changed the one
        // already there.
        QCOMPARE(repos().agreements.agreements.size(), 1);
        QVERIFY(repos().bills.bills.isEmpty());
        if (!edit) {
            // Nothing ticked on a new agreement keeps what the unit had.
            QCOMPARE(repos().units.callCount(u"saveUnitServices"_s), 0);
        }
    }

    void aSecondActiveLeaseOfTheSameTenantIsRefused()
    {
        // The existing agreement has the tenant and the unit chosen below, which is the
        // combination the view model refuses.
        repos().agreements.agreements
            = { agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s) };
        CreateAgreementDialog *dialog = open();
        choose(dialog, u"TNT_1"_s, u"UNIT_1"_s);
        submit(dialog);
        QVERIFY(_notices.lastIsError());
        QCOMPARE(_notices.lastMessage(), AgreementViewModel::duplicateTenancyMessage());
        // The form stays open and its button works again, so the user can choose another tenant or
        // unit without starting over.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->submitButton()->isEnabled());
        QCOMPARE(repos().agreements.agreements.size(), 1);
    }

    // A unit let to two tenants says so, and a third agreement on it goes through.
    void aSharedUnitShowsItsTenantsAndTakesAnother()
    {
        // Two active agreements make A-101 shared. The terminated one on A-102 must not count, so
        // that unit is still offered as available.
        repos().agreements.agreements = {
            agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s),
            agreement(u"AGR_2"_s, u"TNT_2"_s, u"PROP_1"_s, u"UNIT_1"_s),
            agreement(u"AGR_0"_s, u"TNT_3"_s, u"PROP_1"_s, u"UNIT_2"_s, AgreementStatus::terminated)
        };
        CreateAgreementDialog *dialog = open();
        dialog->selectProperty(u"PROP_1"_s);
        const QList<AppDropdown::Item> units
            = dialog->findChild<AppDropdown *>(u"agreementUnit"_s)->items();
        QCOMPARE(units[0].text, u"A-101 (2 Active Tenants)"_s);
        QCOMPARE(units[1].text, u"A-102 (Available)"_s);
        QWidget *notice = dialog->findChild<QWidget *>(u"sharedUnitNotice"_s);
        // No unit is chosen yet, so the notice about sharing must not show, although the list
        // already names the two tenants.
        QVERIFY(!notice->isVisibleTo(dialog));
        choose(dialog, u"TNT_3"_s, u"UNIT_1"_s);
        QVERIFY(notice->isVisibleTo(dialog));
        QCOMPARE(dialog->findChild<ThemedLabel *>(u"sharedUnitNoticeText"_s)->text(),
            u"Shared Unit / PG: This unit currently has 2 active tenant(s). A concurrent "
            "agreement will be created."_s);
        submit(dialog);
        // The three from the start and the new one. The third tenant has no active agreement on
        // A-101, so the rule of one per tenant and unit does not apply.
        QCOMPARE(repos().agreements.agreements.size(), 4);
        QVERIFY(!_notices.lastIsError());
    }

    void refusesIncompleteForms_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("deposit empty") << u"deposit"_s << u"Security Deposit is required"_s;
        QTest::newRow("late fee empty") << u"lateFee"_s << u"Late Payment Fee is required"_s;
        QTest::newRow("rent negative") << u"rent"_s << u"Agreed Monthly Rent cannot be negative"_s;
        QTest::newRow("due day 0") << u"dueDay0"_s << u"Day must be between 1 and 31"_s;
        QTest::newRow("due day 32") << u"dueDay32"_s << u"Day must be between 1 and 31"_s;
        QTest::newRow("no tenant") << u"tenant"_s << u"Please select a tenant."_s;
        QTest::newRow("no unit") << u"unit"_s << u"Please select a property and unit."_s;
        QTest::newRow("ends the day it starts")
            << u"endOnStart"_s << u"The end date must be after the start date."_s;
        QTest::newRow("ends before it starts")
            << u"endBeforeStart"_s << u"The end date must be after the start date."_s;
    }

    void refusesIncompleteForms()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        CreateAgreementDialog *dialog = open();
        // Starts from a form that could be saved, so the single change a row makes is the only
        // reason for the refusal.
        choose(dialog, u"TNT_1"_s, u"UNIT_2"_s);
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isBuildingServices(); }, 5000));
        // Blanks alone count as an empty amount.
        if (change == u"deposit"_s)
            money(dialog, "agreementDeposit")->setText(u"  "_s);
        if (change == u"lateFee"_s)
            money(dialog, "agreementLateFee")->setText(QString());
        if (change == u"rent"_s)
            money(dialog, "agreementRent")->setText(u"-5"_s);
        if (change == u"dueDay0"_s)
            field(dialog, "agreementDueDay")->setText(u"0"_s);
        if (change == u"dueDay32"_s)
            field(dialog, "agreementDueDay")->setText(u"32"_s);
        if (change == u"tenant"_s)
            dialog->selectTenant(std::nullopt);
        // Moving to the other property clears the unit without choosing another.
        if (change == u"unit"_s)
            dialog->selectProperty(u"PROP_2"_s);
        const QDate start
            = dialog->findChild<AppDatePicker *>(u"agreementStartDate"_s)->value().value();
        if (change == u"endOnStart"_s)
            dialog->pickEndDate(start);
        if (change == u"endBeforeStart"_s)
            dialog->pickEndDate(start.addMonths(-2));
        // The button is pressed directly because submit() waits for a notice, and a message under
        // a field brings none. Nothing is awaited afterwards, so the refusal has to come within
        // the click.
        dialog->submitButton()->click();
        QStringList shown;
        // Collects field errors and the last notice into one list. Comparing it with a single
        // message also proves that no second complaint appears and that the same one is not given
        // in both places.
        for (FormField *f : dialog->findChildren<FormField *>())
            if (f->hasError())
                shown << f->errorText();
        if (!_notices.notices.isEmpty())
            shown << _notices.lastMessage();
        QCOMPARE(shown, QStringList({ message }));
        QCOMPARE(repos().agreements.callCount(u"saveAgreement"_s), 0);
        QVERIFY(!dialog->isSaving());
    }

    // The dates' message goes as soon as a picked date puts them right, before the next press.
    void theDatesMessageGoesOnceTheyAreRight_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("monthsFromStart");
        // The form starts on 1 March 2026 and its end is first set to 1 January. Twelve months
        // from the start gives an end of 1 March 2027; four months before it gives a start of 1
        // November 2025. Either puts the dates in order again.
        QTest::newRow("a later end date") << u"agreementEndDate"_s << 12;
        QTest::newRow("an earlier start date") << u"agreementStartDate"_s << -4;
    }
    void theDatesMessageGoesOnceTheyAreRight()
    {
        QFETCH(QString, picker);
        QFETCH(int, monthsFromStart);
        CreateAgreementDialog *dialog = open();
        choose(dialog, u"TNT_1"_s, u"UNIT_2"_s);
        auto *startField = dialog->findChild<AppDatePicker *>(u"agreementStartDate"_s);
        auto *endField = dialog->findChild<AppDatePicker *>(u"agreementEndDate"_s);
        const QDate start = startField->value().value();
        dialog->pickEndDate(start.addMonths(-2));
        dialog->submitButton()->click();
        QCOMPARE(endField->errorText(), u"The end date must be after the start date."_s);

        // Stands in for the calendar and answers with the row's date.
        TestSupport::ScriptedDatePicker calendar(start.addMonths(monthsFromStart));
        auto *field = dialog->findChild<AppDatePicker *>(picker);
        field->openPicker(); // the scripted calendar fails its first showing
        // The failed first showing must be over before the picker is opened again. The second try
        // then shows that a field can still take a date after its calendar failed once.
        QTRY_COMPARE(calendar.calls, 1);
        field->openPicker();
        QTRY_COMPARE(field->value(), std::optional<QDate>(start.addMonths(monthsFromStart)));
        // The message sits on the end date field even when the start date is the one corrected, so
        // changing either date has to check the pair again.
        QTRY_VERIFY(!endField->hasError());
        QVERIFY(!endField->messageLabel()->isVisible());
        QCOMPARE(repos().agreements.callCount(u"saveAgreement"_s), 0);
    }

    // A landlord with one property and one tenant sees each of them in its list when it opens.
    void theOnlyPropertyAndTenantShowInTheirLists_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("entry");
        QTest::newRow("property") << u"agreementProperty"_s << u"Lake View"_s;
        QTest::newRow("tenant") << u"agreementTenant"_s << u"Asha Rao (98765 43210)"_s;
    }
    void theOnlyPropertyAndTenantShowInTheirLists()
    {
        QFETCH(QString, fieldName);
        QFETCH(QString, entry);
        // Cut down before open(), which loads the lists. The first entries, Lake View and Asha
        // Rao, are the ones that remain.
        repos().properties.properties.resize(1);
        repos().tenants.tenants.resize(1);
        CreateAgreementDialog *dialog = open();
        QTRY_VERIFY(dialog->isVisible());
        auto *field = dialog->findChild<AppDropdown *>(fieldName);
        QComboBox *combo = field->comboBox();
        // A count of one means the list holds the entry alone, with no extra line for an empty
        // choice.
        QTRY_COMPARE(combo->count(), 1);
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        QTRY_VERIFY(list->window()->isVisible());
        const QModelIndex only = list->model()->index(0, 0);
        QCOMPARE(only.data().toString(), entry);
        // The entry's whole rectangle must lie inside the visible part of the list, so a popup too
        // low for its single line fails here. The message gives both heights.
        QVERIFY2(list->viewport()->rect().contains(list->visualRect(only)),
            qPrintable(u"%1 in a list of %2 px"_s.arg(list->visualRect(only).height())
                           .arg(list->viewport()->height())));
        combo->hidePopup();
    }

    // An edit whose unit services could not be read would drop them: it is refused.
    void anEditIsRefusedWhenTheUnitsServicesCouldNotBeRead()
    {
        const TenancyAgreement lease = agreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        repos().agreements.agreements = { lease };
        // Set before the form opens, so the very first read of the unit's services fails.
        repos().units.failOn(u"getServicesForUnit"_s);
        TestSupport::LogCapture log;
        // open() waits for the rows as usual: a failed read still ends the build, with catalogue
        // rows and none ticked. On screen this looks like a unit without services, which is why
        // the form has to remember the failure.
        CreateAgreementDialog *dialog = open({ .agreement = lease });
        QCOMPARE(
            log.linesStartingWith(u"[CreateAgreementDialog] Error loading services for unit: "_s)
                .size(),
            1);
        QCOMPARE(rowsShown(dialog).filter(u"ticked"_s), QStringList());
        dialog->submitButton()->click();
        QVERIFY(_notices.lastIsError());
        // Both counts matter, since an edit with an empty list would also wipe the two services
        // the unit still has.
        QCOMPARE(repos().agreements.callCount(u"saveAgreement"_s), 0);
        QCOMPARE(repos().units.callCount(u"saveUnitServices"_s), 0);
    }
};

// Both Q_OBJECT classes above, the gate and the test class, are defined in this source file, so
// the moc output has to be included after them.
TOLVEX_TEST_MAIN(TestCreateAgreementDialog)
#include "tst_create_agreement_dialog.moc"
