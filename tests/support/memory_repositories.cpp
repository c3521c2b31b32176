/*
 * Stands in for the database with plain lists, and lets a test hold, fail and count calls. The
 * awaited reads of the lists copy their answer first and then pass through _enter(), so a held
 * read returns the data as it was when asked; awaited writes pass _enter() first, so a failing one
 * changes nothing. Overloads that take a WriteScope use _enterNow(), which cannot be held.
 * MemoryUnitOfWork::_run() copies the lists, calls the work and puts the copies back if it throws.
 */
#include "support/memory_repositories.h"

#include "core/database/connection/database_error.h"

#include <algorithm>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace TestSupport {

namespace {

// Returns a copy of the first match in list order, so later changes to the list do not reach the
// caller.
template<typename T, typename Pred> std::optional<T> firstWhere(const QList<T> &list, Pred pred)
{
    for (const T &item : list) {
        if (pred(item))
            return item;
    }
    return std::nullopt;
}

// Replaces the row with the same id in place, or appends a new one. Keeping the position matters
// because the stable sorts leave rows with equal keys in list order.
template<typename T> void upsert(QList<T> &list, const T &item)
{
    for (T &existing : list) {
        if (existing.id == item.id) {
            existing = item;
            return;
        }
    }
    list.append(item);
}

} // namespace

// _finish() does not remove the error after throwing it, so later calls of the operation fail too.
// A null pointer stands for the default "database is locked" error.
void MemoryRepository::failOn(const QString &operation, std::exception_ptr error)
{
    _failing.insert(operation,
        error ? error : std::make_exception_ptr(std::runtime_error("database is locked")));
}

// Fails just the call with this number, counted from 1 because _log() adds a call before it is
// counted. With call 2, the first saveBill passes, the second throws and the third passes.
void MemoryRepository::failOnCall(const QString &operation, int call, std::exception_ptr error)
{
    _failingCall.insert(operation,
        { call,
            error ? error : std::make_exception_ptr(std::runtime_error("database is locked")) });
}

void MemoryRepository::release()
{
    // Cleared before the signal, so a call made in answer to it is not held again.
    _held.clear();
    emit released();
}

// Counts entries that are the bare name or the name and a space, so "saveBill b1" counts for
// saveBill and "saveBills 3" does not.
int MemoryRepository::callCount(const QString &operation) const
{
    int n = 0;
    for (const QString &call : calls) {
        if (call == operation || call.startsWith(operation + u' '))
            ++n;
    }
    return n;
}

QString MemoryRepository::_log(const QString &operation, const QString &detail)
{
    const QString call = detail.isEmpty() ? operation : operation + u' ' + detail;
    calls << call;
    return call;
}

// Decides how a call ends: a lasting failure comes first, then one set for this call number. Only
// a call that passes both can reach the write log, so writes lists the changes that were let
// through.
void MemoryRepository::_finish(const QString &operation, const QString &call, int number)
{
    const auto failing = _failing.constFind(operation);
    if (failing != _failing.constEnd())
        std::rethrow_exception(*failing);
    const auto failingCall = _failingCall.constFind(operation);
    if (failingCall != _failingCall.constEnd() && failingCall->first == number)
        std::rethrow_exception(failingCall->second);
    // An operation counts as a write by how its name starts, so a new method that changes data
    // needs one of these words to appear in writes: "saveBill" does, "run" does not.
    static const QStringList writeWords
        = { u"save"_s, u"update"_s, u"delete"_s, u"record"_s, u"archive"_s, u"add"_s, u"remove"_s };
    const bool isWrite = std::any_of(writeWords.cbegin(), writeWords.cend(),
        [&operation](const QString &word) { return operation.startsWith(word); });
    if (writes && isWrite)
        writes->append(call);
}

// The form for calls inside a unit of work. It cannot suspend, so a hold has no effect on it, but
// logging and failures work as in _enter().
void MemoryRepository::_enterNow(const QString &operation, const QString &detail)
{
    const QString call = _log(operation, detail);
    _finish(operation, call, callCount(operation));
}

// Takes its strings by value because they must live in the coroutine frame while the call is held.
QCoro::Task<void> MemoryRepository::_enter(QString operation, QString detail)
{
    const QString call = _log(operation, detail);
    // Taken before the wait, so calls that arrive meanwhile do not shift the number that
    // failOnCall() looks for.
    const int number = callCount(operation);
    if (_held.contains(operation)) {
        ++_waiting;
        co_await qCoro(this, &MemoryRepository::released);
        --_waiting;
    }
    _finish(operation, call, number);
}

