// Pages of the property, building and unit screens and dialogs, over a seeded portfolio: several
// properties, a unit shared by two occupants, a vacant unit and an archived building.
#include "gallery_registry.h"

#include "app/app_services.h"
#include "app/app_services_context.h"
#include "app/app_shell.h"
#include "core/database/connection/database_path_resolver.h"
#include "data/database/app_database.h"
#include "features/agreements/agreement_view_model.h"
#include "features/buildings/add_edit_building_dialog.h"
#include "features/properties/add_edit_property_dialog.h"
#include "features/properties/property_detail_screen.h"
#include "features/properties/property_list_screen.h"
#include "features/properties/property_view_model.h"
#include "features/services/service_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "features/units/add_edit_unit_dialog.h"
#include "features/units/unit_detail_screen.h"
#include "features/units/unit_list_screen.h"
#include "shared/components/app_button.h"
#include "shared/context/app_context.h"
#include "shared/forms/app_text_field.h"
#include "shared/shell/preset_shell_appearance.h"
#include "shared/shell/preset_shell_session.h"

#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Renders its pages from one shared data set that is written to a database in a temporary folder
// the first time a page asks for it. portfolio() builds that set once: the constructor redirects
// the database folders, switches to the gallery user, writes the rows, then creates the context
// and loads its view models, and each step needs the one before. The wait() helpers turn coroutine
// tasks into blocking calls, so the data is complete before a page is drawn. Pages share the same
// view models, so a filter or selection set by one page can still be there for the next.
template<typename T> T wait(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> value;
    // The lambda captures nothing and takes all it needs as parameters, because parameters live in
    // the coroutine's own frame. The two references point at locals of wait(), which stays on the
    // stack until the task has delivered its value.
    auto driver = [](QCoro::Task<T> t, std::optional<T> &out, QEventLoop &l) -> QCoro::Task<void> {
        out.emplace(co_await std::move(t));
        l.quit();
    };
    auto running = driver(std::move(task), value, loop);
    // QCoro tasks start running at once, so a task that never suspends has filled the value by
    // now. Its quit() came before exec() and had no effect, so entering the loop then would wait
    // for a signal that has already passed.
    if (!value)
        loop.exec();
    // Moved out of the optional, so T needs to be movable but not copyable.
    return std::move(*value);
}

// Overload for tasks without a result. Being a plain function it is preferred over the template,
// whose std::optional<T> cannot be formed for void, and a flag takes the place of the stored
// value.
void wait(QCoro::Task<void> task)
{
    QEventLoop loop;
    bool done = false;
    auto driver = [](QCoro::Task<void> t, bool &out, QEventLoop &l) -> QCoro::Task<void> {
        co_await std::move(t);
        out = true;
        l.quit();
    };
    auto running = driver(std::move(task), done, loop);
    // Same guard as in the template: a task that finished without suspending has set the flag
    // already, and the loop must not be entered.
    if (!done)
        loop.exec();
}

// Nine in the morning in local time, as no time zone is given. Fixed dates keep the seeded rows
// the same from one run to the next.
QDateTime at(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(9, 0));
}

// Owns the temporary folder, the services and the context. Members are initialised in the order
// they are declared, so AppServices::build() runs before the constructor body has redirected the
// database folders.
struct Portfolio
{
    QTemporaryDir folder;
    AppServices services = AppServices::build();
    std::unique_ptr<AppContext> context;
    // These three ids are filled in by seed() and read by the page functions to choose which
    // property or unit to open. They are empty until seeding has reached the matching row.
    QString greenValley;
    QString sharedUnit;
    QString vacantUnit;

