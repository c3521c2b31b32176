/*
 * Loads one renter's records from six repositories and publishes them in a single assignment. Each
 * load takes a run from beginLoad(), collects into a local Data across its awaits, and reaches
 * _data only if that run is still current. _userId remembers whose records were asked for: load()
 * repeats that request, and a session change compares against it to drop the data. Dues and
 * receipts are worked out from _data at each call, so they follow the latest published load.
 */
#include "features/tenant_portal/tenant_portal_view_model.h"

#include "core/errors/error_handler.h"
#include "core/errors/failure.h"
#include "core/errors/started_task.h"
#include "domain/repositories/agreement_repository.h"
#include "domain/repositories/bill_repository.h"
#include "domain/repositories/payment_repository.h"
#include "domain/repositories/property_repository.h"
#include "domain/repositories/tenant_repository.h"
#include "domain/repositories/unit_repository.h"
#include "shared/shell/shell_session.h"

#include <QDebug>

using namespace Qt::StringLiterals;

TenantPortalViewModel::TenantPortalViewModel(AgreementRepository &agreementRepository,
    BillRepository &billRepository, PaymentRepository &paymentRepository,
    PropertyRepository &propertyRepository, TenantRepository &tenantRepository,
    UnitRepository &unitRepository, ShellSession &session, QObject *parent)
    : ViewModel(QStringLiteral("TenantPortalViewModel"), parent)
    , _agreementRepository(agreementRepository)
    , _billRepository(billRepository)
    , _paymentRepository(paymentRepository)
    , _propertyRepository(propertyRepository)
    , _tenantRepository(tenantRepository)
    , _unitRepository(unitRepository)
    , _session(&session)
{
    readsTables({ u"tenants"_s, u"tenancy_agreements"_s, u"rental_terms"_s, u"properties"_s,
        u"units"_s, u"unit_services"_s, u"bills"_s, u"payments"_s });
    connect(&session, &ShellSession::changed, this, &TenantPortalViewModel::_onSessionChanged);
}

TenantPortalViewModel::~TenantPortalViewModel() = default;

QList<Bill> TenantPortalViewModel::currentDues() const
{
    QList<Bill> dues;
    for (const Bill &bill : _data.bills) {
        if (bill.status == BillStatus::due || bill.status == BillStatus::overdue
            || bill.status == BillStatus::partiallyPaid)
            dues << bill;
    }
    return dues;
}

std::optional<ReportEngine::ReceiptInput> TenantPortalViewModel::receiptFor(
    const QString &paymentId) const
{
    if (!_data.tenant || !_data.property || !_data.unit)
        return std::nullopt;
    const QString &tenantId = _data.tenant->id;
    for (const Payment &payment : _data.payments) {
        // The tenant is compared too, so an identifier alone is not enough to get a receipt.
        if (payment.id != paymentId || payment.tenantId != tenantId)
            continue;
        for (const Bill &bill : _data.bills) {
            // A bill of an earlier lease would print this lease's unit and property.
            if (bill.id == payment.billId && bill.tenantId == tenantId
                && bill.unitId == _data.unit->id && bill.propertyId == _data.property->id)
                return ReportEngine::ReceiptInput { .bill = bill,
                    .payment = payment,
                    .property = *_data.property,
                    .tenant = *_data.tenant,
                    .unit = *_data.unit };
        }
        // The payment was found but no loaded bill fits it. Identifiers are taken as unique, so
        // the remaining payments are not searched.
        return std::nullopt;
    }
    return std::nullopt;
}

QCoro::Task<void> TenantPortalViewModel::printReceipt(QString paymentId)
{
    const std::optional<ReportEngine::ReceiptInput> receipt = receiptFor(paymentId);
    // Checked again at the time of printing, since the data may have changed after the button was
    // built. Thrown in a coroutine, the failure reaches whoever awaits the task.
    if (!receipt)
        throw NotFoundFailure(QStringLiteral("This receipt is not available."));
    ReportEngine::ReceiptInput input = *receipt;
    const DocumentOutcome outcome = co_await ReportEngine::printPaymentReceipt(std::move(input));
    ErrorHandler::showDocumentSaved(outcome);
}

