#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/bill.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The reports screen's choice of bills: a due-date range (a preset or a custom range) and four
// filters. Bills pass when every set condition holds; both ends of the range are inclusive.
struct ReportSelection
{
    static inline const QString thisMonth = QStringLiteral("thisMonth");
    static inline const QString last3months = QStringLiteral("last3months");
    static inline const QString thisYear = QStringLiteral("thisYear");
    static inline const QString all = QStringLiteral("all");
    static inline const QString custom = QStringLiteral("custom");

    QString datePreset = last3months;
    std::optional<QDateTime> startDate {};
    std::optional<QDateTime> endDate {};
    std::optional<QString> propertyId {};
    std::optional<QString> tenantId {};
    std::optional<BillingType> billingType {};
    std::optional<BillStatus> status {};

    // The range of a preset from the local moment `now`; an unknown key changes only the key.
    void applyPreset(const QString &key, const QDateTime &now);
    // From the start day's first second to the end day's last.
    void applyCustomRange(const QDate &start, const QDate &end);
    // Clears the four filters and shows all time.
    void reset(const QDateTime &now);
    // The set filters, and one more for any range but all time.
    int activeFilterCount() const;

    bool operator==(const ReportSelection &) const = default;

    bool passes(const Bill &bill) const;
    // The passing bills in the given order.
    QList<Bill> select(const QList<Bill> &bills) const;
};

// The figures over a selection of bills.
struct ReportTotals
{
    double totalBilled = 0;
    double totalCollected = 0;
    double totalOutstanding = 0;
    // Collected per billed, in percent, held to 0..100; 0 when nothing was billed.
    double collectionRate = 0;
    // Billed amounts of the breakdown chips.
    double rent = 0;
    double power = 0;
    double water = 0;
    double services = 0;

    static ReportTotals of(const QList<Bill> &bills);
    // The progress bar's fill, 0..1.
    double collectedShare() const;
};