    // The order of the steps matters: folders first, then the user's database, then the rows, then
    // the context and its models. Code called from here must not use the free functions
    // portfolio() or context(), since the shared object is still being constructed.
    Portfolio()
    {
        const QString path = folder.path();
        // All three kinds of folder lead to the same temporary directory, so the gallery's data
        // stays apart from a real user's data. The lambdas hold their own copy of the path because
        // the local variable ends with the constructor.
        DatabasePathResolver::setFoldersForTesting(
            DatabasePathResolver::Folders { .applicationSupport = [path] { return path; },
                .documents = [path] { return path; },
                .fallback = [path] { return path; } });
        // Blocks until the switch has finished, because seed() starts saving rows straight
        // afterwards.
        wait(AppDatabase::switchUser(QStringLiteral("gallery")));
        seed();
        context = std::make_unique<AppServicesContext>(services);
        // The preset user has the id API_1, the same one property() writes as ownerId, so the
        // signed-in user is the owner of every seeded property. Change both together.
        context->setSessionFactory([](AppContext &) {
            auto session = std::make_unique<PresetShellSession>();
            session->setUser(
                ShellSession::User { QStringLiteral("API_1"), QStringLiteral("Aster Kell Moor"),
                    QStringLiteral("aster@example.com"), { QStringLiteral("owner") } });
            return session;
        });
        context->setAppearanceFactory(
            [](AppContext &) { return std::make_unique<PresetShellAppearance>(); });
        // Loading comes after seeding so that the models read the finished rows. Each load is
        // waited for in turn, since unitById() and propertyById() read the models directly and do
        // not wait for anything.
        for (ViewModel *model : models())
            wait(model->load());
    }

    // Lists the view models to load, in loading order. The context member must be set before this
    // is called, as it is dereferenced here; the pointers refer to models reached through that
    // context.
    QList<ViewModel *> models()
    {
        return { &context->model<PropertyViewModel>(), &context->model<AgreementViewModel>(),
            &context->model<TenantViewModel>(), &context->model<ServiceViewModel>() };
    }

    // Saves one property and returns the local copy, from which seed() keeps the id. The owner,
    // pin code and dates are the same for every row.
    Property property(const QString &id, const QString &name, PropertyType type,
        const QString &address, const QString &city, const QString &state)
    {
        Property p;
        p.id = id;
        p.ownerId = QStringLiteral("API_1");
        p.name = name;
        p.type = type;
        p.address = address;
        p.city = city;
        p.state = state;
        p.pinCode = QStringLiteral("411001");
        p.createdAt = p.updatedAt = at(2025, 1, 10);
        wait(services.properties->saveProperty(p));
        return p;
    }

    // Saves one building under an existing property. Nothing is returned, as seed() refers to
    // buildings by their literal ids.
    void building(const QString &id, const QString &propertyId, const QString &name, int floors,
        bool archived = false)
    {
        Building b;
        b.id = id;
        b.propertyId = propertyId;
        b.name = name;
        // Takes the seventh character as the building number: "Block A (Rose Wing)" is cut to
        // "Block A", whose last character is "A". This relies on names shaped like "Block X"; a
        // shorter name would give its own last character.
        b.buildingNumber = name.left(7).right(1);
        b.totalFloors = floors;
        b.isArchived = archived;
        b.createdAt = b.updatedAt = at(2025, 1, 11);
        wait(services.buildings->saveBuilding(b));
    }

    // Saves one unit and returns the local copy. A buildingId of nullopt is for a unit that
    // belongs directly to the property, such as a villa or a shop.
    Unit unit(const QString &id, const QString &propertyId, std::optional<QString> buildingId,
        const QString &number, int floor, UnitType type, double rent, UnitStatus status,
        QList<UnitService> unitServices = {})
    {
        Unit u;
        u.id = id;
        u.propertyId = propertyId;
        u.buildingId = buildingId;
        u.unitNumber = number;
        u.floor = floor;
        u.unitType = type;
        u.bedrooms = type == UnitType::bhk3 ? 3 : 2;
        u.bathrooms = 2;
        u.areaSqFt = 1150.5;
        u.monthlyRent = rent;
        // The deposit is two months' rent: a rent of 11500 gives 23000. The agreements in seed()
        // use the same rule on each tenant's own share.
        u.securityDeposit = rent * 2;
        u.furnishingStatus = FurnishingStatus::semiFurnished;
        u.status = status;
        // The attached services travel inside the unit; seed() makes no separate save call for
        // them.
        u.services = unitServices;
        u.createdAt = u.updatedAt = at(2025, 1, 12);
        wait(services.units->saveUnit(u));
        return u;
    }

