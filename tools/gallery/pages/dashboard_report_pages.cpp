// The owner dashboard and the reports screen, on an empty portfolio and on a year of bills, on
// 10 March 2026.
#include "gallery_registry.h"

#include "support/billing_records.h"
#include "support/memory_repositories.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "domain/services/billing_engine.h"
#include "domain/services/documents/laid_out_document.h"
#include "domain/services/payment_service.h"
#include "domain/services/report_engine.h"
#include "features/auth/mock_auth_provider.h"
#include "features/billing/billing_view_model.h"
#include "features/dashboard/dashboard_view_model.h"
#include "features/dashboard/owner_dashboard_screen.h"
#include "features/properties/property_view_model.h"
#include "features/reports/date_range_dialog.h"
#include "features/reports/reports_screen.h"
#include "features/reports/reports_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/context/app_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Draws the owner dashboard, the reports screen and the first page of the financial report, over
// an empty world or a seeded year. Each world is made on first use and kept; it installs its
// clock, seeds if asked, makes the view models and waits for them to load. Page helpers then put a
// screen into the host and let the event loop run for a moment, so animated parts settle. Filters,
// dialogs and the PDF picture are applied after that or work from the loaded data. The pages over
// the seeded year share its records and models.
class GalleryClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 10), QTime(10, 0)); }
};

// The repositories and view models the two screens read; an empty world or a seeded year.
struct FinanceWorld
{
    // The context is declared last, so it is destroyed before the repositories and services its
    // factories refer to.
    GalleryClock clock;
    TestSupport::MemoryRepositories repos;
    BillingEngine engine { repos.bills, repos.agreements, repos.units, repos.work };
    PaymentService paymentService { repos.payments, repos.bills, repos.audit, repos.work };
    AppContext context { nullptr };

