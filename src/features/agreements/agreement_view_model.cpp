/*
 * Stores changes to tenancy agreements and then brings the loaded list up to date. Create, update
 * and terminate each hand one closure to the unit of work, wait for it, and reload the list if the
 * view model still exists. The two variants with dues build on create and update, then generate
 * bills and refresh the property and billing view models. The writing coroutines take the
 * repository references and a guarded pointer before their first wait, because this object can be
 * destroyed while they are suspended.
 */
#include "features/agreements/agreement_view_model.h"

#include "core/errors/error_handler.h"
#include "core/errors/failure.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/id_generator.h"
#include "core/utils/lease_calendar.h"
#include "domain/entities/text_limits.h"
#include "domain/repositories/agreement_repository.h"
#include "domain/repositories/unit_of_work.h"
#include "domain/repositories/unit_repository.h"
#include "features/billing/billing_view_model.h"
#include "features/properties/property_view_model.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Copies the services with the unit identifier overwritten, so whatever the caller left in that
// field cannot attach a service to a different unit. Order and number stay the same, and an empty
// list gives an empty list.
QList<UnitService> boundTo(const QList<UnitService> &services, const QString &unitId)
{
    QList<UnitService> bound;
    bound.reserve(services.size());
    for (const UnitService &service : services)
        bound << service.copyWith({ .unitId = unitId });
    return bound;
}

} // namespace

QString AgreementViewModel::duplicateTenancyMessage()
{
    return QStringLiteral("This tenant already has an active tenancy agreement in this unit.");
}

AgreementViewModel::AgreementViewModel(AgreementRepository &agreementRepository,
    UnitRepository &unitRepository, UnitOfWork &unitOfWork, QObject *parent)
    : ViewModel(QStringLiteral("AgreementViewModel"), parent)
    , _agreementRepository(agreementRepository)
    , _unitRepository(unitRepository)
    , _unitOfWork(unitOfWork)
{
    readsTables({ u"tenancy_agreements"_s });
    startLoad();
}

QList<TenancyAgreement> AgreementViewModel::filteredAgreements() const
{
    // No filter means the whole list. QList shares its data until one side changes it, so this
    // copy costs little. With a filter the matches keep their loaded order.
    if (!_statusFilter)
        return _agreements;
    QList<TenancyAgreement> result;
    for (const TenancyAgreement &agreement : _agreements) {
        if (agreement.status == *_statusFilter)
            result << agreement;
    }
    return result;
}

QList<AgreementViewModel::UnreadableLease> AgreementViewModel::unreadableLeases() const
{
    QList<UnreadableLease> leases;
    for (const UnreadableRow &row : unreadableRows()) {
        // Rows of other tables are passed over, and so are rows with an empty identifier, since
        // nothing could refer to such a lease.
        if (row.table != u"tenancy_agreements"_s || row.id.isEmpty())
            continue;
        // A value that does not pass as text gives an empty string instead of a converted one, so
        // a damaged column reads as unknown and not as a wrong identifier.
        const auto text = [&row](const QString &column) {
            const QVariant value = row.row.value(column);
            return Enums::isText(value) ? value.toString() : QString();
        };
        leases << UnreadableLease { .id = row.id,
            .tenantId = text(u"tenant_id"_s),
            .propertyId = text(u"property_id"_s),
            .unitId = text(u"unit_id"_s),
            .active
            = Enums::read<AgreementStatus>(row.row.value(u"status"_s)) == AgreementStatus::active };
    }
    return leases;
}

QCoro::Task<void> AgreementViewModel::loadAgreements()
{
    LoadRun run = beginLoad();
    AgreementRepository &repository = _agreementRepository;
    try {
        const RecordList<TenancyAgreement> agreements = co_await repository.getAllAgreements();
        // The run may have been overtaken during the wait. Leaving before any member is touched
        // keeps a stale result from replacing newer data.
        if (!run.isCurrent())
            co_return;
        // The list and the unreadable rows come from one read and are stored together, so
        // unreadableLeases describes exactly what this list left out.
        takeIfChanged(_agreements, agreements);
        setUnreadable(u"agreements"_s, agreements.unreadable);
    } catch (const std::exception &error) {
        run.fail(error);
    }
}

