#include "data/repositories/repository_fixture.h"
#include "support/log_capture.h"
#include "support/core_test_main.h"

#include "data/repositories/sql_rows.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_bill_repository.h"
#include "data/repositories/sqlite_building_repository.h"
#include "data/repositories/sqlite_payment_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_service_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_repository.h"

#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

namespace {

// What one table's list read gave: the identifiers of the records and the rows left out.
struct ListRead
{
    QStringList ids;
    QList<UnreadableRow> unreadable;
};

template<typename Record> ListRead idsOf(const RecordList<Record> &list)
{
    ListRead read;
    for (const Record &record : list)
        read.ids << record.id;
    read.unreadable = list.unreadable;
    return read;
}

// A copy of a stored row under another id with some columns changed, written straight into the
// table: nothing reads it on the way in, as with a damaged file or an older merge.
void storeDamaged(
    const QString &table, const QString &fromId, const QString &id, const QVariantMap &changes)
{
    QVariantMap row = rows(u"SELECT * FROM "_s + table + u" WHERE id = ?"_s, { fromId }).first();
    row.insert(u"id"_s, id);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        row.insert(it.key(), it.value());
    const QStringList columns = row.keys();
    exec(SqlRows::insert(table, columns), SqlRows::values(row, columns));
}

} // namespace

// A row that does not read never hides the others: list reads leave it out and say so, a read
// of that one record fails naming it.
class TestUnreadableRows : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    SqliteSyncQueueRepository _queue;
    SqlitePropertyRepository _properties { _queue };
    SqliteBuildingRepository _buildings { _queue };
    SqliteUnitRepository _units { _queue };
    SqliteServiceRepository _services { _queue };
    SqliteTenantRepository _tenants { _queue };
    SqliteAgreementRepository _agreements { _queue };
    SqliteBillRepository _bills { _queue };
    SqlitePaymentRepository _payments { _queue };

    // Table -> its list read, and the read of one record by id where the table has one.
    QHash<QString, std::function<ListRead()>> _lists;
    QHash<QString, std::function<void(const QString &)>> _singles;

    // A property with a building and a unit holding a service, a tenant with three agreements,
    // three bills of the first with a payment, a catalogue service, a rental term.
    void seed()
    {
        runSync(_properties.saveProperty(makeProperty(u"P1"_s)));
        runSync(_buildings.saveBuilding(makeBuilding(u"BLDG1"_s, u"P1"_s)));
        Unit unit = makeUnit(u"U1"_s, u"P1"_s);
        unit.services = { makeUnitService(u"USVC1"_s, u"U1"_s) };
        runSync(_units.saveUnit(unit));
        runSync(_tenants.saveTenant(makeTenant(u"T1"_s)));
        const TenancyAgreement a1 = makeAgreement(u"A1"_s, u"T1"_s, u"P1"_s, u"U1"_s);
        runSync(_agreements.saveAgreement(a1));
        runSync(_agreements.saveAgreement(
            makeAgreement(u"A2"_s, u"T1"_s, u"P1"_s, u"U1"_s, QDate(2025, 1, 1))));
        runSync(_agreements.saveAgreement(
            makeAgreement(u"A3"_s, u"T1"_s, u"P1"_s, u"U1"_s, QDate(2024, 1, 1))));
        for (const QString &period : { u"2026-01"_s, u"2026-02"_s, u"2026-03"_s })
            runSync(_bills.saveBill(makeBill(u"B"_s + period, a1, period)));
        runSync(_payments.savePayment(
            makePayment(u"PAY1"_s, makeBill(u"B2026-01"_s, a1, u"2026-01"_s), QDate(2026, 2, 1))));
        CustomService gym;
        gym.id = u"SVC1"_s;
        gym.name = u"Gym"_s;
        gym.cost = 500;
        gym.createdAt = gym.updatedAt = stamp();
        runSync(_services.saveService(gym));
        exec(u"INSERT INTO rental_terms (id, agreement_id, title, description) "
             "VALUES ('RT1', 'A1', 'Pets', 'No pets.')"_s);
    }

