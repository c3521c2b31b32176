#pragma once

#include <QStringList>

// The synchronised tables in their fixed order: parents before children. A full copy is pushed
// and pulled records are merged in this order; deletions go the other way.
namespace SyncTables {

// properties, buildings, custom_services, units, unit_services, tenants, tenancy_agreements,
// rental_terms, utility_configs, bills, payments.
const QStringList &all();
// The tables whose rows count as local data worth pushing before a first pull.
const QStringList &localData();

} // namespace SyncTables
