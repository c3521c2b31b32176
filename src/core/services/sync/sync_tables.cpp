/*
 * Holds two constant lists of table names, each built on its first call and returned by reference.
 * One sets the order and extent of a full copy, the other decides whether a file holds local data.
 */
#include "core/services/sync/sync_tables.h"

namespace SyncTables {

const QStringList &all()
{
    static const QStringList tables { QStringLiteral("properties"), QStringLiteral("buildings"),
        QStringLiteral("custom_services"), QStringLiteral("units"), QStringLiteral("unit_services"),
        QStringLiteral("tenants"), QStringLiteral("tenancy_agreements"),
        QStringLiteral("rental_terms"), QStringLiteral("utility_configs"), QStringLiteral("bills"),
        QStringLiteral("payments") };
    return tables;
}

const QStringList &localData()
{
    // Leaves out buildings, rental_terms and utility_configs, so rows in those alone do not count.
    static const QStringList tables { QStringLiteral("properties"),
        QStringLiteral("custom_services"), QStringLiteral("units"), QStringLiteral("unit_services"),
        QStringLiteral("tenants"), QStringLiteral("tenancy_agreements"), QStringLiteral("bills"),
        QStringLiteral("payments") };
    return tables;
}

} // namespace SyncTables