void AgreementViewModel::setStatusFilter(std::optional<AgreementStatus> status)
{
    // The loaded list stays whole. filteredAgreements applies the filter on each call, so a new
    // filter needs a notification but no reload.
    _statusFilter = status;
    notifyChanged();
}

QCoro::Task<TenancyAgreement> AgreementViewModel::createAgreement(NewAgreement input)
{
    AgreementRepository &agreements = _agreementRepository;
    UnitRepository &units = _unitRepository;
    QPointer<AgreementViewModel> self(this);
    // Nothing has been written yet when the dates are refused. As this is a coroutine, the failure
    // reaches the caller at its co_await.
    if (const std::optional<QString> refusal
        = LeaseCalendar::checkDates(input.startDate, input.endDate))
        throw ValidationFailure(*refusal);

    // One clock reading serves both createdAt and updatedAt, so a new agreement carries two equal
    // stamps.
    const QDateTime now = Platform::clock().now();
    TenancyAgreement agreement;
    agreement.id = IdGenerator::agreement();
    agreement.tenantId = input.tenantId;
    agreement.propertyId = input.propertyId;
    agreement.buildingId = input.buildingId;
    agreement.unitId = input.unitId;
    agreement.startDate = input.startDate;
    agreement.endDate = input.endDate;
    agreement.monthlyRent = input.monthlyRent;
    agreement.securityDeposit = input.securityDeposit;
    agreement.rentDueDay = input.rentDueDay;
    agreement.gracePeriodDays = input.gracePeriodDays;
    // NewAgreement has no field for the fee type, the rent increase, the payment frequency or the
    // deposit status, so a new agreement starts with a fixed fee, 5 percent every 12 months,
    // monthly payment and the deposit received.
    agreement.lateFeeType = LateFeeType::fixed;
    agreement.lateFeeAmount = input.lateFeeAmount;
    agreement.rentIncreasePercent = 5.0;
    agreement.rentIncreaseInterval = 12;
    agreement.paymentFrequency = PaymentFrequency::monthly;
    agreement.depositStatus = DepositStatus::received;
    agreement.status = AgreementStatus::active;
    agreement.termsText = input.termsText;
    agreement.notes = input.notes;
    agreement.createdAt = now;
    agreement.updatedAt = now;

    // Placed ahead of the unit of work, so texts over the limits are refused before anything is
    // written.
    TextLimits::require(agreement);
    // An empty list leaves the unit's services as they are.
    const bool replaceServices = !input.services.isEmpty();
    const QList<UnitService> services = boundTo(input.services, input.unitId);
    const auto create
        = [&agreements, &units, agreement, replaceServices, services](WriteScope &scope) {
              // The check reads through the same write scope as the save and comes before the
              // first write. Only the same tenant conflicts: on a unit let to A and B, a second
              // agreement for A is refused while one for C goes through.
              const QList<TenancyAgreement> active
                  = agreements.getActiveAgreementsForUnit(scope, agreement.unitId);
              for (const TenancyAgreement &existing : active) {
                  if (existing.tenantId == agreement.tenantId)
                      throw ConflictFailure(duplicateTenancyMessage());
              }
              agreements.saveAgreement(scope, agreement);
              if (replaceServices)
                  units.saveUnitServices(scope, agreement.unitId, services);
              units.updateUnitStatus(scope, agreement.unitId, UnitStatus::occupied);
          };
    co_await _unitOfWork.run(create);
    if (self)
        co_await loadAgreements();
    co_return agreement;
}

QCoro::Task<TenancyAgreement> AgreementViewModel::updateAgreement(
    TenancyAgreement agreement, QList<UnitService> services)
{
    AgreementRepository &agreements = _agreementRepository;
    UnitRepository &units = _unitRepository;
    QPointer<AgreementViewModel> self(this);
    if (const std::optional<QString> refusal
        = LeaseCalendar::checkDates(agreement.startDate, agreement.endDate))
        throw ValidationFailure(*refusal);
    const TenancyAgreement changed = agreement.copyWith({ .updatedAt = Platform::clock().now() });
    TextLimits::require(changed);
    // The services belong to the unit: an empty list removes every one of them.
    const QList<UnitService> bound = boundTo(services, changed.unitId);
    // The unit's status is not written here; createAgreement and terminateAgreement are the
    // methods that set it. The services are saved without a test for an empty list, in contrast to
    // createAgreement.
    const auto update = [&agreements, &units, changed, bound](WriteScope &scope) {
        agreements.saveAgreement(scope, changed);
        units.saveUnitServices(scope, changed.unitId, bound);
    };
    co_await _unitOfWork.run(update);
    if (self)
        co_await loadAgreements();
    co_return changed;
}

