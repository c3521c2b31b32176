/*
 * Drives the property and unit forms through a real SQLite-backed world, so that a click or a
 * submit runs through view model and repository down to the tables. Each test seeds rows through
 * the services, calls loadModels so the view models see them, acts on the form or list, and then
 * compares the tables with what stood there before. The world is opened and closed around each
 * test, and its recorded notices show whether the operation was reported as a success or as an
 * error.
 */
#include "data/repositories/repository_fixture.h"
#include "features/properties/portfolio_screen_fixture.h"
#include "support/recording_notice_presenter.h"
#include "support/screen_input.h"
#include "support/sqlite_screen_world.h"
#include "support/test_main.h"

#include "app/app_services.h"
#include "app/app_services_context.h"
#include "core/errors/error_handler.h"
#include "features/properties/property_card.h"
#include "features/properties/property_list_screen.h"
#include "features/properties/property_view_model.h"
#include "features/services/service_view_model.h"
#include "features/units/add_edit_unit_dialog.h"
#include "shared/components/app_button.h"
#include "shared/components/card_list_view.h"
#include "shared/dialogs/confirm_dialog.h"
#include "shared/theme/theme_controller.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;
using PortfolioScreenFixture::openDialog;

namespace {

// The stored rows of a table, in key order, without the columns a save may restamp.
QList<QVariantMap> stored(const QString &table, const QStringList &skipped = {})
{
    // Every column is read, so a column added to the table later is compared as well. Ordering by
    // id lets two snapshots be compared position by position. The table name is joined into the
    // SQL text, so it has to be a plain table name from the test itself.
    QList<QVariantMap> all = rows(u"SELECT * FROM "_s + table + u" ORDER BY id"_s);
    for (QVariantMap &row : all) {
        for (const QString &column : skipped)
            row.remove(column);
    }
    return all;
}

} // namespace

// The portfolio forms over the real database file: what an untouched edit writes, and a
// delete the database refuses.
class TestPortfolioScreensOnSqlite : public QObject
{
    Q_OBJECT

    TestSupport::SqliteScreenWorld _world;

