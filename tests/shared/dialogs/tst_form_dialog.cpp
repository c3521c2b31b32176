/*
 * Takes a form dialog through opening, submitting, saving, failing and closing, with a save the
 * test can hold open for as long as it likes. NameDialog puts one required text field in the form
 * and forwards its text to Store, whose coroutine stays suspended until finish() emits the signal
 * it waits on. Each test presents the dialog, acts on its widgets and reads the outcome from the
 * task present() returned: true after a completed save, false after a cancel or a destroyed
 * window. Notices go to a recorder that init() installs before a test and cleanup() empties after
 * it.
 */
#include "core/errors/error_handler.h"
#include "core/errors/failure.h"
#include "shared/components/app_button.h"
#include "shared/components/progress_spinner.h"
#include "shared/dialogs/form_dialog.h"
#include "shared/forms/app_text_field.h"
#include "shared/theme/theme_controller.h"
#include "support/recording_notice_presenter.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>
#include <qcoro/qcorosignal.h>

using TestSupport::RecordingNoticePresenter;

namespace {

// What the dialog saves to: each save waits until the test lets it finish or fail.
class Store : public QObject
{
    Q_OBJECT
public:
    // Runs in two halves: the call is counted at once, then the coroutine sleeps until finished is
    // emitted. The outcome is read only after waking, so finish() can choose it while the save is
    // already under way.
    QCoro::Task<void> save(QString name)
    {
        ++calls;
        co_await qCoro(this, &Store::finished);
        if (!error.isEmpty())
            throw Failure(error);
        saved << name;
    }
    // The outcome is stored before the signal, because the waiting save reads it as it resumes. An
    // empty text, the default, means success and also clears the failure of an earlier attempt.
    void finish(const QString &failure = {})
    {
        error = failure;
        emit finished();
        // Several rounds, since handling one event can queue another that the test's next check
        // depends on.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    int calls = 0;
    QString error;
    QStringList saved;

signals:
    void finished();
};

class NameDialog final : public FormDialog
{
    Q_OBJECT
public:
    NameDialog(QWidget *context, Store &store)
        : FormDialog(context, { .title = QStringLiteral("Add Building / Block") })
        , _store(store)
    {
        name = new AppTextField({ .label = QStringLiteral("Name"),
            .validator = [](const QString &text) -> std::optional<QString> {
                if (text.trimmed().isEmpty())
                    return QStringLiteral("Name is required");
                return std::nullopt;
            },
            .isRequired = true });
        formLayout()->addWidget(name);
    }

