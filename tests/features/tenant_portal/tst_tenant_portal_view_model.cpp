/*
 * Tests which records the portal's view model holds after loads, failures, user switches and
 * sign-outs. Most tests sign a renter in, run loadTenantData() to its end and compare the
 * published fields; others hold or fail a single repository read to stop the load at a chosen
 * point. The session and the load are separate inputs, so a test can let them disagree, and what
 * is published must follow the signed-in user. One test swaps the in-memory repositories for the
 * SQLite ones to put the real queries through the same separation.
 */
#include "data/repositories/repository_fixture.h"
#include "features/tenant_portal/portal_fixture.h"
#include "support/fake_platform.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include "core/errors/failure.h"
#include "core/services/user_database_events.h"
#include "data/repositories/sqlite_agreement_repository.h"
#include "data/repositories/sqlite_bill_repository.h"
#include "data/repositories/sqlite_payment_repository.h"
#include "data/repositories/sqlite_property_repository.h"
#include "data/repositories/sqlite_tenant_repository.h"
#include "data/repositories/sqlite_unit_repository.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace PortalFixture;

namespace {

// Keeps the order of the list, so comparing ids checks the sorting as well as the selection.
QStringList idsOf(const QList<Bill> &bills)
{
    QStringList ids;
    for (const Bill &b : bills)
        ids << b.id;
    return ids;
}

QStringList idsOf(const QList<Payment> &payments)
{
    QStringList ids;
    for (const Payment &p : payments)
        ids << p.id;
    return ids;
}

// Nothing of any renter is held.
bool holdsNothing(const TenantPortalViewModel &vm)
{
    // Covers the records only. The loading flag and the last error are not part of it, so tests
    // check those on their own.
    return !vm.tenant() && !vm.agreement() && !vm.property() && !vm.unit()
        && vm.rentalTerms().isEmpty() && vm.bills().isEmpty() && vm.payments().isEmpty();
}

// Whether anything Mira's load reads is held.
bool holdsAnyOfMira(const TenantPortalViewModel &vm)
{
    // Relies on the naming of the test data: BILL_A_RENT_03 and PAY_A1 contain "_A",
    // BILL_B_RENT_03 and PAY_B1 do not. New records for Ravi must avoid that sequence.
    const auto mine = [](const QString &id) { return id.contains(u"_A"_s); };
    // Any rental term counts as Mira's, so this helper fits only tests in which Ravi's load brings
    // no terms. The property is not looked at.
    if ((vm.tenant() && vm.tenant()->id == u"TNT_A"_s)
        || (vm.agreement() && vm.agreement()->id == u"AGR_A"_s)
        || (vm.unit() && vm.unit()->id == u"UNIT_A"_s) || !vm.rentalTerms().isEmpty())
        return true;
    for (const Bill &b : vm.bills())
        if (mine(b.id))
            return true;
    for (const Payment &p : vm.payments())
        if (mine(p.id))
            return true;
    return false;
}

} // namespace

// The renter's own records, never another renter's, over in-memory repositories holding two
// renters' records.
class TestTenantPortalViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<Portal> _portal;

    Portal &portal() { return *_portal; }
    TenantPortalViewModel &vm() { return _portal->vm(); }
    // An empty optional signs the current user out.
    void signIn(std::optional<ShellSession::User> user) { _portal->session.setUser(user); }
    // Runs the load to its end but signs nobody in. Callers do that first, or leave the two
    // different on purpose.
    void loadFor(const ShellSession::User &user) { runSync(vm().loadTenantData(user.id)); }