QString TenantPortalViewModel::_signedInUserId() const
{
    if (!_session)
        return {};
    const auto user = _session->currentUser();
    return user ? user->id : QString();
}

void TenantPortalViewModel::_onSessionChanged()
{
    // An empty _userId means no load has been asked for, so there is nothing to drop. A change
    // signal that leaves the same user signed in keeps the data.
    if (_userId.isEmpty() || _signedInUserId() == _userId)
        return;
    // Signed out, or someone else signed in: nothing of the last renter may stay, nor arrive.
    _userId.clear();
    // With _userId already empty, a load() from here on returns without reading until
    // loadTenantData() names a user again.
    discardLoadedData();
}

void TenantPortalViewModel::clearLoadedData()
{
    _data = {};
}

QCoro::Task<void> TenantPortalViewModel::load()
{
    const QString userId = _signedInUserId();
    // Before the portal's first request _userId is empty, so a reload then reads nothing even with
    // a user signed in.
    if (userId.isEmpty() || userId != _userId)
        co_return;
    co_await loadTenantData(userId);
}

void TenantPortalViewModel::startLoadTenantData(const QString &userId)
{
    StartedTask::logFailures(
        loadTenantData(userId), QStringLiteral("[TenantPortalViewModel] Load"));
}

// The identifier is taken by value because the coroutine can outlive the string its caller passed.
QCoro::Task<void> TenantPortalViewModel::loadTenantData(QString userId)
{
    LoadRun run = beginLoad();
    _userId = userId;
    // Bound to local names before the first co_await, so the reads below do not go through this
    // after a suspension.
    TenantRepository &tenants = _tenantRepository;
    AgreementRepository &agreements = _agreementRepository;
    PropertyRepository &properties = _propertyRepository;
    UnitRepository &units = _unitRepository;
    BillRepository &bills = _billRepository;
    PaymentRepository &payments = _paymentRepository;

    Data read;
    QList<UnreadableRow> unreadableLease;
    bool failed = false;
    try {
        // An empty identifier would match every tenant row without an account.
        if (!userId.isEmpty())
            read.tenant = co_await tenants.getTenantByUserId(userId);
        // Asked again between reads, so an overtaken load skips the reads that are left.
        if (read.tenant && run.isCurrent()) {
            const QString tenantId = read.tenant->id;
            // A lease whose row does not read leaves the renter's bills and payments to show.
            try {
                read.agreement = co_await agreements.getActiveAgreementForTenant(tenantId);
            } catch (const UnreadableRecordFailure &failure) {
                unreadableLease << UnreadableRow { failure.table(), failure.id() };
            }
            // Without an agreement, property, unit and terms stay empty, but bills and payments
            // are still read.
            if (read.agreement && run.isCurrent()) {
                const QString propertyId = read.agreement->propertyId;
                const QString unitId = read.agreement->unitId;
                const QString agreementId = read.agreement->id;
                read.property = co_await properties.getPropertyById(propertyId);
                read.unit = co_await units.getUnitById(unitId);
                read.rentalTerms = co_await agreements.getTermsForAgreement(agreementId);
            }
            const std::optional<QString> ofTenant = tenantId;
            read.bills = co_await bills.getAllBills(ofTenant);
            read.payments = co_await payments.getAllPayments(ofTenant);
        }
    } catch (const std::exception &error) {
        run.fail(error);
        failed = true;
    }
    // A newer load, a sign-out or another user's sign-in has taken over.
    if (!run.isCurrent())
        co_return;
    // Publishes empty fields instead of a partial result: if the payments fail after tenant and
    // bills were read, those two are dropped as well.
    if (failed || _signedInUserId() != userId)
        read = {};
    // This list is kept outside the result and has to be dropped separately after a failure; the
    // three below were emptied together with it.
    setUnreadable(u"agreement"_s, failed ? QList<UnreadableRow>() : unreadableLease);
    setUnreadable(u"rentalTerms"_s, read.rentalTerms.unreadable);
    setUnreadable(u"bills"_s, read.bills.unreadable);
    setUnreadable(u"payments"_s, read.payments.unreadable);
    // There is no co_await between the isCurrent() check and this line, so no other load on this
    // thread can slip in between.
    _data = std::move(read);
}
