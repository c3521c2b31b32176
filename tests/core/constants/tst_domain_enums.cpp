/*
 * Checks the names, stored texts, labels and fallbacks of the domain and sync enums, and how
 * stored values are read back. The enum functions are templates while test rows carry plain
 * strings, so all() maps an enum's name to functions with one common signature, and each row picks
 * its enum by that name. describe() walks the values of one enum and collects what the functions
 * say, and the test compares the lists with the expected ones. The reading rows go through the
 * same map and cover missing, unknown and wrongly typed input.
 */
#include "core/constants/domain_enums.h"
#include "core/constants/sync_enums.h"
#include "support/core_test_main.h"

#include <functional>

namespace {

// The lists run in parallel: entry i of each belongs to the i-th value. `labels` stays empty for
// an enum without labels.
struct Described
{
    QStringList names;
    QStringList stored;
    QStringList labels;
    QStringList diagnostics;
    QString fallback;
    // Starts true and can only be lowered, so a single bad value is enough to fail the enum.
    bool roundTrips = true;
};

template<DomainEnum E> Described describe()
{
    Described d;
    int position = 0;
    for (const E value : Enums::values<E>()) {
        d.names << Enums::name(value);
        d.stored << Enums::stored(value);
        // Decided at compile time, so label() is not instantiated for an enum whose metadata has
        // no labels.
        if constexpr (EnumMeta<E>::hasLabels)
            d.labels << Enums::label(value);
        d.diagnostics << Enums::toString(value);
        // Checks that the stored text reads back as the same value and that index() counts 0, 1, 2
        // in the order of values(). After the first mismatch the chain stops early and `position`
        // no longer advances, which does no harm because the result can only stay false.
        d.roundTrips = d.roundTrips && Enums::read<E>(Enums::stored(value)) == value
            && Enums::index(value) == position++;
    }
    d.fallback = Enums::name(Enums::fallback<E>());
    return d;
}

// Returns the name and not the enum value, so that all enums share one function signature.
template<DomainEnum E> QString readName(const QVariant &v)
{
    return Enums::name(Enums::read<E>(v));
}

// Hides the enum type behind two ordinary functions, which lets enums of different types sit in
// one map.
struct Ops
{
    std::function<Described()> describe;
    std::function<QString(const QVariant &)> read;
};

template<DomainEnum E> Ops ops()
{
    return { &describe<E>, &readName<E> };
}

// The keys must equal the names used in the data rows and also the prefix that toString() writes,
// as in "BillStatus.paid". A name that is not in the map gives an Ops with empty functions, and
// calling one throws std::bad_function_call.
const QMap<QString, Ops> &all()
{
    static const QMap<QString, Ops> map {
        { "UserRole", ops<UserRole>() },
        { "PropertyType", ops<PropertyType>() },
        { "UnitType", ops<UnitType>() },
        { "UnitStatus", ops<UnitStatus>() },
        { "FurnishingStatus", ops<FurnishingStatus>() },
        { "TenantStatus", ops<TenantStatus>() },
        { "AgreementStatus", ops<AgreementStatus>() },
        { "DepositStatus", ops<DepositStatus>() },
        { "LateFeeType", ops<LateFeeType>() },
        { "PaymentFrequency", ops<PaymentFrequency>() },
        { "BillingType", ops<BillingType>() },
        { "ServiceCostingInterval", ops<ServiceCostingInterval>() },
        { "BillStatus", ops<BillStatus>() },
        { "PaymentMethod", ops<PaymentMethod>() },
        { "IdType", ops<IdType>() },
        { "AuditAction", ops<AuditAction>() },
        { "SyncOperation", ops<SyncOperation>() },
        { "SyncStatus", ops<SyncStatus>() },
    };
    return map;
}

// Keeps the order of the text, so a row must list the values in the order in which the enum gives
// them.
QStringList split(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

} // namespace

class TestDomainEnums : public QObject
{
    Q_OBJECT

private slots:
    void valuesNamesAndLabels_data()
    {
        QTest::addColumn<QString>("enumeration");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("fallback");

        // Null labels stand for an enum without any and give an empty list. An empty text would
        // not do, since splitting it gives a list with one empty entry.
        auto row = [](const char *e, const char *names, const char *labels, const char *fb) {
            QTest::newRow(e) << QString::fromLatin1(e) << split(names)
                             << (labels ? split(labels) : QStringList()) << QString::fromLatin1(fb);
        };
        row("UserRole", "owner|renter", nullptr, "owner");
        // The fallback need not be the first value: here it is apartment, the fourth.
        row("PropertyType", "residential|commercial|mixed|apartment|villa|house|land|other",
            "Residential|Commercial|Mixed Use|Apartment Complex|Villa / Independent House|"
            "Single Family Home|Land / Plot|Other",
            "apartment");
        row("UnitType", "bhk1|bhk2|bhk3|bhk4|studio|shop|office|warehouse|other",
            "1 BHK|2 BHK|3 BHK|4 BHK|Studio|Retail / Shop|Commercial Office|"
            "Warehouse / Storage|Other Unit",
            "bhk2");
        row("UnitStatus", "available|occupied|reserved|maintenance|inactive",
            "Available|Occupied|Reserved|Under Maintenance|Inactive", "available");
        row("FurnishingStatus", "unfurnished|semiFurnished|fullyFurnished",
            "Unfurnished|Semi-Furnished|Fully Furnished", "unfurnished");
        row("TenantStatus", "active|inactive|former|pending",
            "Active|Inactive|Former Tenant|Pending Approval", "active");
        row("AgreementStatus", "draft|active|expired|terminated|cancelled",
            "Draft|Active|Expired|Terminated|Cancelled", "active");
        row("DepositStatus", "received|partiallyReceived|refunded|retained|pending",
            "Received|Partially Received|Refunded|Retained / Adjusted|Pending", "received");
        row("LateFeeType", "fixed|daily|percentage", "Fixed Amount|Daily Fee|Percentage of Rent",
            "fixed");
        row("PaymentFrequency", "monthly|quarterly|halfYearly|yearly",
            "Monthly|Quarterly|Half-Yearly|Yearly", "monthly");
        row("BillingType",
            "rent|electricity|water|gas|maintenance|parking|internet|security|lateFee|other|"
            "service",
            "Rent|Electricity|Water|Gas|Maintenance|Parking|Internet|Security|Late Fee|"
            "Other Charge|Service Charge",
            "rent");
        row("ServiceCostingInterval", "monthly|annual|includedInRent",
            "Monthly|Annual|Included in Rent", "monthly");
        row("BillStatus", "upcoming|due|partiallyPaid|paid|overdue|cancelled|waived",
            "Upcoming|Due|Partially Paid|Paid|Overdue|Cancelled|Waived", "due");
        row("PaymentMethod", "cash|upi|bankTransfer|cheque|other",
            "Cash|UPI / QR|Bank Transfer / NEFT|Cheque|Other", "cash");
        row("IdType", "aadhar|pan|passport|drivingLicense|voterId|other",
            "Aadhaar Card|PAN Card|Passport|Driving License|Voter ID|Other ID", "aadhar");
        row("AuditAction", "create", nullptr, "create");
        row("SyncOperation", "create|update|delete", nullptr, "create");
        row("SyncStatus", "pending|syncing|synced|failed", nullptr, "pending");
    }

