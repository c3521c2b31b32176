/*
 * Pairs each closed set of values with an EnumMeta specialisation that holds its type name, its
 * fallback and a table of names and display texts. Generic code can thus handle any of these enums
 * through the same members. The second column is the stored name, so changing one would orphan
 * existing data, while the label beside it can be reworded freely. A new value needs its own row
 * and a larger array size. The sets without labels leave the third column out, one set adds a
 * suffix column, and BillingType adds a reader for names that are not in its table.
 */
#pragma once

#include "core/constants/enum_meta.h"

// The domain's closed sets of values. Each value is stored by its name; see enum_meta.h for the
// readers and display texts.

// The role of a user, and the view the signed-in session works in.
enum class UserRole { owner, renter };

// Has no display texts: hasLabels is false and the rows stop after the stored name, so a screen
// that shows a role must bring its own wording.
template<> struct EnumMeta<UserRole>
{
    static constexpr const char *typeName = "UserRole";
    static constexpr UserRole fallback = UserRole::owner;
    static constexpr bool hasLabels = false;
    // The size is written by hand. Too small a number does not compile, but too large a one does
    // and leaves blank rows at the end, so count the rows whenever a value is added or removed.
    static constexpr std::array<EnumEntry<UserRole>, 2> entries { {
        { UserRole::owner, "owner" },
        { UserRole::renter, "renter" },
    } };
};

enum class PropertyType { residential, commercial, mixed, apartment, villa, house, land, other };

template<> struct EnumMeta<PropertyType>
{
    static constexpr const char *typeName = "PropertyType";
    // Neither the first value nor `other`: a value-initialised PropertyType is residential, so
    // PropertyType{} cannot stand in for the fallback.
    static constexpr PropertyType fallback = PropertyType::apartment;
    static constexpr bool hasLabels = true;
    // Labels may differ widely from the stored names: `house` is stored as "house" and shown as
    // "Single Family Home". Search stored data by the second column, not by what the screen shows.
    static constexpr std::array<EnumEntry<PropertyType>, 8> entries { {
        { PropertyType::residential, "residential", "Residential" },
        { PropertyType::commercial, "commercial", "Commercial" },
        { PropertyType::mixed, "mixed", "Mixed Use" },
        { PropertyType::apartment, "apartment", "Apartment Complex" },
        { PropertyType::villa, "villa", "Villa / Independent House" },
        { PropertyType::house, "house", "Single Family Home" },
        { PropertyType::land, "land", "Land / Plot" },
        { PropertyType::other, "other", "Other" },
    } };
};

// An enumerator cannot begin with a digit, so the number comes last in the name: bhk1 is shown as
// "1 BHK".
enum class UnitType { bhk1, bhk2, bhk3, bhk4, studio, shop, office, warehouse, other };

template<> struct EnumMeta<UnitType>
{
    static constexpr const char *typeName = "UnitType";
    // The second value, not the first: UnitType{} would be bhk1.
    static constexpr UnitType fallback = UnitType::bhk2;
    static constexpr bool hasLabels = true;
    static constexpr std::array<EnumEntry<UnitType>, 9> entries { {
        { UnitType::bhk1, "bhk1", "1 BHK" },
        { UnitType::bhk2, "bhk2", "2 BHK" },
        { UnitType::bhk3, "bhk3", "3 BHK" },
        { UnitType::bhk4, "bhk4", "4 BHK" },
        { UnitType::studio, "studio", "Studio" },
        { UnitType::shop, "shop", "Retail / Shop" },
        { UnitType::office, "office", "Commercial Office" },
        { UnitType::warehouse, "warehouse", "Warehouse / Storage" },
        { UnitType::other, "other", "Other Unit" },
    } };
};

enum class UnitStatus { available, occupied, reserved, maintenance, inactive };

// "maintenance" is also a stored name of BillingType, with another label. A stored name has a
// meaning only together with the enum it belongs to.
template<> struct EnumMeta<UnitStatus>
{
    static constexpr const char *typeName = "UnitStatus";
    static constexpr UnitStatus fallback = UnitStatus::available;
    static constexpr bool hasLabels = true;
    static constexpr std::array<EnumEntry<UnitStatus>, 5> entries { {
        { UnitStatus::available, "available", "Available" },
        { UnitStatus::occupied, "occupied", "Occupied" },
        { UnitStatus::reserved, "reserved", "Reserved" },
        { UnitStatus::maintenance, "maintenance", "Under Maintenance" },
        { UnitStatus::inactive, "inactive", "Inactive" },
    } };
};

enum class FurnishingStatus { unfurnished, semiFurnished, fullyFurnished };

template<> struct EnumMeta<FurnishingStatus>
{
    static constexpr const char *typeName = "FurnishingStatus";
    static constexpr FurnishingStatus fallback = FurnishingStatus::unfurnished;
    static constexpr bool hasLabels = true;
    // The stored names keep the capital letter inside, as in "semiFurnished"; the hyphen belongs
    // to the label alone.
    static constexpr std::array<EnumEntry<FurnishingStatus>, 3> entries { {
        { FurnishingStatus::unfurnished, "unfurnished", "Unfurnished" },
        { FurnishingStatus::semiFurnished, "semiFurnished", "Semi-Furnished" },
        { FurnishingStatus::fullyFurnished, "fullyFurnished", "Fully Furnished" },
    } };
};

