#include "data/repositories/sqlite_property_repository.h"

#include "data/database/app_database.h"
#include "data/repositories/queued_writes.h"
#include "data/repositories/sql_rows.h"

using namespace Qt::StringLiterals;

namespace {

const SqlRows::Table &table()
{
    static const SqlRows::Table properties(u"properties"_s, Property::columns());
    return properties;
}

const QString kById = u"SELECT * FROM properties WHERE id = ?"_s;

} // namespace

SqlitePropertyRepository::SqlitePropertyRepository(SqliteSyncQueueRepository &syncQueueRepository)
    : syncQueueRepository(syncQueueRepository)
{ }

QCoro::Task<RecordList<Property>> SqlitePropertyRepository::getAllProperties()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // By name; properties of one name in the order they were written.
    co_return co_await SqlRows::readAll<Property>(
        db, u"SELECT * FROM properties WHERE is_archived = 0 ORDER BY name ASC, rowid ASC"_s);
}

QCoro::Task<std::optional<Property>> SqlitePropertyRepository::getPropertyById(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const QVariantList values { id };
    co_return co_await SqlRows::readOne<Property>(db, kById, values);
}

QCoro::Task<void> SqlitePropertyRepository::saveProperty(Property property)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const auto save = QueuedWrites::save(syncQueueRepository, table(), property.toMap());
    co_await db.transaction(save);
}

QCoro::Task<void> SqlitePropertyRepository::deleteProperty(QString id)
{
    const DatabaseConnection db = co_await AppDatabase::database();
    // The payload is the property as read before the delete. The buildings, units and unit
    // services removed by the cascade get no DELETE of their own: the server applies the same
    // cascade. Their changes still waiting are settled with the delete (QueuedWrites::remove).
    const auto before = [](Transaction &tx, const QString &id) -> std::optional<QVariantMap> {
        const auto property = SqlRows::readFirst<Property>(tx, kById, { id });
        if (!property)
            return std::nullopt;
        return property->toMap();
    };
    const auto remove = QueuedWrites::remove(syncQueueRepository, table(), id, before);
    co_await db.transaction(remove);
}

QCoro::Task<std::optional<DatabaseStamp>> SqlitePropertyRepository::changeStamp()
{
    const DatabaseConnection db = co_await AppDatabase::database();
    const DatabaseStamp stamp = co_await db.stamp();
    co_return stamp;
}
