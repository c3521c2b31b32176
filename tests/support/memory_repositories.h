#pragma once

#include "data/database/app_user_database.h"
#include "domain/repositories/agreement_repository.h"
#include "domain/repositories/audit_repository.h"
#include "domain/repositories/bill_repository.h"
#include "domain/repositories/building_repository.h"
#include "domain/repositories/payment_repository.h"
#include "domain/repositories/property_repository.h"
#include "domain/repositories/service_repository.h"
#include "domain/repositories/tenant_repository.h"
#include "domain/repositories/unit_repository.h"
#include "domain/repositories/user_repository.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <exception>

namespace TestSupport {

// In-memory repositories for view-model, screen and dialog tests, in the orders the SQLite ones
// read. Tests fill the public lists directly. Every call is logged in `calls` ("saveProperty
// PROP_1"); `failOn` makes an operation throw (a "database is locked" error unless another is
// given); `hold` makes an operation wait, with what it read at the call, until `release`, so a
// test can look at the state while a read or a save is in flight. Repositories given one
// `writes` list log there each write that went through, in the order of all of them.
class MemoryRepository : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
    // Writes (save, update, delete, record) that did not throw, e.g. "saveBill BILL_1".
    QStringList *writes = nullptr;

    void failOn(const QString &operation, std::exception_ptr error = {});
    // Only the nth call (from 1) of the operation throws.
    void failOnCall(const QString &operation, int call, std::exception_ptr error = {});
    void clearFailures()
    {
        _failing.clear();
        _failingCall.clear();
    }
    void hold(const QString &operation) { _held.insert(operation); }
    // Lets every held call go on; later calls of those operations no longer wait.
    void release();
    int waiting() const { return _waiting; }
    // The calls of one operation.
    int callCount(const QString &operation) const;

signals:
    void released();

protected:
    // Logs the call, waits while the operation is held, then throws when it is set to fail.
    QCoro::Task<void> _enter(QString operation, QString detail = {});

private:
    QHash<QString, std::exception_ptr> _failing;
    QHash<QString, std::pair<int, std::exception_ptr>> _failingCall;
    QSet<QString> _held;
    int _waiting = 0;
};

class MemoryPropertyRepository;
class MemoryBuildingRepository;
class MemoryUnitRepository;
class MemoryAgreementRepository;
class MemoryBillRepository;

class MemoryPropertyRepository final : public MemoryRepository, public PropertyRepository
{
    Q_OBJECT
public:
    QList<Property> properties;
    // When set, a delete removes the property's buildings and units as the schema does, and is
    // refused with SQLite's foreign-key error while agreements or bills refer to its units.
    MemoryBuildingRepository *buildings = nullptr;
    MemoryUnitRepository *units = nullptr;
    MemoryAgreementRepository *agreements = nullptr;
    MemoryBillRepository *bills = nullptr;

    QCoro::Task<RecordList<Property>> getAllProperties() override;
    QCoro::Task<std::optional<Property>> getPropertyById(QString id) override;
    QCoro::Task<void> saveProperty(Property property) override;
    QCoro::Task<void> deleteProperty(QString id) override;
};

class MemoryBuildingRepository final : public MemoryRepository, public BuildingRepository
{
    Q_OBJECT
public:
    QList<Building> buildings;

    QCoro::Task<RecordList<Building>> getBuildingsForProperty(QString propertyId) override;
    QCoro::Task<std::optional<Building>> getBuildingById(QString id) override;
    QCoro::Task<void> saveBuilding(Building building) override;
};

class MemoryUnitRepository final : public MemoryRepository, public UnitRepository
{
    Q_OBJECT
public:
    // Each unit's services are kept in `services`, not in the unit; reads attach them.
    QList<Unit> units;
    QList<UnitService> services;

    QCoro::Task<RecordList<Unit>> getAllUnits() override;
    QCoro::Task<std::optional<Unit>> getUnitById(QString id) override;
    QCoro::Task<RecordList<UnitService>> getServicesForUnit(QString unitId) override;
    QCoro::Task<void> saveUnit(Unit unit) override;
    QCoro::Task<void> saveUnitServices(QString unitId, QList<UnitService> list) override;
    QCoro::Task<void> updateUnitStatus(QString unitId, UnitStatus status) override;

    // Adds a unit and its services in one go.
    void add(const Unit &unit);
    std::optional<Unit> find(const QString &id) const;

private:
    Unit _withServices(Unit unit) const;
    void _replaceServices(const QString &unitId, const QList<UnitService> &list);
};

class MemoryTenantRepository final : public MemoryRepository, public TenantRepository
{
    Q_OBJECT
public:
    QList<Tenant> tenants;