    // Saves one catalogue entry and returns it, so that seed() can attach it to a unit. The day
    // argument gives each entry its own creation date in January 2025.
    CustomService service(const QString &id, const QString &name, double cost,
        ServiceCostingInterval interval, bool active, int day)
    {
        CustomService s;
        s.id = id;
        s.name = name;
        s.cost = cost;
        s.defaultInterval = interval;
        // An active entry gets a text built from its name, such as "Covered Parking for
        // residents". An inactive one gets none, which also puts an entry without a description in
        // the data.
        s.description = active ? std::optional<QString>(name + QStringLiteral(" for residents"))
                               : std::nullopt;
        s.isActive = active;
        s.createdAt = s.updatedAt = at(2025, 1, day);
        wait(services.services->saveService(s));
        return s;
    }

    // Writes rows in the order of their references: services, properties, buildings, units,
    // tenants, agreements. A row names ids from earlier steps, so moving a block up can leave it
    // pointing at rows that are not stored yet.
    void seed()
    {
        const CustomService internet = service(QStringLiteral("SVC_NET"),
            QStringLiteral("High-speed Internet"), 799, ServiceCostingInterval::monthly, true, 1);
        const CustomService parking = service(QStringLiteral("SVC_PARK"),
            QStringLiteral("Covered Parking"), 1200, ServiceCostingInterval::monthly, true, 2);
        const CustomService club = service(QStringLiteral("SVC_CLUB"),
            QStringLiteral("Clubhouse Membership"), 6000, ServiceCostingInterval::annual, true, 3);
        // The one inactive entry. Its copy is not kept, because no unit has it attached.
        service(QStringLiteral("SVC_OLD"), QStringLiteral("Laundry"), 300,
            ServiceCostingInterval::monthly, false, 4);
        const CustomService cleaning = service(QStringLiteral("SVC_CLEAN"),
            QStringLiteral("Housekeeping"), 0, ServiceCostingInterval::includedInRent, true, 5);

        greenValley = property(QStringLiteral("PROP_GV"), QStringLiteral("Green Valley Apartments"),
            PropertyType::apartment, QStringLiteral("Plot 42, Sector 15"), QStringLiteral("Pune"),
            QStringLiteral("Maharashtra"))
                          .id;
        const QString lake = property(QStringLiteral("PROP_LK"), QStringLiteral("Lakeshore Villas"),
            PropertyType::villa, QStringLiteral("12 Lake Road"), QStringLiteral("Nashik"),
            QStringLiteral("Maharashtra"))
                                 .id;
        const QString plaza = property(QStringLiteral("PROP_MG"), QStringLiteral("MG Road Plaza"),
            PropertyType::commercial, QStringLiteral("88 MG Road, near the metro station"),
            QStringLiteral("Bengaluru"), QStringLiteral("Karnataka"))
                                  .id;
        // This property and the next are given no buildings or units. The property_detail_empty
        // page depends on PROP_SR staying that way.
        property(QStringLiteral("PROP_SR"), QStringLiteral("Sunrise Residency"),
            PropertyType::residential, QStringLiteral("7 Hill View Lane"), QStringLiteral("Mumbai"),
            QStringLiteral("Maharashtra"));
        property(QStringLiteral("PROP_TW"), QStringLiteral("The Willows Towers and Garden Homes"),
            PropertyType::mixed, QStringLiteral("Survey 118, Old Airport Road, Opposite City Mall"),
            QStringLiteral("Hyderabad"), QStringLiteral("Telangana"));

        building(QStringLiteral("BLDG_A"), greenValley, QStringLiteral("Block A (Rose Wing)"), 5);
        building(QStringLiteral("BLDG_B"), greenValley, QStringLiteral("Block B (Lily Wing)"), 7);
        // The trailing true marks this building as archived, and no seeded unit refers to it.
        building(QStringLiteral("BLDG_OLD"), greenValley, QStringLiteral("Old Annex"), 2, true);

        // Makes the link between a catalogue service and a unit. The name is copied from the
        // catalogue, while cost and interval are passed in, so a unit can have its own price:
        // parking is 1200 in the catalogue but 950.5 on A-101.
        const auto attach = [](const CustomService &s, const QString &unitId, double cost,
                                ServiceCostingInterval interval) {
            UnitService u;
            // Service id and unit id together make the key, for example USVC_SVC_NETUNIT_A101, so
            // a service can be attached once to a unit without a clash.
            u.id = QStringLiteral("USVC_") + s.id + unitId;
            u.unitId = unitId;
            u.serviceId = s.id;
            u.serviceName = s.name;
            u.cost = cost;
            u.costingInterval = interval;
            u.createdAt = u.updatedAt = at(2025, 1, 13);
            return u;
        };
        // The rent of 11500 is the sum of the two tenants' shares below, 6000 and 5500. The four
        // services between them cover the monthly, annual and included-in-rent intervals.
        sharedUnit = unit(QStringLiteral("UNIT_A101"), greenValley, QStringLiteral("BLDG_A"),
            QStringLiteral("A-101"), 1, UnitType::bhk3, 11500, UnitStatus::occupied,
            { attach(internet, QStringLiteral("UNIT_A101"), 799, ServiceCostingInterval::monthly),
                attach(club, QStringLiteral("UNIT_A101"), 6000, ServiceCostingInterval::annual),
                attach(cleaning, QStringLiteral("UNIT_A101"), 0,
                    ServiceCostingInterval::includedInRent),
                attach(
                    parking, QStringLiteral("UNIT_A101"), 950.5, ServiceCostingInterval::monthly) })
                         .id;
        // No agreement is made for this unit, which is what the unit_detail_vacant page shows.
        vacantUnit = unit(QStringLiteral("UNIT_A102"), greenValley, QStringLiteral("BLDG_A"),
            QStringLiteral("A-102"), 1, UnitType::bhk2, 14000, UnitStatus::available)
                         .id;
        // Status is written by hand and not derived from agreements: B-201 is occupied although no
        // agreement is seeded for it.
        unit(QStringLiteral("UNIT_B201"), greenValley, QStringLiteral("BLDG_B"),
            QStringLiteral("B-201"), 2, UnitType::bhk2, 15500, UnitStatus::occupied);
        unit(QStringLiteral("UNIT_B202"), greenValley, QStringLiteral("BLDG_B"),
            QStringLiteral("B-202"), 2, UnitType::bhk1, 9800, UnitStatus::maintenance);
        // A unit without a building and with a long text in place of a short number, which tests
        // how the lists and cards cope with width.
        unit(QStringLiteral("UNIT_GV_PH"), greenValley, std::nullopt,
            QStringLiteral("Penthouse Suite with Terrace Garden"), 8, UnitType::bhk4, 48000,
            UnitStatus::reserved);
        unit(QStringLiteral("UNIT_LK1"), lake, std::nullopt, QStringLiteral("Villa 1"), 0,
            UnitType::bhk3, 42000, UnitStatus::occupied);
        unit(QStringLiteral("UNIT_MG2"), plaza, std::nullopt, QStringLiteral("Shop 2"), 0,
            UnitType::shop, 65000, UnitStatus::available);

        const auto tenant = [this](const QString &id, const QString &name, const QString &phone,
                                const QString &email) {
            Tenant t;
            t.id = id;
            t.fullName = name;
            t.phone = phone;
            t.email = email;
            t.createdAt = t.updatedAt = at(2025, 1, 14);
            wait(services.tenants->saveTenant(t));
            return t;
        };
        const Tenant asha = tenant(QStringLiteral("TNT_ASHA"), QStringLiteral("Asha Verma"),
            QStringLiteral("9876543210"), QStringLiteral("asha.verma@example.com"));
        // The empty email gives the data a tenant who can be reached by phone only.
        const Tenant rohan = tenant(QStringLiteral("TNT_ROHAN"), QStringLiteral("Rohan Mehta"),
            QStringLiteral("9812345678"), QString());
        // Property and building are fixed to Green Valley and BLDG_A, so the unit passed in has to
        // be one of that building's. It reads the greenValley member, which must therefore be set
        // earlier in seed().
        const auto agreement = [this](const QString &id, const Tenant &t, const QString &unitId,
                                   double rent, QDateTime start) {
            TenancyAgreement a;
            a.id = id;
            a.tenantId = t.id;
            a.propertyId = greenValley;
            a.buildingId = QStringLiteral("BLDG_A");
            a.unitId = unitId;
            a.startDate = start;
            // The term is one year with the last day included: a start on 5 January 2025 ends on 4
            // January 2026, and a start on 1 March 2025 ends on 28 February 2026.
            a.endDate = start.addYears(1).addDays(-1);
            a.monthlyRent = rent;
            a.securityDeposit = rent * 2;
            a.rentDueDay = 5;
            a.gracePeriodDays = 5;
            a.lateFeeAmount = 500;
            a.createdAt = a.updatedAt = start;
            wait(services.agreements->saveAgreement(a));
        };
        // The two terms overlap from 1 March 2025 to 4 January 2026. That overlap on one unit is
        // what makes it shared.
        agreement(QStringLiteral("AGR_ASHA"), asha, sharedUnit, 6000, at(2025, 1, 5));
        agreement(QStringLiteral("AGR_ROHAN"), rohan, sharedUnit, 5500, at(2025, 3, 1));
    }
};

