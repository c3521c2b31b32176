// The service catalogue and the tenant screens with their dialogs, on a seeded portfolio: long
// names, Hindi and Chinese names, every interval, inactive services, a tenant without an
// agreement.
#include "gallery_registry.h"

#include "features/services/add_edit_service_dialog.h"
#include "features/services/service_list_screen.h"
#include "features/services/service_view_model.h"
#include "features/tenants/add_edit_tenant_dialog.h"
#include "features/tenants/tenant_detail_screen.h"
#include "features/tenants/tenant_list_screen.h"
#include "shared/forms/app_text_field.h"
#include "support/memory_app_context.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using TestSupport::MemoryAppContext;

namespace {

// Draws the service and tenant pages over repositories held in memory, so no database is involved.
// The seed functions fill the repository lists directly; app() runs one of them on a new context
// and then loads the view models, which is why seeding comes first. portfolio() and
// emptyPortfolio() each keep one such context for all the pages that use it. The page functions
// place a screen in the host through hostScreen() and, where needed, open a detail screen or
// dialog on top and submit it with bad input.
QDateTime at(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(9, 30));
}

// Makes one catalogue entry in memory without storing it; seedServices() puts the results in the
// repository list.
CustomService service(int n, const QString &name, double cost, ServiceCostingInterval interval,
    bool active = true, std::optional<QString> description = std::nullopt)
{
    CustomService s;
    s.id = QStringLiteral("SVC_%1").arg(n);
    s.name = name;
    s.cost = cost;
    s.defaultInterval = interval;
    s.isActive = active;
    s.description = std::move(description);
    // Each entry is created n minutes after 9:30, so number 14 gets 9:44. Sorting by creation time
    // therefore has no ties.
    s.createdAt = s.updatedAt = at(2026, 1, 1).addSecs(60 * n);
    return s;
}

// Makes one tenant. The number is padded to three digits, so 4 becomes TNT_004, the form the
// agreements, bills and detail pages use.
Tenant tenant(int n, const QString &name, const QString &phone, const QString &email,
    TenantStatus status = TenantStatus::active)
{
    Tenant t;
    t.id = QStringLiteral("TNT_%1").arg(n, 3, 10, QLatin1Char('0'));
    t.fullName = name;
    t.phone = phone;
    t.email = email;
    t.status = status;
    // Spreads the birthdays while keeping every date valid: months run from 1 to 12 and days from
    // 1 to 27, which every month has. For n = 12 the result is 13 January 1988.
    t.dateOfBirth = at(1988, 1 + n % 12, 1 + n % 27);
    t.createdAt = t.updatedAt = at(2026, 1, 2);
    return t;
}

// Entry n must stay at index n - 1, because seedPortfolio() and serviceDialogPage() pick services
// by position. Add new ones at the end.
void seedServices(TestSupport::MemoryRepositories &r)
{
    using I = ServiceCostingInterval;
    r.services.services = {
        service(1, QStringLiteral("High-Speed WiFi 200 Mbps"), 799, I::monthly, true,
            QStringLiteral("Fibre line with a dual-band router in every flat")),
        service(2, QStringLiteral("Covered Car Parking"), 1500, I::monthly),
        service(3, QStringLiteral("Gym & Swimming Pool Access"), 1200, I::monthly, true,
            QStringLiteral("Open 6 am to 10 pm, towels included")),
        service(4, QStringLiteral("24x7 Security & CCTV Monitoring"), 900.5, I::monthly),
        service(5,
            QStringLiteral("Housekeeping: deep cleaning of kitchen, bathrooms and balconies every "
                           "second weekend"),
            1800, I::monthly, true,
            QStringLiteral("Two staff for three hours, cleaning materials supplied by the "
                           "society, balcony glass and grills included, carpets on request")),
        service(6, QStringLiteral("Annual Upkeep & Repairs"), 6000, I::annual),
        service(7, QStringLiteral("Maintenance Fee"), 2500, I::monthly),
        service(8, QStringLiteral("Club House Membership"), 12000, I::annual, false),
        service(9, QStringLiteral("बिजली बैकअप (इन्वर्टर)"), 400, I::monthly, true,
            QStringLiteral("इन्वर्टर से चार घंटे तक बिजली")),
        service(10, QStringLiteral("快递柜服务"), 99, I::monthly, true,
            QStringLiteral("小区门口的智能快递柜")),
        service(11, QStringLiteral("Piped Gas"), 0, I::includedInRent),
        service(12, QStringLiteral("Pet Care Corner"), 3000, I::annual, false),
        service(13, QStringLiteral("Laundry Room"), 0, I::includedInRent),
        service(14, QStringLiteral("Garden Upkeep"), 250, I::monthly),
    };
}