// Properties

QCoro::Task<RecordList<Property>> MemoryPropertyRepository::getAllProperties()
{
    QList<Property> result;
    // Archived properties are left out here, though getPropertyById() still finds them.
    for (const Property &p : std::as_const(properties)) {
        if (!p.isArchived)
            result << p;
    }
    std::stable_sort(result.begin(), result.end(),
        [](const Property &a, const Property &b) { return a.name < b.name; });
    co_await _enter(u"getAllProperties"_s);
    co_return result;
}

QCoro::Task<std::optional<Property>> MemoryPropertyRepository::getPropertyById(QString id)
{
    const auto found = firstWhere(properties, [&id](const Property &p) { return p.id == id; });
    co_await _enter(u"getPropertyById"_s, id);
    co_return found;
}

QCoro::Task<void> MemoryPropertyRepository::saveProperty(Property property)
{
    co_await _enter(u"saveProperty"_s, property.id);
    upsert(properties, property);
}

// Acts like foreign keys in a database: agreements or bills that refer to the property or one of
// its units block the delete; otherwise its buildings, units and unit services go with it. A
// linked repository may be null, and its part is then skipped.
QCoro::Task<void> MemoryPropertyRepository::deleteProperty(QString id)
{
    co_await _enter(u"deleteProperty"_s, id);
    // Collected before anything is removed, as both the check and the later removal of unit
    // services need the ids of the property's units.
    QSet<QString> unitIds;
    if (units) {
        for (const Unit &u : std::as_const(units->units)) {
            if (u.propertyId == id)
                unitIds.insert(u.id);
        }
    }
    // Either id is enough. If unit u1 belongs to p1, an agreement on u1 blocks the delete of p1
    // even when its propertyId names another property.
    const auto refers = [&](const QString &propertyId, const QString &unitId) {
        return propertyId == id || unitIds.contains(unitId);
    };
    bool referred = false;
    if (agreements) {
        for (const TenancyAgreement &a : std::as_const(agreements->agreements))
            referred = referred || refers(a.propertyId, a.unitId);
    }
    if (bills) {
        for (const Bill &b : std::as_const(bills->bills))
            referred = referred || refers(b.propertyId, b.unitId);
    }
    // Thrown before the first removal, so a refused delete leaves all the lists whole.
    if (referred)
        throw DatabaseError(787, u"FOREIGN KEY constraint failed"_s);
    properties.removeIf([&id](const Property &p) { return p.id == id; });
    if (buildings)
        buildings->buildings.removeIf([&id](const Building &b) { return b.propertyId == id; });
    if (units) {
        units->units.removeIf([&id](const Unit &u) { return u.propertyId == id; });
        units->services.removeIf(
            [&unitIds](const UnitService &s) { return unitIds.contains(s.unitId); });
    }
}

// Buildings

QCoro::Task<RecordList<Building>> MemoryBuildingRepository::getBuildingsForProperty(
    QString propertyId)
{
    QList<Building> result;
    for (const Building &b : std::as_const(buildings)) {
        if (b.propertyId == propertyId && !b.isArchived)
            result << b;
    }
    std::stable_sort(result.begin(), result.end(),
        [](const Building &a, const Building &b) { return a.name < b.name; });
    co_await _enter(u"getBuildingsForProperty"_s, propertyId);
    co_return result;
}

QCoro::Task<std::optional<Building>> MemoryBuildingRepository::getBuildingById(QString id)
{
    const auto found = firstWhere(buildings, [&id](const Building &b) { return b.id == id; });
    co_await _enter(u"getBuildingById"_s, id);
    co_return found;
}

QCoro::Task<void> MemoryBuildingRepository::saveBuilding(Building building)
{
    co_await _enter(u"saveBuilding"_s, building.id);
    upsert(buildings, building);
}

// Units

Unit MemoryUnitRepository::_withServices(Unit unit) const
{
    // Units are kept without their services, which live in a list of their own. This joins the
    // two, oldest service first, in the copy handed out.
    QList<UnitService> own;
    for (const UnitService &s : services) {
        if (s.unitId == unit.id)
            own << s;
    }
    std::stable_sort(own.begin(), own.end(),
        [](const UnitService &a, const UnitService &b) { return a.createdAt < b.createdAt; });
    unit.services = own;
    return unit;
}

