/*
 * Runs UiAction::perform with coroutines that throw after a wait, and checks the bool it returns,
 * the calls to its busy callback and the notices that reach the user. In the first test the owner
 * lives throughout; in the second it is destroyed or closed while the action waits. Notices are
 * caught by a recorder that init() puts into ErrorHandler before each row and cleanup() takes out
 * and empties, so no row sees another's notices.
 */
#include "core/database/connection/database_error.h"
#include "core/errors/error_handler.h"
#include "core/errors/failure.h"
#include "shared/actions/ui_action.h"
#include "support/recording_notice_presenter.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QDialog>
#include <QTimer>
#include <memory>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

using TestSupport::RecordingNoticePresenter;

namespace {

enum class Throw { nothing, failure, foreignKey, unique, runtime, unknown };

// Returns normally for `nothing`. `unknown` throws an int, which no handler for std::exception
// matches, so perform needs a catch-all to pass that row.
void throwKind(Throw kind)
{
    switch (kind) {
    case Throw::failure:
        throw ConflictFailure(
            QStringLiteral("This tenant already has an active tenancy agreement in this unit."));
    case Throw::foreignKey:
        // The text thrown differs from the notice the table expects, so passing the raw database
        // message through would fail the row.
        throw DatabaseError(787, QStringLiteral("FOREIGN KEY constraint failed"));
    case Throw::unique:
        throw DatabaseError(2067, QStringLiteral("UNIQUE constraint failed: bills.id"));
    case Throw::runtime:
        throw std::runtime_error("disk I/O error");
    case Throw::unknown:
        throw 42;
    case Throw::nothing:
        break;
    }
}

// Suspends until the event loop has run once more. The timer lives in the coroutine's frame, so it
// outlasts the suspension.
QCoro::Task<void> nextTurn()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

} // namespace

class TestUiAction : public QObject
{
    Q_OBJECT

private slots:
    void init() { ErrorHandler::setPresenter(&_notices); }
    void cleanup()
    {
        ErrorHandler::setPresenter(nullptr);
        _notices.clear();
    }

    void errorsBecomeNoticesAndBusyEndsOnEveryPath_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("no error") << int(Throw::nothing) << QString() << true;
        QTest::newRow("a failure shows its own message")
            << int(Throw::failure)
            << "This tenant already has an active tenancy agreement in this unit." << false;
        QTest::newRow("foreign-key refusal")
            << int(Throw::foreignKey)
            << "Operation failed: referenced record was not found or dependent records exist."
            << false;
        QTest::newRow("unique clash")
            << int(Throw::unique) << "A record with this identifier or period already exists."
            << false;
        QTest::newRow("any other error")
            << int(Throw::runtime) << "An unexpected error occurred. Please try again." << false;
        QTest::newRow("not even an exception")
            << int(Throw::unknown) << "An unexpected error occurred. Please try again." << false;
    }
    void errorsBecomeNoticesAndBusyEndsOnEveryPath()
    {
        QFETCH(int, kind);
        QFETCH(QString, notice);
        QFETCH(bool, succeeded);
        QObject page;
        QList<bool> busy;
        // The action throws after a wait, from its captured state, as a real one would.
        const auto captured = std::make_shared<Throw>(Throw(kind));
        // The captures live in the lambda's closure, not in the coroutine's frame, so reading
        // *captured after the wait needs the closure to be alive until then.
        const bool result = runSync(UiAction::perform(&page,
            [captured](UiAction::Guard) -> QCoro::Task<void> {
                co_await nextTurn();
                throwKind(*captured);
            },
            { .name = QStringLiteral("Test"), .busy = [&busy](bool b) { busy << b; } }));
        QCOMPARE(result, succeeded);
        // The whole list is compared: a missing, repeated or reordered call fails, on success as
        // on error.
        QCOMPARE(busy, (QList<bool> { true, false }));
        if (notice.isEmpty()) {
            QVERIFY(_notices.notices.isEmpty());
        } else {
            QCOMPARE(_notices.notices.size(), 1);
            QVERIFY(_notices.lastIsError());
            QCOMPARE(_notices.lastMessage(), notice);
        }
    }

    void nothingIsTouchedOnceTheOwnerHasGone_data()
    {
        QTest::addColumn<bool>("dialogFinishes");
        QTest::newRow("page destroyed") << false;
        QTest::newRow("dialog closed") << true;
    }
    void nothingIsTouchedOnceTheOwnerHasGone()
    {
        QFETCH(bool, dialogFinishes);
        auto dialog = std::make_unique<QDialog>();
        QList<bool> busy;
        // Starts true, so the test also fails if the action never gets past its wait.
        bool guardAfterWait = true;
        // A QCoro task starts at once: this call runs up to the wait, and the owner goes while the
        // action is suspended.
        auto task = UiAction::perform(dialog.get(),
            [&guardAfterWait](UiAction::Guard guard) -> QCoro::Task<void> {
                co_await nextTurn();
                guardAfterWait = bool(guard);
                throw std::runtime_error("database is locked");
            },
            { .busy = [&busy](bool b) { busy << b; } });
        // reject() finishes the dialog but leaves the object alive, so a guard that watched only
        // for destruction would fail that row.
        if (dialogFinishes)
            dialog->reject();
        else
            dialog.reset();
        QCOMPARE(runSync(std::move(task)), false);
        QVERIFY(!guardAfterWait);
        // No closing false: the callback may touch widgets that went with the owner. The exception
        // is dropped without a notice too.
        QCOMPARE(busy, QList<bool> { true });
        QVERIFY(_notices.notices.isEmpty());
    }

private:
    RecordingNoticePresenter _notices;
};

TOLVEX_TEST_MAIN(TestUiAction)
#include "tst_ui_action.moc"