private slots:
    void init()
    {
        _platform = std::make_unique<TestSupport::FakePlatform>();
        // Fixes the date before the view model exists, so results do not depend on the day the
        // tests run.
        _platform->clock.set(QDateTime(today(), QTime(9, 0)));
        _portal = std::make_unique<Portal>();
    }
    void cleanup()
    {
        // The portal goes first, while the fake platform it runs on still exists.
        _portal.reset();
        _platform.reset();
    }

    void loadsOnlyTheSignedInRentersRecords()
    {
        QVERIFY(holdsNothing(vm()));
        QCOMPARE(portal().repos.tenants.callCount(u"getTenantByUserId"_s), 0); // nothing at start
        signIn(mira());
        loadFor(mira());
        QCOMPARE(vm().tenant()->id, u"TNT_A"_s);
        QCOMPARE(vm().agreement()->id, u"AGR_A"_s);
        QCOMPARE(vm().property()->id, u"PROP_1"_s);
        QCOMPARE(vm().unit()->unitNumber, u"A-101"_s);
        QCOMPARE(vm().rentalTerms().size(), 1);
        // The April rent has the latest due date and comes first, the February rent last. Ravi's
        // bill sits in the same repository and must not appear.
        QCOMPARE(idsOf(vm().bills()),
            (QStringList { u"BILL_A_RENT_04"_s, u"BILL_A_RENT_03"_s, u"BILL_A_POWER_02"_s,
                u"BILL_A_RENT_02"_s }));
        QCOMPARE(idsOf(vm().payments()), (QStringList { u"PAY_A2"_s, u"PAY_A1"_s }));
        QVERIFY(!vm().isLoading());
        QVERIFY(!vm().lastError());
    }

    // Mira's records are loaded, then Ravi signs in and his property read fails: nothing of
    // Mira's is visible at any moment after the switch.
    void anotherRentersFailedLoadShowsNothingOfTheFirst()
    {
        signIn(mira());
        loadFor(mira());
        QVERIFY(holdsAnyOfMira(vm()));

        // The spy and the watcher below are attached after Mira's load, so they see only the
        // changes that the switch and Ravi's load cause.
        QSignalSpy changes(&vm(), &TenantPortalViewModel::changed);
        bool sawMira = false;
        // Looks at the state inside each change signal, which is when a view would read it; a
        // check after the load alone would miss a brief appearance.
        connect(&vm(), &TenantPortalViewModel::changed, this,
            [this, &sawMira] { sawMira = sawMira || holdsAnyOfMira(vm()); });
        signIn(ravi());
        // Nothing has been awaited since the sign-in, so the session change itself must clear the
        // records, before any new load.
        QVERIFY(holdsNothing(vm()));
        QVERIFY(changes.count() > 0);

        // Only the property read fails; Ravi's other records are readable. The empty result below
        // therefore shows that a load publishes everything or nothing.
        portal().repos.properties.failOn(u"getPropertyById"_s);
        loadFor(ravi());
        QVERIFY(!sawMira);
        QVERIFY(holdsNothing(vm()));
        QVERIFY(vm().lastError().has_value());
        QVERIFY(!vm().isLoading());
    }

    // A failed read never leaves an earlier load's fields behind, even the same renter's.
    void failedReadPublishesEmptyFields_data()
    {
        QTest::addColumn<QString>("repository");
        QTest::addColumn<QString>("operation");
        // Each row names a repository and the one read in it that fails. The agreement repository
        // has two rows because it also serves the rental terms.
        QTest::newRow("tenant") << u"tenants"_s << u"getTenantByUserId"_s;
        QTest::newRow("agreement") << u"agreements"_s << u"getActiveAgreementForTenant"_s;
        QTest::newRow("unit") << u"units"_s << u"getUnitById"_s;
        QTest::newRow("terms") << u"agreements"_s << u"getTermsForAgreement"_s;
        QTest::newRow("payments") << u"payments"_s << u"getAllPayments"_s;
    }
    void failedReadPublishesEmptyFields()
    {
        QFETCH(QString, repository);
        QFETCH(QString, operation);
        signIn(mira());
        loadFor(mira());
        QVERIFY(vm().tenant());
        // The common base type lets one failOn() and clearFailures() serve all rows. A repository
        // name not listed below falls through to payments.
        TestSupport::MemoryRepository *failing = nullptr;
        if (repository == u"tenants"_s)
            failing = &portal().repos.tenants;
        else if (repository == u"agreements"_s)
            failing = &portal().repos.agreements;
        else if (repository == u"units"_s)
            failing = &portal().repos.units;
        else
            failing = &portal().repos.payments;
        failing->failOn(operation);
        loadFor(mira());
        // The renter has not changed and the earlier load was complete, yet even the fields whose
        // reads succeeded must be empty now.
        QVERIFY(holdsNothing(vm()));
        QVERIFY(vm().lastError().has_value());

        // An injected failure lasts until it is cleared. The next load then has to bring the
        // records back and drop the old error.
        failing->clearFailures();
        loadFor(mira());
        QCOMPARE(vm().tenant()->id, u"TNT_A"_s);
        QVERIFY(!vm().lastError());
    }

    // Mira's load is still reading when something takes over; when it ends it changes nothing.
    void lateLoadOfTheFirstRenterChangesNothing_data()
    {
        QTest::addColumn<bool>("raviSignsIn");
        QTest::newRow("another renter signs in and loads") << true;
        QTest::newRow("sign-out") << false;
    }
    void lateLoadOfTheFirstRenterChangesNothing()
    {
        QFETCH(bool, raviSignsIn);
        // Ravi's lease has ended, so his load reads no rental terms; Mira's waits there.
        portal().repos.agreements.agreements[1].status = AgreementStatus::terminated;
        // Holds Mira's load at the rental terms, when her tenant record and agreement have already
        // been read, so a late finish would have something to publish.
        portal().repos.agreements.hold(u"getTermsForAgreement"_s);
        signIn(mira());
        // The coroutine starts at the call and runs up to the held read, which is why the next
        // line can compare without waiting. The task is kept so that the test can finish it later.
        QCoro::Task<void> slow = vm().loadTenantData(mira().id);
        QCOMPARE(portal().repos.agreements.waiting(), 1);
        QVERIFY(vm().isLoading());

        if (raviSignsIn) {
            signIn(ravi());
            // Ravi's load runs from start to end while Mira's is still suspended.
            loadFor(ravi());
            QCOMPARE(vm().tenant()->id, u"TNT_B"_s);
        } else {
            signIn(std::nullopt);
            QVERIFY(holdsNothing(vm()));
        }
        // Mira's load has not ended yet, but it is no longer the current one, so it must not keep
        // the loading flag up.
        QVERIFY(!vm().isLoading());

        portal().repos.agreements.release();
        // Lets the outdated load run to its end before anything is checked; without this the
        // assertions could pass just because it had not resumed. The task is handed over with a
        // move because it cannot be copied.
        runSync(std::move(slow));
        QVERIFY(!holdsAnyOfMira(vm()));
        QVERIFY(!vm().isLoading());
        if (raviSignsIn) {
            // Ravi's records must survive the late finish as well: it may neither publish Mira's
            // nor clear his.
            QCOMPARE(vm().tenant()->id, u"TNT_B"_s);
            QCOMPARE(idsOf(vm().bills()), QStringList { u"BILL_B_RENT_03"_s });
            QCOMPARE(idsOf(vm().payments()), QStringList { u"PAY_B1"_s });
        } else {
            QVERIFY(holdsNothing(vm()));
        }
    }

    void signOutClearsEverything()
    {
        signIn(mira());
        loadFor(mira());
        QSignalSpy changes(&vm(), &TenantPortalViewModel::changed);
        signIn(std::nullopt);
        QVERIFY(holdsNothing(vm()));
        // Exactly one signal: all fields are emptied together, so no listener sees a half-cleared
        // state.
        QCOMPARE(changes.count(), 1);
        // A reload after the sign-out reads nothing for nobody.
        const int reads = portal().repos.tenants.callCount(u"getTenantByUserId"_s);
        // load() takes no user id, so with nobody signed in it has nobody to read for; the call
        // count must stay where it was.
        runSync(vm().load());
        QCOMPARE(portal().repos.tenants.callCount(u"getTenantByUserId"_s), reads);
        QVERIFY(holdsNothing(vm()));
    }

    // Asked for a user who is not the one signed in, a load publishes nothing of that user.
    void loadForSomeoneElseThanTheSignedInUserPublishesNothing()
    {
        signIn(ravi());
        // The id passed in is Mira's while the session holds Ravi. The test does not say whether
        // her records are read, only that none are published.
        loadFor(mira());
        QVERIFY(holdsNothing(vm()));
    }

    void withoutATenantRecordNothingElseIsRead()
    {
        // A signed-in user whose id matches no tenant record.
        signIn(ShellSession::User { u"API_7"_s, u"Nobody"_s, u"n@example.com"_s, { u"renter"_s } });
        runSync(vm().loadTenantData(u"API_7"_s));
        QVERIFY(holdsNothing(vm()));
        // The log keeps each call as method name and argument, so comparing the whole list proves
        // a single read with the right id.
        QCOMPARE(portal().repos.tenants.calls, QStringList { u"getTenantByUserId API_7"_s });
        QVERIFY(portal().repos.bills.calls.isEmpty());
    }

    void terminatedAgreementStillShowsBillsAndPayments()
    {
        portal().repos.agreements.agreements[0].status = AgreementStatus::terminated;
        signIn(mira());
        loadFor(mira());
        QCOMPARE(vm().tenant()->id, u"TNT_A"_s);
        QVERIFY(!vm().agreement());
        // Property, unit and terms are reached through the active agreement and go with it, while
        // the bills and payments below hang on the tenant.
        QVERIFY(!vm().property() && !vm().unit() && vm().rentalTerms().isEmpty());
        QCOMPARE(vm().bills().size(), 4);
        QCOMPARE(vm().payments().size(), 2);
    }

    void currentDuesAreTheOpenBillsInOrder_data()
    {
        QTest::addColumn<BillStatus>("status");
        QTest::addColumn<bool>("isDue");
        // One row per status. Open means due, partially paid or overdue; upcoming, paid, cancelled
        // and waived bills stay out.
        QTest::newRow("upcoming") << BillStatus::upcoming << false;
        QTest::newRow("due") << BillStatus::due << true;
        QTest::newRow("partially paid") << BillStatus::partiallyPaid << true;
        QTest::newRow("overdue") << BillStatus::overdue << true;
        QTest::newRow("paid") << BillStatus::paid << false;
        QTest::newRow("cancelled") << BillStatus::cancelled << false;
        QTest::newRow("waived") << BillStatus::waived << false;
    }
    void currentDuesAreTheOpenBillsInOrder()
    {
        QFETCH(BillStatus, status);
        QFETCH(bool, isDue);
        portal().repos.bills.bills[2].status = status; // the April rent, latest due date
        signIn(mira());
        loadFor(mira());
        // The April rent is put first because of its due date. With status "due" the list is
        // April, March, electricity; with "paid" it is March, electricity.
        QStringList expected;
        if (isDue)
            expected << u"BILL_A_RENT_04"_s;
        expected << u"BILL_A_RENT_03"_s << u"BILL_A_POWER_02"_s;
        QCOMPARE(idsOf(vm().currentDues()), expected);
    }

    // The receipt of a payment is printable only for the loaded renter's own bill of this lease.
    void receiptRule_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("paymentId");
        QTest::addColumn<bool>("printable");
        QTest::newRow("own payment") << QString() << u"PAY_A1"_s << true;
        QTest::newRow("another renter's payment") << QString() << u"PAY_B1"_s << false;
        QTest::newRow("unknown payment") << QString() << u"PAY_NONE"_s << false;
        QTest::newRow("bill no longer listed") << u"dropBill"_s << u"PAY_A1"_s << false;
        QTest::newRow("unit missing") << u"dropUnit"_s << u"PAY_A1"_s << false;
        QTest::newRow("property missing") << u"dropProperty"_s << u"PAY_A1"_s << false;
        // The bill is still Mira's and still listed, but it names another unit than the current
        // lease, so a receipt would combine records that do not belong together.
        QTest::newRow("bill of an earlier lease") << u"otherUnit"_s << u"PAY_A1"_s << false;
    }
    void receiptRule()
    {
        QFETCH(QString, change);
        QFETCH(QString, paymentId);
        QFETCH(bool, printable);
        auto &repos = portal().repos;
        // Index 3 is BILL_A_RENT_02, the bill that PAY_A1 pays. The other changes take away the
        // unit or property a receipt also needs, or move that bill to another unit.
        if (change == u"dropBill"_s)
            repos.bills.bills.removeAt(3);
        else if (change == u"dropUnit"_s)
            repos.units.units.removeFirst();
        else if (change == u"dropProperty"_s)
            repos.properties.properties.clear();
        else if (change == u"otherUnit"_s)
            repos.bills.bills[3].unitId = u"UNIT_OLD"_s;
        signIn(mira());
        loadFor(mira());

        // The lookup and the printing must agree: where receiptFor() is empty, printReceipt()
        // throws NotFoundFailure and sends nothing to the output.
        const auto receipt = vm().receiptFor(paymentId);
        QCOMPARE(receipt.has_value(), printable);
        if (printable) {
            QCOMPARE(receipt->payment.id, paymentId);
            QCOMPARE(receipt->bill.id, u"BILL_A_RENT_02"_s);
            QCOMPARE(receipt->tenant.id, u"TNT_A"_s);
            QCOMPARE(receipt->unit.unitNumber, u"A-101"_s);
            runSync(vm().printReceipt(paymentId));
            QCOMPARE(_platform->documentOutput.printed.size(), 1);
            QCOMPARE(_platform->documentOutput.printed.first().jobName, u"Receipt_RCPT-A-1.pdf"_s);
        } else {
            QVERIFY_THROWS_EXCEPTION(NotFoundFailure, runSync(vm().printReceipt(paymentId)));
            QVERIFY(_platform->documentOutput.printed.isEmpty());
        }
    }

    // A receipt number is the record's text: the job's file name keeps only safe characters.
    void receiptFileNameIsSanitised()
    {
        // A number with path separators, dots and a space, none of which the repository prevents.
        portal().repos.payments.payments[0].receiptNumber = u"../../etc/pass wd"_s;
        signIn(mira());
        loadFor(mira());
        runSync(vm().printReceipt(u"PAY_A1"_s));
        // value(0) gives a default entry when nothing was printed, so the pattern below fails
        // instead of the access.
        const QString job = _platform->documentOutput.printed.value(0).jobName;
        QVERIFY2(QRegularExpression(u"^Receipt_[^/\\\\:*?\"<>|]+\\.pdf$"_s).match(job).hasMatch(),
            qPrintable(job));
        QVERIFY(!job.contains(u'/'));
    }

    // Both renters' records in one SQLite file: the real queries keep each renter to their own.
    void realDatabaseWithBothRenters()
    {
        RepositoryFixture::openFreshDatabase();
        SqliteSyncQueueRepository queue;
        SqlitePropertyRepository properties { queue };
        SqliteUnitRepository units { queue };
        SqliteTenantRepository tenants { queue };
        SqliteAgreementRepository agreements { queue };
        SqliteBillRepository bills { queue };
        SqlitePaymentRepository payments { queue };
        const auto &memory = portal().repos;
        // Records are saved after those whose ids they carry: a bill, for example, names a tenant
        // and a unit, so both are stored before it.
        for (const Property &p : memory.properties.properties)
            runSync(properties.saveProperty(p));
        for (const Unit &u : memory.units.units)
            runSync(units.saveUnit(u));
        for (const Tenant &t : memory.tenants.tenants)
            runSync(tenants.saveTenant(t));
        for (const TenancyAgreement &a : memory.agreements.agreements)
            runSync(agreements.saveAgreement(a));
        for (const Bill &b : memory.bills.bills)
            runSync(bills.saveBill(b));
        for (const Payment &p : memory.payments.payments)
            runSync(payments.savePayment(p));
        QList<RentalTerm> terms = memory.agreements.terms;
        // Gives Ravi a term of his own, so a query that ignored the agreement would return two
        // terms instead of the one expected below.
        terms << RentalTerm { .id = u"TERM_B1"_s,
            .agreementId = u"AGR_B"_s,
            .title = u"Parking"_s,
            .description = u"One car."_s };
        for (const RentalTerm &t : terms)
            RepositoryFixture::exec(u"INSERT INTO rental_terms (id, agreement_id, title, "
                                    "description) VALUES (?, ?, ?, ?)"_s,
                { t.id, t.agreementId, t.title, t.description });

        // A second view model over the SQLite repositories. It shares the portal's session, so
        // signIn() reaches this one too.
        TenantPortalViewModel model(
            agreements, bills, payments, properties, tenants, units, portal().session);
        // Both renters go through the same model one after the other, so anything left from Ravi
        // would show up in Mira's checks.
        for (const ShellSession::User &user : { ravi(), mira() }) {
            signIn(user);
            runSync(model.loadTenantData(user.id));
            const bool isRavi = user.id == ravi().id;
            // Prints the load's error when there is no tenant; the lines after it read through the
            // tenant and need it to exist.
            QVERIFY2(model.tenant(), qPrintable(model.lastError().value_or(QString())));
            QCOMPARE(model.tenant()->id, isRavi ? u"TNT_B"_s : u"TNT_A"_s);
            QCOMPARE(model.unit()->id, isRavi ? u"UNIT_B"_s : u"UNIT_A"_s);
            QCOMPARE(model.rentalTerms().size(), 1);
            QCOMPARE(model.rentalTerms().first().agreementId, model.agreement()->id);
            for (const Bill &b : model.bills())
                QCOMPARE(b.tenantId, model.tenant()->id);
            for (const Payment &p : model.payments())
                QCOMPARE(p.tenantId, model.tenant()->id);
            // The exact counts add what the ownership loops cannot show: those would also pass on
            // empty lists.
            QCOMPARE(model.bills().size(), isRavi ? 1 : 4);
            QCOMPARE(model.payments().size(), isRavi ? 1 : 2);
        }

        // A lease whose row does not read is no reason to hide the renter's bills and payments.
        RepositoryFixture::exec(
            u"UPDATE tenancy_agreements SET start_date = 'not a date' WHERE tenant_id = 'TNT_A'"_s);
        signIn(mira());
        runSync(model.loadTenantData(mira().id));
        QVERIFY(!model.lastError());
        QCOMPARE(model.tenant()->id, u"TNT_A"_s);
        QVERIFY(!model.agreement());
        // The unreadable row is counted under its table's name and not reported as an error, and
        // the agreement stays empty just as if there were none.
        QCOMPARE(model.unreadableCount(u"tenancy_agreements"_s), 1);
        QCOMPARE(model.bills().size(), 4);
        QCOMPARE(model.payments().size(), 2);
    }

    // The reload after a database switch reads only for the renter the portal asked for.
    void databaseSwitchClearsThenReloadsTheSignedInRenter()
    {
        signIn(mira());
        loadFor(mira());
        // Set after the first load, so only the reload is held and the cleared state in between
        // can be seen.
        portal().repos.tenants.hold(u"getTenantByUserId"_s);
        // The announcement goes through a shared instance. When it returns, the old records must
        // already be gone and the reload begun.
        UserDatabaseEvents::instance().announceSwitch(mira().id);
        QVERIFY(holdsNothing(vm()));
        QVERIFY(vm().isLoading());
        portal().repos.tenants.release();
        // The view model started this reload itself, so the test has no task to run and waits for
        // the loading flag instead.
        QTRY_VERIFY(!vm().isLoading());
        QCOMPARE(vm().tenant()->id, u"TNT_A"_s);
    }
};

TOLVEX_TEST_MAIN(TestTenantPortalViewModel)
#include "tst_tenant_portal_view_model.moc"