    explicit FinanceWorld(bool seeded)
    {
        Platform::setClock(&clock);
        // Has to come before the models are requested below, since they load what the repositories
        // hold at that point.
        if (seeded)
            _seed();
        context.setFactory<DashboardViewModel>([this](AppContext &) {
            return std::make_unique<DashboardViewModel>(DashboardViewModel::Repositories {
                repos.bills, repos.payments, repos.properties, repos.tenants, repos.units });
        });
        context.setFactory<BillingViewModel>([this](AppContext &) {
            return std::make_unique<BillingViewModel>(
                repos.bills, engine, repos.payments, paymentService, repos.work);
        });
        context.setFactory<TenantViewModel>([this](AppContext &) {
            return std::make_unique<TenantViewModel>(repos.tenants, repos.users, repos.work);
        });
        context.setFactory<PropertyViewModel>([this](AppContext &) {
            return std::make_unique<PropertyViewModel>(
                repos.buildings, repos.properties, repos.units);
        });
        context.setFactory<MockAuthProvider>([this](AppContext &) {
            return std::make_unique<MockAuthProvider>(
                repos.tenants, repos.users, repos.userDatabase);
        });
        // Built on the three models of the same context, so it shares their loaded data. It is not
        // requested in this constructor; the models it reads are, and the wait below covers them.
        context.setFactory<ReportsViewModel>([](AppContext &c) {
            return std::make_unique<ReportsViewModel>(c.model<BillingViewModel>(),
                c.model<PropertyViewModel>(), c.model<TenantViewModel>());
        });
        // Requests the models so that loading starts, and keeps plain pointers to ask them about
        // it.
        const QList<ViewModel *> models { &context.model<DashboardViewModel>(),
            &context.model<BillingViewModel>(), &context.model<TenantViewModel>(),
            &context.model<PropertyViewModel>() };
        const auto loading = [&models] {
            return std::any_of(models.cbegin(), models.cend(),
                [](const ViewModel *model) { return model->isLoading(); });
        };
        // Sleeps between events and ends once none of the four is loading.
        while (loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

private:
    // Fills two properties, six units and four tenants with one agreement each, then twelve months
    // of bills per tenant. That makes 48 rent bills, 24 for electricity, 4 for April and one
    // yearly charge: 77 bills, with 40 payments.
    void _seed()
    {
        using BillingRecords::kStamp;
        for (const auto &[id, name] : { std::pair { u"PROP_1"_s, u"Lake View Residency"_s },
                 std::pair { u"PROP_2"_s, u"Hill Crest Apartments"_s } }) {
            Property property;
            property.id = id;
            property.name = name;
            property.createdAt = property.updatedAt = kStamp;
            repos.properties.properties << property;
        }
        const QStringList numbers { u"A-101"_s, u"A-102"_s, u"B-203"_s, u"B-204"_s, u"C-301"_s,
            u"C-302"_s };
        // Matched to the unit numbers by position. The first four units are occupied, one for each
        // tenant made below, so occupancy is four of six.
        const UnitStatus statuses[]
            = { UnitStatus::occupied, UnitStatus::occupied, UnitStatus::occupied,
                  UnitStatus::occupied, UnitStatus::available, UnitStatus::maintenance };
        const QStringList names { u"Asha Rao"_s, u"Ravi Kumar"_s, u"Meera Venkataraman"_s,
            u"Imran Sheikh"_s };
        for (int i = 0; i < 6; ++i) {
            Unit unit;
            unit.id = u"UNIT_%1"_s.arg(i + 1);
            // The first three units belong to the first property and the rest to the second. The
            // agreements below repeat this split and must change with it.
            unit.propertyId = i < 3 ? u"PROP_1"_s : u"PROP_2"_s;
            unit.unitNumber = numbers.at(i);
            unit.status = statuses[i];
            unit.createdAt = unit.updatedAt = kStamp;
            repos.units.add(unit);
        }
        const double rents[] = { 18500, 12000, 9500, 22000 };
        for (int i = 0; i < 4; ++i) {
            Tenant tenant;
            tenant.id = u"TNT_%1"_s.arg(i + 1);
            tenant.fullName = names.at(i);
            tenant.createdAt = tenant.updatedAt = kStamp;
            repos.tenants.tenants << tenant;
            TenancyAgreement a = BillingRecords::agreement(u"AGR_%1"_s.arg(i + 1), tenant.id,
                u"UNIT_%1"_s.arg(i + 1), rents[i], 5, QDate(2025, 4, 1));
            // Set before the agreement is stored and before bills are made from it, so the fourth
            // tenant's lease and unit name the same property.
            a.propertyId = i < 3 ? u"PROP_1"_s : u"PROP_2"_s;
            repos.agreements.agreements << a;
            // Counts back from the clock's month: m = 0 is March 2026 and m = 11 is April 2025,
            // the month the leases start.
            for (int m = 0; m < 12; ++m) {
                const QDate month = QDate(2026, 3, 1).addMonths(-m);
                const QString period = month.toString(u"yyyy-MM"_s);
                // March is open for all four tenants. January and February are open as well for
                // odd i, the second and fourth tenants, so arrears of different ages appear.
                const bool open = m == 0 || (m <= 2 && i % 2 == 1);
                // The first tenant has paid 6000 of the March rent. Any other open bill has
                // nothing paid, and a closed one the full rent: for i = 1, February gives 0 and
                // December gives 12000.
                const double paid = m == 0 && i == 0 ? 6000 : (open ? 0 : rents[i]);
                Bill rent = BillingRecords::bill(
                    u"BILL_R%1_%2"_s.arg(i).arg(m), a, period, BillingType::rent, rents[i], paid);
                // Rent falls due at midnight on the 5th, so March rent is already five days past
                // on the clock's date.
                rent.dueDate = QDateTime(QDate(month.year(), month.month(), 5), QTime(0, 0));
                // Closed bills are paid. In March the first tenant's is partly paid and the other
                // three are overdue, and older open bills are overdue too.
                rent.status = !open ? BillStatus::paid
                    : m == 0        ? (paid > 0 ? BillStatus::partiallyPaid : BillStatus::overdue)
                                    : BillStatus::overdue;
                repos.bills.bills << rent;
                // Every second month counted back from March, so six electricity bills per tenant:
                // March, January, November, September, July and May.
                if (m % 2 == 0) {
                    // Amounts rise by 40 per tenant: 850, 890, 930 and 970. March has nothing paid
                    // and the earlier ones are settled.
                    Bill power = BillingRecords::bill(u"BILL_E%1_%2"_s.arg(i).arg(m), a, period,
                        BillingType::electricity, 850 + 40 * i, m == 0 ? 0 : 850 + 40 * i);
                    // Five days after the rent, so on the 10th. The March one falls on the clock's
                    // own date, which fits its status of due.
                    power.dueDate = rent.dueDate.addDays(5);
                    power.status = m == 0 ? BillStatus::due : BillStatus::paid;
                    repos.bills.bills << power;
                }
                // Records a payment for rent paid in full. The part payment of 6000 and the
                // electricity bills appear in the bills' paid amounts alone, so sums over payments
                // and over bills differ.
                if (!open) {
                    Payment p;
                    p.id = u"PAY_%1_%2"_s.arg(i).arg(m);
                    p.billId = rent.id;
                    p.agreementId = a.id;
                    p.tenantId = a.tenantId;
                    p.amount = rent.totalAmount;
                    // Spreads the payments: the first tenant pays on the due date and the fourth
                    // three days later.
                    p.paymentDate = rent.dueDate.addDays(i);
                    p.paymentMethod = i % 2 ? PaymentMethod::bankTransfer : PaymentMethod::upi;
                    p.createdAt = p.updatedAt = p.paymentDate;
                    repos.payments.payments << p;
                }
            }
            // Next month's rent, after the clock's date, so there is something upcoming.
            Bill next = BillingRecords::bill(
                u"BILL_N%1"_s.arg(i), a, u"2026-04"_s, BillingType::rent, rents[i]);
            next.dueDate = QDateTime(QDate(2026, 4, 5), QTime(0, 0));
            next.status = BillStatus::upcoming;
            repos.bills.bills << next;
        }
        // Its period is not a month, so code that sorts or filters by month meets a value of
        // another form. The agreement is read back from the repository, which the loop above has
        // filled.
        Bill annual = BillingRecords::bill(u"BILL_SVC"_s, repos.agreements.agreements.first(),
            u"2026-Annual"_s, BillingType::service, 6000);
        annual.dueDate = QDateTime(QDate(2026, 1, 15), QTime(0, 0));
        annual.status = BillStatus::overdue;
        repos.bills.bills << annual;
    }
};

// Keeps the two worlds apart and makes just the one that is asked for.
FinanceWorld &world(bool seeded)
{
    static std::unique_ptr<FinanceWorld> empty;
    static std::unique_ptr<FinanceWorld> full;
    // A reference, so the new world is stored in the static pointer and not in a copy.
    std::unique_ptr<FinanceWorld> &slot = seeded ? full : empty;
    if (!slot)
        slot = std::make_unique<FinanceWorld>(seeded);
    // Repeated on each call because another world made in the meantime will have installed its own
    // clock.
    Platform::setClock(&slot->clock);
    return *slot;
}

// Returns the screen with its own type, so a caller can go on to set filters. The host must not
// have a layout yet.
template<typename Screen> Screen *fill(QWidget *host, Screen *screen, int height)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(screen);
    // Set before the wait, so the screen settles at the height it will be drawn with.
    host->setMinimumHeight(height);
    // Long enough for the chart's bars to reach their heights.
    QElapsedTimer settling;
    settling.start();
    // Runs for at least 250 ms. The limit of 20 ms per pass brings control back to check the time
    // even when events keep coming.
    while (settling.elapsed() < 250)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return screen;
}

void dashboardPage(QWidget *host, const GalleryContext &context, bool seeded)
{
    // The narrow layout needs more height, and so does the seeded world: 3300 and 2900 when
    // narrow, 1500 and 1350 when wide.
    const int height = context.narrow ? (seeded ? 3300 : 2900) : (seeded ? 1500 : 1350);
    fill(host, new OwnerDashboardScreen(world(seeded).context, host), height);
}

ReportsScreen *reportsPage(QWidget *host, const GalleryContext &context, bool filtersOpen)
{
    // Open filters add height in the narrow layout only; the wide one uses 1900 either way.
    auto *screen = fill(host, new ReportsScreen(world(true).context, host),
        context.narrow ? (filtersOpen ? 2300 : 2100) : 1900);
    // Applied after the settling wait in fill, so this change does not get that wait.
    screen->setFiltersExpanded(filtersOpen);
    return screen;
}

} // namespace

