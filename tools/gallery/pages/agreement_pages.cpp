// Pages of the agreement screens over a small in-memory portfolio: the list, the agreement
// sheet and the agreement form (new, new on a shared unit, edit).
#include "gallery_registry.h"

#include "core/utils/currency_formatter.h"
#include "features/agreements/agreement_detail_dialog.h"
#include "features/agreements/agreement_list_screen.h"
#include "features/agreements/agreement_records.h"
#include "features/agreements/create_agreement_dialog.h"
#include "support/memory_app_context.h"

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

using namespace AgreementRecords;
using TestSupport::MemoryAppContext;

// Keeps the portfolio alive as long as the host; moved to the end of the host's children so
// that the screens on it go first.
class PortfolioHolder final : public QObject
{
public:
    explicit PortfolioHolder(QWidget *host)
        : QObject(host)
        , app(std::make_unique<MemoryAppContext>())
    { }
    // Qt deletes children in the order they were added, so a holder made first would free the
    // context while the screens built on it still exist. Detaching and attaching again puts it at
    // the end. Call this after the screens and dialogs are on the host, since a child added later
    // would again outlive the data.
    void outliveSiblings()
    {
        QObject *host = parent();
        setParent(nullptr);
        setParent(host);
    }
    std::unique_ptr<MemoryAppContext> app;
};

// Every lease is in PROP_1, and its deposit is two months' rent: 18000 gives 36000. A caller that
// changes the rent afterwards must set the deposit too if the two are to agree.
TenancyAgreement lease(const QString &id, const QString &tenantId, const QString &unitId,
    AgreementStatus status, QDateTime start, double rent)
{
    TenancyAgreement a = agreement(id, tenantId, QStringLiteral("PROP_1"), unitId, status, start);
    a.monthlyRent = rent;
    a.securityDeposit = rent * 2;
    return a;
}

