// Pages of the tenant portal: with dues, without a lease, with a long payment history, and in
// the frame's tenant view.
#include "gallery_registry.h"

#include "app/app_shell.h"
#include "core/services/sync/sync_service.h"
#include "features/tenant_portal/portal_fixture.h"
#include "features/tenant_portal/tenant_portal_screen.h"
#include "shared/context/app_context.h"
#include "shared/shell/preset_shell_appearance.h"

#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

class QuietSync final : public SyncService
{
public:
    // The state-only constructor of the sync service is for stand-ins like this one.
    explicit QuietSync(QObject *parent)
        : SyncService(parent)
    { }
    bool isConnected() const override { return true; }
};

// The portal loads after its first frame; give the page time to lay out what it read.
constexpr int settleMs = 400;

enum class Variant { dues, noLease, longHistory };

// Keeps a picture's records alive as long as what shows them.
class PortalHolder final : public QObject
{
public:
    PortalFixture::Portal portal;
};

// The fixture's two renters, shaped for one picture; give the holder a parent.
PortalHolder *portalFor(Variant variant)
{
    auto *holder = new PortalHolder;
    PortalFixture::Portal *portal = &holder->portal;
    auto &repos = portal->repos;
    if (variant == Variant::noLease)
        repos.agreements.agreements[0].status = AgreementStatus::terminated;
    if (variant != Variant::noLease) {
        repos.agreements.agreements[0].termsText = u"11-month lease agreement. Rent due on 5th "
                                                   "of each month. 1-month notice period for "
                                                   "termination."_s;
        RentalTerm visitors;
        visitors.id = u"TERM_A2"_s;
        visitors.agreementId = u"AGR_A"_s;
        visitors.title = u"Quiet hours"_s;
        visitors.description = u"No loud music or gatherings between 10 PM and 7 AM."_s;
        repos.agreements.terms.append(visitors);
    }
    if (variant == Variant::longHistory) {
        // Every month of three years paid, in changing ways.
        const TenancyAgreement lease = repos.agreements.agreements[0];
        const QList<PaymentMethod> methods { PaymentMethod::upi, PaymentMethod::bankTransfer,
            PaymentMethod::cash, PaymentMethod::cheque };
        repos.bills.bills.erase(std::remove_if(repos.bills.bills.begin(), repos.bills.bills.end(),
                                    [](const Bill &b) { return b.tenantId == u"TNT_A"_s; }),
            repos.bills.bills.end());
        repos.payments.payments.clear();
        QDate month(2023, 3, 1);
        for (int i = 0; i < 36; ++i, month = month.addMonths(1)) {
            const QString period = month.toString(u"yyyy-MM"_s);
            Bill rent = PortalFixture::bill(u"BILL_H_"_s + period, lease, period, BillingType::rent,
                BillStatus::paid, 18000, 18000);
            // The first months were paid for another unit: their receipts are not offered.
            if (i < 2)
                rent.unitId = u"UNIT_OLD"_s;
            repos.bills.bills.append(rent);
            Payment paid = PortalFixture::payment(u"PAY_H_"_s + period, rent, 18000,
                month.addDays(2), u"RCPT-2"_s + QString::number(10000 + i));
            paid.paymentMethod = methods.at(i % methods.size());
            repos.payments.payments.append(paid);
        }
    }
    portal->session.setUser(PortalFixture::mira());
    return holder;
}

void buildPortal(QWidget *host, Variant variant)
{
    PortalHolder *holder = portalFor(variant);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    auto *screen = new TenantPortalScreen(holder->portal.vm(), holder->portal.session, host);
    holder->setParent(screen);
    column->addWidget(screen);
}

} // namespace

GALLERY_PAGE(portalDues,
    { u"portal_dues"_s,
        [](QWidget *host, const GalleryContext &) { buildPortal(host, Variant::dues); }, 1500,
        settleMs })

GALLERY_PAGE(portalNoLease,
    { u"portal_no_lease"_s,
        [](QWidget *host, const GalleryContext &) { buildPortal(host, Variant::noLease); }, 640,
        settleMs })

GALLERY_PAGE(portalLongHistory,
    { u"portal_long_history"_s,
        [](QWidget *host, const GalleryContext &) { buildPortal(host, Variant::longHistory); },
        3700, settleMs })

// The renter's whole window: the frame's header above the portal.
GALLERY_PAGE(portalInFrame,
    { u"portal_in_frame"_s,
        [](QWidget *host, const GalleryContext &context) {
            PortalHolder *holder = portalFor(Variant::dues);
            PortalFixture::Portal *portal = &holder->portal;
            auto *sync = new QuietSync(host);
            auto *appContext = new AppContext(sync, host);
            appContext->setSessionFactory([](AppContext &) {
                auto made = std::make_unique<PresetShellSession>();
                made->setUser(PortalFixture::mira());
                return made;
            });
            appContext->setAppearanceFactory([dark = context.dark](AppContext &) {
                auto made = std::make_unique<PresetShellAppearance>();
                made->setDarkMode(dark);
                return made;
            });
            appContext->setFactory<TenantPortalViewModel>([portal](AppContext &c) {
                auto &r = portal->repos;
                return std::make_unique<TenantPortalViewModel>(r.agreements, r.bills, r.payments,
                    r.properties, r.tenants, r.units, c.session());
            });
            auto *column = new QVBoxLayout(host);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(new AppShell(*appContext, host));
            // The records outlive the context that reads them.
            holder->setParent(appContext);
        },
        900, settleMs })
