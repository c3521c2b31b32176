#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/rental_term.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "domain/services/report_engine.h"
#include "shared/view_models/view_model.h"

#include <QList>
#include <QPointer>
#include <optional>

class AgreementRepository;
class BillRepository;
class PaymentRepository;
class PropertyRepository;
class ShellSession;
class TenantRepository;
class UnitRepository;

// What the signed-in renter sees of their own records: their tenant record, its active
// agreement with property, unit and rental terms, and their bills and payments. Reads only.
//
// A renter never sees another renter's records: a load reads into a result of its own and
// publishes it in one step, only while it is the newest load and the user it was asked for is
// still the one signed in; a failed load publishes nothing but empty fields. Everything is
// dropped when that user signs out (or another signs in) and when the database changes hands.
//
// Unlike the owner's models it loads nothing when made: the portal asks when it is shown.
class TenantPortalViewModel final : public ViewModel
{
    Q_OBJECT

public:
    TenantPortalViewModel(AgreementRepository &agreementRepository, BillRepository &billRepository,
        PaymentRepository &paymentRepository, PropertyRepository &propertyRepository,
        TenantRepository &tenantRepository, UnitRepository &unitRepository, ShellSession &session,
        QObject *parent = nullptr);
    ~TenantPortalViewModel() override;

    const std::optional<Tenant> &tenant() const { return _data.tenant; }
    const std::optional<TenancyAgreement> &agreement() const { return _data.agreement; }
    const std::optional<Property> &property() const { return _data.property; }
    const std::optional<Unit> &unit() const { return _data.unit; }
    const QList<RentalTerm> &rentalTerms() const { return _data.rentalTerms; }
    // Latest due date first.
    const QList<Bill> &bills() const { return _data.bills; }
    // Latest payment date first.
    const QList<Payment> &payments() const { return _data.payments; }

    // The bills still to be paid now: due, overdue or partly paid, in the order of bills().
    QList<Bill> currentDues() const;

    // What the receipt of a payment prints, when it may be printed: the payment is the loaded
    // tenant's, its bill is among the tenant's loaded bills, and the property and unit of that
    // bill are the lease's, which are known.
    std::optional<ReportEngine::ReceiptInput> receiptFor(const QString &paymentId) const;
    // Hands the payment's receipt to the print dialog; refuses (NotFoundFailure) a payment
    // receiptFor() does not allow.
    QCoro::Task<void> printReceipt(QString paymentId);

    // Reads everything the portal shows for the user; errors are swallowed (lastError() holds
    // the sentence) and leave every field empty.
    QCoro::Task<void> loadTenantData(QString userId);
    // Starts loadTenantData without waiting for it; nothing escapes.
    void startLoadTenantData(const QString &userId);
    // Reloads for the signed-in user when the portal has asked for that user before.
    QCoro::Task<void> load() override;

protected:
    void clearLoadedData() override;

private:
    struct Data
    {
        std::optional<Tenant> tenant {};
        std::optional<TenancyAgreement> agreement {};
        std::optional<Property> property {};
        std::optional<Unit> unit {};
        RecordList<RentalTerm> rentalTerms {};
        RecordList<Bill> bills {};
        RecordList<Payment> payments {};
    };

    QString _signedInUserId() const;
    void _onSessionChanged();

    AgreementRepository &_agreementRepository;
    BillRepository &_billRepository;
    PaymentRepository &_paymentRepository;
    PropertyRepository &_propertyRepository;
    TenantRepository &_tenantRepository;
    UnitRepository &_unitRepository;
    QPointer<ShellSession> _session;
    // The user the newest load was asked for; empty once that user is gone.
    QString _userId;
    Data _data;
};