enum class TenantStatus { active, inactive, former, pending };

// Shares the names "active" and "inactive" with other sets here, yet the values are separate
// types, so the compiler rejects a mix-up that plain text would let through.
template<> struct EnumMeta<TenantStatus>
{
    static constexpr const char *typeName = "TenantStatus";
    static constexpr TenantStatus fallback = TenantStatus::active;
    static constexpr bool hasLabels = true;
    static constexpr std::array<EnumEntry<TenantStatus>, 4> entries { {
        { TenantStatus::active, "active", "Active" },
        { TenantStatus::inactive, "inactive", "Inactive" },
        { TenantStatus::former, "former", "Former Tenant" },
        { TenantStatus::pending, "pending", "Pending Approval" },
    } };
};

enum class AgreementStatus { draft, active, expired, terminated, cancelled };

template<> struct EnumMeta<AgreementStatus>
{
    static constexpr const char *typeName = "AgreementStatus";
    // An agreement falls back to active and not to draft, the first value; AgreementStatus{} gives
    // a different result from the fallback.
    static constexpr AgreementStatus fallback = AgreementStatus::active;
    static constexpr bool hasLabels = true;
    static constexpr std::array<EnumEntry<AgreementStatus>, 5> entries { {
        { AgreementStatus::draft, "draft", "Draft" },
        { AgreementStatus::active, "active", "Active" },
        { AgreementStatus::expired, "expired", "Expired" },
        { AgreementStatus::terminated, "terminated", "Terminated" },
        { AgreementStatus::cancelled, "cancelled", "Cancelled" },
    } };
};

enum class DepositStatus { received, partiallyReceived, refunded, retained, pending };

template<> struct EnumMeta<DepositStatus>
{
    static constexpr const char *typeName = "DepositStatus";
    // The fallback reads as a deposit that has been received, not as one still pending, so code
    // that takes the fallback treats the money as held.
    static constexpr DepositStatus fallback = DepositStatus::received;
    static constexpr bool hasLabels = true;
    static constexpr std::array<EnumEntry<DepositStatus>, 5> entries { {
        { DepositStatus::received, "received", "Received" },
        { DepositStatus::partiallyReceived, "partiallyReceived", "Partially Received" },
        { DepositStatus::refunded, "refunded", "Refunded" },
        { DepositStatus::retained, "retained", "Retained / Adjusted" },
        { DepositStatus::pending, "pending", "Pending" },
    } };
};

enum class LateFeeType { fixed, daily, percentage };

// The value tells only how a fee is meant. The same number is an amount under `fixed` or `daily`
// and a share of the rent under `percentage`, so number and type must be kept together.
template<> struct EnumMeta<LateFeeType>
{
    static constexpr const char *typeName = "LateFeeType";
    static constexpr LateFeeType fallback = LateFeeType::fixed;
    static constexpr bool hasLabels = true;
    static constexpr std::array<EnumEntry<LateFeeType>, 3> entries { {
        { LateFeeType::fixed, "fixed", "Fixed Amount" },
        { LateFeeType::daily, "daily", "Daily Fee" },
        { LateFeeType::percentage, "percentage", "Percentage of Rent" },
    } };
};

enum class PaymentFrequency { monthly, quarterly, halfYearly, yearly };

// Only names and labels are given here, not the number of months in a period; code that steps from
// one due date to the next has to work that out itself.
template<> struct EnumMeta<PaymentFrequency>
{
    static constexpr const char *typeName = "PaymentFrequency";
    static constexpr PaymentFrequency fallback = PaymentFrequency::monthly;
    static constexpr bool hasLabels = true;
    static constexpr std::array<EnumEntry<PaymentFrequency>, 4> entries { {
        { PaymentFrequency::monthly, "monthly", "Monthly" },
        { PaymentFrequency::quarterly, "quarterly", "Quarterly" },
        { PaymentFrequency::halfYearly, "halfYearly", "Half-Yearly" },
        { PaymentFrequency::yearly, "yearly", "Yearly" },
    } };
};

// A bill for a catalogue service is stored with "svc_" + the service id and reads as `service`.
enum class BillingType {
    rent,
    electricity,
    water,
    gas,
    maintenance,
    parking,
    internet,
    security,
    lateFee,
    other,
    // The one value with two stored forms: its own name "service" from the table, and any text
    // that readSpecial() recognises.
    service
};