// Drops the unit's old services, then adds the new ones, so an empty list removes them all. Each
// copy gets the given unitId, whatever id it came with.
void MemoryUnitRepository::_replaceServices(const QString &unitId, const QList<UnitService> &list)
{
    services.removeIf([&unitId](const UnitService &s) { return s.unitId == unitId; });
    for (const UnitService &s : list) {
        UnitService copy = s;
        copy.unitId = unitId;
        services << copy;
    }
}

// Splits a unit into its row and its services, the reverse of _withServices(). The services inside
// the unit replace the stored ones, so a unit saved with an empty list loses them.
void MemoryUnitRepository::add(const Unit &unit)
{
    Unit row = unit;
    row.services.clear();
    upsert(units, row);
    _replaceServices(unit.id, unit.services);
}

std::optional<Unit> MemoryUnitRepository::find(const QString &id) const
{
    const auto found = firstWhere(units, [&id](const Unit &u) { return u.id == id; });
    if (!found)
        return std::nullopt;
    return _withServices(*found);
}

QCoro::Task<RecordList<Unit>> MemoryUnitRepository::getAllUnits()
{
    QList<Unit> result;
    for (const Unit &u : std::as_const(units))
        result << _withServices(u);
    std::stable_sort(result.begin(), result.end(),
        [](const Unit &a, const Unit &b) { return a.unitNumber < b.unitNumber; });
    co_await _enter(u"getAllUnits"_s);
    co_return result;
}

QCoro::Task<std::optional<Unit>> MemoryUnitRepository::getUnitById(QString id)
{
    const std::optional<Unit> found = find(id);
    co_await _enter(u"getUnitById"_s, id);
    co_return found;
}

QCoro::Task<RecordList<UnitService>> MemoryUnitRepository::getServicesForUnit(QString unitId)
{
    // _withServices() looks only at the id, so an otherwise blank unit is enough, and services can
    // be read even for a unit that has no row.
    Unit probe;
    probe.id = unitId;
    const QList<UnitService> result = _withServices(probe).services;
    co_await _enter(u"getServicesForUnit"_s, unitId);
    co_return result;
}

QCoro::Task<void> MemoryUnitRepository::saveUnit(Unit unit)
{
    co_await _enter(u"saveUnit"_s, unit.id);
    // A blank building id, such as one made of spaces, is stored as no building.
    if (unit.buildingId && unit.buildingId->trimmed().isEmpty())
        unit.buildingId.reset();
    add(unit);
}

QCoro::Task<void> MemoryUnitRepository::saveUnitServices(QString unitId, QList<UnitService> list)
{
    co_await _enter(u"saveUnitServices"_s, unitId);
    _replaceServices(unitId, list);
}

QCoro::Task<void> MemoryUnitRepository::updateUnitStatus(QString unitId, UnitStatus status)
{
    // The status name joins the id in the logged detail, so a test can check both. callCount()
    // still finds the call, as it matches the operation name and the space after it.
    co_await _enter(u"updateUnitStatus"_s, unitId + u' ' + Enums::name(status));
    _setStatus(unitId, status);
}

void MemoryUnitRepository::_setStatus(const QString &unitId, UnitStatus status)
{
    for (Unit &u : units) {
        if (u.id == unitId)
            u.status = status;
    }
}

// Reads the live lists inside the unit of work, so it sees changes the work has already made.
QList<UnitService> MemoryUnitRepository::getServicesForUnit(WriteScope &, const QString &unitId)
{
    _enterNow(u"getServicesForUnit"_s, unitId);
    Unit probe;
    probe.id = unitId;
    return _withServices(probe).services;
}

void MemoryUnitRepository::saveUnitServices(
    WriteScope &, const QString &unitId, const QList<UnitService> &list)
{
    _enterNow(u"saveUnitServices"_s, unitId);
    _replaceServices(unitId, list);
}

void MemoryUnitRepository::updateUnitStatus(WriteScope &, const QString &unitId, UnitStatus status)
{
    _enterNow(u"updateUnitStatus"_s, unitId + u' ' + Enums::name(status));
    _setStatus(unitId, status);
}

// Tenants and users

QCoro::Task<RecordList<Tenant>> MemoryTenantRepository::getAllTenants()
{
    QList<Tenant> result = tenants;
    std::stable_sort(result.begin(), result.end(),
        [](const Tenant &a, const Tenant &b) { return a.fullName < b.fullName; });
    co_await _enter(u"getAllTenants"_s);
    co_return result;
}

