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
#include "domain/repositories/unit_of_work.h"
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
// test can look at the state while a read or a save is in flight. The operations run inside a
// unit of work log and fail in the same way but cannot wait: hold the unit of work ("run")
// instead. Repositories given one `writes` list log there each write that went through, in the
// order of all of them; a unit of work that rolls back takes its writes out of the list again.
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
    // The same for an operation inside a unit of work, which cannot wait.
    void _enterNow(const QString &operation, const QString &detail = {});

private:
    QString _log(const QString &operation, const QString &detail);
    // Throws when the operation (or this, its nth call) is set to fail, else logs a write.
    void _finish(const QString &operation, const QString &call, int number);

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
    QList<UnitService> getServicesForUnit(WriteScope &scope, const QString &unitId) override;
    void saveUnitServices(
        WriteScope &scope, const QString &unitId, const QList<UnitService> &list) override;
    void updateUnitStatus(WriteScope &scope, const QString &unitId, UnitStatus status) override;

    // Adds a unit and its services in one go.
    void add(const Unit &unit);
    std::optional<Unit> find(const QString &id) const;

private:
    Unit _withServices(Unit unit) const;
    void _replaceServices(const QString &unitId, const QList<UnitService> &list);
    void _setStatus(const QString &unitId, UnitStatus status);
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
    void saveTenant(WriteScope &scope, const Tenant &tenant) override;
};

class MemoryUserRepository final : public MemoryRepository, public UserRepository
{
    Q_OBJECT
public:
    QList<User> users;

    QCoro::Task<RecordList<User>> getAllUsers() override;
    QCoro::Task<std::optional<User>> getUserById(QString id) override;
    QCoro::Task<void> saveUser(User user) override;
    std::optional<User> getUserById(WriteScope &scope, const QString &id) override;
    void saveUser(WriteScope &scope, const User &user) override;

private:
    void _store(User user);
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
    QList<TenancyAgreement> getActiveAgreementsForUnit(
        WriteScope &scope, const QString &unitId) override;
    void saveAgreement(WriteScope &scope, const TenancyAgreement &agreement) override;
    void updateAgreementStatus(
        WriteScope &scope, const QString &agreementId, AgreementStatus status) override;

    std::optional<TenancyAgreement> find(const QString &id) const;

private:
    QList<TenancyAgreement> _activeOfUnit(const QString &unitId) const;
    void _setStatus(const QString &agreementId, AgreementStatus status);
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
    QCoro::Task<BillOverview> getBillOverview() override;
    // Tests edit the lists directly, so no stamp can tell: every reload reads. Not logged.
    QCoro::Task<std::optional<DatabaseStamp>> changeStamp() override;
    QCoro::Task<std::optional<Bill>> getBillById(QString id) override;
    QCoro::Task<std::optional<Bill>> findRecurringBill(
        QString agreementId, BillingType billingType, QString billingPeriod) override;
    QCoro::Task<std::optional<Bill>> findRecurringServiceBill(
        QString agreementId, QString serviceId, QString billingPeriod) override;
    QCoro::Task<void> saveBill(Bill bill) override;
    QCoro::Task<void> saveBills(QList<Bill> list) override;
    QCoro::Task<void> updateBillStatus(QString billId, BillStatus status) override;
    std::optional<Bill> getBillById(WriteScope &scope, const QString &id) override;
    bool hasRecurringBill(WriteScope &scope, const QString &agreementId, BillingType billingType,
        const QString &billingPeriod) override;
    bool hasRecurringServiceBill(WriteScope &scope, const QString &agreementId,
        const QString &serviceId, const QString &billingPeriod) override;
    void saveBill(WriteScope &scope, const Bill &bill) override;
    QList<StatusFacts> getStatusFacts(WriteScope &scope) override;
    void updateBillStatus(WriteScope &scope, const QString &billId, BillStatus status) override;

private:
    QList<Bill> _sorted(const std::optional<QString> &tenantId) const;
    void _setStatus(const QString &billId, BillStatus status);
    std::optional<Bill> _recurring(
        const QString &agreementId, BillingType billingType, const QString &billingPeriod) const;
    std::optional<Bill> _recurringService(
        const QString &agreementId, const QString &serviceId, const QString &billingPeriod) const;
};

class MemoryPaymentRepository final : public MemoryRepository, public PaymentRepository
{
    Q_OBJECT
public:
    QList<Payment> payments;

    QCoro::Task<RecordList<Payment>> getAllPayments(
        std::optional<QString> tenantId = std::nullopt) override;
    QCoro::Task<RecordList<Payment>> getRecentPayments(int limit) override;
    QCoro::Task<std::optional<Payment>> getPaymentById(QString id) override;
    QCoro::Task<void> savePayment(Payment payment) override;
    void savePayment(WriteScope &scope, const Payment &payment) override;
};

class MemoryAuditRepository final : public MemoryRepository, public AuditRepository
{
    Q_OBJECT
public:
    QList<AuditRecord> records;

    QCoro::Task<void> recordAudit(AuditRecord record) override;
    void recordAudit(WriteScope &scope, const AuditRecord &record) override;
};

struct MemoryRepositories;

// Runs a unit of work at once on the loop; when it throws, every list of the repositories goes
// back to what it held before the unit began, as a rolled-back transaction leaves the tables,
// and the write logs lose the unit's writes.
// Its one operation, "run", can be held and failed like any other.
class MemoryUnitOfWork final : public MemoryRepository, public UnitOfWork
{
    Q_OBJECT
public:
    MemoryRepositories *repositories = nullptr;

protected:
    QCoro::Task<void> _run(std::function<void(WriteScope &)> work) override;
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
    MemoryUnitOfWork work;
    // Not in memory: the sign-in session opens the user's real file under the test's home.
    AppUserDatabase userDatabase;
};

} // namespace TestSupport