// Fills the repositories from the services down to the bills. The services have to come first, as
// the unit services copy their name, cost and interval from them.
void seedPortfolio(TestSupport::MemoryRepositories &r)
{
    seedServices(r);
    const QList<std::pair<QString, QString>> properties = {
        { QStringLiteral("PROP_1"), QStringLiteral("Sunrise Residency") },
        { QStringLiteral("PROP_2"), QStringLiteral("गंगा विहार अपार्टमेंट") },
        { QStringLiteral("PROP_3"), QStringLiteral("翠湖花园") },
    };
    for (const auto &[id, name] : properties) {
        Property p;
        p.id = id;
        p.name = name;
        p.address = QStringLiteral("12 Lake Road");
        p.city = QStringLiteral("Pune");
        p.state = QStringLiteral("Maharashtra");
        p.pinCode = QStringLiteral("411001");
        p.createdAt = p.updatedAt = at(2025, 6, 1);
        r.properties.properties << p;
    }
    const QList<std::tuple<QString, QString, QString>> units = {
        { QStringLiteral("UNIT_1"), QStringLiteral("PROP_1"), QStringLiteral("A-101") },
        { QStringLiteral("UNIT_2"), QStringLiteral("PROP_1"), QStringLiteral("B-204") },
        { QStringLiteral("UNIT_3"), QStringLiteral("PROP_2"), QStringLiteral("G-3") },
        { QStringLiteral("UNIT_4"), QStringLiteral("PROP_3"), QStringLiteral("7C") },
    };
    for (const auto &[id, property, number] : units) {
        Unit u;
        u.id = id;
        u.propertyId = property;
        u.unitNumber = number;
        u.monthlyRent = 18500;
        u.securityDeposit = 40000;
        u.status = UnitStatus::occupied;
        u.createdAt = u.updatedAt = at(2025, 6, 1);
        r.units.add(u);
    }
    int serviceRow = 0;
    // WiFi is attached to two units, UNIT_1 has two services, the Hindi-named entry is on UNIT_3,
    // and UNIT_4 has none. This gives the catalogue entries with several users, one user and no
    // users.
    for (const auto &[unitId, serviceNo] : QList<std::pair<QString, int>> {
             { QStringLiteral("UNIT_1"), 1 }, { QStringLiteral("UNIT_2"), 1 },
             { QStringLiteral("UNIT_1"), 2 }, { QStringLiteral("UNIT_3"), 9 } }) {
        // Service numbers start at 1 and list positions at 0, so number 9 is read from index 8.
        // The reference stays valid because the catalogue list is not changed in this loop.
        const CustomService &s = r.services.services.at(serviceNo - 1);
        UnitService us;
        us.id = QStringLiteral("USVC_%1").arg(++serviceRow);
        us.unitId = unitId;
        us.serviceId = s.id;
        us.serviceName = s.name;
        us.cost = s.cost;
        us.costingInterval = s.defaultInterval;
        us.createdAt = us.updatedAt = at(2025, 7, 1);
        r.units.services << us;
    }

    // The first three names test long, Hindi and Chinese text. Tenant 4 has no email, and tenants
    // 5 to 7 bring in the former, pending and inactive states.
    r.tenants.tenants = {
        tenant(1, QStringLiteral("Aurelio Maximilian Vandersloot-Okonkwo-Fitzgerald"),
            QStringLiteral("+91 98111 22334"),
            QStringLiteral("aurelio.maximilian.vandersloot.okonkwo@longmail.example.com")),
        tenant(2, QStringLiteral("अनन्या शर्मा"), QStringLiteral("9876543210"),
            QStringLiteral("ananya@example.in")),
        tenant(3, QStringLiteral("王小明"), QStringLiteral("+86 138 0013 8000"),
            QStringLiteral("xiaoming@example.cn")),
        tenant(4, QStringLiteral("Ira Solenne"), QStringLiteral("9811100001"), QString()),
        tenant(5, QStringLiteral("Oren Vask"), QStringLiteral("9811100002"),
            QStringLiteral("oren@example.com"), TenantStatus::former),
        tenant(6, QStringLiteral("Pell Arando"), QStringLiteral("9811100003"),
            QStringLiteral("pell@example.com"), TenantStatus::pending),
        tenant(7, QStringLiteral("Quill Mereth"), QStringLiteral("9811100004"),
            QStringLiteral("quill@example.com"), TenantStatus::inactive),
    };
    // Adds eleven plain tenants to make the list long enough to scroll or page. Number 8 becomes
    // "Tenant I Rowe" with the phone 9822200008, and number 18 ends the run with the letter S.
    for (int n = 8; n <= 18; ++n) {
        r.tenants.tenants << tenant(n, QStringLiteral("Tenant %1 Rowe").arg(QChar(u'A' + n)),
            QStringLiteral("98222%1").arg(n, 5, 10, QLatin1Char('0')),
            QStringLiteral("tenant%1@example.com").arg(n));
    }
    // QString compares by character code, so the Latin names come before the Hindi and Chinese
    // ones. The long name beginning with "Aurelio" ends up first, and tenantDialogPage() relies on
    // that when it takes the first entry.
    std::sort(r.tenants.tenants.begin(), r.tenants.tenants.end(),
        [](const Tenant &a, const Tenant &b) { return a.fullName < b.fullName; });

    // TNT_004 is left out on purpose of these rows, as the tenant_detail_no_agreement page needs a
    // tenant without an agreement.
    const QList<std::tuple<QString, QString, QString, QString>> agreements = {
        { QStringLiteral("AGR_1a2b3c4d5e6f"), QStringLiteral("TNT_001"), QStringLiteral("PROP_1"),
            QStringLiteral("UNIT_1") },
        { QStringLiteral("AGR_2"), QStringLiteral("TNT_002"), QStringLiteral("PROP_2"),
            QStringLiteral("UNIT_3") },
        { QStringLiteral("AGR_3"), QStringLiteral("TNT_003"), QStringLiteral("PROP_3"),
            QStringLiteral("UNIT_4") },
        { QStringLiteral("AGR_4"), QStringLiteral("TNT_005"), QStringLiteral("PROP_1"),
            QStringLiteral("UNIT_2") },
    };
    for (const auto &[id, tenantId, propertyId, unitId] : agreements) {
        TenancyAgreement a;
        a.id = id;
        a.tenantId = tenantId;
        a.propertyId = propertyId;
        a.unitId = unitId;
        a.startDate = at(2026, 1, 1);
        // 1 January to 1 December makes the eleven months that the terms text speaks of.
        a.endDate = at(2026, 12, 1);
        a.monthlyRent = 18500;
        a.securityDeposit = 40000;
        a.rentDueDay = 5;
        a.gracePeriodDays = 5;
        // TNT_005 is the former tenant, so that agreement is terminated to agree with the tenant's
        // status.
        a.status = tenantId == QStringLiteral("TNT_005") ? AgreementStatus::terminated
                                                         : AgreementStatus::active;
        a.termsText = QStringLiteral("11-month lease agreement. Rent due on 5th of each month. "
                                     "1-month notice period for termination.");
        a.createdAt = a.updatedAt = at(2025, 12, 20);
        r.agreements.agreements << a;
    }

    // One bill for each of five statuses, with mixed types, amounts with decimals and a yearly
    // period. All belong to the first tenant's agreement.
    const QList<std::tuple<BillingType, QString, double, double, BillStatus>> bills = {
        { BillingType::rent, QStringLiteral("2026-03"), 18500, 0, BillStatus::due },
        { BillingType::electricity, QStringLiteral("2026-02"), 2340.5, 1000,
            BillStatus::partiallyPaid },
        { BillingType::rent, QStringLiteral("2026-02"), 18500, 18500, BillStatus::paid },
        { BillingType::service, QStringLiteral("2026-Annual"), 6000, 0, BillStatus::overdue },
        { BillingType::rent, QStringLiteral("2026-01"), 18500, 12500.4, BillStatus::waived },
    };
    int billNo = 0;
    for (const auto &[type, period, total, paid, status] : bills) {
        Bill b;
        b.id = QStringLiteral("BILL_%1").arg(++billNo);
        b.agreementId = QStringLiteral("AGR_1a2b3c4d5e6f");
        b.tenantId = QStringLiteral("TNT_001");
        b.propertyId = QStringLiteral("PROP_1");
        b.unitId = QStringLiteral("UNIT_1");
        b.billingType = type;
        b.billingPeriod = period;
        // billNo has already been raised above, so the five bills fall due in months 4, 3, 3, 2
        // and 2, by integer division. A bill for the period 2026-03 is due on 5 April, and one for
        // 2026-01 on 5 February.
        b.dueDate = at(2026, 4 - billNo / 2, 5);
        b.baseAmount = b.totalAmount = total;
        b.paidAmount = paid;
        // A waived bill has nothing left to pay, whatever was paid before: 18500 with 12500.4 paid
        // leaves 0. Otherwise the difference counts, so 2340.5 with 1000 paid leaves 1340.5.
        b.remainingAmount = status == BillStatus::waived ? 0 : total - paid;
        b.status = status;
        b.createdAt = b.updatedAt = at(2026, 1, 1);
        r.bills.bills << b;
    }
}