QCoro::Task<std::optional<Tenant>> MemoryTenantRepository::getTenantById(QString id)
{
    const auto found = firstWhere(tenants, [&id](const Tenant &t) { return t.id == id; });
    co_await _enter(u"getTenantById"_s, id);
    co_return found;
}

QCoro::Task<std::optional<Tenant>> MemoryTenantRepository::getTenantByUserId(QString userId)
{
    // If two tenants share a user id, the first in list order is returned.
    const auto found
        = firstWhere(tenants, [&userId](const Tenant &t) { return t.userId == userId; });
    co_await _enter(u"getTenantByUserId"_s, userId);
    co_return found;
}

QCoro::Task<void> MemoryTenantRepository::saveTenant(Tenant tenant)
{
    co_await _enter(u"saveTenant"_s, tenant.id);
    upsert(tenants, tenant);
}

// The row goes straight into the list. If the unit of work throws later, _run() puts the old rows
// back.
void MemoryTenantRepository::saveTenant(WriteScope &, const Tenant &tenant)
{
    _enterNow(u"saveTenant"_s, tenant.id);
    upsert(tenants, tenant);
}

QCoro::Task<RecordList<User>> MemoryUserRepository::getAllUsers()
{
    QList<User> result = users;
    std::stable_sort(
        result.begin(), result.end(), [](const User &a, const User &b) { return a.name < b.name; });
    co_await _enter(u"getAllUsers"_s);
    co_return result;
}

QCoro::Task<std::optional<User>> MemoryUserRepository::getUserById(QString id)
{
    const auto found = firstWhere(users, [&id](const User &u) { return u.id == id; });
    co_await _enter(u"getUserById"_s, id);
    co_return found;
}

QCoro::Task<void> MemoryUserRepository::saveUser(User user)
{
    co_await _enter(u"saveUser"_s, user.id);
    _store(user);
}

std::optional<User> MemoryUserRepository::getUserById(WriteScope &, const QString &id)
{
    _enterNow(u"getUserById"_s, id);
    return firstWhere(users, [&id](const User &u) { return u.id == id; });
}

void MemoryUserRepository::saveUser(WriteScope &, const User &user)
{
    _enterNow(u"saveUser"_s, user.id);
    _store(user);
}

// Both forms of saveUser() come through here. A user without roles gets its single role as the
// list, so a saved user has at least one role; rows that a test puts straight into users skip this
// step.
void MemoryUserRepository::_store(User user)
{
    if (user.roles.isEmpty())
        user.roles = { user.role };
    upsert(users, user);
}

// Agreements

std::optional<TenancyAgreement> MemoryAgreementRepository::find(const QString &id) const
{
    return firstWhere(agreements, [&id](const TenancyAgreement &a) { return a.id == id; });
}

QCoro::Task<RecordList<TenancyAgreement>> MemoryAgreementRepository::getAllAgreements(
    std::optional<AgreementStatus> status)
{
    QList<TenancyAgreement> result;
    for (const TenancyAgreement &a : std::as_const(agreements)) {
        // No status given means all agreements. The filter is not part of the logged call.
        if (!status || a.status == *status)
            result << a;
    }
    std::stable_sort(
        result.begin(), result.end(), [](const TenancyAgreement &a, const TenancyAgreement &b) {
            return a.startDate > b.startDate;
        });
    co_await _enter(u"getAllAgreements"_s);
    co_return result;
}

QCoro::Task<std::optional<TenancyAgreement>> MemoryAgreementRepository::getAgreementById(QString id)
{
    const auto found = find(id);
    co_await _enter(u"getAgreementById"_s, id);
    co_return found;
}

// Shared by the awaited and the WriteScope read, so both give the unit's active agreements with
// the newest start date first.
QList<TenancyAgreement> MemoryAgreementRepository::_activeOfUnit(const QString &unitId) const
{
    QList<TenancyAgreement> result;
    for (const TenancyAgreement &a : std::as_const(agreements)) {
        if (a.unitId == unitId && a.status == AgreementStatus::active)
            result << a;
    }
    std::stable_sort(
        result.begin(), result.end(), [](const TenancyAgreement &a, const TenancyAgreement &b) {
            return a.startDate > b.startDate;
        });
    return result;
}