// Builds the data on the first call and returns the same object from then on. It is held by a
// pointer that is not deleted, so its Qt objects are not torn down during static destruction,
// after the application object may have gone.
Portfolio &portfolio()
{
    static Portfolio *shared = new Portfolio;
    return *shared;
}

// Shorthand for the page functions. Inside Portfolio the name context means the member instead, so
// this function is not entered during construction.
AppContext &context()
{
    return *portfolio().context;
}

// Makes the page fill the host edge to edge. Call it once per host: a widget that already has a
// layout does not accept a second one.
void fill(QWidget *host, QWidget *page)
{
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// Despite its name it does not return at once: it runs a nested event loop for 60 ms and then goes
// on. Timers and queued events are handled during that time, so the widgets must be in place
// before the call.
void settleLater(QWidget *host)
{
    // Let the paged lists make their cards before the picture is taken.
    QEventLoop loop;
    // The loop is also the timer's context object, so the quit cannot reach a loop that no longer
    // exists.
    QTimer::singleShot(60, &loop, &QEventLoop::quit);
    loop.exec();
    Q_UNUSED(host);
}

// Searches the loaded view model, not the database, and returns a copy. An unknown id gives
// nullopt.
std::optional<Unit> unitById(const QString &id)
{
    for (const Unit &unit : context().model<PropertyViewModel>().units()) {
        if (unit.id == id)
            return unit;
    }
    return std::nullopt;
}

// The property counterpart of unitById(), with the same lookup in the loaded model and nullopt for
// an unknown id.
std::optional<Property> propertyById(const QString &id)
{
    for (const Property &property : context().model<PropertyViewModel>().properties()) {
        if (property.id == id)
            return property;
    }
    return std::nullopt;
}

QWidget *pushedHost(QWidget *host)
{
    // A pushed screen covers its window: give it the host as a window of its own.
    auto *base = new QWidget(host);
    fill(host, base);
    return base;
}

} // namespace

