/*
 * Declares property storage: awaited reads, a save and a delete that also go through the borrowed
 * sync queue, and a change stamp taken from the database. The queue must outlive the repository.
 */
#pragma once

#include "data/repositories/sqlite_sync_queue_repository.h"
#include "domain/repositories/property_repository.h"

class SqlitePropertyRepository final : public PropertyRepository
{
public:
    explicit SqlitePropertyRepository(SqliteSyncQueueRepository &syncQueueRepository);

    QCoro::Task<RecordList<Property>> getAllProperties() override;
    QCoro::Task<std::optional<DatabaseStamp>> changeStamp() override;
    QCoro::Task<std::optional<Property>> getPropertyById(QString id) override;
    QCoro::Task<void> saveProperty(Property property) override;
    QCoro::Task<void> deleteProperty(QString id) override;

    SqliteSyncQueueRepository &syncQueueRepository;
};
