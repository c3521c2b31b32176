// The billing dialogs over a small seeded portfolio, on 10 March 2026.
#include "gallery_registry.h"

#include "support/billing_records.h"
#include "support/memory_repositories.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "domain/services/billing_engine.h"
#include "domain/services/payment_service.h"
#include "features/agreements/agreement_view_model.h"
#include "features/auth/mock_auth_provider.h"
#include "features/billing/billing_view_model.h"
#include "features/billing/edit_bill_dialog.h"
#include "features/billing/generate_agreement_bills_dialog.h"
#include "features/billing/generate_dues_dialog.h"
#include "features/billing/record_utility_bill_dialog.h"
#include "features/billing/widgets/billing_months_panel.h"
#include "features/billing/widgets/meter_reading_panel.h"
#include "features/billing/widgets/segmented_switch.h"
#include "features/payments/record_payment_dialog.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/app_header.h"
#include "shared/components/themed_label.h"
#include "shared/context/app_context.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Draws the billing dialogs for the gallery from one shared set of seeded records. The first page
// function that asks for the world builds it: a fixed clock is installed, records go into the
// in-memory repositories, the view models are made, and the event loop runs until none of them is
// loading. A page then lays out a plain desk, opens one dialog over it and, where the picture
// needs input, fetches that dialog back from the host to type, pick or submit. The dialog has to
// be opened before it can be fetched. Pages share the world, so a change saved to its records
// stays for later pages.
class GalleryClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 10), QTime(10, 0)); }
};

using BillingRecords::agreement;
using BillingRecords::bill;
using BillingRecords::kStamp;

// The repositories, services and view models the dialogs read, made once for every picture.
struct BillingWorld
{
    // Declaration order matters here: members are built from top to bottom, and the engine and the
    // payment service are handed repositories that must already exist. The context comes after
    // them, so it is destroyed before the records its factories use.
    GalleryClock clock;
    TestSupport::MemoryRepositories repos;
    BillingEngine engine { repos.bills, repos.agreements, repos.units, repos.work };
    PaymentService paymentService { repos.payments, repos.bills, repos.audit, repos.work };
    AppContext context { nullptr };
    TenancyAgreement asha;
    TenancyAgreement ravi;