private slots:
    void initTestCase()
    {
        _lists = {
            { u"properties"_s, [this] { return idsOf(runSync(_properties.getAllProperties())); } },
            { u"buildings"_s,
                [this] { return idsOf(runSync(_buildings.getBuildingsForProperty(u"P1"_s))); } },
            { u"units"_s, [this] { return idsOf(runSync(_units.getAllUnits())); } },
            { u"unit_services"_s,
                [this] { return idsOf(runSync(_units.getServicesForUnit(u"U1"_s))); } },
            { u"custom_services"_s, [this] { return idsOf(runSync(_services.getAllServices())); } },
            { u"tenants"_s, [this] { return idsOf(runSync(_tenants.getAllTenants())); } },
            { u"tenancy_agreements"_s,
                [this] { return idsOf(runSync(_agreements.getAllAgreements(std::nullopt))); } },
            { u"rental_terms"_s,
                [this] { return idsOf(runSync(_agreements.getTermsForAgreement(u"A1"_s))); } },
            { u"bills"_s, [this] { return idsOf(runSync(_bills.getAllBills(std::nullopt))); } },
            { u"payments"_s,
                [this] { return idsOf(runSync(_payments.getAllPayments(std::nullopt))); } },
        };
        _singles = {
            { u"properties"_s,
                [this](const QString &id) { runSync(_properties.getPropertyById(id)); } },
            { u"buildings"_s,
                [this](const QString &id) { runSync(_buildings.getBuildingById(id)); } },
            { u"units"_s, [this](const QString &id) { runSync(_units.getUnitById(id)); } },
            { u"custom_services"_s,
                [this](const QString &id) { runSync(_services.getServiceById(id)); } },
            { u"tenants"_s, [this](const QString &id) { runSync(_tenants.getTenantById(id)); } },
            { u"tenancy_agreements"_s,
                [this](const QString &id) { runSync(_agreements.getAgreementById(id)); } },
            { u"bills"_s, [this](const QString &id) { runSync(_bills.getBillById(id)); } },
            { u"payments"_s, [this](const QString &id) { runSync(_payments.getPaymentById(id)); } },
        };
    }

    void init()
    {
        openFreshDatabase();
        seed();
    }

    void cleanup()
    {
        QCOMPARE(
            rows(u"PRAGMA integrity_check"_s).first().value("integrity_check").toString(), u"ok"_s);
        QVERIFY(rows(u"PRAGMA foreign_key_check"_s).isEmpty());
    }

    void aRowThatDoesNotReadIsLeftOutAndNamed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("copyOf");
        QTest::addColumn<QVariantMap>("damage");
        QTest::addColumn<QString>("reason");

        QTest::newRow("agreement with an empty start date")
            << u"tenancy_agreements"_s << u"A1"_s << QVariantMap { { u"start_date"_s, u""_s } }
            << u"start_date"_s;
        QTest::newRow("agreement starting on \"not a date\"")
            << u"tenancy_agreements"_s << u"A1"_s
            << QVariantMap { { u"start_date"_s, u"not a date"_s } } << u"start_date"_s;
        QTest::newRow("agreement ending \"never\"")
            << u"tenancy_agreements"_s << u"A2"_s << QVariantMap { { u"end_date"_s, u"never"_s } }
            << u"end_date"_s;
        QTest::newRow("agreement rent a word")
            << u"tenancy_agreements"_s << u"A3"_s
            << QVariantMap { { u"monthly_rent"_s, u"lots"_s } } << u"monthly_rent"_s;
        QTest::newRow("bill due on \"x\"")
            << u"bills"_s << u"B2026-01"_s
            << QVariantMap { { u"due_date"_s, u"x"_s }, { u"billing_period"_s, u"2026-09"_s } }
            << u"due_date"_s;
        QTest::newRow("bill total a word") << u"bills"_s << u"B2026-02"_s
                                           << QVariantMap { { u"total_amount"_s, u"lots"_s },
                                                  { u"billing_period"_s, u"2026-10"_s } }
                                           << u"total_amount"_s;
        QTest::newRow("payment made \"yesterday\"")
            << u"payments"_s << u"PAY1"_s << QVariantMap { { u"payment_date"_s, u"yesterday"_s } }
            << u"payment_date"_s;
        QTest::newRow("property created \"not a date\"")
            << u"properties"_s << u"P1"_s << QVariantMap { { u"created_at"_s, u"not a date"_s } }
            << u"created_at"_s;
        QTest::newRow("building floors a word")
            << u"buildings"_s << u"BLDG1"_s << QVariantMap { { u"floors"_s, u"many"_s } }
            << u"floors"_s;
        QTest::newRow("unit rent a word")
            << u"units"_s << u"U1"_s
            << QVariantMap { { u"monthly_rent"_s, u"lots"_s }, { u"unit_number"_s, u"102"_s } }
            << u"monthly_rent"_s;
        QTest::newRow("unit service cost a word")
            << u"unit_services"_s << u"USVC1"_s << QVariantMap { { u"cost"_s, u"free"_s } }
            << u"cost"_s;
        QTest::newRow("tenant born \"soon\"")
            << u"tenants"_s << u"T1"_s << QVariantMap { { u"date_of_birth"_s, u"soon"_s } }
            << u"date_of_birth"_s;
        QTest::newRow("catalogue service cost a word")
            << u"custom_services"_s << u"SVC1"_s << QVariantMap { { u"cost"_s, u"lots"_s } }
            << u"cost"_s;
        QTest::newRow("rental term active \"yes\"")
            << u"rental_terms"_s << u"RT1"_s << QVariantMap { { u"is_active"_s, u"yes"_s } }
            << u"is_active"_s;
    }

    void aRowThatDoesNotReadIsLeftOutAndNamed()
    {
        QFETCH(QString, table);
        QFETCH(QString, copyOf);
        QFETCH(QVariantMap, damage);
        QFETCH(QString, reason);
        const ListRead before = _lists.value(table)();
        QVERIFY(before.unreadable.isEmpty());
        QVERIFY(!before.ids.isEmpty());

        storeDamaged(table, copyOf, u"BAD_1"_s, damage);
        TestSupport::LogCapture log;
        const ListRead after = _lists.value(table)();
        QCOMPARE(after.ids, before.ids);
        QCOMPARE(after.unreadable.size(), 1);
        const UnreadableRow &bad = after.unreadable.first();
        QCOMPARE(bad.table, table);
        QCOMPARE(bad.id, u"BAD_1"_s);
        QVERIFY2(bad.reason.contains(reason), qPrintable(bad.reason));
        QCOMPARE(bad.row.value(u"id"_s).toString(), u"BAD_1"_s);
        // Logged with its table and id the first time; a reload says nothing more.
        QCOMPARE(log.linesStartingWith(u"[SqlRows]"_s).size(), 1);
        QVERIFY(log.linesStartingWith(u"[SqlRows]"_s).first().contains(table));
        QCOMPARE(_lists.value(table)().ids, before.ids);
        QCOMPARE(log.linesStartingWith(u"[SqlRows]"_s).size(), 1);

        if (const auto single = _singles.value(table)) {
            single(copyOf); // the good one still reads
            try {
                single(u"BAD_1"_s);
                QFAIL("the damaged record should not read");
            } catch (const UnreadableRecordFailure &failure) {
                QCOMPARE(failure.table(), table);
                QCOMPARE(failure.id(), u"BAD_1"_s);
                QVERIFY2(failure.message().contains(table) && failure.message().contains(u"BAD_1"_s)
                        && failure.message().contains(reason),
                    qPrintable(failure.message()));
            }
        }
    }

    // The lists that read many tables at once keep the good rows of each.
    void aUnitKeepsItsReadableServicesAndAListItsOtherRows()
    {
        UnitService second = makeUnitService(u"USVC2"_s, u"U1"_s, 1);
        runSync(_units.saveUnitServices(
            u"U1"_s, { runSync(_units.getServicesForUnit(u"U1"_s)).first(), second }));
        storeDamaged(
            u"unit_services"_s, u"USVC2"_s, u"USVC_BAD"_s, { { u"created_at"_s, u"someday"_s } });
        storeDamaged(u"units"_s, u"U1"_s, u"U_BAD"_s,
            { { u"updated_at"_s, u"never"_s }, { u"unit_number"_s, u"999"_s } });

        const RecordList<Unit> units = runSync(_units.getAllUnits());
        QCOMPARE(units.size(), 1);
        QCOMPARE(units.first().services.size(), 2);
        QCOMPARE(units.unreadable.size(), 2);
        QStringList names;
        for (const UnreadableRow &row : units.unreadable)
            names << row.table + u'/' + row.id;
        names.sort();
        QCOMPARE(names, QStringList({ u"unit_services/USVC_BAD"_s, u"units/U_BAD"_s }));
    }

    // A save of the unit replaces the services it showed; a stored one it could not show stays,
    // and nothing is queued for it.
    void savingAUnitKeepsAServiceThatDoesNotRead()
    {
        storeDamaged(u"unit_services"_s, u"USVC1"_s, u"USVC_BAD"_s, { { u"cost"_s, u"free"_s } });
        exec(u"DELETE FROM sync_queue"_s);
        Unit unit = *runSync(_units.getUnitById(u"U1"_s));
        QCOMPARE(unit.services.size(), 1);
        unit.services = { makeUnitService(u"USVC3"_s, u"U1"_s, 2) };
        runSync(_units.saveUnit(unit));

        QStringList left;
        for (const QVariantMap &row : rows(u"SELECT id FROM unit_services ORDER BY id"_s))
            left << row.value(u"id"_s).toString();
        QCOMPARE(left, QStringList({ u"USVC3"_s, u"USVC_BAD"_s }));
        QCOMPARE(queue(),
            QStringList({ u"DELETE unit_services USVC1"_s, u"CREATE unit_services USVC3"_s,
                u"UPDATE units U1"_s }));
    }
};

TOLVEX_CORE_TEST_MAIN(TestUnreadableRows)
#include "tst_unreadable_rows.moc"
