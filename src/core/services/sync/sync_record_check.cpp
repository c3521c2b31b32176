/*
 * Judges whether incoming values and rows fit what the app can read, answering with a message for
 * the first problem found or with nothing when all is well. valueProblem looks at one column: its
 * name, its table and its declared type choose which test applies. rowProblem looks at the row as
 * a whole by building the table's entity from it, which covers what the entity's own reader
 * refuses. Both take the caller's date memo, and neither changes the value or the row.
 */
#include "core/services/sync/sync_record_check.h"

#include "core/constants/domain_enums.h"
#include "domain/entities/bill.h"
#include "domain/entities/building.h"
#include "domain/entities/custom_service.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/record_format_error.h"
#include "domain/entities/record_map.h"
#include "domain/entities/rental_term.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/text_limits.h"
#include "domain/entities/unit.h"
#include "domain/entities/unit_service.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using NameCheck = std::function<bool(const QString &)>;

// Builds the test for one enum: a text passes exactly when that enum's parser yields a value for
// it.
template<typename E> NameCheck known()
{
    return [](const QString &text) { return Enums::parse<E>(text).has_value(); };
}

// The spellings the bill status reader takes by name; any other text would read as due.
bool knownBillStatus(const QString &text)
{
    static const QSet<QString> names { u"canceled"_s, u"cancelled"_s, u"paid"_s, u"overdue"_s,
        u"waived"_s, u"upcoming"_s, u"due"_s };
    // Case and outer spaces are ignored, and the partial spellings are matched by substring: "
    // Partially Paid " becomes "partially paid" and passes, while "settled" does not.
    const QString lowered = text.trimmed().toLower();
    return names.contains(lowered) || lowered.contains(u"partial"_s);
}

bool knownBillingType(const QString &text)
{
    // The prefix alone is enough and is case-sensitive; what follows "svc_" is not looked at.
    return text.startsWith(u"svc_"_s) || Enums::parse<BillingType>(text).has_value();
}

// Table -> column -> the stored names it takes.
const QHash<QString, QHash<QString, NameCheck>> &enumerations()
{
    // A column without an entry here goes on to the number and text tests, so a new enumerated
    // column is checked by name only once it is added.
    static const QHash<QString, QHash<QString, NameCheck>> columns {
        { u"properties"_s, { { u"type"_s, known<PropertyType>() } } },
        { u"units"_s,
            { { u"unit_type"_s, known<UnitType>() },
                { u"furnishing_status"_s, known<FurnishingStatus>() },
                { u"status"_s, known<UnitStatus>() } } },
        { u"tenants"_s,
            { { u"id_type"_s, known<IdType>() }, { u"status"_s, known<TenantStatus>() } } },
        { u"tenancy_agreements"_s,
            { { u"late_fee_type"_s, known<LateFeeType>() },
                { u"payment_frequency"_s, known<PaymentFrequency>() },
                { u"deposit_status"_s, known<DepositStatus>() },
                { u"status"_s, known<AgreementStatus>() } } },
        { u"bills"_s,
            { { u"billing_type"_s, knownBillingType }, { u"status"_s, knownBillStatus } } },
        { u"payments"_s, { { u"payment_method"_s, known<PaymentMethod>() } } },
        { u"custom_services"_s, { { u"default_interval"_s, known<ServiceCostingInterval>() } } },
        { u"unit_services"_s, { { u"costing_interval"_s, known<ServiceCostingInterval>() } } },
    };
    return columns;
}

bool isDateColumn(const QString &column)
{
    // Dates are recognised by column name alone, in any table; a date column not listed here would
    // be accepted as ordinary text.
    static const QSet<QString> names { u"created_at"_s, u"updated_at"_s, u"start_date"_s,
        u"end_date"_s, u"due_date"_s, u"payment_date"_s, u"date_of_birth"_s };
    return names.contains(column);
}