QCoro::Task<RecordList<TenancyAgreement>> MemoryAgreementRepository::getActiveAgreementsForUnit(
    QString unitId)
{
    const QList<TenancyAgreement> result = _activeOfUnit(unitId);
    co_await _enter(u"getActiveAgreementsForUnit"_s, unitId);
    co_return result;
}

QList<TenancyAgreement> MemoryAgreementRepository::getActiveAgreementsForUnit(
    WriteScope &, const QString &unitId)
{
    _enterNow(u"getActiveAgreementsForUnit"_s, unitId);
    return _activeOfUnit(unitId);
}

void MemoryAgreementRepository::saveAgreement(WriteScope &, const TenancyAgreement &agreement)
{
    _enterNow(u"saveAgreement"_s, agreement.id);
    upsert(agreements, agreement);
}

void MemoryAgreementRepository::updateAgreementStatus(
    WriteScope &, const QString &agreementId, AgreementStatus status)
{
    _enterNow(u"updateAgreementStatus"_s, agreementId + u' ' + Enums::name(status));
    _setStatus(agreementId, status);
}

// Changes the agreement alone; the status of its unit takes a separate call to the unit
// repository.
void MemoryAgreementRepository::_setStatus(const QString &agreementId, AgreementStatus status)
{
    for (TenancyAgreement &a : agreements) {
        if (a.id == agreementId)
            a.status = status;
    }
}

QCoro::Task<std::optional<TenancyAgreement>> MemoryAgreementRepository::getActiveAgreementForTenant(
    QString tenantId)
{
    std::optional<TenancyAgreement> latest;
    for (const TenancyAgreement &a : std::as_const(agreements)) {
        if (a.tenantId != tenantId || a.status != AgreementStatus::active)
            continue;
        // The latest start date wins, and createdAt breaks a tie: of two agreements that start on
        // 1 March, the one created later is kept. If both values are equal, the one earlier in the
        // list stays, as the comparisons are strict.
        if (!latest || a.startDate > latest->startDate
            || (a.startDate == latest->startDate && a.createdAt > latest->createdAt))
            latest = a;
    }
    co_await _enter(u"getActiveAgreementForTenant"_s, tenantId);
    co_return latest;
}

QCoro::Task<RecordList<RentalTerm>> MemoryAgreementRepository::getTermsForAgreement(
    QString agreementId)
{
    QList<RentalTerm> result;
    for (const RentalTerm &t : std::as_const(terms)) {
        if (t.agreementId == agreementId)
            result << t;
    }
    co_await _enter(u"getTermsForAgreement"_s, agreementId);
    co_return result;
}

QCoro::Task<void> MemoryAgreementRepository::saveAgreement(TenancyAgreement agreement)
{
    co_await _enter(u"saveAgreement"_s, agreement.id);
    upsert(agreements, agreement);
}

QCoro::Task<void> MemoryAgreementRepository::updateAgreementStatus(
    QString agreementId, AgreementStatus status)
{
    co_await _enter(u"updateAgreementStatus"_s, agreementId + u' ' + Enums::name(status));
    _setStatus(agreementId, status);
}

// Service catalogue

QCoro::Task<RecordList<CustomService>> MemoryServiceRepository::getAllServices()
{
    QList<CustomService> result = services;
    std::stable_sort(result.begin(), result.end(),
        [](const CustomService &a, const CustomService &b) { return a.createdAt < b.createdAt; });
    co_await _enter(u"getAllServices"_s);
    co_return result;
}

QCoro::Task<std::optional<CustomService>> MemoryServiceRepository::getServiceById(QString id)
{
    const auto found = firstWhere(services, [&id](const CustomService &s) { return s.id == id; });
    co_await _enter(u"getServiceById"_s, id);
    co_return found;
}

QCoro::Task<int> MemoryServiceRepository::getUnitCountForService(QString serviceId)
{
    // A set, so a unit with two entries for the same service counts once. Without a units
    // repository the count is 0.
    QSet<QString> unitIds;
    if (units) {
        for (const UnitService &s : std::as_const(units->services)) {
            if (s.serviceId == serviceId)
                unitIds.insert(s.unitId);
        }
    }
    const int count = int(unitIds.size());
    co_await _enter(u"getUnitCountForService"_s, serviceId);
    co_return count;
}

QCoro::Task<void> MemoryServiceRepository::saveService(CustomService service)
{
    co_await _enter(u"saveService"_s, service.id);
    upsert(services, service);
}