// Fills the repositories, loads them into the context and returns the holder as a child of the
// host. The caller puts its screens on the host and then calls outliveSiblings().
PortfolioHolder *portfolio(QWidget *host)
{
    // The gallery resets the currency before each page, so it has to be set again here, ahead of
    // the first screen that formats an amount.
    CurrencyFormatter::setCurrency(QStringLiteral("INR"), QStringLiteral("\u20B9"));
    auto *holder = new PortfolioHolder(host);
    TestSupport::MemoryRepositories &repos = holder->app->repos;
    repos.properties.properties = { property(QStringLiteral("PROP_1"), QStringLiteral("Lake View")),
        property(QStringLiteral("PROP_2"), QStringLiteral("Hill Court Residency")) };
    // UNIT_1 carries two of the active agreements below, those of TNT_1 and TNT_2, which makes it
    // the shared unit. UNIT_2 has one and UNIT_3 none.
    Unit shared = unit(QStringLiteral("UNIT_1"), QStringLiteral("PROP_1"), QStringLiteral("A-101"));
    shared.status = UnitStatus::occupied;
    Unit single
        = unit(QStringLiteral("UNIT_2"), QStringLiteral("PROP_1"), QStringLiteral("B-204"), 18500);
    single.status = UnitStatus::occupied;
    repos.units.add(shared);
    repos.units.add(single);
    repos.units.add(unit(
        QStringLiteral("UNIT_3"), QStringLiteral("PROP_2"), QStringLiteral("G-02"), 9500, 19000));
    // These differ from the service list further down on purpose of display: Wi-Fi costs 500 here
    // and 600 there, parking is included in the rent here and 800 a month there. SVC_OLD exists
    // only on the unit, SVC_GYM only in the general list.
    repos.units.services = {
        unitService(QStringLiteral("USVC_1"), QStringLiteral("UNIT_1"), QStringLiteral("SVC_WIFI"),
            QStringLiteral("Wi-Fi 100 Mbps"), 500),
        unitService(QStringLiteral("USVC_2"), QStringLiteral("UNIT_1"), QStringLiteral("SVC_PARK"),
            QStringLiteral("Covered Parking"), 1000, ServiceCostingInterval::includedInRent),
        unitService(QStringLiteral("USVC_3"), QStringLiteral("UNIT_1"), QStringLiteral("SVC_OLD"),
            QStringLiteral("Housekeeping (retired)"), 6000, ServiceCostingInterval::annual),
    };
    Tenant asha = tenant(QStringLiteral("TNT_1"), QStringLiteral("Asha Rao"));
    asha.dateOfBirth = at(1992, 4, 18);
    asha.idNumber = QStringLiteral("XXXX-XXXX-4821");
    repos.tenants.tenants = { asha, tenant(QStringLiteral("TNT_2"), QStringLiteral("Vikram Menon")),
        tenant(QStringLiteral("TNT_3"), QStringLiteral("Meera Iyer Subramaniam")) };
    repos.services.services = {
        service(QStringLiteral("SVC_WIFI"), QStringLiteral("Wi-Fi 100 Mbps"), 600,
            ServiceCostingInterval::monthly, 1),
        service(QStringLiteral("SVC_PARK"), QStringLiteral("Covered Parking"), 800,
            ServiceCostingInterval::monthly, 2),
        service(QStringLiteral("SVC_GYM"), QStringLiteral("Gym Access"), 4800,
            ServiceCostingInterval::annual, 3),
    };
    // Index 2 is the gym, the last entry above; reordering that list means changing this index.
    repos.services.services[2].description = QStringLiteral("Clubhouse gym, 6 am to 10 pm");

    TenancyAgreement first = lease(QStringLiteral("AGR_3fa9c01b2d4e"), QStringLiteral("TNT_1"),
        QStringLiteral("UNIT_1"), AgreementStatus::active, at(2026, 1, 1), 18000);
    first.termsText = QStringLiteral("11-month lease agreement. Rent due on 5th of each month. "
                                     "1-month notice period for termination. No pets.");
    first.notes = QStringLiteral("Keys handed over with two access cards.");
    TenancyAgreement second = lease(QStringLiteral("AGR_77b2e4c1a9f0"), QStringLiteral("TNT_2"),
        QStringLiteral("UNIT_1"), AgreementStatus::active, at(2025, 11, 1), 9000);
    second.rentDueDay = 1;
    TenancyAgreement third = lease(QStringLiteral("AGR_c41d09e8b3a2"), QStringLiteral("TNT_3"),
        QStringLiteral("UNIT_2"), AgreementStatus::active, at(2025, 8, 1), 18500);
    third.rentDueDay = 22;
    // Neither the tenant nor the unit id matches a record above, so this agreement has to be shown
    // without them.
    TenancyAgreement ended
        = lease(QStringLiteral("AGR_0e5a6b7c8d9f"), QStringLiteral("TNT_MISSING"),
            QStringLiteral("UNIT_GONE"), AgreementStatus::expired, at(2024, 6, 1), 15500);
    // The order matters: detailPage takes the first entry and detailFallbacksPage the last.
    repos.agreements.agreements = { first, second, third, ended };
    // Comes after all repositories are filled, so that the load finds every record.
    holder->app->loadAll();
    return holder;
}

// Lets the lists and rows that are made over a few turns of the event loop appear.
void settleFor(QWidget *host)
{
    // qWait goes on handling events for the 150 ms, which a sleep would not. The host plays no
    // part in it, as events of all widgets are handled.
    QTest::qWait(150);
    Q_UNUSED(host);
}

// The pages here keep one order: data first, then the screen or dialog on the host, then the
// holder moved behind it, then time for the rows to appear before the gallery measures and draws
// the host.
void listPage(QWidget *host, const GalleryContext &)
{
    PortfolioHolder *holder = portfolio(host);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AgreementListScreen(holder->app->context, host));
    holder->outliveSiblings();
    settleFor(host);
}

