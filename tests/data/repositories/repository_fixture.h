#pragma once

#include "support/fake_platform.h"
#include "support/run_sync.h"

#include "core/database/connection/database_connection.h"
#include "core/database/connection/database_error.h"
#include "data/database/app_database.h"
#include "data/repositories/sqlite_sync_queue_repository.h"
#include "domain/entities/bill.h"
#include "domain/entities/building.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"

#include <QUuid>
#include <memory>

// Each test gets a database file of its own (a fresh user's file) and a fake clock.
namespace RepositoryFixture {

using namespace Qt::StringLiterals;

inline void openFreshDatabase()
{
    runSync(AppDatabase::switchUser(u"test_"_s + QUuid::createUuid().toString(QUuid::Id128)));
}

inline QList<QVariantMap> rows(const QString &sql, const QVariantList &values = {})
{
    const DatabaseConnection db = runSync(AppDatabase::database());
    return runSync(db.query(sql, values));
}

inline qint64 exec(const QString &sql, const QVariantList &values = {})
{
    const DatabaseConnection db = runSync(AppDatabase::database());
    return runSync(db.execute(sql, values));
}

inline qint64 count(const QString &table)
{
    return rows(u"SELECT COUNT(*) AS n FROM "_s + table).first().value("n").toLongLong();
}

// The queue as (operation, table, record) texts, oldest first.
inline QStringList queue()
{
    QStringList list;
    for (const QVariantMap &row :
        rows(u"SELECT operation, table_name, record_id FROM sync_queue ORDER BY rowid"_s))
        list << row.value("operation").toString() + u' ' + row.value("table_name").toString() + u' '
                + row.value("record_id").toString();
    return list;
}

// Every row of every table that an action can reach, the sync queue and outbox among them, as
// text: two equal snapshots hold the same records.
inline QStringList snapshot()
{
    static const QStringList tables { u"properties"_s, u"buildings"_s, u"units"_s,
        u"unit_services"_s, u"custom_services"_s, u"tenants"_s, u"users"_s, u"tenancy_agreements"_s,
        u"bills"_s, u"payments"_s, u"audit_records"_s, u"sync_queue"_s, u"sync_outbox"_s };
    QStringList lines;
    for (const QString &table : tables) {
        for (const QVariantMap &row : rows(u"SELECT * FROM "_s + table + u" ORDER BY rowid"_s)) {
            QStringList cells;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                cells << it.key() + u'=' + (it->isNull() ? u"NULL"_s : it->toString());
            lines << table + u": "_s + cells.join(u", "_s);
        }
    }
    return lines;
}

// While it lives the database refuses one kind of write, as a full disk or a broken constraint
// would: a trigger aborts each statement of the events given (on the rows that `when` picks,
// written with NEW). The refusal is a DatabaseError with code 1811 and message().
class RefusedWrite
{
public:
    RefusedWrite(const QString &table, const QStringList &events, const QString &when = {})
    {
        for (const QString &event : events) {
            const QString name = u"refuse_"_s + event.toLower() + u'_' + table;
            exec(u"CREATE TRIGGER "_s + name + u" BEFORE "_s + event + u" ON "_s + table
                + (when.isEmpty() ? QString() : u" WHEN "_s + when)
                + u" BEGIN SELECT RAISE(ABORT, '"_s + message() + u"'); END"_s);
            _triggers << name;
        }
    }
    ~RefusedWrite()
    {
        for (const QString &name : std::as_const(_triggers))
            exec(u"DROP TRIGGER IF EXISTS "_s + name);
    }
    RefusedWrite(const RefusedWrite &) = delete;
    RefusedWrite &operator=(const RefusedWrite &) = delete;

    static QString message() { return u"refused for the test"_s; }
    static QString reported() { return u"1811 "_s + message(); }

private:
    QStringList _triggers;
};

// What an action refused by RefusedWrite threw, as "<code> <message>": the refusal reaches the
// caller unchanged when this is RefusedWrite::reported().
template<typename T> QString errorOf(QCoro::Task<T> task)
{
    try {
        runSync(std::move(task));
    } catch (const DatabaseError &error) {
        return QString::number(error.extendedCode()) + u' ' + error.message();
    } catch (const std::exception &error) {
        return u"other error: "_s + QString::fromUtf8(error.what());
    }
    return u"no error"_s;
}

// A fault position: which write of an action the database refuses.
struct WriteFault
{
    QString table;
    QStringList events;
    QString when;

