/*
 * Checks how a User is read from a loosely typed map, written back to one, and copied with
 * changes. The reader takes a role and a list of roles from separate keys, and falls back to
 * defaults where entries are missing or, for many keys, unreadable. A few entries are strict and
 * raise RecordFormatError on a wrong type. The write checks feed toMap output back into fromMap,
 * so both directions have to agree on keys and forms.
 */
#include "support/fake_platform.h"
#include "support/core_test_main.h"

#include "domain/entities/record_format_error.h"
#include "domain/entities/user.h"

#include <QTest>

// The roles column holds this type, and test table columns need types known to Qt's meta-type
// system.
Q_DECLARE_METATYPE(QList<UserRole>)

// The lenient reader of users: roles from several keys and forms, defaults for the rest.
class TestUserRecord : public QObject
{
    Q_OBJECT

private slots:
    // The role and roles columns are checked apart because they can disagree. With no usable
    // "roles" entry, the list is just the single role.
    void readsRoles_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<QList<UserRole>>("roles");
        using R = UserRole;
        QTest::newRow("nothing") << QVariantMap {} << R::owner << QList<R> { R::owner };
        QTest::newRow("type renter")
            << QVariantMap { { "type", "renter" } } << R::renter << QList<R> { R::renter };
        QTest::newRow("registration_type renter")
            << QVariantMap { { "registration_type", "renter" } } << R::renter
            << QList<R> { R::renter };
        // A null "role" counts as missing, so the next key is tried.
        QTest::newRow("role null falls to type") << QVariantMap { { "role", QVariant() },
            { "type", "renter" } } << R::renter << QList<R> { R::renter };
        QTest::newRow("role wins over type")
            << QVariantMap { { "role", "owner" }, { "type", "renter" } } << R::owner
            << QList<R> { R::owner };
        QTest::newRow("capital Owner")
            << QVariantMap { { "role", "Owner" } } << R::owner << QList<R> { R::owner };
        // Matching is case-sensitive, and an unknown text becomes owner. "Renter" therefore reads
        // as owner, and "Owner" in the row above gives the right answer even without a match.
        QTest::newRow("capital Renter")
            << QVariantMap { { "role", "Renter" } } << R::owner << QList<R> { R::owner };
        QTest::newRow("comma text") << QVariantMap { { "roles", "owner, renter" } } << R::owner
                                    << QList<R> { R::owner, R::renter };
        // The list keeps the order of the text, but its first entry does not set the role, which
        // stays at the default owner because "role" is absent.
        QTest::newRow("json array text") << QVariantMap { { "roles", "[\"renter\",\"owner\"]" } }
                                         << R::owner << QList<R> { R::renter, R::owner };
        // The single role is not added to a list that was read: renter stays the role while the
        // list holds owner alone.
        QTest::newRow("plain owner text")
            << QVariantMap { { "role", "renter" }, { "roles", "owner" } } << R::renter
            << QList<R> { R::owner };
        QTest::newRow("empty text") << QVariantMap { { "role", "renter" }, { "roles", "" } }
                                    << R::renter << QList<R> { R::renter };
        QTest::newRow("json object text")
            << QVariantMap { { "role", "renter" }, { "roles", "{\"a\":1}" } } << R::renter
            << QList<R> { R::renter };
        // "admin" is no known role, and the place after owner holds renter, the user's own role.
        // Skipping the entry would leave a list of one.
        QTest::newRow("list with unknown entry")
            << QVariantMap { { "role", "renter" }, { "roles", QVariantList { "owner", "admin" } } }
            << R::renter << QList<R> { R::owner, R::renter };
        QTest::newRow("number") << QVariantMap { { "roles", 3 } } << R::owner
                                << QList<R> { R::owner };
        // Cutting at the commas gives a blank, " owner ", and two empty pieces. Pieces are trimmed
        // and the blank ones dropped, which leaves owner.
        QTest::newRow("pieces with blanks")
            << QVariantMap { { "role", "renter" }, { "roles", " , owner ,," } } << R::renter
            << QList<R> { R::owner };
    }

    void readsRoles()
    {
        QFETCH(QVariantMap, map);
        QFETCH(UserRole, role);
        QFETCH(QList<UserRole>, roles);
        const User user = User::fromMap(map);
        QCOMPARE(user.role, role);
        QCOMPARE(user.roles, roles);
    }

    void roleQueries()
    {
        const User both = User::fromMap(
            { { "role", "renter" }, { "roles", QVariantList { "owner", "admin" } } });
        QVERIFY(both.isOwner());
        QVERIFY(both.isRenter());
        QVERIFY(both.hasMultipleRoles());

        // Entries are counted without removing duplicates, so owner listed twice is already
        // "multiple roles".
        const User twice = User::fromMap({ { "roles", QVariantList { "owner", "owner" } } });
        QVERIFY(twice.hasMultipleRoles());
        QVERIFY(!twice.isRenter());

        const User single = User::fromMap({ { "role", "owner" } });
        QVERIFY(!single.hasMultipleRoles());
    }

    void fillsDefaultsAndReadsAnyTextForm()
    {
        // The platform must exist before fromMap runs, because missing times are filled from its
        // clock. The exact comparisons at the end need now() to give the same value on each call.
        TestSupport::FakePlatform platform;
        // A number is accepted as id and turned into text, and an unreadable updated_at becomes
        // the current time instead of an error.
        const User user = User::fromMap({ { "id", 42 }, { "updated_at", "not a date" } });
        QCOMPARE(user.id, QString("42"));
        QCOMPARE(user.name, QString());
        QCOMPARE(user.status, QString("active"));
        QCOMPARE(user.currency, QString("INR"));
        QCOMPARE(user.defaultRentDueDay, 5);
        QCOMPARE(user.defaultGracePeriodDays, 5);
        QCOMPARE(user.defaultLateFee, 500.0);
        QCOMPARE(user.createdAt, platform.clock.now());
        QCOMPARE(user.updatedAt, platform.clock.now());
    }

    void failsOnlyOnWrongTypesOfTheFewStrictEntries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("status number") << "status" << QVariant(1);
        QTest::newRow("image number") << "profile_image_url" << QVariant(1);
        QTest::newRow("business bool") << "business_name" << QVariant(true);
        QTest::newRow("currency number") << "currency" << QVariant(356);
        // Text is not converted to a number here, not even "5", although the id above is converted
        // the other way.
        QTest::newRow("due day text") << "default_rent_due_day" << QVariant("5");
        QTest::newRow("grace text") << "default_grace_period" << QVariant("5");
        QTest::newRow("late fee text") << "default_late_fee" << QVariant("500");
    }

    void failsOnlyOnWrongTypesOfTheFewStrictEntries()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        // The map has one key, and missing entries are filled with defaults, so the error can come
        // only from the entry under test.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, User::fromMap({ { key, value } }));
    }

    void writesRolesAsJsonAndTheRoleTwice()
    {
        User user = User::fromMap({ { "id", "API_1" }, { "role", "renter" } });
        // With the list emptied, toMap writes the single role as a list of one. A reader of
        // "roles" thus finds an entry even for such a user.
        user.roles.clear();
        const QVariantMap map = user.toMap();
        QCOMPARE(map.value("roles").toString(), QString("[\"renter\"]"));
        QCOMPARE(map.value("role").toString(), QString("renter"));
        QCOMPARE(map.value("type").toString(), QString("renter"));

        const User both = User::fromMap({ { "roles", "owner,renter" } });
        QCOMPARE(both.toMap().value("roles").toString(), QString("[\"owner\",\"renter\"]"));
        const User back = User::fromMap(both.toMap());
        // List comparison depends on order, so the roles must come back in the order in which they
        // were written.
        QCOMPARE(back.roles, both.roles);
        QCOMPARE(back.createdAt, both.createdAt);
    }

    void copyWithChangesContactDataOnly()
    {
        const User user
            = User::fromMap({ { "id", "USR_1" }, { "role", "renter" }, { "business_name", "B" } });
        const QDateTime later(QDate(2026, 5, 1), QTime(9, 0));
        // Of the fields checked, only the four given here may change. Role, business name and id
        // must be carried over from the source.
        const User changed
            = user.copyWith({ .name = "N", .email = "e@x.in", .phone = "99", .updatedAt = later });
        QCOMPARE(changed.name, QString("N"));
        QCOMPARE(changed.email, QString("e@x.in"));
        QCOMPARE(changed.phone, QString("99"));
        QCOMPARE(changed.updatedAt, later);
        QCOMPARE(changed.role, UserRole::renter);
        QCOMPARE(changed.businessName, user.businessName);
        QCOMPARE(changed.id, user.id);
    }
};

TOLVEX_CORE_TEST_MAIN(TestUserRecord)
#include "tst_user_record.moc"