// One seeded portfolio per page, made once and kept for every picture of it.
MemoryAppContext &app(void (*seed)(TestSupport::MemoryRepositories &))
{
    auto *made = new MemoryAppContext;
    // The repositories are filled before loadAll(), so that the models read the seeded rows and
    // not empty lists.
    seed(made->repos);
    made->loadAll();
    return *made;
}

// The static reference is set on the first call, so seeding happens once and later pages get the
// same context, with any search or filter left in it.
MemoryAppContext &portfolio()
{
    static MemoryAppContext &shared = app(&seedPortfolio);
    return shared;
}

// Uses a seed that adds nothing. Kept apart from portfolio() so that the empty pages show a
// catalogue and tenant list without any rows, not a search without matches.
MemoryAppContext &emptyPortfolio()
{
    static MemoryAppContext &shared = app([](TestSupport::MemoryRepositories &) {});
    return shared;
}

// Fills the host with the screen and returns that same screen, so that a caller can open something
// over it. The host must not have a layout yet.
QWidget *hostScreen(QWidget *host, QWidget *screen)
{
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    return screen;
}

// Each page sets the catalogue's search itself: the portfolio is shared by the pages.
void servicesWithSearch(QWidget *host, const QString &search)
{
    MemoryAppContext &made = portfolio();
    // Set before the screen is created, so the list is built with this search from the start.
    made.context.model<ServiceViewModel>().setSearchQuery(search);
    hostScreen(host, new ServiceListScreen(made.context));
}