// The type filter is cleared first because the view model is shared and would keep a value set
// elsewhere. The round brackets around the braces keep the commas inside them within a single
// macro argument.
GALLERY_PAGE(properties_list,
    ({ "properties_list",
        [](QWidget *host, const GalleryContext &) {
            context().model<PropertyViewModel>().setPropertyTypeFilter(std::nullopt);
            fill(host, new PropertyListScreen(context(), host));
            settleLater(host);
        },
        900 }));

GALLERY_PAGE(properties_empty,
    ({ "properties_empty",
        [](QWidget *host, const GalleryContext &) {
            auto *screen = new PropertyListScreen(context(), host);
            fill(host, screen);
            // Reaches the no-results state through the search field, as the portfolio itself has
            // five properties. The field is found by object name and used without a null check, so
            // renaming it in the screen breaks this page.
            screen->findChild<QLineEdit *>(QStringLiteral("propertySearch"))
                ->setText(QStringLiteral("no such place"));
        },
        760 }));

GALLERY_PAGE(properties_in_frame,
    ({ "properties_in_frame",
        [](QWidget *host, const GalleryContext &) {
            auto *shell = new AppShell(context(), host);
            fill(host, shell);
            // The frame is placed in the host before it is told which route to show, and
            // settleLater() then gives the routed screen time to build.
            shell->_navigate(QStringLiteral("/properties"));
            settleLater(host);
        },
        820 }));

