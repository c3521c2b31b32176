/*
 * Throws one exception per table row and checks which sentence ErrorHandler makes of it, first as
 * a returned text and then as the notice that reaches a recording presenter. Failure types keep
 * their own message, while database errors are recognised by SQLite's code or wording and the rest
 * get a general sentence. The presenter is state shared through ErrorHandler's static functions,
 * so it is attached before a test or row and detached after it. The remaining tests cover a null
 * exception pointer, plain sentences, UTF-8 text and a detached or replaced presenter.
 */
#include "core/database/connection/database_error.h"
#include "core/errors/error_handler.h"
#include "core/errors/failure.h"
#include "support/recording_notice_presenter.h"
#include "support/core_test_main.h"

#include <functional>
#include <stdexcept>

namespace {

// Stands in for the database layer's error, whose text carries SQLite's message.
class SqliteLikeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Shared by the rows that carry only a text and the rows that carry a code, so both ways of
// recognising an error are held to the same wording.
const QString uniqueSentence
    = QStringLiteral("A record with this identifier or period already exists.");
const QString foreignKeySentence = QStringLiteral(
    "Operation failed: referenced record was not found or dependent records exist.");
// The fallback, expected for unrecognised errors, for a thrown value that is no std::exception and
// for a null pointer.
const QString unexpected = QStringLiteral("An unexpected error occurred. Please try again.");
const QString diskFull = QStringLiteral(
    "The disk is full, so the change was not saved. Free some space on the disk and try again.");
const QString readOnly
    = QStringLiteral("The database file cannot be written, so the change was not saved. Check "
                     "that the file and its folder are not read-only.");
const QString damaged = QStringLiteral(
    "The database file is damaged, so the change was not saved. Restore it from a backup.");

using Thrower = std::function<void()>;

} // namespace

// Lets the std::function travel in a QVariant, which addColumn and QFETCH need. The macro
// specialises a Qt template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Thrower)

