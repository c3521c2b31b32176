/*
 * Builds one filled-in row map per kind of record, keyed by column name, for tests to read as it
 * stands or to copy and spoil in one entry. The rows point at one another: the payment belongs to
 * the bill, the bill to the agreement, and the agreement to the tenant, property and unit. Each
 * call builds a new map, so a test may change its own freely. Empty columns hold a default
 * QVariant, flags an integer 0 or 1, and dates ISO text.
 */
#pragma once

#include <QDateTime>
#include <QVariantMap>

// Complete, valid row maps of each record, as the local tables hold them.
namespace RecordSamples {

// Round trips compare dates as text, so this must keep the form the writers produce: three
// millisecond digits and no zone. The 250 ms would show a reader or writer that dropped the
// fraction.
inline QString stamp()
{
    return QStringLiteral("2026-03-05T10:15:30.250");
}

inline QVariantMap property()
{
    return { { "id", "PROP_1" }, { "owner_id", "API_7" }, { "name", "Lake View" },
        { "type", "villa" }, { "address", "12 Hill Rd" }, { "city", "Pune" }, { "state", "MH" },
        { "pincode", "411001" }, { "landmark", "Temple" }, { "description", QVariant() },
        { "notes", "n" }, { "is_archived", 0 }, { "created_at", stamp() },
        { "updated_at", stamp() } };
}

inline QVariantMap building()
{
    return { { "id", "BLDG_1" }, { "property_id", "PROP_1" }, { "name", "A" }, { "number", "1" },
        { "floors", 4 }, { "description", QVariant() }, { "notes", QVariant() },
        { "is_archived", 0 }, { "created_at", stamp() }, { "updated_at", stamp() } };
}

// Cost and interval differ from those of the custom service it points to (250 a year against 300 a
// month), so the two rows can't be mistaken for each other.
inline QVariantMap unitService()
{
    return { { "id", "USVC_1" }, { "unit_id", "UNIT_1" }, { "service_id", "SVC_1" },
        { "service_name", "Gym" }, { "cost", 250.0 }, { "costing_interval", "annual" },
        { "created_at", stamp() }, { "updated_at", stamp() } };
}

// Has no "services" entry: the writer leaves that key out, and the round trip requires the same
// keys on both sides. Type, furnishing, status, floor and bedrooms all differ from the reader's
// fallbacks, so a reader that ignored a stored value would be noticed.
inline QVariantMap unit()
{
    return { { "id", "UNIT_1" }, { "property_id", "PROP_1" }, { "building_id", "BLDG_1" },
        { "unit_number", "101" }, { "floor", 1 }, { "unit_type", "bhk3" }, { "bedrooms", 3 },
        { "bathrooms", 2 }, { "area_sqft", 1200.5 }, { "furnishing_status", "semiFurnished" },
        { "monthly_rent", 25000.0 }, { "security_deposit", 50000.0 }, { "status", "occupied" },
        { "description", QVariant() }, { "notes", QVariant() }, { "created_at", stamp() },
        { "updated_at", stamp() } };
}

inline QVariantMap customService()
{
    return { { "id", "SVC_1" }, { "name", "Gym" }, { "cost", 300.0 },
        { "default_interval", "monthly" }, { "description", "24h" }, { "is_active", 1 },
        { "created_at", stamp() }, { "updated_at", stamp() } };
}

inline QVariantMap tenant()
{
    return { { "id", "TNT_1" }, { "user_id", "USR_1" }, { "full_name", "Asha Rao" },
        { "phone", "9876543210" }, { "email", "asha@example.com" },
        { "date_of_birth", "1990-04-01T00:00:00.000" }, { "address", "Old Town" },
        { "id_type", "pan" }, { "id_number", "ABCDE1234F" }, { "emergency_name", QVariant() },
        { "emergency_phone", QVariant() }, { "occupation", "Engineer" }, { "status", "active" },
        { "notes", QVariant() }, { "created_at", stamp() }, { "updated_at", stamp() } };
}

// The numbers 7, 3, 100, 8 and 11 are deliberately not the defaults 5, 5, 500, 5 and 12 that the
// reader puts in for missing columns.
inline QVariantMap agreement()
{
    return { { "id", "AGR_1" }, { "tenant_id", "TNT_1" }, { "property_id", "PROP_1" },
        { "building_id", QVariant() }, { "unit_id", "UNIT_1" },
        { "start_date", "2026-01-01T00:00:00.000" }, { "end_date", "2026-12-31T00:00:00.000" },
        { "monthly_rent", 25000.0 }, { "security_deposit", 50000.0 }, { "rent_due_day", 7 },
        { "grace_period_days", 3 }, { "late_fee_type", "daily" }, { "late_fee_amount", 100.0 },
        { "rent_increase_pct", 8.0 }, { "rent_increase_interval", 11 },
        { "payment_frequency", "quarterly" }, { "deposit_status", "pending" },
        { "status", "draft" }, { "terms_text", "No pets" }, { "notes", QVariant() },
        { "created_at", stamp() }, { "updated_at", stamp() } };
}

// Carries no time stamps, and is only read, as rental terms have no writer.
inline QVariantMap rentalTerm()
{
    return { { "id", "TERM_1" }, { "agreement_id", "AGR_1" }, { "title", "Pets" },
        { "description", "None" }, { "category", "house" }, { "is_active", 1 } };
}

// The amounts agree: 220 - 100 = 120 units, at 10 each 1200; less 200 is 1000; less the 400 paid
// leaves 600. Keep them in step when changing one, along with the amount in payment().
inline QVariantMap bill()
{
    return { { "id", "BILL_1" }, { "agreement_id", "AGR_1" }, { "tenant_id", "TNT_1" },
        { "property_id", "PROP_1" }, { "unit_id", "UNIT_1" }, { "billing_type", "electricity" },
        { "service_id", QVariant() }, { "service_name", QVariant() },
        { "billing_period", "2026-03" }, { "due_date", "2026-04-05T00:00:00.000" },
        { "base_amount", 1200.0 }, { "adjustments", -200.0 }, { "total_amount", 1000.0 },
        { "paid_amount", 400.0 }, { "remaining_amount", 600.0 }, { "status", "partiallyPaid" },
        { "prev_reading", 100.0 }, { "curr_reading", 220.0 }, { "units_consumed", 120.0 },
        { "rate_per_unit", 10.0 }, { "notes", "March meter" }, { "created_at", stamp() },
        { "updated_at", stamp() } };
}

inline QVariantMap payment()
{
    return { { "id", "PAY_1" }, { "bill_id", "BILL_1" }, { "agreement_id", "AGR_1" },
        { "tenant_id", "TNT_1" }, { "amount", 400.0 },
        { "payment_date", "2026-04-01T09:00:00.000" }, { "payment_method", "upi" },
        { "reference_number", "UTR1" }, { "receipt_number", "RCP-1" }, { "notes", QVariant() },
        { "is_reversed", 0 }, { "reversal_reason", QVariant() }, { "created_at", stamp() },
        { "updated_at", stamp() } };
}

} // namespace RecordSamples