GALLERY_PAGE(dashboard_empty,
    ({ "dashboard_empty",
        [](QWidget *host, const GalleryContext &context) { dashboardPage(host, context, false); },
        0 }));

GALLERY_PAGE(dashboard_full,
    ({ "dashboard_full",
        [](QWidget *host, const GalleryContext &context) { dashboardPage(host, context, true); },
        0 }));

GALLERY_PAGE(reports_filters_closed,
    ({ "reports_filters_closed",
        [](QWidget *host, const GalleryContext &context) { reportsPage(host, context, false); },
        0 }));

GALLERY_PAGE(reports_filters_open,
    ({ "reports_filters_open",
        [](QWidget *host, const GalleryContext &context) {
            ReportsScreen *screen = reportsPage(host, context, true);
            // Leaves out the electricity bills and the yearly service charge.
            screen->setBillingTypeFilter(BillingType::rent);
        },
        0 }));

GALLERY_PAGE(reports_empty_selection,
    ({ "reports_empty_selection",
        [](QWidget *host, const GalleryContext &context) {
            ReportsScreen *screen = reportsPage(host, context, true);
            // No seeded bill is waived, so the filter matches nothing and the screen shows its
            // empty state over a full world.
            screen->setStatusFilter(BillStatus::waived);
        },
        0 }));