class TestErrorHandler : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, not just around each test function.
    void init() { ErrorHandler::setPresenter(&_notices); }
    void cleanup()
    {
        ErrorHandler::setPresenter(nullptr);
        // The size checks count from an empty list, so a notice left over from one row would fail
        // the next.
        _notices.clear();
    }

    void userFriendlyMessage_data()
    {
        // The column holds a function that throws instead of an exception object: the types
        // differ, and copying them into a common base would slice off what the handler tells them
        // apart by.
        QTest::addColumn<Thrower>("raise");
        QTest::addColumn<QString>("expected");
        QTest::newRow("validation failure")
            << Thrower([] { throw ValidationFailure("Payment amount must be greater than zero."); })
            << "Payment amount must be greater than zero.";
        QTest::newRow("not found failure")
            << Thrower([] { throw NotFoundFailure("Bill not found."); }) << "Bill not found.";
        QTest::newRow("business rule failure") << Thrower([] {
            throw BusinessRuleFailure("Cannot record payment for a cancelled or waived bill.");
        }) << "Cannot record payment for a cancelled or waived bill.";
        QTest::newRow("conflict failure") << Thrower([] {
            throw ConflictFailure(
                "This tenant already has an active tenancy agreement in this unit.");
        }) << "This tenant already has an active tenancy agreement in this unit.";
        // The type is decided before the text: a Failure is shown word for word even when it
        // contains the phrase that marks a unique key error in the rows below.
        QTest::newRow("failure message mentioning a constraint")
            << Thrower([] { throw Failure("UNIQUE constraint failed is our own words here"); })
            << "UNIQUE constraint failed is our own words here";
        QTest::newRow("unique key") << Thrower([] {
            throw SqliteLikeError(
                "UNIQUE constraint failed: bills.agreement_id, bills.billing_type, "
                "bills.billing_period (2067)");
        }) << uniqueSentence;
        // The phrase stands behind a prefix here, so a match tied to the start of the text would
        // miss it.
        QTest::newRow("primary key") << Thrower([] {
            throw SqliteLikeError(
                "[AppDatabase] insert failed: UNIQUE constraint failed: units.id");
        }) << uniqueSentence;
        QTest::newRow("foreign key")
            << Thrower([] { throw SqliteLikeError("FOREIGN KEY constraint failed (787)"); })
            << foreignKeySentence;
        QTest::newRow("database unique error") << Thrower([] {
            throw DatabaseError(2067, "UNIQUE constraint failed: bills.agreement_id", "INSERT ...");
        }) << uniqueSentence;
        QTest::newRow("database foreign key error")
            << Thrower([] { throw DatabaseError(787, "FOREIGN KEY constraint failed"); })
            << foreignKeySentence;
        // The text lacks the usual phrase, so only the code can lead to the sentence. SQLite keeps
        // the primary code in the low byte: 1555 is 6 * 256 + 19, a constraint error, and the
        // upper part tells which constraint.
        QTest::newRow("unique code in other words")
            << Thrower([] { throw DatabaseError(1555, "PRIMARY KEY must be unique"); })
            << uniqueSentence;
        QTest::newRow("foreign key code in other words")
            << Thrower([] { throw DatabaseError(787, "the parent row is missing"); })
            << foreignKeySentence;
        QTest::newRow("disk full")
            << Thrower([] { throw DatabaseError(13, "database or disk is full", "INSERT ..."); })
            << diskFull;
        QTest::newRow("disk full in a wrapped text") << Thrower([] {
            throw SqliteLikeError("[Repository] save failed: database or disk is full (code 13)");
        }) << diskFull;
        QTest::newRow("read-only file")
            << Thrower([] { throw DatabaseError(8, "attempt to write a readonly database"); })
            << readOnly;
        // An extended code: 1544 is 6 * 256 + 8, so its low byte is the same 8 as in the row
        // above. Comparing the whole number with 8 would miss it.
        QTest::newRow("read-only folder")
            << Thrower([] { throw DatabaseError(1544, "attempt to write a readonly database"); })
            << readOnly;
        QTest::newRow("read-only in a wrapped text") << Thrower([] {
            throw SqliteLikeError("attempt to write a readonly database (code 1032)");
        }) << readOnly;
        QTest::newRow("damaged file")
            << Thrower([] { throw DatabaseError(11, "database disk image is malformed"); })
            << damaged;
        QTest::newRow("not a database")
            << Thrower([] { throw DatabaseError(26, "file is not a database"); }) << damaged;
        QTest::newRow("cannot open")
            << Thrower([] { throw DatabaseError(14, "unable to open database file"); })
            << QStringLiteral("The database file cannot be opened, so the change was not saved. "
                              "Check that its folder exists and can be written.");
        // 778 is 3 * 256 + 10, and 10 is SQLite's primary code for an I/O error.
        QTest::newRow("disk error")
            << Thrower([] { throw DatabaseError(778, "disk I/O error"); })
            << QStringLiteral("The disk could not read or write the database file, so the change "
                              "was not saved. Try again.");
        // A DatabaseError does not by itself earn a sentence of its own; a busy database gets the
        // general one.
        QTest::newRow("database busy error")
            << Thrower([] { throw DatabaseError(5, "database is locked"); }) << unexpected;
        // Shares the words "constraint failed" with the unique and foreign key texts, so those
        // words alone must not decide.
        QTest::newRow("other sqlite error")
            << Thrower([] { throw SqliteLikeError("NOT NULL constraint failed: bills.unit_id"); })
            << unexpected;
        QTest::newRow("lower-case text is not SQLite's")
            << Thrower([] { throw SqliteLikeError("unique constraint failed"); }) << unexpected;
        QTest::newRow("standard exception")
            << Thrower([] { throw std::out_of_range("index 3"); }) << unexpected;
        // An int has no what(), so the handler must also cope with types outside the
        // std::exception hierarchy.
        QTest::newRow("not a std::exception") << Thrower([] { throw 42; }) << unexpected;
    }

    void userFriendlyMessage()
    {
        QFETCH(Thrower, raise);
        QFETCH(QString, expected);
        std::exception_ptr caught;
        try {
            raise();
        } catch (...) {
            // The pointer keeps the exception alive after this block, so the same one serves all
            // the checks below.
            caught = std::current_exception();
        }
        QVERIFY(caught);
        QCOMPARE(ErrorHandler::getUserFriendlyMessage(caught), expected);

        ErrorHandler::showErrorSnackBar(caught);
        QCOMPARE(_notices.notices.size(), 1);
        QVERIFY(_notices.lastIsError());
        QCOMPARE(_notices.lastMessage(), expected);

        // Rethrown to reach the overload that takes a reference, which must agree with the one
        // taking a pointer. The int row ends in the empty catch-all, as it has no std::exception
        // to pass.
        try {
            std::rethrow_exception(caught);
        } catch (const std::exception &e) {
            QCOMPARE(ErrorHandler::getUserFriendlyMessage(e), expected);
        } catch (...) { }
    }

    void nullExceptionPointerIsUnexpected()
    {
        // std::rethrow_exception must not be given a null pointer, so this input needs an answer
        // before any rethrow.
        QCOMPARE(ErrorHandler::getUserFriendlyMessage(std::exception_ptr()), unexpected);
    }

    void sentenceShownUnchanged()
    {
        ErrorHandler::showErrorSnackBar(QStringLiteral("Please select a tenant."));
        ErrorHandler::showErrorSnackBar(ConflictFailure("Already let."));
        ErrorHandler::showSuccessSnackBar(QStringLiteral("Payment recorded"));
        QCOMPARE(_notices.notices.size(), 3);
        QCOMPARE(_notices.notices.at(0).kind, NoticeKind::error);
        QCOMPARE(_notices.notices.at(0).message, QStringLiteral("Please select a tenant."));
        QCOMPARE(_notices.notices.at(1).message, QStringLiteral("Already let."));
        QCOMPARE(_notices.notices.at(2).kind, NoticeKind::success);
        QCOMPARE(_notices.notices.at(2).message, QStringLiteral("Payment recorded"));
    }

    void failureCarriesItsMessageAsWhat()
    {
        // The ü takes two bytes in UTF-8, so the comparison fails if what() holds another
        // encoding.
        const NotFoundFailure failure(QStringLiteral("Mieter nicht gefunden: Müller"));
        QCOMPARE(QString::fromUtf8(failure.what()), failure.message());
    }

    void removedPresenterGetsNothingMore()
    {
        ErrorHandler::showSuccessSnackBar(QStringLiteral("Saved"));
        QCOMPARE(_notices.notices.size(), 1);
        QCOMPARE(ErrorHandler::presenter(), &_notices);

        // The presenter is only detached: it stays alive here and would record a notice sent
        // to it anyway.
        ErrorHandler::setPresenter(nullptr);
        QCOMPARE(ErrorHandler::presenter(), nullptr);
        // Both expectations must be set before the calls that warn. Qt Test also fails the test if
        // an expected message never comes, so these lines prove that the undelivered notices are
        // logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no notice presenter for: Deleted"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no notice presenter for: Gone"));
        ErrorHandler::showSuccessSnackBar(QStringLiteral("Deleted"));
        ErrorHandler::showErrorSnackBar(NotFoundFailure("Gone"));
        QCOMPARE(_notices.notices.size(), 1);
        QCOMPARE(_notices.lastMessage(), QStringLiteral("Saved"));

        TestSupport::RecordingNoticePresenter other;
        ErrorHandler::setPresenter(&other);
        ErrorHandler::showErrorSnackBar(QStringLiteral("Offline"));
        // Detached while the local presenter still exists; cleanup runs only after it is
        // destroyed, and ErrorHandler would hold a dangling pointer until then.
        ErrorHandler::setPresenter(nullptr);
        QCOMPARE(other.lastMessage(), QStringLiteral("Offline"));
        QCOMPARE(_notices.notices.size(), 1);
    }

private:
    TestSupport::RecordingNoticePresenter _notices;
};

TOLVEX_CORE_TEST_MAIN(TestErrorHandler)
#include "tst_error_handler.moc"