void servicesPage(QWidget *host, const GalleryContext &)
{
    servicesWithSearch(host, QString());
}

// Beside a band as wide as the docked sidebar: the grid's columns follow the room it has.
void servicesBesideSidebarPage(QWidget *host, const GalleryContext &)
{
    MemoryAppContext &made = portfolio();
    made.context.model<ServiceViewModel>().setSearchQuery(QString());
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(260);
    // The list gets all the width that the 260 pixel band leaves, and it works out its columns
    // from that.
    row->addWidget(new ServiceListScreen(made.context), 1);
}

void servicesNoMatchPage(QWidget *host, const GalleryContext &)
{
    // The word occurs in no seeded name or description, so the catalogue comes up with entries
    // behind it but none shown.
    servicesWithSearch(host, QStringLiteral("helipad"));
}

void emptyServicesPage(QWidget *host, const GalleryContext &)
{
    hostScreen(host, new ServiceListScreen(emptyPortfolio().context));
}

void tenantsPage(QWidget *host, const GalleryContext &)
{
    hostScreen(host, new TenantListScreen(portfolio().context));
}

void emptyTenantsPage(QWidget *host, const GalleryContext &)
{
    hostScreen(host, new TenantListScreen(emptyPortfolio().context));
}

void tenantDetailPage(QWidget *host, const QString &tenantId)
{
    MemoryAppContext &made = portfolio();
    QWidget *list = hostScreen(host, new TenantListScreen(made.context));
    // The detail screen is opened from the list screen and not from the host, so it lies over the
    // list as it does after choosing a tenant.
    TenantDetailScreen::open(list, made.context, tenantId);
}

// Opens the service dialog over the catalogue. The edit flag fills it from an existing service,
// and the errors flag enters a bad cost and submits.
void serviceDialogPage(QWidget *host, bool edit, bool errors)
{
    MemoryAppContext &made = portfolio();
    hostScreen(host, new ServiceListScreen(made.context));
    std::optional<CustomService> editing;
    // Index 3 is service 4, the security entry, whose cost of 900.5 shows how the form writes a
    // fraction.
    if (edit)
        editing = made.repos.services.services.at(3);
    // The empty continuation takes the result and drops it. Not waiting for it lets the page
    // return with the dialog still open.
    AddEditServiceDialog::show(host, made.context, editing).then([](auto) {});
    if (errors) {
        auto *dialog = host->findChild<AddEditServiceDialog *>();
        // A negative cost is a well-formed number, so it tests the range check and not just the
        // parsing. It has to be entered before submit().
        dialog->findChild<AppTextField *>(QStringLiteral("serviceCostField"))
            ->setText(QStringLiteral("-40"));
        dialog->submit();
    }
}