QCoro::Task<AgreementViewModel::SavedWithDues> AgreementViewModel::createWithDues(
    NewAgreement agreement, Dependents dependents)
{
    QCoro::Task<TenancyAgreement> creating = createAgreement(std::move(agreement));
    TenancyAgreement created = co_await std::move(creating);
    const QString logPrefix
        = QStringLiteral("[AgreementViewModel] Notice on auto-generating initial dues: ");
    // Reached only when the save succeeded, as its exception would have left at the co_await
    // above. The helper is static and works on its arguments alone, so it can go on even if this
    // view model was destroyed during the save.
    SavedWithDues saved
        = co_await _generateDuesAndReload(std::move(created), dependents, logPrefix);
    co_return saved;
}

QCoro::Task<AgreementViewModel::SavedWithDues> AgreementViewModel::updateWithDues(
    TenancyAgreement agreement, QList<UnitService> services, Dependents dependents)
{
    QCoro::Task<TenancyAgreement> updating
        = updateAgreement(std::move(agreement), std::move(services));
    TenancyAgreement updated = co_await std::move(updating);
    const QString logPrefix = QStringLiteral("[AgreementViewModel] Auto-generating dues notice: ");
    SavedWithDues saved
        = co_await _generateDuesAndReload(std::move(updated), dependents, logPrefix);
    co_return saved;
}

// The dependents hold plain references, so both view models must outlive this coroutine.
QCoro::Task<AgreementViewModel::SavedWithDues> AgreementViewModel::_generateDuesAndReload(
    TenancyAgreement agreement, Dependents dependents, QString logPrefix)
{
    BillingViewModel &billing = dependents.billing;
    PropertyViewModel &properties = dependents.properties;
    SavedWithDues saved { .agreement = agreement };
    // The agreement is stored by now: a failed generation leaves it so and is told, not thrown.
    try {
        co_await billing.generateDuesForAgreement(agreement, 0);
    } catch (...) {
        // Holding the exception as a pointer lets one handler deal with any thrown type. The log
        // gets the bare reason, the caller the wording meant for users.
        const std::exception_ptr error = std::current_exception();
        qDebug().noquote() << logPrefix + ErrorHandler::reasonOf(error);
        saved.duesFailure = ErrorHandler::getUserFriendlyMessage(error);
    }
    // Both reloads also run after a failed generation, because the stored agreement may already
    // have changed the unit's status and services.
    co_await properties.loadAllData();
    co_await billing.loadBillingData();
    co_return saved;
}

QCoro::Task<void> AgreementViewModel::terminateAgreement(QString agreementId, QString unitId)
{
    AgreementRepository &agreements = _agreementRepository;
    UnitRepository &units = _unitRepository;
    QPointer<AgreementViewModel> self(this);
    const auto terminate = [&agreements, &units, agreementId, unitId](WriteScope &scope) {
        agreements.updateAgreementStatus(scope, agreementId, AgreementStatus::terminated);
        const QList<TenancyAgreement> active = agreements.getActiveAgreementsForUnit(scope, unitId);
        // The agreement being ended is excluded by its identifier, so the answer does not depend
        // on whether the query already sees the new status. If A ends while B is active, stillLet
        // is true; if A was alone, it is false.
        const bool stillLet = std::any_of(active.cbegin(), active.cend(),
            [&agreementId](const TenancyAgreement &a) { return a.id != agreementId; });
        // A shared unit stays occupied while another tenant's agreement lets it.
        if (!stillLet)
            units.updateUnitStatus(scope, unitId, UnitStatus::available);
    };
    co_await _unitOfWork.run(terminate);
    if (self)
        co_await loadAgreements();
}

// Takes a unit's identifier, not an agreement's: services hang on the unit and are shared by the
// agreements on it.
QCoro::Task<QList<UnitService>> AgreementViewModel::getServicesForAgreement(QString unitId)
{
    UnitRepository &units = _unitRepository;
    QList<UnitService> services = co_await units.getServicesForUnit(unitId);
    co_return services;
}
