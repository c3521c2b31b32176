#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

class BillingViewModel;
class PropertyViewModel;
class TenantViewModel;

// What the billing desk and the agreement bills page work out from the loaded lists: the parties
// of an agreement, the searches and filters, and the figures.
namespace BillingFigures {

// The tenant, property and unit of an agreement as loaded; each may be missing (an archived
// property is not among the loaded ones).
struct LeaseParties
{
    std::optional<Tenant> tenant {};
    std::optional<Property> property {};
    std::optional<Unit> unit {};

    bool complete() const { return tenant && property && unit; }
    bool operator==(const LeaseParties &) const = default;
};
LeaseParties partiesOf(const TenancyAgreement &agreement, const TenantViewModel &tenants,
    const PropertyViewModel &properties);

// partiesOf for many agreements: one pass over each loaded list instead of one per agreement.
// Holds pointers into the models' lists, so it lives no longer than one pass of the caller.
class PartyFinder
{
public:
    PartyFinder(const TenantViewModel &tenants, const PropertyViewModel &properties);
    LeaseParties of(const TenancyAgreement &agreement) const;
    // The first loaded record of the identifier, or nullptr.
    const Tenant *tenant(const QString &id) const { return _tenants.value(id); }
    const Unit *unit(const QString &id) const { return _units.value(id); }

private:
    QHash<QString, const Tenant *> _tenants;
    QHash<QString, const Property *> _properties;
    QHash<QString, const Unit *> _units;
};

// The active agreements in the given order.
QList<TenancyAgreement> activeAgreements(const QList<TenancyAgreement> &agreements);
// The desk's search: the trimmed query in lower case within the tenant's name or phone, the
// property's name or the unit's number; an empty query matches everything.
bool matchesDeskSearch(const QString &query, const LeaseParties &parties);

// A bill still owed (neither cancelled nor waived) whose status is overdue or whose due moment
// has passed.
bool isDeskOverdue(const Bill &bill, const QDateTime &now);

struct DeskFigures
{
    int activeLeases = 0;
    int openBills = 0; // every loaded bill with something remaining
    double totalOutstanding = 0; // over the active agreements
    int overdueBills = 0;
    double overdueAmount = 0;
    double collected = 0; // every loaded payment
    int unreadableBills
        = 0; // stored bills that could not be read, so none of the above counts them
    // Active agreements whose rows could not be read: not among activeLeases, while their bills
    // count in totalOutstanding by their own rows.
    int unreadableLeases = 0;

    bool operator==(const DeskFigures &) const = default;
};
// `unreadableActive`: the identifiers of the active agreements that could not be read.
// `holdUntil`, when given, receives the latest moment up to which the figures stay the same for
// the same lists: the earliest due moment of an owed bill not yet overdue (none: no such bill).
DeskFigures deskFigures(const QList<TenancyAgreement> &active, const BillingViewModel &billing,
    const QDateTime &now, const QStringList &unreadableActive = {},
    std::optional<QDateTime> *holdUntil = nullptr);
// "1 lease could not be read", "2 leases could not be read".
QString unreadableLeasesText(int count);
// A lease's balance beside bills of it that could not be read: "₹0 + 1 unread bill".
QString balanceText(double balance, int unreadableBills);

// The dues chip of an agreement card. An agreement with bills that could not be read is never
// shown as clear: what they owe is not known.
struct DuesChip
{
    enum class Tone { clear, pending, overdue, unknown };
    Tone tone = Tone::clear;
    QString text;
    bool operator==(const DuesChip &) const = default;
};
DuesChip duesChip(const QList<Bill> &agreementBills, double balance, int unreadableBills = 0);
DuesChip duesChip(
    const QList<const Bill *> &agreementBills, double balance, int unreadableBills = 0);
// "1 bill could not be read", "2 bills could not be read".
QString unreadableBillsText(int count);

// The agreement bills page: the type and status filters and the search over the stored period
// text, the notes and the service name (the query as typed, in lower case).
QList<Bill> filterBills(const QList<Bill> &bills, const QString &query,
    std::optional<BillingType> type, std::optional<BillStatus> status);

struct LeaseFigures
{
    double invoiced = 0; // neither cancelled nor waived
    double collected = 0; // every bill
    double outstanding = 0; // neither cancelled nor waived
    int invoices = 0;
    int unreadableBills = 0; // the lease's bills that could not be read, none of the above

    bool operator==(const LeaseFigures &) const = default;
};
LeaseFigures leaseFigures(const QList<Bill> &bills);

} // namespace BillingFigures