    QCoro::Task<RecordList<Tenant>> getAllTenants() override;
    QCoro::Task<std::optional<Tenant>> getTenantById(QString id) override;
    QCoro::Task<std::optional<Tenant>> getTenantByUserId(QString userId) override;
    QCoro::Task<void> saveTenant(Tenant tenant) override;
};

class MemoryUserRepository final : public MemoryRepository, public UserRepository
{
    Q_OBJECT
public:
    QList<User> users;

    QCoro::Task<RecordList<User>> getAllUsers() override;
    QCoro::Task<std::optional<User>> getUserById(QString id) override;
    QCoro::Task<void> saveUser(User user) override;
};

class MemoryAgreementRepository final : public MemoryRepository, public AgreementRepository
{
    Q_OBJECT
public:
    QList<TenancyAgreement> agreements;
    QList<RentalTerm> terms;

    QCoro::Task<RecordList<TenancyAgreement>> getAllAgreements(
        std::optional<AgreementStatus> status = std::nullopt) override;
    QCoro::Task<std::optional<TenancyAgreement>> getAgreementById(QString id) override;
    QCoro::Task<RecordList<TenancyAgreement>> getActiveAgreementsForUnit(QString unitId) override;
    QCoro::Task<std::optional<TenancyAgreement>> getActiveAgreementForTenant(
        QString tenantId) override;
    QCoro::Task<RecordList<RentalTerm>> getTermsForAgreement(QString agreementId) override;
    QCoro::Task<void> saveAgreement(TenancyAgreement agreement) override;
    QCoro::Task<void> updateAgreementStatus(QString agreementId, AgreementStatus status) override;

    std::optional<TenancyAgreement> find(const QString &id) const;
};

class MemoryServiceRepository final : public MemoryRepository, public ServiceRepository
{
    Q_OBJECT
public:
    QList<CustomService> services;
    // The units' copies of catalogue services, for the unit counts.
    MemoryUnitRepository *units = nullptr;

    QCoro::Task<RecordList<CustomService>> getAllServices() override;
    QCoro::Task<std::optional<CustomService>> getServiceById(QString id) override;
    QCoro::Task<int> getUnitCountForService(QString serviceId) override;
    QCoro::Task<void> saveService(CustomService service) override;
    QCoro::Task<void> deleteService(QString id) override;
};

class MemoryBillRepository final : public MemoryRepository, public BillRepository
{
    Q_OBJECT
public:
    QList<Bill> bills;

    QCoro::Task<RecordList<Bill>> getAllBills(
        std::optional<QString> tenantId = std::nullopt) override;
    QCoro::Task<std::optional<Bill>> getBillById(QString id) override;
    QCoro::Task<std::optional<Bill>> findRecurringBill(
        QString agreementId, BillingType billingType, QString billingPeriod) override;
    QCoro::Task<std::optional<Bill>> findRecurringServiceBill(
        QString agreementId, QString serviceId, QString billingPeriod) override;
    QCoro::Task<void> saveBill(Bill bill) override;
    QCoro::Task<void> saveBills(QList<Bill> list) override;
    QCoro::Task<void> updateBillStatus(QString billId, BillStatus status) override;
};

class MemoryPaymentRepository final : public MemoryRepository, public PaymentRepository
{
    Q_OBJECT
public:
    QList<Payment> payments;

    QCoro::Task<RecordList<Payment>> getAllPayments(
        std::optional<QString> tenantId = std::nullopt) override;
    QCoro::Task<std::optional<Payment>> getPaymentById(QString id) override;
    QCoro::Task<void> savePayment(Payment payment) override;
};

class MemoryAuditRepository final : public MemoryRepository, public AuditRepository
{
    Q_OBJECT
public:
    QList<AuditRecord> records;

    QCoro::Task<void> recordAudit(AuditRecord record) override;
};

// One of each, wired as the database's rules tie them together (a property's delete reaches
// its buildings and units; unit counts come from the units' services).
struct MemoryRepositories
{
    MemoryRepositories();
    MemoryRepositories(const MemoryRepositories &) = delete;
    MemoryRepositories &operator=(const MemoryRepositories &) = delete;

    MemoryPropertyRepository properties;
    MemoryBuildingRepository buildings;
    MemoryUnitRepository units;
    MemoryTenantRepository tenants;
    MemoryUserRepository users;
    MemoryAgreementRepository agreements;
    MemoryServiceRepository services;
    MemoryBillRepository bills;
    MemoryPaymentRepository payments;
    MemoryAuditRepository audit;
    // Not in memory: the sign-in session opens the user's real file under the test's home.
    AppUserDatabase userDatabase;
};

} // namespace TestSupport