    std::unique_ptr<RefusedWrite> install() const
    {
        return std::make_unique<RefusedWrite>(table, events, when);
    }

    static WriteFault insertInto(const QString &table) { return { table, { u"INSERT"_s }, {} }; }
    static WriteFault updateOf(const QString &table) { return { table, { u"UPDATE"_s }, {} }; }
    // The queue entry of a change to a record of `table` (a new entry or a coalesced one).
    static WriteFault queueOf(const QString &table)
    {
        return { u"sync_queue"_s, { u"INSERT"_s, u"UPDATE"_s },
            u"NEW.table_name = '"_s + table + u'\'' };
    }
};

inline QDateTime stamp()
{
    return QDateTime(QDate(2026, 1, 10), QTime(9, 30));
}

inline Property makeProperty(const QString &id, const QString &name = u"Lake View"_s)
{
    Property p;
    p.id = id;
    p.ownerId = u"API_1"_s;
    p.name = name;
    p.type = PropertyType::apartment;
    p.address = u"1 Main Rd"_s;
    p.city = u"Pune"_s;
    p.state = u"MH"_s;
    p.pinCode = u"411001"_s;
    p.createdAt = p.updatedAt = stamp();
    return p;
}

inline Building makeBuilding(const QString &id, const QString &propertyId)
{
    Building b;
    b.id = id;
    b.propertyId = propertyId;
    b.name = u"Block "_s + id;
    b.createdAt = b.updatedAt = stamp();
    return b;
}

inline UnitService makeUnitService(const QString &id, const QString &unitId, int minute = 0)
{
    UnitService s;
    s.id = id;
    s.unitId = unitId;
    s.serviceId = u"SVC_GYM"_s;
    s.serviceName = u"Gym"_s;
    s.cost = 500.0;
    s.createdAt = s.updatedAt = stamp().addSecs(60 * minute);
    return s;
}

inline Unit makeUnit(const QString &id, const QString &propertyId, const QString &number = u"101"_s)
{
    Unit u;
    u.id = id;
    u.propertyId = propertyId;
    u.unitNumber = number;
    u.monthlyRent = 20000.0;
    u.createdAt = u.updatedAt = stamp();
    return u;
}

inline Tenant makeTenant(const QString &id, const QString &name = u"Asha"_s)
{
    Tenant t;
    t.id = id;
    t.fullName = name;
    t.phone = u"9876543210"_s;
    t.email = u"asha@example.com"_s;
    t.createdAt = t.updatedAt = stamp();
    return t;
}

inline TenancyAgreement makeAgreement(const QString &id, const QString &tenantId,
    const QString &propertyId, const QString &unitId, const QDate &start = QDate(2026, 1, 1))
{
    TenancyAgreement a;
    a.id = id;
    a.tenantId = tenantId;
    a.propertyId = propertyId;
    a.unitId = unitId;
    a.startDate = QDateTime(start, QTime(0, 0));
    a.endDate = QDateTime(start.addYears(1), QTime(0, 0));
    a.monthlyRent = 20000.0;
    a.createdAt = a.updatedAt = stamp();
    return a;
}

inline Bill makeBill(const QString &id, const TenancyAgreement &a, const QString &period,
    BillingType type = BillingType::rent)
{
    Bill b;
    b.id = id;
    b.agreementId = a.id;
    b.tenantId = a.tenantId;
    b.propertyId = a.propertyId;
    b.unitId = a.unitId;
    b.billingType = type;
    b.billingPeriod = period;
    b.dueDate = QDateTime(QDate::fromString(period + u"-05"_s, Qt::ISODate), QTime(0, 0));
    b.baseAmount = b.totalAmount = b.remainingAmount = 20000.0;
    b.createdAt = b.updatedAt = stamp();
    return b;
}

inline Payment makePayment(const QString &id, const Bill &b, const QDate &day)
{
    Payment p;
    p.id = id;
    p.billId = b.id;
    p.agreementId = b.agreementId;
    p.tenantId = b.tenantId;
    p.amount = 5000.0;
    p.paymentDate = QDateTime(day, QTime(12, 0));
    p.createdAt = p.updatedAt = stamp();
    return p;
}

} // namespace RepositoryFixture

Q_DECLARE_METATYPE(RepositoryFixture::WriteFault)