// The tenant counterpart of serviceDialogPage(), with the same two flags.
void tenantDialogPage(QWidget *host, bool edit, bool errors)
{
    MemoryAppContext &made = portfolio();
    hostScreen(host, new TenantListScreen(made.context));
    std::optional<Tenant> editing;
    // The first tenant after sorting is the one with the very long name and email, which puts the
    // most strain on the form's fields.
    if (edit)
        editing = made.repos.tenants.tenants.first();
    AddEditTenantDialog::show(host, made.context, editing).then([](auto) {});
    if (errors) {
        auto *dialog = host->findChild<AddEditTenantDialog *>();
        // The phone has nine digits and a hyphen, and the email below has a domain without a dot.
        // Both look almost right, so the picture shows how the form reports near misses.
        dialog->findChild<AppTextField *>(QStringLiteral("tenantPhoneField"))
            ->setText(QStringLiteral("98111-2233"));
        dialog->findChild<AppTextField *>(QStringLiteral("tenantEmailField"))
            ->setText(QStringLiteral("ira@home"));
        dialog->submit();
    }
}

} // namespace

// Page functions that need no extra argument are passed by name. The dialog and detail pages below
// use small lambdas to supply their flags or tenant id.
GALLERY_PAGE(services, ({ "services_catalogue", servicesPage, 1400 }));
GALLERY_PAGE(
    services_beside_sidebar, ({ "services_beside_sidebar", servicesBesideSidebarPage, 1400 }));
GALLERY_PAGE(services_no_match, ({ "services_no_match", servicesNoMatchPage, 900 }));
GALLERY_PAGE(services_empty, ({ "services_empty", emptyServicesPage, 900 }));
GALLERY_PAGE(service_dialog_add,
    ({ "service_dialog_add",
        [](QWidget *host, const GalleryContext &) { serviceDialogPage(host, false, false); },
        800 }));
GALLERY_PAGE(service_dialog_errors,
    ({ "service_dialog_errors",
        [](QWidget *host, const GalleryContext &) { serviceDialogPage(host, false, true); },
        820 }));
GALLERY_PAGE(service_dialog_edit,
    ({ "service_dialog_edit",
        [](QWidget *host, const GalleryContext &) { serviceDialogPage(host, true, false); },
        800 }));
GALLERY_PAGE(tenants, ({ "tenants_list", tenantsPage, 1500 }));
GALLERY_PAGE(tenants_empty, ({ "tenants_empty", emptyTenantsPage, 760 }));
// TNT_001 has the agreement with the long id and all five bills, so this page shows the fullest
// tenant.
GALLERY_PAGE(tenant_detail,
    ({ "tenant_detail_agreement",
        [](QWidget *host, const GalleryContext &) { tenantDetailPage(host, "TNT_001"); }, 1300 }));
GALLERY_PAGE(tenant_detail_none,
    ({ "tenant_detail_no_agreement",
        [](QWidget *host, const GalleryContext &) { tenantDetailPage(host, "TNT_004"); }, 760 }));
// No tenant is seeded under this id, so the detail screen opens with nothing to find.
GALLERY_PAGE(tenant_detail_missing,
    ({ "tenant_detail_missing",
        [](QWidget *host, const GalleryContext &) { tenantDetailPage(host, "TNT_GONE"); }, 640 }));
GALLERY_PAGE(tenant_dialog_add,
    ({ "tenant_dialog_add",
        [](QWidget *host, const GalleryContext &) { tenantDialogPage(host, false, false); },
        1000 }));
GALLERY_PAGE(tenant_dialog_errors,
    ({ "tenant_dialog_errors",
        [](QWidget *host, const GalleryContext &) { tenantDialogPage(host, false, true); },
        1000 }));
GALLERY_PAGE(tenant_dialog_edit,
    ({ "tenant_dialog_edit",
        [](QWidget *host, const GalleryContext &) { tenantDialogPage(host, true, false); },
        1000 }));