    void valuesNamesAndLabels()
    {
        QFETCH(QString, enumeration);
        QFETCH(QStringList, names);
        QFETCH(QStringList, labels);
        QFETCH(QString, fallback);

        const Described d = all().value(enumeration).describe();
        // The lists are compared in order, so a value that is added, removed or moved in the enum
        // fails here until its row is updated.
        QCOMPARE(d.names, names);
        QCOMPARE(d.labels, labels);
        QCOMPARE(d.fallback, fallback);
        QVERIFY2(d.roundTrips, "writing a value and reading it back gives another value");
        // The index is in range for `diagnostics` because the names were found equal above and
        // describe() adds one entry to both lists for each value.
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(d.diagnostics.at(i), enumeration + QLatin1Char('.') + names.at(i));
        // SyncOperation is the exception among these enums: it is stored in capitals, while the
        // others are stored under their names.
        if (enumeration == QLatin1String("SyncOperation"))
            QCOMPARE(d.stored, QStringList({ "CREATE", "UPDATE", "DELETE" }));
        else
            QCOMPARE(d.stored, names);
    }

    void costingIntervalSuffixes()
    {
        // The suffixes follow neither the names nor the labels by a rule: monthly gives "/month",
        // but annual gives "/annual".
        QCOMPARE(Enums::suffix(ServiceCostingInterval::monthly), QStringLiteral("/month"));
        QCOMPARE(Enums::suffix(ServiceCostingInterval::annual), QStringLiteral("/annual"));
        QCOMPARE(Enums::suffix(ServiceCostingInterval::includedInRent),
            QStringLiteral("/included in the unit cost"));
    }