    BillingWorld()
    {
        // Installed before any record or view model is made, so whatever asks the platform for the
        // time during loading already gets 10 March 2026. The platform is given a pointer, so the
        // clock has to live as long as it is installed.
        Platform::setClock(&clock);
        Property property;
        property.id = u"PROP_1"_s;
        property.name = u"Lake View Residency"_s;
        property.createdAt = property.updatedAt = kStamp;
        repos.properties.properties << property;
        const QStringList numbers { u"A-101"_s, u"A-102"_s, u"B-203"_s };
        const QStringList names { u"Asha Rao"_s, u"Ravi Kumar"_s, u"Meera Venkataraman"_s };
        // Ids count from 1 while the lists count from 0: i = 0 gives UNIT_1 with number A-101 and
        // TNT_1 with the first name. The agreements below refer to these ids by hand.
        for (int i = 0; i < 3; ++i) {
            Unit unit;
            unit.id = u"UNIT_%1"_s.arg(i + 1);
            unit.propertyId = property.id;
            unit.unitNumber = numbers.at(i);
            unit.createdAt = unit.updatedAt = kStamp;
            repos.units.add(unit);
            Tenant tenant;
            tenant.id = u"TNT_%1"_s.arg(i + 1);
            tenant.fullName = names.at(i);
            tenant.createdAt = tenant.updatedAt = kStamp;
            repos.tenants.tenants << tenant;
        }
        // These two are kept as members as well as stored, because the bills below are made from
        // them and some pages hand the first one straight to a dialog.
        asha = agreement(u"AGR_1"_s, u"TNT_1"_s, u"UNIT_1"_s, 18500.5, 5, QDate(2026, 1, 1));
        ravi = agreement(u"AGR_2"_s, u"TNT_2"_s, u"UNIT_2"_s, 12000, 10, QDate(2025, 12, 1));
        repos.agreements.agreements
            << asha << ravi
            << agreement(u"AGR_3"_s, u"TNT_3"_s, u"UNIT_3"_s, 9500, 7, QDate(2025, 6, 1));
        // The order counts: the lines below reach back to positions 0 and 3 to complete those
        // bills, so a new bill belongs at the end.
        repos.bills.bills
            << bill(u"BILL_8c41d2e0a7f3"_s, asha, u"2026-02"_s, BillingType::rent, 18500.5, 18500.5)
            << bill(u"BILL_2f90b6c1d4e8"_s, asha, u"2026-03"_s, BillingType::rent, 18500.5, 6000)
            << bill(u"BILL_e1a7c3f5b9d2"_s, ravi, u"2026-03"_s, BillingType::rent, 12000)
            << bill(
                   u"BILL_47d0e9a2c6b1"_s, asha, u"2026-02"_s, BillingType::electricity, 1020, 500);
        repos.bills.bills[0].status = BillStatus::paid;
        // The figures agree with the bill's amount: 1320 - 1200 = 120 units, and 120 at 8.5 is
        // 1020. Change one and the others must follow, or the edit dialog opens on readings that
        // contradict its total.
        repos.bills.bills[3].meterPreviousReading = 1200;
        repos.bills.bills[3].meterCurrentReading = 1320;
        repos.bills.bills[3].meterUnitsConsumed = 120;
        repos.bills.bills[3].meterRatePerUnit = 8.5;
        repos.bills.bills[3].notes = u"Sub-meter reading for AC and lighting"_s;

        // The factories capture this world and take its repositories when a model is made, so the
        // world must stay at one address for as long as the context can call them.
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
        // Asking the context for the models here gets them loading now, before a page needs them.
        // The list holds plain pointers and owns nothing.
        const QList<ViewModel *> models { &context.model<BillingViewModel>(),
            &context.model<AgreementViewModel>(), &context.model<TenantViewModel>(),
            &context.model<PropertyViewModel>() };
        // Requested up front like the others but left out of the list, so the wait below does not
        // look at it.
        context.model<MockAuthProvider>();
        const auto loading = [&models] {
            return std::any_of(models.cbegin(), models.cend(),
                [](const ViewModel *model) { return model->isLoading(); });
        };
        // Sleeps until an event arrives, then checks again, so it does not spin while a load is
        // under way. If nothing is loading, the body never runs.
        while (loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Reads the bill through the view model, so the dialog gets what the model loaded. The id must
    // be one of the seeded ones, since the result is unwrapped directly.
    Bill find(const QString &id) { return context.model<BillingViewModel>().findBill(id).value(); }
};

BillingWorld &world()
{
    // Built on the first call, when a page is drawn, and kept until the program ends. That first
    // call also runs the event loop inside the constructor.
    static BillingWorld instance;
    return instance;
}

// The billing desk behind the dimmed layer.
void desk(QWidget *host)
{
    // Giving the layout its parent installs it on the host, which must not have a layout yet.
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    column->addWidget(new PageHeader({ .title = QStringLiteral("Billing & Dues"),
        .subtitle = QStringLiteral("Select an active tenancy agreement to view bills, manage dues, "
                                   "record payments, and print invoices"),
        .action
        = AppButton::filled(QStringLiteral("Record Payment"), QStringLiteral("payments")) }));
    for (const QString &name : { u"Asha Rao"_s, u"Ravi Kumar"_s, u"Meera Venkataraman"_s })
        column->addWidget(
            new AppCard({ .child = new ThemedLabel(name, &AppTypography::titleMedium) }));
    // Takes up the spare height, so the cards stay together under the header instead of spreading
    // down the page.
    column->addStretch();
}

// The dialog type cannot be deduced, so the caller names it. The search covers the host's whole
// tree of children and gives null when no such dialog is there, so call this only after the dialog
// was shown on the same host.
template<typename Dialog> Dialog *openedOn(QWidget *host)
{
    // Lets work queued by the opening run before the search.
    QCoreApplication::processEvents();
    return host->findChild<Dialog *>();
}

// As if typed: one-line fields report the edit, so calculations follow.
void setText(AppTextField *field, const QString &text)
{
    field->setText(text);
    // A line edit sends textEdited for typing but not for text set from code, so the signal is
    // sent by hand. A field without a line edit, such as a multi-line one, gets its text and no
    // signal.
    if (QLineEdit *line = field->lineEdit())
        emit line->textEdited(text);
}

// Selects the entry whose value equals the given one and leaves the dropdown alone if none does.
// The position in items() is used as the position in the combo box, so the two must list entries
// in the same order.
void pick(AppDropdown *dropdown, const QVariant &value)
{
    for (int i = 0; i < dropdown->items().size(); ++i) {
        if (dropdown->items().at(i).value == value) {
            dropdown->comboBox()->setCurrentIndex(i);
            // Changing the index from code does not send activated, which a combo box keeps for a
            // choice made by the user.
            emit dropdown->comboBox()->activated(i);
        }
    }
}

// The chosen bill is the March rent with 6000 of 18500.5 paid, which leaves 12500.5 open.
void paymentPage(QWidget *host, const GalleryContext &)
{
    desk(host);
    RecordPaymentDialog::show(host, world().context, world().find(u"BILL_2f90b6c1d4e8"_s)).then([] {
    });
    auto *dialog = openedOn<RecordPaymentDialog>(host);
    setText(dialog->referenceField(), u"UPI/2026/0417"_s);
}

// Opens the dialog without a bill and submits it untouched, so the picture shows how the form
// answers missing input.
void paymentErrorsPage(QWidget *host, const GalleryContext &)
{
    desk(host);
    RecordPaymentDialog::show(host, world().context).then([] {});
    openedOn<RecordPaymentDialog>(host)->submit();
}

void duesPage(QWidget *host, const GalleryContext &)
{
    desk(host);
    GenerateDuesDialog::show(host, world().context).then([] {});
}

void agreementScheduledPage(QWidget *host, const GalleryContext &)
{
    desk(host);
    GenerateAgreementBillsDialog::show(host, world().context, world().asha).then([] {});
}

void agreementManualPage(QWidget *host, const GalleryContext &)
{
    desk(host);
    GenerateAgreementBillsDialog::show(host, world().context, world().asha).then([] {});
    auto *dialog = openedOn<GenerateAgreementBillsDialog>(host);
    dialog->setMode(GenerateAgreementBillsDialog::Mode::manual);
    BillingMonthsPanel *months = dialog->monthsPanel();
    // February already has a rent bill for this agreement in the seed, while April and May have
    // none, so the panel is shown with both kinds of month.
    months->togglePeriod(u"2026-02"_s);
    months->togglePeriod(u"2026-04"_s);
    months->togglePeriod(u"2026-05"_s);
    setText(dialog->notesField(), u"Rent for the spring quarter"_s);
}

// The new reading starts at 1320, where the seeded February bill ended, and 1455.5 - 1320 makes
// 135.5 units, a fraction on purpose of the input.
void agreementMeterPage(QWidget *host, const GalleryContext &)
{
    desk(host);
    GenerateAgreementBillsDialog::show(host, world().context, world().asha).then([] {});
    auto *dialog = openedOn<GenerateAgreementBillsDialog>(host);
    dialog->setMode(GenerateAgreementBillsDialog::Mode::manual);
    // Picked before the readings are typed, so they go in after any change the category brings.
    // The value is wrapped with its enum type to compare equal to the dropdown's entries.
    pick(dialog->categoryField(), QVariant::fromValue(BillingType::electricity));
    setText(dialog->meterPanel()->previousField(), u"1320"_s);
    setText(dialog->meterPanel()->currentField(), u"1455.5"_s);
    setText(dialog->meterPanel()->fixedChargeField(), u"150"_s);
}

void utilityPage(QWidget *host, const GalleryContext &)
{
    desk(host);
    RecordUtilityBillDialog::show(host, world().context).then([] {});
    auto *dialog = openedOn<RecordUtilityBillDialog>(host);
    setText(dialog->meterPanel()->previousField(), u"1320"_s);
    setText(dialog->meterPanel()->currentField(), u"1455.5"_s);
    setText(dialog->notesField(), u"Sub-meter reading for AC and lighting"_s);
}

// Uses the metered February bill, with 500 of 1020 paid and a note, so readings, part payment and
// text all have something to show.
void editPage(QWidget *host, const GalleryContext &)
{
    desk(host);
    EditBillDialog::show(host, world().context, world().find(u"BILL_47d0e9a2c6b1"_s)).then([] {});
}

void editErrorsPage(QWidget *host, const GalleryContext &)
{
    desk(host);
    EditBillDialog::show(host, world().context, world().find(u"BILL_2f90b6c1d4e8"_s)).then([] {});
    auto *dialog = openedOn<EditBillDialog>(host);
    // An empty base amount together with a negative adjustment is then submitted, on a bill that
    // already has 6000 paid.
    setText(dialog->baseField(), QString());
    setText(dialog->adjustmentsField(), u"-250"_s);
    dialog->submit();
}

// The February rent is the seeded bill with status paid, and nothing is typed into its dialog.
void lockedPage(QWidget *host, const GalleryContext &)
{
    desk(host);
    EditBillDialog::show(host, world().context, world().find(u"BILL_8c41d2e0a7f3"_s)).then([] {});
}

} // namespace

// The registrations hand over the page functions without calling them, so the world is not built
// until a page is drawn.
GALLERY_PAGE(billPayment, { QStringLiteral("billing_record_payment"), paymentPage, 760 })
GALLERY_PAGE(
    billPaymentErrors, { QStringLiteral("billing_record_payment_errors"), paymentErrorsPage, 760 })
GALLERY_PAGE(billDues, { QStringLiteral("billing_generate_dues"), duesPage, 560 })
GALLERY_PAGE(billAgreementScheduled,
    { QStringLiteral("billing_agreement_bills_scheduled"), agreementScheduledPage, 600 })
GALLERY_PAGE(billAgreementManual,
    { QStringLiteral("billing_agreement_bills_manual"), agreementManualPage, 1100 })
GALLERY_PAGE(billAgreementMeter,
    { QStringLiteral("billing_agreement_bills_meter"), agreementMeterPage, 1100 })
GALLERY_PAGE(billUtility, { QStringLiteral("billing_utility_bill"), utilityPage, 1000 })
GALLERY_PAGE(billEdit, { QStringLiteral("billing_edit_bill"), editPage, 1100 })
GALLERY_PAGE(billEditErrors, { QStringLiteral("billing_edit_bill_errors"), editErrorsPage, 1000 })
GALLERY_PAGE(billLocked, { QStringLiteral("billing_edit_bill_locked"), lockedPage, 480 })