    // Brings both view models up to date with rows the test wrote straight through the services.
    // It first waits for loads already under way, then runs one more property load to its end, so
    // the units read afterwards include the seeded ones. A timeout in QTRY_VERIFY records the
    // failure but returns from this helper only, not from the calling test.
    void loadModels()
    {
        PropertyViewModel &properties = _world.context->model<PropertyViewModel>();
        ServiceViewModel &catalogue = _world.context->model<ServiceViewModel>();
        QTRY_VERIFY(!properties.isLoading() && !catalogue.isLoading());
        runSync(properties.loadAllData());
    }

private slots:
    // Without transition time, dialogs and screens reach their final state with no animation to
    // wait for.
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }
    void init()
    {
        _world.openServices(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        QVERIFY(_world.showWindow(QSize(1000, 760)));
    }
    void cleanup() { _world.close(); }

    // Opened and saved without a change, the unit and its services stay as stored: amounts with
    // paise, the area, the building, the services of an inactive catalogue entry.
    void anUntouchedUnitEditKeepsEveryStoredValue()
    {
        // Property, building and catalogue entries are stored before the unit, because the unit
        // and its services refer to them by id.
        runSync(_world.services->properties->saveProperty(makeProperty(u"PROP_1"_s)));
        runSync(_world.services->buildings->saveBuilding(makeBuilding(u"BLD_1"_s, u"PROP_1"_s)));
        CustomService internet;
        internet.id = u"SVC_NET"_s;
        internet.name = u"Internet"_s;
        internet.cost = 500;
        internet.isActive = true;
        internet.createdAt = internet.updatedAt = stamp();
        // A copy of the first entry, so it shares its cost of 500 and its stamps; id, name and the
        // inactive flag are what differ.
        CustomService gym = internet;
        gym.id = u"SVC_GYM"_s;
        gym.name = u"Gym"_s;
        gym.isActive = false;
        runSync(_world.services->services->saveService(internet));
        runSync(_world.services->services->saveService(gym));
        Unit unit = makeUnit(u"UNIT_1"_s, u"PROP_1"_s, u"A-101"_s);
        unit.buildingId = u"BLD_1"_s;
        unit.floor = 3;
        unit.bedrooms = 2;
        unit.bathrooms = 2;
        unit.areaSqFt = 1150.5;
        unit.monthlyRent = 12500.75;
        unit.securityDeposit = 25000;
        unit.description = u"Corner flat"_s;
        UnitService net = makeUnitService(u"USVC_1"_s, u"UNIT_1"_s, 0);
        net.serviceId = u"SVC_NET"_s;
        net.serviceName = u"Internet"_s;
        // Differs from the catalogue's 500, so a form that wrote the catalogue price back would
        // change this row and fail the comparison. The gym service does the same with 1200 and an
        // annual interval.
        net.cost = 799.99;
        UnitService gymService = makeUnitService(u"USVC_2"_s, u"UNIT_1"_s, 1);
        gymService.serviceId = u"SVC_GYM"_s;
        gymService.serviceName = u"Gym"_s;
        gymService.cost = 1200;
        gymService.costingInterval = ServiceCostingInterval::annual;
        unit.services = { net, gymService };
        runSync(_world.services->units->saveUnit(unit));
        loadModels();

        // A save may restamp updated_at on the unit, so that column is left out. The service rows
        // are compared in full, which means their ids and stamps must survive the save too.
        const QList<QVariantMap> unitsBefore = stored(u"units"_s, { u"updated_at"_s });
        const QList<QVariantMap> servicesBefore = stored(u"unit_services"_s);
        // The form gets the unit as the model read it from the database, not the local object, so
        // losses on the way in are covered as well as losses on the way out.
        const Unit loaded = _world.context->model<PropertyViewModel>().units().first();
        auto task
            = AddEditUnitDialog::show(_world.window.get(), *_world.context, u"PROP_1"_s, loaded);
        auto *dialog = openDialog<AddEditUnitDialog>(_world.window.get());
        // Services and buildings load after the dialog opens. Submitting earlier would test a
        // half-filled form instead of an untouched one.
        QTRY_VERIFY(dialog->servicesInitialized() && !dialog->isLoadingBuildings());
        QTRY_VERIFY(dialog->submitButton()->isEnabled());
        dialog->submit();
        // The task ends with the dialog's work, so the tables are read only after the save has
        // run.
        runSync(std::move(task));

        QCOMPARE(_world.notices.notices.size(), 1);
        // A failed save would also leave the rows unchanged, so the comparisons below prove
        // something only together with a success notice.
        QVERIFY(!_world.notices.lastIsError());
        QCOMPARE(stored(u"units"_s, { u"updated_at"_s }), unitsBefore);
        QCOMPARE(stored(u"unit_services"_s), servicesBefore);
    }

    // Agreements still point at the property's unit: the database refuses, the notice says
    // why, and the property, its unit and the list stay.
    void aRefusedPropertyDeleteKeepsEverything()
    {
        runSync(_world.services->properties->saveProperty(makeProperty(u"PROP_1"_s)));
        runSync(_world.services->units->saveUnit(makeUnit(u"UNIT_1"_s, u"PROP_1"_s)));
        runSync(_world.services->tenants->saveTenant(makeTenant(u"TNT_1"_s)));
        // Stored last, since it names the tenant, the property and the unit. This row is what
        // makes the delete fail.
        runSync(_world.services->agreements->saveAgreement(
            makeAgreement(u"AGR_1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s)));
        loadModels();

        auto *screen = new PropertyListScreen(*_world.context, _world.window.get());
        screen->resize(_world.window->size());
        screen->show();
        CardListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 1);
        QVERIFY(TestSupport::chooseFromCardMenu(*list, 0, u"menu"_s, u"propertyDelete"_s));
        auto *question = openDialog<ConfirmDialog>(_world.window.get());
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        // The delete runs after the click returns, so the error notice is awaited rather than
        // checked at once.
        QTRY_VERIFY(_world.notices.lastIsError());
        QCOMPARE(_world.notices.lastMessage(),
            u"Operation failed: referenced record was not found or dependent records exist."_s);
        // These counts come from the tables; the card count further down covers what the user
        // still sees.
        QCOMPARE(count(u"properties"_s), 1);
        QCOMPARE(count(u"units"_s), 1);
        // The list is checked once the model is idle, so a card that disappears during a reload
        // cannot be missed.
        QTRY_VERIFY(!_world.context->model<PropertyViewModel>().isLoading());
        QCOMPARE(list->cardCount(), 1);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included here, after
// the class is complete.
TOLVEX_TEST_MAIN(TestPortfolioScreensOnSqlite)
#include "tst_portfolio_screens_on_sqlite.moc"