    void readStoredText_data()
    {
        QTest::addColumn<QString>("enumeration");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("readsAs");

        // The tag is separate from the enum's name because several rows test the same enum and
        // each needs a title of its own.
        auto row = [](const char *tag, const char *e, const QVariant &v, const char *expected) {
            QTest::newRow(tag) << QString::fromLatin1(e) << v << QString::fromLatin1(expected);
        };
        row("exact match", "PropertyType", QStringLiteral("villa"), "villa");
        // Letter case counts for this enum, so "Residential" is not residential and reads as the
        // fallback, apartment.
        row("capitalised name is unknown", "PropertyType", QStringLiteral("Residential"),
            "apartment");
        row("missing entry", "UnitType", QVariant(), "bhk2");
        // This variant has the text type but holds no value, unlike the one above, which has no
        // type at all. Both read as the fallback.
        row("null text", "UnitType", QVariant(QMetaType::fromType<QString>()), "bhk2");
        row("snake case", "FurnishingStatus", QStringLiteral("semi_furnished"), "unfurnished");
        row("not trimmed", "UnitStatus", QStringLiteral(" occupied"), "available");
        // The number is neither turned into text nor used as a position; as a position, 2 would
        // have given former.
        row("number is not text", "TenantStatus", QVariant(2), "active");
        // The bytes spell a valid name, yet only text is accepted, so the result is active and not
        // draft.
        row("bytes are not text", "AgreementStatus", QVariant(QByteArray("draft")), "active");
        row("unknown agreement", "AgreementStatus", QStringLiteral("void"), "active");
        row("unknown deposit", "DepositStatus", QStringLiteral("lost"), "received");
        row("unknown late fee", "LateFeeType", QStringLiteral(""), "fixed");
        row("unknown frequency", "PaymentFrequency", QStringLiteral("weekly"), "monthly");
        // Text that starts with "svc_" reads as service although it is not a value's name. The
        // next row shows that the prefix alone is enough; without this rule both would read as the
        // fallback, rent.
        row("service billing type", "BillingType", QStringLiteral("svc_SVC_0a1b2c3d4e5f"),
            "service");
        row("bare svc_ prefix", "BillingType", QStringLiteral("svc_"), "service");
        row("capitalised billing type", "BillingType", QStringLiteral("Rent"), "rent");
        row("late fee billing type", "BillingType", QStringLiteral("lateFee"), "lateFee");
        row("unknown interval", "ServiceCostingInterval", QStringLiteral("weekly"), "monthly");
        // "PAID" does not count as paid and reads as due. The sync enums in the rows below differ:
        // they accept other letter case.
        row("unknown bill status", "BillStatus", QStringLiteral("PAID"), "due");
        row("unknown method", "PaymentMethod", QStringLiteral("card"), "cash");
        row("unknown id", "IdType", QStringLiteral("Aadhaar"), "aadhar");
        row("unknown role", "UserRole", QStringLiteral("admin"), "owner");
        row("operation in capitals", "SyncOperation", QStringLiteral("UPDATE"), "update");
        row("operation mixed case", "SyncOperation", QStringLiteral("Delete"), "delete");
        row("operation missing", "SyncOperation", QVariant(), "create");
        // Unknown text falls back to create and does not raise an error, so it cannot be told from
        // a stored "CREATE" by the result of read() alone.
        row("operation unknown", "SyncOperation", QStringLiteral("UPSERT"), "create");
        row("status lower case", "SyncStatus", QStringLiteral("synced"), "synced");
        row("status capitals", "SyncStatus", QStringLiteral("FAILED"), "failed");
        row("status missing", "SyncStatus", QVariant(), "pending");
        row("status unknown", "SyncStatus", QStringLiteral("IN_FLIGHT"), "pending");
    }

    void readStoredText()
    {
        QFETCH(QString, enumeration);
        QFETCH(QVariant, stored);
        QFETCH(QString, readsAs);
        QCOMPARE(all().value(enumeration).read(stored), readsAs);
    }

    // parse() returns an empty optional for unknown text where read() puts in the fallback, so its
    // caller can tell the two cases apart.
    void parseIsExactForDomainValues()
    {
        QCOMPARE(Enums::parse<BillStatus>(QStringLiteral("partiallyPaid")),
            std::optional(BillStatus::partiallyPaid));
        QVERIFY(!Enums::parse<BillStatus>(QStringLiteral("partiallypaid")).has_value());
        // The sync enums ignore letter case in parse() as well, so "Syncing" is found while
        // "partiallypaid" above is not.
        QCOMPARE(Enums::parse<SyncStatus>(QStringLiteral("Syncing")),
            std::optional(SyncStatus::syncing));
    }
};

TOLVEX_CORE_TEST_MAIN(TestDomainEnums)
#include "tst_domain_enums.moc"