    AppTextField *name;
    // Handed out by checkBeforeSave(): unset lets the submit go on to save(), a text stops it and
    // comes up as an error notice.
    std::optional<QString> refusal;

protected:
    std::optional<QString> checkBeforeSave() override { return refusal; }
    QCoro::Task<QString> save(UiAction::Guard) override
    {
        // Everything needed from the dialog is taken before the wait, because the window may be
        // destroyed while the save is held. Afterwards only a literal is returned, so no member is
        // touched.
        Store &store = _store;
        QString text = name->text().trimmed();
        co_await store.save(std::move(text));
        co_return QStringLiteral("Building / Block added.");
    }

private:
    Store &_store;
};

} // namespace

class TestFormDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }
    void init()
    {
        ErrorHandler::setPresenter(&_notices);
        _window = std::make_unique<QWidget>();
        _window->resize(900, 700);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    void cleanup()
    {
        // The window goes while the recorder is still installed, so a notice raised during its
        // destruction is caught and then cleared with the rest.
        _window.reset();
        ErrorHandler::setPresenter(nullptr);
        _notices.clear();
    }

    void refusesBeforeSavingAndValidatesOnlyOnSubmit()
    {
        Store store;
        auto *dialog = new NameDialog(_window.get(), store);
        auto shown = FormDialog::present(dialog);
        QTest::keyClicks(dialog->name->lineEdit(), QStringLiteral("  "));
        QVERIFY(!dialog->name->hasError());

        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->name->errorText(), QStringLiteral("Name is required"));
        QCOMPARE(store.calls, 0);

        // A valid name takes the validator out of the way, so it is the refusal that keeps
        // store.calls at 0 here.
        dialog->name->setText(QStringLiteral("Tower A"));
        dialog->refusal = QStringLiteral("Please select a registered property.");
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(store.calls, 0);
        QCOMPARE(_notices.lastMessage(), QStringLiteral("Please select a registered property."));
        QVERIFY(_notices.lastIsError());
        QVERIFY(dialog->isVisible());

        // A tap outside does not close it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCOMPARE(runSync(std::move(shown)), false);
    }

    // Typing right after opening goes into the first field; a space never presses the default
    // button.
    void opensWithTheCursorInTheFirstField()
    {
        Store store;
        auto *dialog = new NameDialog(_window.get(), store);
        auto shown = FormDialog::present(dialog);
        // The application has a focus widget only while one of its windows is active, and
        // activation can arrive late, hence the polling below.
        _window->activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), dialog->name->lineEdit());
        // The blank in "Tower B" matters: with the focus on a button it would count as a press and
        // not reach the text.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tower B"));
        QCOMPARE(dialog->name->text(), QStringLiteral("Tower B"));
        QVERIFY(!dialog->name->hasError());
        QCOMPARE(store.calls, 0);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCOMPARE(runSync(std::move(shown)), false);
    }

    void savingDisablesBothButtonsThenClosesWithTheNotice()
    {
        Store store;
        // A QPointer turns null once the dialog is deleted. The last check polls for that, as
        // deletion may come later than the result.
        QPointer<NameDialog> dialog = new NameDialog(_window.get(), store);
        auto shown = FormDialog::present(dialog);
        dialog->name->setText(QStringLiteral("Tower A"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(dialog->isSaving());
        QVERIFY(!dialog->submitButton()->isEnabled());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QVERIFY(dialog->submitButton()->text().isEmpty());
        QVERIFY(dialog->savingSpinner()->isVisible());
        // A second press and Escape do nothing while the save runs.
        dialog->submit();
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QCOMPARE(store.calls, 1);

        store.finish();
        QCOMPARE(runSync(std::move(shown)), true);
        QCOMPARE(store.saved, QStringList { "Tower A" });
        QCOMPARE(_notices.notices.size(), 1);
        QVERIFY(!_notices.lastIsError());
        QCOMPARE(_notices.lastMessage(), QStringLiteral("Building / Block added."));
        QTRY_VERIFY(!dialog);
    }

    void submitLabelAndPermissionFollowTheForm()
    {
        Store store;
        auto *dialog = new NameDialog(_window.get(), store);
        auto shown = FormDialog::present(dialog);
        dialog->name->setText(QStringLiteral("Tower A"));
        dialog->setSubmitAllowed(false);
        QVERIFY(!dialog->submitButton()->isEnabled());
        // Called directly because a disabled button ignores clicks: the permission has to hold
        // inside submit() as well.
        dialog->submit();
        QCOMPARE(store.calls, 0);

        dialog->setSubmitAllowed(true);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // A label set while the spinner stands in for it shows once the save is over.
        dialog->setSubmitLabel(QStringLiteral("Create 2 Bills"));
        QVERIFY(dialog->submitButton()->text().isEmpty());
        // The save is made to fail because a successful one closes the dialog, and the label could
        // not be read afterwards.
        store.finish(QStringLiteral("database is locked"));
        QCOMPARE(dialog->submitButton()->text(), QStringLiteral("Create 2 Bills"));
        QVERIFY(dialog->submitButton()->isEnabled());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCOMPARE(runSync(std::move(shown)), false);
    }

    void failureKeepsTheDialogOpenWithTheInput()
    {
        Store store;
        auto *dialog = new NameDialog(_window.get(), store);
        auto shown = FormDialog::present(dialog);
        dialog->name->setText(QStringLiteral("Tower A"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        store.finish(QStringLiteral("A building of that name exists."));

        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isSaving());
        QCOMPARE(dialog->name->text(), QStringLiteral("Tower A"));
        QVERIFY(dialog->submitButton()->isEnabled());
        QVERIFY(dialog->cancelButton()->isEnabled());
        QCOMPARE(dialog->submitButton()->text(), QStringLiteral("Save"));
        QVERIFY(!dialog->savingSpinner()->isVisible());
        QCOMPARE(_notices.lastMessage(), QStringLiteral("A building of that name exists."));
        QVERIFY(_notices.lastIsError());

        // The user can try again.
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        store.finish();
        QCOMPARE(runSync(std::move(shown)), true);
    }

    void windowClosedMidSaveShowsNothingAfterwards_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("save succeeds later") << QString();
        QTest::newRow("save fails later") << QStringLiteral("database is locked");
    }
    void windowClosedMidSaveShowsNothingAfterwards()
    {
        QFETCH(QString, ending);
        Store store;
        auto *dialog = new NameDialog(_window.get(), store);
        auto shown = FormDialog::present(dialog);
        dialog->name->setText(QStringLiteral("Tower A"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // The result is asked for before the store finishes: losing the window ends the dialog
        // with false, without waiting for the save.
        _window.reset();
        QCOMPARE(runSync(std::move(shown)), false);

        // The save outlives its dialog and resumes only here. Neither the success text nor the
        // failure may reach the presenter by then.
        store.finish(ending);
        QVERIFY(_notices.notices.isEmpty());
    }

private:
    RecordingNoticePresenter _notices;
    std::unique_ptr<QWidget> _window;
};

TOLVEX_TEST_MAIN(TestFormDialog)
#include "tst_form_dialog.moc"