// Green Valley is the fullest property: five units, one of them outside any building, and three
// buildings, one of them archived.
GALLERY_PAGE(property_detail_units,
    ({ "property_detail_units",
        [](QWidget *host, const GalleryContext &) {
            PropertyDetailScreen::open(pushedHost(host), context(), portfolio().greenValley);
        },
        900 }));

GALLERY_PAGE(property_detail_buildings,
    ({ "property_detail_buildings",
        [](QWidget *host, const GalleryContext &) {
            auto *screen
                = PropertyDetailScreen::open(pushedHost(host), context(), portfolio().greenValley);
            // The tab is chosen by position, so this page has to change if the order of the tabs
            // does.
            screen->tabBar()->setCurrentIndex(1);
        },
        700 }));

GALLERY_PAGE(property_detail_empty,
    ({ "property_detail_empty",
        [](QWidget *host, const GalleryContext &) {
            PropertyDetailScreen::open(pushedHost(host), context(), QStringLiteral("PROP_SR"));
        },
        700 }));

// PROP_GONE is not among the seeded ids, so the screen is opened for a property it cannot find.
GALLERY_PAGE(property_detail_missing,
    ({ "property_detail_missing",
        [](QWidget *host, const GalleryContext &) {
            PropertyDetailScreen::open(pushedHost(host), context(), QStringLiteral("PROP_GONE"));
        },
        560 }));

GALLERY_PAGE(property_dialog_add,
    ({ "property_dialog_add",
        [](QWidget *host, const GalleryContext &) {
            // The result is given an empty continuation and not passed to wait(), so the page
            // function returns while the dialog is still open for its picture.
            AddEditPropertyDialog::show(host, context()).then([] {});
        },
        900 }));

GALLERY_PAGE(property_dialog_errors,
    ({ "property_dialog_errors",
        [](QWidget *host, const GalleryContext &) {
            AddEditPropertyDialog::show(host, context()).then([] {});
            // The dialog is looked up right after show(), which relies on show() having created it
            // under the host before returning.
            auto *dialog = host->findChild<AddEditPropertyDialog *>();
            // Three spaces, not an empty text, so the name check has to deal with blank input as
            // well. The text must be in place before the click, which submits the form at once.
            dialog->findChild<AppTextField *>(QStringLiteral("propertyNameField"))
                ->setText(QStringLiteral("   "));
            dialog->submitButton()->click();
        },
        980 }));

