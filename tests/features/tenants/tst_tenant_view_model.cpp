/*
 * Runs the tenant view model against SQLite repositories on a database opened afresh for each test
 * row. Tenants are either seeded through the repository before the model is built, or added
 * through the model itself. The checks then look in two places: the lists the model holds, and the
 * stored rows and sync queue beneath it. The main rule under test is that a tenant and its renter
 * account are written together, in one unit of work, while the queue gets an entry for the tenant
 * alone. Later cases make a write or a read fail and check that nothing half-done stays behind.
 */
#include "data/repositories/repository_fixture.h"
#include "support/test_main.h"

#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_of_work.h"
#include "data/repositories/sqlite_user_repository.h"
#include "features/tenants/tenant_view_model.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

// The tenant view model on a real database file, with the fake clock.
class TestTenantViewModel : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    // Members are initialised in the order they are declared, so the queue has to stand before the
    // tenant repository that is built from it.
    SqliteSyncQueueRepository _queue;
    SqliteTenantRepository _tenants { _queue };
    SqliteUserRepository _users;
    SqliteUnitOfWork _work;

    // The constructor starts the first load, and qWaitFor keeps the event loop running until it
    // ends, for at most five seconds. The QVERIFY macros return without a value and so cannot be
    // used in a function that returns one, which leaves qFatal to stop the run. Rows a test wants
    // in that first load must be saved before this call.
    std::unique_ptr<TenantViewModel> makeModel()
    {
        auto model = std::make_unique<TenantViewModel>(_tenants, _users, _work);
        if (!QTest::qWaitFor([&] { return !model->isLoading(); }, 5000))
            qFatal("the first load did not end");
        return model;
    }

    // Seeds through the repository and not through the model, so no user account is made for these
    // tenants.
    void saveTenant(const QString &id, const QString &name, const QString &phone,
        const QString &email, TenantStatus status = TenantStatus::active)
    {
        Tenant t = makeTenant(id, name);
        t.phone = phone;
        t.email = email;
        t.status = status;
        runSync(_tenants.saveTenant(t));
    }