// Dates and numbers are never longer than this; a longer text is not read at all.
constexpr qsizetype kShortValue = 64;

// The longest text a column takes: the forms' limit of its kind, and for the columns no form
// fills (identifiers, references to other records, periods) a bound of their own.
int textLimitOf(const QString &table, const QString &column)
{
    static const QHash<QString, int> byColumn {
        { u"name"_s, TextLimits::name },
        { u"full_name"_s, TextLimits::name },
        { u"emergency_name"_s, TextLimits::name },
        { u"service_name"_s, TextLimits::name },
        { u"title"_s, TextLimits::name },
        { u"pincode"_s, TextLimits::code },
        { u"number"_s, TextLimits::code },
        { u"unit_number"_s, TextLimits::code },
        { u"id_number"_s, TextLimits::code },
        { u"meter_number"_s, TextLimits::code },
        { u"reference_number"_s, TextLimits::reference },
        { u"receipt_number"_s, TextLimits::reference },
        { u"city"_s, TextLimits::place },
        { u"state"_s, TextLimits::place },
        { u"landmark"_s, TextLimits::place },
        { u"occupation"_s, TextLimits::place },
        { u"address"_s, TextLimits::address },
        { u"email"_s, TextLimits::contact },
        { u"phone"_s, TextLimits::contact },
        { u"emergency_phone"_s, TextLimits::contact },
        { u"description"_s, TextLimits::notes },
        { u"notes"_s, TextLimits::notes },
        { u"reversal_reason"_s, TextLimits::notes },
        { u"terms_text"_s, TextLimits::terms },
    };
    // A rental term's description is a clause of the agreement's terms.
    if (table == u"rental_terms"_s && column == u"description"_s)
        return TextLimits::terms;
    // A column not listed gets the general bound, so no text column goes without a limit.
    return byColumn.value(column, SyncRecordCheck::kOtherTextLimit);
}

bool isFlagColumn(const QString &column)
{
    static const QSet<QString> names { u"is_archived"_s, u"is_active"_s, u"is_reversed"_s };
    return names.contains(column);
}

// Looks for a fragment anywhere in the type, so "BIGINT" and "DECIMAL(10,2)" both count. The
// comparison is case-sensitive and relies on the type arriving in upper case.
bool isNumberColumn(const QString &declaredType)
{
    static const char *const types[] = { "INT", "REAL", "NUM", "DECIMAL", "FLOAT", "DOUBLE" };
    for (const char *type : types) {
        if (declaredType.contains(QLatin1String(type)))
            return true;
    }
    return false;
}

bool isBool(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool;
}

// Goes by the type held, not by whether the value converts, so true and "5" are not numbers here.
// Infinity and NaN are refused as well.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

bool isNumericText(const QVariant &value)
{
    if (!isText(value))
        return false;
    bool ok = false;
    // " 12.50 " passes and "1,200" does not. The finite test is needed because Qt also parses
    // "inf" and "nan" successfully.
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number);
}

QString quotedName(const QString &column)
{
    return u'"' + column + u'"';
}

template<typename Record> std::optional<QString> readsAs(const QVariantMap &row, DateTimeMemo &memo)
{
    try {
        // The entity is built only to see whether its reader throws, then discarded. Errors other
        // than RecordFormatError pass through to the caller.
        Record::fromRow(RecordRow(row, &memo));
        return std::nullopt;
    } catch (const RecordFormatError &error) {
        return error.message();
    }
}

} // namespace

