#pragma once

#include "data/repositories/kept_table.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "domain/repositories/property_repository.h"

#include <memory>

class SqlitePropertyRepository final : public PropertyRepository
{
public:
    explicit SqlitePropertyRepository(SqliteSyncQueueRepository &syncQueueRepository);

    // Kept between reads: only rows written since are read again.
    QCoro::Task<RecordList<Property>> getAllProperties() override;
    QCoro::Task<std::optional<DatabaseStamp>> changeStamp() override;
    QCoro::Task<std::optional<Property>> getPropertyById(QString id) override;
    QCoro::Task<void> saveProperty(Property property) override;
    QCoro::Task<void> deleteProperty(QString id) override;

    SqliteSyncQueueRepository &syncQueueRepository;

private:
    std::shared_ptr<SqlRows::KeptTable<Property>> _keptProperties;
};
