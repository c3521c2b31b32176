// The billing desk, an agreement's bills page, a bill card of each status and the bill detail,
// over a seeded portfolio on 10 March 2026.
#include "gallery_registry.h"

#include "support/memory_repositories.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "domain/services/billing_engine.h"
#include "domain/services/payment_service.h"
#include "features/agreements/agreement_view_model.h"
#include "features/auth/mock_auth_provider.h"
#include "features/billing/agreement_bills_screen.h"
#include "features/billing/bill_card.h"
#include "features/billing/bill_detail_dialog.h"
#include "features/billing/billing_screen.h"
#include "features/billing/billing_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/context/app_context.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Draws the billing desk, the bills page of one agreement, a column of bill cards and the bill
// detail, from one seeded portfolio. The world is built when a page first asks for it: it installs
// a fixed clock, fills the repositories, makes the view models and waits until they have loaded.
// Pages then put a screen into the host, or open a dialog over a blank one, and read bills back
// through the billing view model. Most of the seed hangs on one agreement, kept as a member, and
// the detail and card pages pass that agreement along with the bill, so the bill ids they use must
// belong to it.
class DeskClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 10), QTime(10, 0)); }
};

// One creation time for the seeded records other than payments, which carry their own payment
// date.
const QDateTime kStamp(QDate(2026, 1, 2), QTime(9, 0));

struct DeskWorld
{
    // The repositories stand above the services that are handed them, and the context below both,
    // so construction finds what it needs and destruction takes the context first.
    DeskClock clock;
    TestSupport::MemoryRepositories repos;
    BillingEngine engine { repos.bills, repos.agreements, repos.units, repos.work };
    PaymentService paymentService { repos.payments, repos.bills, repos.audit, repos.work };
    AppContext context { nullptr };
    TenancyAgreement main;

    // One index names both tenant and unit, so agreement 2 joins TNT_2 to UNIT_2. The lease runs
    // from 1 April 2025 to 31 March 2026, which puts the clock's 10 March in its last month. The
    // deposit is twice the rent: 37001 for a rent of 18500.5.
    static TenancyAgreement agreement(const QString &id, int index, double rent, int dueDay)
    {
        TenancyAgreement a;
        a.id = id;
        a.tenantId = u"TNT_%1"_s.arg(index);
        a.propertyId = u"PROP_1"_s;
        a.unitId = u"UNIT_%1"_s.arg(index);
        a.startDate = QDate(2025, 4, 1).startOfDay();
        a.endDate = QDate(2026, 3, 31).startOfDay();
        a.monthlyRent = rent;
        a.securityDeposit = rent * 2;
        a.rentDueDay = dueDay;
        a.createdAt = a.updatedAt = kStamp;
        return a;
    }

    // Takes the party ids from the agreement, so the agreement must be filled in first. Nothing is
    // stored here: the caller adds the result to the repository.
    Bill bill(const QString &id, const TenancyAgreement &a, const QString &period, BillingType type,
        double total, double paid, BillStatus status)
    {
        Bill b;
        b.id = id;
        b.agreementId = a.id;
        b.tenantId = a.tenantId;
        b.propertyId = a.propertyId;
        b.unitId = a.unitId;
        b.billingType = type;
        b.billingPeriod = period;
        // A monthly period becomes the first of its month: 2026-03 is read as 2026-03-01. A period
        // such as 2026-Annual gives no valid date, and the next statement then falls back to 15
        // April 2026.
        const QDate first = QDate::fromString(period + u"-01"_s, Qt::ISODate);
        // The due day counts from 1, so one is taken off: day 5 in March is 1 March plus 4 days, 5
        // March. A day past the month's end would run over into the next month; the seeded due
        // days are 1, 5, 7 and 10.
        b.dueDate
            = (first.isValid() ? first.addDays(a.rentDueDay - 1) : QDate(2026, 4, 15)).startOfDay();
        b.baseAmount = b.totalAmount = total;
        b.paidAmount = paid;
        // A paid bill owes nothing whatever amounts were passed. Otherwise the rest is the
        // difference, as for the water bill: 450 - 200 = 250.
        b.remainingAmount = status == BillStatus::paid ? 0 : total - paid;
        b.status = status;
        b.createdAt = b.updatedAt = kStamp;
        return b;
    }