GALLERY_PAGE(reports_range_dialog,
    ({ "reports_range_dialog",
        [](QWidget *host, const GalleryContext &context) {
            reportsPage(host, context, false);
            // The first pair of dates lies well inside the second. The chosen range is dropped,
            // since the picture needs just the open dialog.
            DateRangeDialog::show(host,
                { QDate(2025, 12, 1), QDate(2026, 3, 31), QDate(2020, 1, 1), QDate(2028, 1, 1) })
                .then([](std::optional<DateRangeDialog::Range>) {});
            // Lets queued events for the dialog run before the page function returns.
            QCoreApplication::processEvents();
        },
        900 }));

// The first page of the financial report PDF of a crowded selection (long property and tenant
// names): every column keeps its words whole and wraps at spaces. The page is a document, the
// same in both themes.
GALLERY_PAGE(report_pdf_crowded,
    ({ "report_pdf_crowded",
        [](QWidget *host, const GalleryContext &context) {
            FinanceWorld &w = world(true);
            // Never shown: it is there to turn the loaded data into the report's input, and it
            // goes away when the function ends.
            ReportsScreen screen(w.context);
            // Must come before the input is taken, so the report covers the selection this preset
            // makes.
            screen.applyPreset(QStringLiteral("all"));
            ReportEngine::FinancialReportInput input = screen.exportInput();
            // Lengthens the names in the local input, so the shared world keeps its short ones for
            // the other pages.
            for (auto it = input.propertiesById.begin(); it != input.propertiesById.end(); ++it)
                it->name += QStringLiteral(" Residency Towers, Eastern Wing");
            for (auto it = input.tenantsById.begin(); it != input.tenantsById.end(); ++it)
                it->fullName += QStringLiteral(" Venkataraghavan Subramaniam");
            const ReportDocument doc = ReportEngine::buildFinancialReport(input);
            // The page is A4 in points, 595.28 by 841.89. Taking off 32 leaves room for the two
            // side margins of 16 set below. A width of 1000 gives 968 / 595.28, about 1.63, and an
            // image of 968 by 1369 pixels. The scale does not fall below 0.5, however narrow the
            // picture.
            const qreal scale = std::max(0.5, (context.width - 32) / 595.28);
            QImage image(QSize(qRound(595.28 * scale), qRound(841.89 * scale)),
                QImage::Format_ARGB32_Premultiplied);
            // A new image holds undefined pixels, so it needs filling before anything is painted
            // on it.
            image.fill(Qt::white);
            // The document paints in points at the device's resolution: 72 points per inch.
            const int dotsPerMeter = qRound(72.0 * scale / 0.0254);
            // Set before the painter starts, so that it works with this resolution. At scale 1 the
            // value is 72 / 0.0254, rounded to 2835; at scale 2 it is 5669.
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
            {
                // The enclosing block ends the painter before the image is turned into a pixmap.
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::TextAntialiasing);
                // Pages count from 0.
                doc.pages->paintPage(0, painter);
            }
            auto *column = new QVBoxLayout(host);
            column->setContentsMargins(16, 16, 16, 16);
            auto *picture = new QLabel(host);
            picture->setPixmap(QPixmap::fromImage(image));
            column->addWidget(picture);
        },
        0 }));