template<> struct EnumMeta<BillingType>
{
    static constexpr const char *typeName = "BillingType";
    static constexpr BillingType fallback = BillingType::rent;
    static constexpr bool hasLabels = true;
    // Covers stored texts that no table row can list, as the id after the prefix varies. "svc_12"
    // gives `service`, while "rent" gives no value and is left to the table. The match is
    // case-sensitive, and the prefix alone is enough. The id is not part of the result, so a
    // caller that needs it must keep the original text.
    static std::optional<BillingType> readSpecial(const QString &text)
    {
        if (text.startsWith(QLatin1String("svc_")))
            return BillingType::service;
        return std::nullopt;
    }
    static constexpr std::array<EnumEntry<BillingType>, 11> entries { {
        { BillingType::rent, "rent", "Rent" },
        { BillingType::electricity, "electricity", "Electricity" },
        { BillingType::water, "water", "Water" },
        { BillingType::gas, "gas", "Gas" },
        { BillingType::maintenance, "maintenance", "Maintenance" },
        { BillingType::parking, "parking", "Parking" },
        { BillingType::internet, "internet", "Internet" },
        { BillingType::security, "security", "Security" },
        { BillingType::lateFee, "lateFee", "Late Fee" },
        { BillingType::other, "other", "Other Charge" },
        { BillingType::service, "service", "Service Charge" },
    } };
};

// `includedInRent` is not a length of time, so code that converts between monthly and annual
// amounts must treat it separately.
enum class ServiceCostingInterval { monthly, annual, includedInRent };

template<> struct EnumMeta<ServiceCostingInterval>
{
    static constexpr const char *typeName = "ServiceCostingInterval";
    static constexpr ServiceCostingInterval fallback = ServiceCostingInterval::monthly;
    static constexpr bool hasLabels = true;
    // Announces the fourth column: a text to put straight after an amount, with the slash
    // included, as in 500/month. Of the sets in this header only this one has it.
    static constexpr bool hasSuffixes = true;
    static constexpr std::array<EnumEntry<ServiceCostingInterval>, 3> entries { {
        { ServiceCostingInterval::monthly, "monthly", "Monthly", "/month" },
        { ServiceCostingInterval::annual, "annual", "Annual", "/annual" },
        { ServiceCostingInterval::includedInRent, "includedInRent", "Included in Rent",
            "/included in the unit cost" },
    } };
};

// `cancelled` and `waived` are separate values, as are `due` and `overdue`; code that asks whether
// a bill is still open has to test for each of them.
enum class BillStatus { upcoming, due, partiallyPaid, paid, overdue, cancelled, waived };

template<> struct EnumMeta<BillStatus>
{
    static constexpr const char *typeName = "BillStatus";
    // BillStatus{} would be upcoming, so the fallback has to be taken from here.
    static constexpr BillStatus fallback = BillStatus::due;
    static constexpr bool hasLabels = true;
    static constexpr std::array<EnumEntry<BillStatus>, 7> entries { {
        { BillStatus::upcoming, "upcoming", "Upcoming" },
        { BillStatus::due, "due", "Due" },
        { BillStatus::partiallyPaid, "partiallyPaid", "Partially Paid" },
        { BillStatus::paid, "paid", "Paid" },
        { BillStatus::overdue, "overdue", "Overdue" },
        { BillStatus::cancelled, "cancelled", "Cancelled" },
        { BillStatus::waived, "waived", "Waived" },
    } };
};

enum class PaymentMethod { cash, upi, bankTransfer, cheque, other };

template<> struct EnumMeta<PaymentMethod>
{
    static constexpr const char *typeName = "PaymentMethod";
    static constexpr PaymentMethod fallback = PaymentMethod::cash;
    static constexpr bool hasLabels = true;
    // Some labels name two things, such as "UPI / QR", but each row is stored as a single name, so
    // the data does not tell which of the two was used.
    static constexpr std::array<EnumEntry<PaymentMethod>, 5> entries { {
        { PaymentMethod::cash, "cash", "Cash" },
        { PaymentMethod::upi, "upi", "UPI / QR" },
        { PaymentMethod::bankTransfer, "bankTransfer", "Bank Transfer / NEFT" },
        { PaymentMethod::cheque, "cheque", "Cheque" },
        { PaymentMethod::other, "other", "Other" },
    } };
};

enum class IdType { aadhar, pan, passport, drivingLicense, voterId, other };

template<> struct EnumMeta<IdType>
{
    static constexpr const char *typeName = "IdType";
    static constexpr IdType fallback = IdType::aadhar;
    static constexpr bool hasLabels = true;
    // The stored name "aadhar" and the label "Aadhaar Card" are spelled differently. Existing
    // records hold the stored form, so the two must not be brought into line by editing it.
    static constexpr std::array<EnumEntry<IdType>, 6> entries { {
        { IdType::aadhar, "aadhar", "Aadhaar Card" },
        { IdType::pan, "pan", "PAN Card" },
        { IdType::passport, "passport", "Passport" },
        { IdType::drivingLicense, "drivingLicense", "Driving License" },
        { IdType::voterId, "voterId", "Voter ID" },
        { IdType::other, "other", "Other ID" },
    } };
};

// Written by audit records, never read back.
enum class AuditAction { create };

// With one value, the fallback can only be that value. There is no label, as with UserRole, and a
// further action needs a row and a larger array size.
template<> struct EnumMeta<AuditAction>
{
    static constexpr const char *typeName = "AuditAction";
    static constexpr AuditAction fallback = AuditAction::create;
    static constexpr bool hasLabels = false;
    static constexpr std::array<EnumEntry<AuditAction>, 1> entries { {
        { AuditAction::create, "create" },
    } };
};