// The tests run from the most specific to the most general, and the first kind that fits the
// column decides: date, flag, enumeration, number, then text. A variant holding no value fits none
// of them and is reported as a problem, so nulls have to be settled before this call.
std::optional<QString> SyncRecordCheck::valueProblem(const QString &table, const QString &column,
    const QString &declaredType, const QVariant &value, DateTimeMemo &memo)
{
    const QString name = quotedName(column);
    if (value.typeId() == QMetaType::QVariantMap)
        return name + u" holds an object"_s;
    if (value.typeId() == QMetaType::QVariantList)
        return name + u" holds a list"_s;

    if (isDateColumn(column)) {
        // The length is tested before parsing, so an overlong text never reaches the memo. A
        // number is refused too, even if it could be meant as a timestamp.
        if (!isText(value) || value.toString().size() > kShortValue
            || !memo.parse(value.toString()))
            return name + u" is not a date"_s;
        return std::nullopt;
    }
    // Stops overlong texts before any conversion below. It counts the untrimmed text, so a "1"
    // padded with spaces to 65 characters is refused.
    if (isText(value) && value.toString().size() > kShortValue
        && (isFlagColumn(column) || isNumberColumn(declaredType)))
        return name
            + (isFlagColumn(column) ? u" is not true, false, 0 or 1"_s : u" is not a number"_s);
    if (isFlagColumn(column)) {
        if (isBool(value))
            return std::nullopt;
        // This has to be known before the number is compared, because a text that does not parse
        // converts to 0.0: without it "no" would pass as false. With it 1, "0" and " 1.0 " pass,
        // while 2 and "true" as text do not.
        const bool numeric = isNumber(value) || isNumericText(value);
        const double number
            = isText(value) ? value.toString().trimmed().toDouble() : value.toDouble();
        if (numeric && (number == 0.0 || number == 1.0))
            return std::nullopt;
        return name + u" is not true, false, 0 or 1"_s;
    }
    const auto ofTable = enumerations().constFind(table);
    if (ofTable != enumerations().constEnd()) {
        const auto check = ofTable->constFind(column);
        if (check != ofTable->constEnd()) {
            // The answer is final for an enumerated column: a number is refused whatever its
            // value, and the length limits below are not consulted.
            if (isText(value) && (*check)(value.toString()))
                return std::nullopt;
            return name + u" is not one of its known values"_s;
        }
    }
    if (isNumberColumn(declaredType)) {
        // A bool is refused here although QVariant would convert it to 0 or 1.
        if (isBool(value) || !(isNumber(value) || isNumericText(value)))
            return name + u" is not a number"_s;
        return std::nullopt;
    }
    // Numbers are let through in text columns, so a unit number sent as 101 instead of "101" is
    // accepted. Bools are not.
    if (!isText(value) && !isNumber(value))
        return name + u" is not text"_s;
    const int limit = textLimitOf(table, column);
    // The limit itself is allowed. QString counts UTF-16 units, so a character outside the basic
    // plane, such as most emoji, counts as two.
    if (isText(value) && value.toString().size() > limit)
        return name + u" is longer than %1 characters"_s.arg(limit);
    return std::nullopt;
}

std::optional<QString> SyncRecordCheck::rowProblem(
    const QString &table, const QVariantMap &row, DateTimeMemo &memo)
{
    using Reader = std::optional<QString> (*)(const QVariantMap &, DateTimeMemo &);
    // Each entry is the reader check instantiated for one entity, so a table is tested as a whole
    // row only if it is listed here.
    static const QHash<QString, Reader> readers {
        { u"properties"_s, readsAs<Property> },
        { u"buildings"_s, readsAs<Building> },
        { u"custom_services"_s, readsAs<CustomService> },
        { u"units"_s, readsAs<Unit> },
        { u"unit_services"_s, readsAs<UnitService> },
        { u"tenants"_s, readsAs<Tenant> },
        { u"tenancy_agreements"_s, readsAs<TenancyAgreement> },
        { u"rental_terms"_s, readsAs<RentalTerm> },
        { u"bills"_s, readsAs<Bill> },
        { u"payments"_s, readsAs<Payment> },
    };
    const auto reader = readers.constFind(table);
    // No reader means no objection: a row of an unlisted table passes this step.
    if (reader == readers.constEnd())
        return std::nullopt;
    return (*reader)(row, memo);
}