GALLERY_PAGE(property_dialog_edit,
    ({ "property_dialog_edit",
        [](QWidget *host, const GalleryContext &) {
            // Passing an existing property opens the dialog for editing. PROP_MG has to stay
            // seeded, or the lookup gives nullopt and the dialog gets no property to edit.
            AddEditPropertyDialog::show(host, context(), propertyById(QStringLiteral("PROP_MG")))
                .then([] {});
        },
        900 }));

GALLERY_PAGE(building_dialog_add,
    ({ "building_dialog_add",
        [](QWidget *host, const GalleryContext &) {
            AddEditBuildingDialog::show(host, context(), portfolio().greenValley).then([] {});
        },
        620 }));

GALLERY_PAGE(building_dialog_errors,
    ({ "building_dialog_errors",
        [](QWidget *host, const GalleryContext &) {
            AddEditBuildingDialog::show(host, context(), portfolio().greenValley).then([] {});
            auto *dialog = host->findChild<AddEditBuildingDialog *>();
            // The floors field is emptied before submitting, so the picture shows the form's
            // answer to a missing number along with whatever the untouched fields report.
            dialog->findChild<AppTextField *>(QStringLiteral("buildingFloorsField"))
                ->setText(QString());
            dialog->submitButton()->click();
        },
        660 }));

GALLERY_PAGE(units_list,
    ({ "units_list",
        [](QWidget *host, const GalleryContext &) {
            // Clears the selected property in the shared view model, so that the list is not
            // narrowed to one property by an earlier page.
            context().model<PropertyViewModel>().setSelectedProperty(std::nullopt);
            fill(host, new UnitListScreen(context(), host));
            settleLater(host);
        },
        900 }));

GALLERY_PAGE(units_empty,
    ({ "units_empty",
        [](QWidget *host, const GalleryContext &) {
            auto *screen = new UnitListScreen(context(), host);
            fill(host, screen);
            // No seeded unit number contains Z-999, so the search leaves the list without a match.
            screen->findChild<QLineEdit *>(QStringLiteral("unitSearch"))
                ->setText(QStringLiteral("Z-999"));
        },
        700 }));

// Opens A-101 with its two overlapping agreements and four attached services.
GALLERY_PAGE(unit_detail_shared,
    ({ "unit_detail_shared",
        [](QWidget *host, const GalleryContext &) {
            UnitDetailScreen::open(pushedHost(host), context(), portfolio().sharedUnit);
        },
        1500 }));

GALLERY_PAGE(unit_detail_vacant,
    ({ "unit_detail_vacant",
        [](QWidget *host, const GalleryContext &) {
            UnitDetailScreen::open(pushedHost(host), context(), portfolio().vacantUnit);
        },
        1100 }));

GALLERY_PAGE(unit_dialog_add,
    ({ "unit_dialog_add",
        [](QWidget *host, const GalleryContext &) {
            AddEditUnitDialog::show(host, context(), portfolio().greenValley).then([] {});
            settleLater(host);
        },
        1000 }));

GALLERY_PAGE(unit_dialog_edit,
    ({ "unit_dialog_edit",
        [](QWidget *host, const GalleryContext &) {
            // The unit comes from the view model by the id that seed() stored, so the form opens
            // on A-101, the unit with services attached.
            AddEditUnitDialog::show(
                host, context(), portfolio().greenValley, unitById(portfolio().sharedUnit))
                .then([] {});
            settleLater(host);
        },
        1000 }));

GALLERY_PAGE(unit_dialog_errors,
    ({ "unit_dialog_errors",
        [](QWidget *host, const GalleryContext &) {
            AddEditUnitDialog::show(host, context(), portfolio().greenValley).then([] {});
            // Settling comes before the click, so work queued while the dialog opens is done
            // before the form is submitted. No field is changed: the errors come from the values
            // the form starts with.
            settleLater(host);
            auto *dialog = host->findChild<AddEditUnitDialog *>();
            dialog->submitButton()->click();
        },
        1000 }));