QCoro::Task<void> MemoryServiceRepository::deleteService(QString id)
{
    co_await _enter(u"deleteService"_s, id);
    services.removeIf([&id](const CustomService &s) { return s.id == id; });
}

// Bills, payments, audit

QList<Bill> MemoryBillRepository::_sorted(const std::optional<QString> &tenantId) const
{
    QList<Bill> result;
    for (const Bill &b : std::as_const(bills)) {
        if (!tenantId || b.tenantId == *tenantId)
            result << b;
    }
    // Newest due date first. Bills due at the same time go by creation time, newest first, and a
    // full tie keeps list order.
    std::stable_sort(result.begin(), result.end(), [](const Bill &a, const Bill &b) {
        if (a.dueDate != b.dueDate)
            return a.dueDate > b.dueDate;
        return a.createdAt > b.createdAt;
    });
    return result;
}

QCoro::Task<RecordList<Bill>> MemoryBillRepository::getAllBills(std::optional<QString> tenantId)
{
    const QList<Bill> result = _sorted(tenantId);
    co_await _enter(u"getAllBills"_s);
    co_return result;
}

QCoro::Task<BillOverview> MemoryBillRepository::getBillOverview()
{
    // Fed in the same order that getAllBills() gives without a tenant, and finished before the
    // wait, so the overview matches the bills at the time of the call.
    BillOverviewBuilder builder;
    for (const Bill &b : _sorted(std::nullopt))
        builder.add(b);
    const BillOverview overview = builder.finish();
    co_await _enter(u"getBillOverview"_s);
    co_return overview;
}

// Gives no stamp and does not pass through _enter(), so it is neither logged nor held nor made to
// fail.
QCoro::Task<std::optional<DatabaseStamp>> MemoryBillRepository::changeStamp()
{
    co_return std::nullopt;
}

// Copies the facts out, so the caller can update bills while it goes through them.
QList<BillRepository::StatusFacts> MemoryBillRepository::getStatusFacts(WriteScope &)
{
    _enterNow(u"getStatusFacts"_s);
    QList<StatusFacts> facts;
    for (const Bill &b : _sorted(std::nullopt))
        facts << StatusFacts { b.id, b.billingPeriod, b.dueDate, b.paidAmount, b.totalAmount,
            b.status };
    return facts;
}

void MemoryBillRepository::updateBillStatus(WriteScope &, const QString &billId, BillStatus status)
{
    _enterNow(u"updateBillStatus"_s, billId + u' ' + Enums::name(status));
    _setStatus(billId, status);
}

void MemoryBillRepository::_setStatus(const QString &billId, BillStatus status)
{
    for (Bill &b : bills) {
        if (b.id != billId)
            continue;
        b.status = status;
        // A cancelled or waived bill has nothing left to pay. Other statuses leave remainingAmount
        // as it is.
        if (status == BillStatus::cancelled || status == BillStatus::waived)
            b.remainingAmount = 0;
    }
}

QCoro::Task<std::optional<Bill>> MemoryBillRepository::getBillById(QString id)
{
    const auto found = firstWhere(bills, [&id](const Bill &b) { return b.id == id; });
    co_await _enter(u"getBillById"_s, id);
    co_return found;
}

std::optional<Bill> MemoryBillRepository::_recurring(
    const QString &agreementId, BillingType billingType, const QString &billingPeriod) const
{
    // The bill's stored type is compared as text, so the enum value is turned into its name first.
    const QString type = Enums::name(billingType);
    return firstWhere(bills, [&](const Bill &b) {
        return b.agreementId == agreementId && b.storedBillingType() == type
            && b.billingPeriod == billingPeriod;
    });
}

std::optional<Bill> MemoryBillRepository::_recurringService(
    const QString &agreementId, const QString &serviceId, const QString &billingPeriod) const
{
    // A service bill is known by its serviceId or by a stored type made of the prefix and the id:
    // for service s1, "svc_s1" matches even when the bill's serviceId differs. Agreement and
    // period must match in both cases.
    const QString type = u"svc_"_s + serviceId;
    return firstWhere(bills, [&](const Bill &b) {
        return b.agreementId == agreementId
            && (b.serviceId == serviceId || b.storedBillingType() == type)
            && b.billingPeriod == billingPeriod;
    });
}

QCoro::Task<std::optional<Bill>> MemoryBillRepository::findRecurringBill(
    QString agreementId, BillingType billingType, QString billingPeriod)
{
    const auto found = _recurring(agreementId, billingType, billingPeriod);
    co_await _enter(u"findRecurringBill"_s, agreementId);
    co_return found;
}