    DeskWorld()
    {
        // Comes first, so the loading at the end of this constructor already runs on the fixed
        // date.
        Platform::setClock(&clock);
        Property property;
        property.id = u"PROP_1"_s;
        property.name = u"Lake View Residency"_s;
        property.address = u"14 Lake Road, Indiranagar"_s;
        property.city = u"Bengaluru"_s;
        property.createdAt = property.updatedAt = kStamp;
        repos.properties.properties << property;
        const QStringList names { u"Asha Rao"_s, u"Ravi Kumar"_s, u"Meera Venkataraman"_s,
            u"Imran Sheikh"_s, u"Priya Nair"_s };
        // Counts from 1 to match the ids, hence the i - 1 when reading a name. Unit numbers run
        // from A-101 to A-105. The fifth tenant and unit get no agreement below.
        for (int i = 1; i <= names.size(); ++i) {
            Unit unit;
            unit.id = u"UNIT_%1"_s.arg(i);
            unit.propertyId = property.id;
            unit.unitNumber = u"A-%1"_s.arg(100 + i);
            unit.createdAt = unit.updatedAt = kStamp;
            // The first unit alone has services, one with the default costing interval and one
            // charged yearly. Their costs, 799 and 6000, return in the internet and service bills
            // below.
            if (i == 1) {
                UnitService wifi { .id = u"US_1"_s,
                    .unitId = unit.id,
                    .serviceId = u"SVC_WIFI"_s,
                    .serviceName = u"WiFi"_s,
                    .cost = 799 };
                UnitService gym { .id = u"US_2"_s,
                    .unitId = unit.id,
                    .serviceId = u"SVC_GYM"_s,
                    .serviceName = u"Gym"_s,
                    .cost = 6000,
                    .costingInterval = ServiceCostingInterval::annual };
                unit.services = { wifi, gym };
            }
            repos.units.add(unit);
            Tenant tenant;
            tenant.id = u"TNT_%1"_s.arg(i);
            tenant.fullName = names.at(i - 1);
            // Adding to 10000 keeps the ending at five digits: 11111 for the first tenant, 15555
            // for the fifth.
            tenant.phone = u"98450%1"_s.arg(10000 + i * 1111);
            // The first word of the name in lower case becomes the part before the at sign.
            tenant.email = names.at(i - 1).section(u' ', 0, 0).toLower() + u"@example.in"_s;
            tenant.createdAt = tenant.updatedAt = kStamp;
            repos.tenants.tenants << tenant;
        }
        main = agreement(u"AGR_7f3a91c2"_s, 1, 18500.5, 5);
        repos.agreements.agreements << main << agreement(u"AGR_2"_s, 2, 12000, 10)
                                    << agreement(u"AGR_3"_s, 3, 9500, 7)
                                    << agreement(u"AGR_4"_s, 4, 22000, 1);
        // Copies taken by position, so they must come after the agreements are stored and follow
        // their order.
        const TenancyAgreement ravi = repos.agreements.agreements.at(1);
        const TenancyAgreement meera = repos.agreements.agreements.at(2);

        using S = BillStatus;
        using T = BillingType;
        QList<Bill> &bills = repos.bills.bills;
        // The first agreement's bills cover seven statuses and a wide spread of billing types.
        // Later lines complete some of them by position (1, 2, 4, 5 and 8), so add new bills at
        // the end or adjust those numbers.
        bills << bill(u"b4e1c9d27a10"_s, main, u"2026-04"_s, T::rent, 18500.5, 0, S::upcoming)
              << bill(u"c0ffee12a9b8"_s, main, u"2026-03"_s, T::rent, 18500.5, 0, S::due)
              << bill(u"d1e2f3a4b5c6"_s, main, u"2026-03"_s, T::electricity, 1211.25, 0, S::due)
              << bill(u"e7f8a9b0c1d2"_s, main, u"2026-02"_s, T::rent, 18500.5, 18500.5, S::paid)
              << bill(u"f3a4b5c6d7e8"_s, main, u"2026-02"_s, T::water, 450, 200, S::partiallyPaid)
              << bill(u"a9b8c7d6e5f4"_s, main, u"2026-01"_s, T::gas, 860, 0, S::overdue)
              << bill(u"1a2b3c4d5e6f"_s, main, u"2026-01"_s, T::parking, 500, 0, S::waived)
              << bill(u"6f5e4d3c2b1a"_s, main, u"2025-12"_s, T::maintenance, 1500, 0, S::cancelled)
              << bill(u"9e8d7c6b5a4f"_s, main, u"2026-Annual"_s, T::service, 6000, 0, S::due)
              << bill(u"5a6b7c8d9e0f"_s, main, u"2025-12"_s, T::internet, 799, 799, S::paid)
              << bill(u"0f9e8d7c6b5a"_s, main, u"2025-11"_s, T::lateFee, 500, 0, S::overdue)
              << bill(u"2b3c4d5e6f7a"_s, main, u"2025-11"_s, T::security, 300, 0, S::due)
              << bill(u"3c4d5e6f7a8b"_s, main, u"2025-10"_s, T::other, 250, 250, S::paid)
              << bill(u"R_MAR"_s, ravi, u"2026-03"_s, T::rent, 12000, 0, S::due)
              << bill(u"M_FEB"_s, meera, u"2026-02"_s, T::rent, 9500, 3000, S::partiallyPaid);
        // The reading adds up to the bill: 1342.5 - 1200 = 142.5 units, and 142.5 at 8.5 is
        // 1211.25. Keep the four figures and the amount in step.
        bills[2].meterPreviousReading = 1200;
        bills[2].meterCurrentReading = 1342.5;
        bills[2].meterUnitsConsumed = 142.5;
        bills[2].meterRatePerUnit = 8.5;
        bills[2].notes = u"Sub-meter reading for AC and lighting"_s;
        // Units without readings or a rate, so a metered bill with partial data is on show too.
        bills[4].meterUnitsConsumed = 30;
        // The tags are part of the note's text, so the picture shows how a view treats markup in a
        // note. The dash also tests a character outside plain ASCII.
        bills[5].notes = u"<b>Cylinder</b> refill — tenant asked to pay with March rent"_s;
        // Ties the yearly bill to the gym service of the first unit, by the same service id.
        bills[8].serviceId = u"SVC_GYM"_s;
        bills[8].serviceName = u"Gym"_s;
        bills[1].adjustments = 0;
        // Adds a payment record and leaves the bill as it is, so the amounts must match the bill's
        // paid amount by hand. The agreement and tenant are taken from the main agreement, so it
        // must be set already and the bill must be one of its own.
        const auto pay = [this](const QString &id, const QString &billId, double amount,
                             PaymentMethod method, const QDate &date, const QString &reference) {
            Payment p;
            p.id = id;
            p.billId = billId;
            p.agreementId = main.id;
            p.tenantId = main.tenantId;
            p.amount = amount;
            p.paymentMethod = method;
            p.paymentDate = QDateTime(date, QTime(11, 30));
            // Without a reference the field keeps its default instead of being set to an empty
            // text.
            if (!reference.isEmpty())
                p.referenceNumber = reference;
            p.createdAt = p.updatedAt = p.paymentDate;
            repos.payments.payments << p;
        };
        // Two payments settle the February rent: 10000 + 8500.5 = 18500.5.
        pay(u"P1"_s, u"e7f8a9b0c1d2"_s, 10000, PaymentMethod::upi, QDate(2026, 2, 4), u"UTR5521"_s);
        pay(u"P2"_s, u"e7f8a9b0c1d2"_s, 8500.5, PaymentMethod::bankTransfer, QDate(2026, 2, 9),
            QString());
        pay(u"P3"_s, u"f3a4b5c6d7e8"_s, 200, PaymentMethod::cash, QDate(2026, 2, 12), QString());
        pay(u"P4"_s, u"5a6b7c8d9e0f"_s, 799, PaymentMethod::upi, QDate(2025, 12, 3), u"UTR1180"_s);
        pay(u"P5"_s, u"3c4d5e6f7a8b"_s, 250, PaymentMethod::cash, QDate(2025, 10, 8), QString());

        // Registered after the seeding and before the first request for a model, so a model finds
        // its factory and the records in place.
        context.setFactory<BillingViewModel>([this](AppContext &) {
            return std::make_unique<BillingViewModel>(
                repos.bills, engine, repos.payments, paymentService, repos.work);
        });
        context.setFactory<AgreementViewModel>([this](AppContext &) {
            return std::make_unique<AgreementViewModel>(repos.agreements, repos.units, repos.work);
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
        // These requests get the models made before the wait; the pointers belong to the context.
        const QList<ViewModel *> models { &context.model<BillingViewModel>(),
            &context.model<AgreementViewModel>(), &context.model<TenantViewModel>(),
            &context.model<PropertyViewModel>() };
        const auto loading = [&models] {
            return std::any_of(models.cbegin(), models.cend(),
                [](const ViewModel *model) { return model->isLoading(); });
        };
        // Blocks until the next event and then asks again. Without this wait a page could look up
        // a bill before the billing view model has it.
        while (loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Expects the id of a seeded bill, because the result is unwrapped at once.
    Bill find(const QString &id) { return context.model<BillingViewModel>().findBill(id).value(); }
};

DeskWorld &world()
{
    // Kept for the whole run, so the clock and records that pages and models refer to do not go
    // away between pictures.
    static DeskWorld instance;
    return instance;
}

// The host must have no layout yet. Adding the child to the layout also makes the host its parent,
// which then deletes it.
void fill(QWidget *host, QWidget *child)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(child);
}

// Passes the main agreement whatever the bill, so the id must name a bill of that agreement.
void detail(QWidget *host, const QString &billId)
{
    DeskWorld &w = world();
    fill(host, new QWidget);
    auto *dialog = new BillDetailDialog(host, w.context, w.main, w.find(billId));
    // Frees the dialog as soon as it is closed instead of keeping it until its parent goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace

GALLERY_PAGE(billingDesk,
    { u"billing_desk"_s,
        [](QWidget *host, const GalleryContext &) {
            fill(host, new BillingScreen(world().context));
        },
        1250 });

// The desk as a 900-pixel window shows it: 640 pixels beside the docked sidebar.
GALLERY_PAGE(billingDesk900,
    { u"billing_desk_900"_s,
        [](QWidget *host, const GalleryContext &context) {
            auto *row = new QHBoxLayout(host);
            row->setContentsMargins(0, 0, 0, 0);
            auto *screen = new BillingScreen(world().context);
            // Limits the width to the picture's own: a context of 400 pixels gives a screen of
            // 400, a wider one stops at 640.
            screen->setFixedWidth(std::min(640, context.width));
            row->addWidget(screen);
            // Leaves the remaining width empty on the right, so the screen keeps to the left edge.
            row->addStretch(1);
        },
        1250 });

GALLERY_PAGE(agreementBills,
    { u"agreement_bills"_s,
        [](QWidget *host, const GalleryContext &) {
            // An empty widget laid out in the host serves as the place the screen is pushed onto.
            auto *desk = new QWidget;
            fill(host, desk);
            (new AgreementBillsScreen(desk, world().context, world().main))->push();
        },
        2600 });

// Bill cards one under the other, as the agreement bills list paints them.
class BillCardColumn final : public QWidget
{
public:
    // The delegate is built from the row model, so the model must be initialised first, which the
    // order of the two members ensures.
    BillCardColumn(QList<BillCardDelegate::Row> rows, AppContext &context, bool narrow,
        QWidget *parent)
        : QWidget(parent)
        , _rows(&BillCardDelegate::readOut, this)
        , _cards(_rows, context, parent, this)
    {
        // Read before the rows are moved away in the next statement, after which the list's size
        // could no longer be relied on. The limit equals the number of rows, so no card is held
        // back.
        _rows.setShownLimit(int(rows.size()));
        _rows.setRows(std::move(rows));
        _cards.setNarrow(narrow);
    }

    bool hasHeightForWidth() const override { return true; }
    // Card heights depend on the width, so the cards are placed afresh for the width asked about.
    // With no rows the bottom is 0 and just the lower margin remains.
    int heightForWidth(int width) const override { return _place(width).bottom + margins.bottom(); }
    QSize sizeHint() const override { return { 600, heightForWidth(600) }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Uses the same placing as the height calculation, so cards are painted where room was
        // made for them. The loop keeps the temporary result alive while it runs over its cards.
        for (const auto &[index, rect] : _place(width()).cards)
            _cards.paintCard(p, rect, index, CardState {});
    }

private:
    static constexpr QMargins margins { 16, 16, 16, 16 };
    struct Places
    {
        QList<std::pair<QModelIndex, QRect>> cards;
        int bottom = 0;
    };
    // Stacks the cards downwards from the top margin. At width 600 a card is 568 wide; two cards
    // of height 100 would lie at 16 and 128, and the bottom would be 228.
    Places _place(int width) const
    {
        Places places;
        const int inner = width - margins.left() - margins.right();
        int top = margins.top();
        for (int i = 0; i < _rows.rowCount(); ++i) {
            const QModelIndex index = _rows.index(i, 0);
            const int height = _cards.heightFor(index, inner);
            places.cards.append({ index, QRect(margins.left(), top, inner, height) });
            // Taken before the gap of 12 is added, so no gap follows the last card.
            places.bottom = top + height;
            top += height + 12;
        }
        return places;
    }

    // Must stay above the delegate, which is constructed with it.
    BillCardDelegate::Rows _rows;
    BillCardDelegate _cards;
};

GALLERY_PAGE(billCards,
    { u"bill_cards"_s, [](QWidget *host, const GalleryContext &context) {
         DeskWorld &w = world();
         // Worked out once and shared by the rows, which is right because the bills below all
         // belong to the main agreement.
         const BillingFigures::LeaseParties parties = BillingFigures::partiesOf(
             w.main, w.context.model<TenantViewModel>(), w.context.model<PropertyViewModel>());
         const BillCardDelegate::SharedLease lease
             = BillCardDelegate::shareLease({ .parties = parties, .agreement = w.main });
         QList<BillCardDelegate::Row> rows;
         // One bill for each of the seven seeded statuses, in the order the cards appear.
         for (const QString &id : { u"b4e1c9d27a10"_s, u"d1e2f3a4b5c6"_s, u"f3a4b5c6d7e8"_s,
                  u"e7f8a9b0c1d2"_s, u"a9b8c7d6e5f4"_s, u"6f5e4d3c2b1a"_s, u"1a2b3c4d5e6f"_s }) {
             // Payments come from the view model by bill id: two for the paid rent, one for the
             // water bill and none for the others.
             rows << BillCardDelegate::Row { .bill = w.find(id),
                 .payments = w.context.model<BillingViewModel>().getPaymentsForBill(id),
                 .lease = lease };
         }
         fill(host, new BillCardColumn(std::move(rows), w.context, context.narrow, host));
     } });

// The electricity bill, with readings, rate and note, and no payment.
GALLERY_PAGE(billDetailMetered,
    { u"bill_detail_metered"_s,
        [](QWidget *host, const GalleryContext &) { detail(host, u"d1e2f3a4b5c6"_s); }, 1300 });

// The February rent, settled by two payments, one with a reference and one without.
GALLERY_PAGE(billDetailPaid,
    { u"bill_detail_paid"_s,
        [](QWidget *host, const GalleryContext &) { detail(host, u"e7f8a9b0c1d2"_s); }, 1200 });

// The gas bill, unpaid, whose note contains tags.
GALLERY_PAGE(billDetailOverdue,
    { u"bill_detail_overdue"_s,
        [](QWidget *host, const GalleryContext &) { detail(host, u"a9b8c7d6e5f4"_s); }, 1200 });