private slots:
    void init() { openFreshDatabase(); }

    void searchAndStatusFilter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("status"); // -1: none
        QTest::addColumn<QStringList>("names");
        // "55" occurs in 9855522222 but in neither 9800011111 nor 9811133333, so Ravi alone is
        // found by a fragment from inside the number.
        QTest::newRow("two digits of a phone") << "55" << -1 << QStringList { "Ravi Kumar" };
        QTest::newRow("capitals find any case") << "ASHA" << -1 << QStringList { "asha rao" };
        QTest::newRow("e-mail part") << "@corp" << -1 << QStringList { "Meera Iyer" };
        QTest::newRow("former only")
            << QString() << int(TenantStatus::former) << QStringList { "Meera Iyer" };
        // Ravi is active and Meera is the only former tenant, so both conditions together match
        // nobody. Joining them with "or" would return both.
        QTest::newRow("filter AND search") << "ravi" << int(TenantStatus::former) << QStringList {};
        // Each seeded full name contains a space, so the search finds all three.
        QTest::newRow("one space is searched as typed")
            << " " << -1 << QStringList { "Meera Iyer", "Ravi Kumar", "asha rao" };
        // The expected order is case-sensitive: "M" and "R" sort before the lower-case "a" of
        // "asha rao".
        QTest::newRow("no filter: everyone by name")
            << QString() << -1 << QStringList { "Meera Iyer", "Ravi Kumar", "asha rao" };
    }
    void searchAndStatusFilter()
    {
        QFETCH(QString, search);
        QFETCH(int, status);
        QFETCH(QStringList, names);
        saveTenant(u"TNT_1"_s, u"asha rao"_s, u"9800011111"_s, u"asha@example.com"_s);
        saveTenant(u"TNT_2"_s, u"Ravi Kumar"_s, u"9855522222"_s, u"ravi@example.com"_s);
        saveTenant(
            u"TNT_3"_s, u"Meera Iyer"_s, u"9811133333"_s, u"meera@corp.in"_s, TenantStatus::former);
        auto model = makeModel();
        model->setSearchQuery(search);
        // A data column holds a plain int, so -1 stands for no filter and is turned into an empty
        // optional here. Other values are cast back to the enum.
        model->setStatusFilter(status < 0 ? std::nullopt : std::optional(TenantStatus(status)));
        QStringList found;
        for (const Tenant &t : model->filteredTenants())
            found << t.fullName;
        QCOMPARE(found, names);
    }

    void addingATenantMakesTheRenterAccountAndQueuesOnlyTheTenant()
    {
        auto model = makeModel();
        const Tenant tenant = runSync(model->addTenant({ .fullName = u"Asha Rao"_s,
            .phone = u"9876543210"_s,
            .email = QString(),
            .dateOfBirth = QDateTime(QDate(1990, 4, 12), QTime(0, 0)),
            .idType = IdType::pan,
            .idNumber = u"ABCDE1234F"_s }));
        QVERIFY(tenant.id.startsWith(u"TNT_"_s));
        QVERIFY(tenant.userId && tenant.userId->startsWith(u"USR_"_s));
        // The fake clock moves only when a test moves it, so times can be compared for equality
        // without a tolerance.
        QCOMPARE(tenant.createdAt, _platform.clock.now());
        // No reload is asked for here: once addTenant has finished, the model's own list must
        // already hold the new tenant.
        QCOMPARE(model->tenants().size(), 1);
        QCOMPARE(model->tenants().first().id, tenant.id);

        // The account is looked up by the id the tenant carries, which proves that the link leads
        // to a stored user.
        const std::optional<User> account = runSync(_users.getUserById(*tenant.userId));
        QVERIFY(account);
        QCOMPARE(account->name, u"Asha Rao"_s);
        QCOMPARE(account->email, QString());
        QCOMPARE(account->role, UserRole::renter);
        QCOMPARE(account->roles, QList<UserRole> { UserRole::renter });
        QCOMPARE(account->status, u"active"_s);
        QCOMPARE(account->currency, u"INR"_s);
        QCOMPARE(account->defaultRentDueDay, 5);
        QCOMPARE(account->defaultGracePeriodDays, 5);
        // QCOMPARE allows a small difference between doubles, whereas this comparison is exact.
        QVERIFY(account->defaultLateFee == 500.0);
        QCOMPARE(account->createdAt, _platform.clock.now());
        // The whole queue is compared, so an entry for the new user account would fail the test.
        QCOMPARE(queue(), QStringList { u"CREATE tenants "_s + tenant.id });
    }

    void editingATenantKeepsTheAccountInStep_data()
    {
        QTest::addColumn<bool>("accountExists");
        QTest::newRow("with its account") << true;
        QTest::newRow("account deleted: the tenant alone") << false;
    }
    void editingATenantKeepsTheAccountInStep()
    {
        QFETCH(bool, accountExists);
        auto model = makeModel();
        const Tenant tenant
            = runSync(model->addTenant({ .fullName = u"Asha Rao"_s, .phone = u"9876543210"_s }));
        // Plain SQL removes the account behind the model's back, while the tenant keeps the userId
        // that pointed to it.
        if (!accountExists)
            exec(u"DELETE FROM users"_s);
        // An hour passes between adding and editing, so an updatedAt left over from the add cannot
        // pass for the time of the edit.
        _platform.clock.advanceSeconds(3600);
        runSync(model->updateTenant(tenant.copyWith({ .phone = u"9000000001"_s })));

        QCOMPARE(model->tenants().first().phone, u"9000000001"_s);
        QCOMPARE(model->tenants().first().updatedAt, _platform.clock.now());
        const std::optional<User> account = runSync(_users.getUserById(*tenant.userId));
        // With the account gone, the edit must still succeed, and it must not create the account
        // again.
        QCOMPARE(account.has_value(), accountExists);
        if (accountExists) {
            QCOMPARE(account->phone, u"9000000001"_s);
            QCOMPARE(account->role, UserRole::renter);
            QCOMPARE(account->updatedAt, _platform.clock.now());
        }
    }

    // Adding a tenant (account, then tenant) and editing one (tenant, then its account) are each
    // one unit: whichever write the database refuses, the users, the tenants, the queue and the
    // outbox are as they were, and the refusal reaches the caller unchanged.
    void eachChangeIsWholeOrAbsent_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<WriteFault>("fault");
        QTest::newRow("add: the account") << "add" << WriteFault::insertInto(u"users"_s);
        QTest::newRow("add: the tenant") << "add" << WriteFault::insertInto(u"tenants"_s);
        QTest::newRow("add: the tenant's entry") << "add" << WriteFault::queueOf(u"tenants"_s);
        QTest::newRow("edit: the tenant") << "edit" << WriteFault::updateOf(u"tenants"_s);
        QTest::newRow("edit: the tenant's entry") << "edit" << WriteFault::queueOf(u"tenants"_s);
        // The account is written last in an edit, so refusing it shows that the tenant's earlier
        // write is undone too.
        QTest::newRow("edit: the account") << "edit" << WriteFault::updateOf(u"users"_s);
    }

    void eachChangeIsWholeOrAbsent()
    {
        QFETCH(QString, action);
        QFETCH(WriteFault, fault);
        auto model = makeModel();
        const TenantViewModel::NewTenant asha { .fullName = u"Asha Rao"_s,
            .phone = u"9876543210"_s };
        std::optional<Tenant> existing;
        if (action == u"edit"_s)
            existing = runSync(model->addTenant(asha));
        // Taken after the optional add, so for an edit the baseline already includes the stored
        // tenant, its account and its queue entry.
        const QStringList before = snapshot();
        {
            // The braces end the life of the installed fault before the second snapshot is taken.
            const auto refused = fault.install();
            QString error;
            if (action == u"add"_s) {
                error = errorOf(model->addTenant(asha));
            } else {
                const Tenant edited = existing->copyWith({ .phone = u"9000000001"_s });
                error = errorOf(model->updateTenant(edited));
            }
            QCOMPARE(error, RefusedWrite::reported());
        }
        QCOMPARE(snapshot(), before);
    }

    void aFailedLoadKeepsThePreviousList()
    {
        saveTenant(u"TNT_1"_s, u"Asha"_s, u"1"_s, u"a@x.in"_s);
        auto model = makeModel();
        // With the table renamed, the load's query fails. runSync must still return normally,
        // because the model keeps the failure in lastError and does not throw it. The name is put
        // back before the checks.
        exec(u"ALTER TABLE tenants RENAME TO tenants_away"_s);
        runSync(model->loadTenants());
        exec(u"ALTER TABLE tenants_away RENAME TO tenants"_s);
        QCOMPARE(model->tenants().size(), 1);
        QVERIFY(!model->isLoading());
        QVERIFY(model->lastError());
    }
};

TOLVEX_TEST_MAIN(TestTenantViewModel)
#include "tst_tenant_view_model.moc"