QCoro::Task<std::optional<Bill>> MemoryBillRepository::findRecurringServiceBill(
    QString agreementId, QString serviceId, QString billingPeriod)
{
    const auto found = _recurringService(agreementId, serviceId, billingPeriod);
    co_await _enter(u"findRecurringServiceBill"_s, agreementId);
    co_return found;
}

std::optional<Bill> MemoryBillRepository::getBillById(WriteScope &, const QString &id)
{
    _enterNow(u"getBillById"_s, id);
    return firstWhere(bills, [&id](const Bill &b) { return b.id == id; });
}

// Logged under the name of the awaited form, so failOn() and callCount() with "findRecurringBill"
// cover both.
bool MemoryBillRepository::hasRecurringBill(
    WriteScope &, const QString &agreementId, BillingType billingType, const QString &billingPeriod)
{
    _enterNow(u"findRecurringBill"_s, agreementId);
    return _recurring(agreementId, billingType, billingPeriod).has_value();
}

// Shares the log name findRecurringServiceBill with its awaited form, so one failure setting
// reaches both.
bool MemoryBillRepository::hasRecurringServiceBill(WriteScope &, const QString &agreementId,
    const QString &serviceId, const QString &billingPeriod)
{
    _enterNow(u"findRecurringServiceBill"_s, agreementId);
    return _recurringService(agreementId, serviceId, billingPeriod).has_value();
}

void MemoryBillRepository::saveBill(WriteScope &, const Bill &bill)
{
    _enterNow(u"saveBill"_s, bill.id);
    upsert(bills, bill);
}

QCoro::Task<void> MemoryBillRepository::saveBill(Bill bill)
{
    co_await _enter(u"saveBill"_s, bill.id);
    upsert(bills, bill);
}

QCoro::Task<void> MemoryBillRepository::saveBills(QList<Bill> list)
{
    // The detail is the number of bills, not their ids: three bills log "saveBills 3", and the
    // batch makes one entry in the write log. A failure comes before the first upsert, so none of
    // them is stored.
    co_await _enter(u"saveBills"_s, QString::number(list.size()));
    // Stored in order, so if two bills in the batch share an id, the later one remains.
    for (const Bill &b : std::as_const(list))
        upsert(bills, b);
}

QCoro::Task<void> MemoryBillRepository::updateBillStatus(QString billId, BillStatus status)
{
    co_await _enter(u"updateBillStatus"_s, billId + u' ' + Enums::name(status));
    _setStatus(billId, status);
}

QCoro::Task<RecordList<Payment>> MemoryPaymentRepository::getAllPayments(
    std::optional<QString> tenantId)
{
    QList<Payment> result;
    for (const Payment &p : std::as_const(payments)) {
        if (!tenantId || p.tenantId == *tenantId)
            result << p;
    }
    std::stable_sort(result.begin(), result.end(), [](const Payment &a, const Payment &b) {
        if (a.paymentDate != b.paymentDate)
            return a.paymentDate > b.paymentDate;
        return a.createdAt > b.createdAt;
    });
    co_await _enter(u"getAllPayments"_s);
    co_return result;
}

QCoro::Task<RecordList<Payment>> MemoryPaymentRepository::getRecentPayments(int limit)
{
    QList<Payment> sorted = payments;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Payment &a, const Payment &b) {
        if (a.paymentDate != b.paymentDate)
            return a.paymentDate > b.paymentDate;
        return a.createdAt > b.createdAt;
    });
    QList<Payment> result;
    for (const Payment &p : std::as_const(sorted)) {
        // A reversed payment takes no place in the limit: with limit 2 and payments A (reversed),
        // B and C, newest first, the answer is B and C. A limit of 0 gives an empty list.
        if (result.size() < limit && !p.isReversed)
            result << p;
    }
    co_await _enter(u"getRecentPayments"_s);
    co_return result;
}

QCoro::Task<std::optional<Payment>> MemoryPaymentRepository::getPaymentById(QString id)
{
    const auto found = firstWhere(payments, [&id](const Payment &p) { return p.id == id; });
    co_await _enter(u"getPaymentById"_s, id);
    co_return found;
}

QCoro::Task<void> MemoryPaymentRepository::savePayment(Payment payment)
{
    co_await _enter(u"savePayment"_s, payment.id);
    upsert(payments, payment);
}