// The list beside a band as wide as the docked sidebar: the window's width, not the screen's,
// sets the cards' arrangement and the margin.
void besideSidebarPage(QWidget *host, const GalleryContext &)
{
    PortfolioHolder *holder = portfolio(host);
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // In a host 1100 wide the list is left with 840; the stretch factor of 1 below gives it all
    // the remaining width.
    row->addSpacing(260);
    row->addWidget(new AgreementListScreen(holder->app->context, host), 1);
    holder->outliveSiblings();
    settleFor(host);
}

// The first agreement has terms, notes and a tenant with a birth date and an ID number, so the
// sheet has a value for each of these.
void detailPage(QWidget *host, const GalleryContext &)
{
    PortfolioHolder *holder = portfolio(host);
    const TenancyAgreement shown = holder->app->repos.agreements.agreements.first();
    auto *dialog = new AgreementDetailDialog(host, holder->app->context, shown);
    dialog->open();
    holder->outliveSiblings();
    settleFor(host);
}

// The last agreement refers to a tenant and a unit that are not in the portfolio and has no notes
// or terms set here, so the sheet is drawn from what is left.
void detailFallbacksPage(QWidget *host, const GalleryContext &)
{
    PortfolioHolder *holder = portfolio(host);
    const TenancyAgreement shown = holder->app->repos.agreements.agreements.last();
    auto *dialog = new AgreementDetailDialog(host, holder->app->context, shown);
    dialog->open();
    holder->outliveSiblings();
    settleFor(host);
}

// The options alone decide which form appears: empty for a new agreement, ids for a property and
// unit chosen beforehand, an agreement for an edit.
void formPage(QWidget *host, const CreateAgreementOptions &options)
{
    PortfolioHolder *holder = portfolio(host);
    auto *dialog = new CreateAgreementDialog(host, holder->app->context, options);
    dialog->open();
    holder->outliveSiblings();
    settleFor(host);
}

void createPage(QWidget *host, const GalleryContext &)
{
    formPage(host, {});
}

// The unit chosen here already has two active agreements in the portfolio, of 18000 and 9000, so
// the form opens on a unit that is in use.
void sharedUnitPage(QWidget *host, const GalleryContext &)
{
    formPage(host,
        { .initialPropertyId = QStringLiteral("PROP_1"),
            .initialUnitId = QStringLiteral("UNIT_1") });
}

// Takes the id of the portfolio's first agreement, so the form edits a record that exists there.
void editPage(QWidget *host, const GalleryContext &)
{
    TenancyAgreement edited = lease(QStringLiteral("AGR_3fa9c01b2d4e"), QStringLiteral("TNT_1"),
        QStringLiteral("UNIT_1"), AgreementStatus::active, at(2026, 1, 1), 18000);
    // The fraction shows how the form treats an amount that is not whole. The deposit stays 36000,
    // since lease() worked it out from 18000 before this line.
    edited.monthlyRent = 18499.5;
    formPage(host, { .agreement = edited });
}

} // namespace

// The last value is the height of the picture. The dialog pages depend on it: their functions give
// the host no layout to measure, so a 0 would leave a picture only 120 high.
GALLERY_PAGE(agreementList, { QStringLiteral("agreements_list"), listPage, 900 })
GALLERY_PAGE(
    agreementBesideSidebar, { QStringLiteral("agreements_beside_sidebar"), besideSidebarPage, 900 })
GALLERY_PAGE(agreementDetail, { QStringLiteral("agreements_detail"), detailPage, 1100 })
GALLERY_PAGE(agreementDetailFallbacks,
    { QStringLiteral("agreements_detail_fallbacks"), detailFallbacksPage, 1000 })
GALLERY_PAGE(agreementCreate, { QStringLiteral("agreements_form_create"), createPage, 1100 })
GALLERY_PAGE(
    agreementShared, { QStringLiteral("agreements_form_shared_unit"), sharedUnitPage, 1100 })
GALLERY_PAGE(agreementEdit, { QStringLiteral("agreements_form_edit"), editPage, 1100 })