void MemoryPaymentRepository::savePayment(WriteScope &, const Payment &payment)
{
    _enterNow(u"savePayment"_s, payment.id);
    upsert(payments, payment);
}

QCoro::Task<void> MemoryAuditRepository::recordAudit(AuditRecord record)
{
    co_await _enter(u"recordAudit"_s, record.id);
    records << record;
}

void MemoryAuditRepository::recordAudit(WriteScope &, const AuditRecord &record)
{
    _enterNow(u"recordAudit"_s, record.id);
    upsert(records, record);
}

// Unit of work

namespace {

// Adds no state: it is the argument that picks the WriteScope overloads, and it lives only as long
// as _run() needs it for the work.
class MemoryWriteScope final : public WriteScope
{
};

// Every list a unit of work may change, copied.
struct Tables
{
    // QList is implicitly shared, so these copies cost little until a list changes. That change
    // detaches the repository's list and leaves the copy as it was.
    explicit Tables(const MemoryRepositories &r)
        : properties(r.properties.properties)
        , buildings(r.buildings.buildings)
        , units(r.units.units)
        , unitServices(r.units.services)
        , tenants(r.tenants.tenants)
        , users(r.users.users)
        , agreements(r.agreements.agreements)
        , terms(r.agreements.terms)
        , services(r.services.services)
        , bills(r.bills.bills)
        , payments(r.payments.payments)
        , audit(r.audit.records)
    {
        for (const MemoryRepository *repository : std::initializer_list<const MemoryRepository *> {
                 &r.properties, &r.buildings, &r.units, &r.tenants, &r.users, &r.agreements,
                 &r.services, &r.bills, &r.payments, &r.audit }) {
            // Repositories can share one write log, so it is saved once, keyed by its address. The
            // calls lists are not saved, so a unit of work that was rolled back still shows in
            // callCount().
            if (repository->writes && !writeLogs.contains(repository->writes))
                writeLogs.insert(repository->writes, *repository->writes);
        }
    }

    // Must cover the same lists as the constructor. A list added to one and not the other would
    // keep its changes after a rollback.
    void restore(MemoryRepositories &r) const
    {
        r.properties.properties = properties;
        r.buildings.buildings = buildings;
        r.units.units = units;
        r.units.services = unitServices;
        r.tenants.tenants = tenants;
        r.users.users = users;
        r.agreements.agreements = agreements;
        r.agreements.terms = terms;
        r.services.services = services;
        r.bills.bills = bills;
        r.payments.payments = payments;
        r.audit.records = audit;
        // The key points at the live log, so this drops the entries that the failed work added to
        // it.
        for (auto log = writeLogs.cbegin(); log != writeLogs.cend(); ++log)
            *log.key() = log.value();
    }

    QList<Property> properties;
    QList<Building> buildings;
    QList<Unit> units;
    QList<UnitService> unitServices;
    QList<Tenant> tenants;
    QList<User> users;
    QList<TenancyAgreement> agreements;
    QList<RentalTerm> terms;
    QList<CustomService> services;
    QList<Bill> bills;
    QList<Payment> payments;
    QList<AuditRecord> audit;
    // The write logs the repositories share, as they were.
    QHash<QStringList *, QStringList> writeLogs;
};

} // namespace

QCoro::Task<void> MemoryUnitOfWork::_run(std::function<void(WriteScope &)> work)
{
    co_await _enter(u"run"_s);
    MemoryRepositories &r = *repositories;
    // Copied after _enter(), so changes made while "run" is held are not undone if the work fails,
    // and a failure set for "run" is thrown before the work starts.
    const Tables before(r);
    MemoryWriteScope scope;
    try {
        // A plain call with no co_await, so the whole work runs between the copy and the end
        // without giving way to other coroutines by itself.
        work(scope);
    } catch (...) {
        // Catches every exception type, so no failure leaves the lists half changed; the same
        // exception then goes on to whoever awaits the task.
        before.restore(r);
        throw;
    }
}

// Links the repositories that need one another: properties for the checks and cascades of a
// delete, services for counting units, and work for the lists it copies. The pointers lead to
// members of this same object, so it must stay at one address while they are in use.
MemoryRepositories::MemoryRepositories()
{
    properties.buildings = &buildings;
    work.repositories = this;
    properties.units = &units;
    properties.agreements = &agreements;
    properties.bills = &bills;
    services.units = &units;
}

} // namespace TestSupport
