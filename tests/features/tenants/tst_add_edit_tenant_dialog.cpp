/*
 * Opens the tenant form over in-memory repositories, works its widgets as a user would, and
 * compares the stored rows, error texts and notices with what is expected. A fresh app and window
 * are built before each test; `open` then starts the dialog and hands back both the dialog and its
 * pending task. A test ends either with a save, where the task yields the tenant, or with
 * `reject()`, where it yields nothing, and the task is run to its end in both cases. The
 * repositories count calls by method name, which is how the tests prove that a save or a second
 * read of the users did or did not happen.
 */
#include "core/errors/error_handler.h"
#include "features/auth/mock_auth_provider.h"
#include "features/tenants/add_edit_tenant_dialog.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/components/app_button.h"
#include "shared/forms/app_date_picker.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/theme/theme_controller.h"
#include "support/fake_platform.h"
#include "support/memory_app_context.h"
#include "support/recording_notice_presenter.h"
#include "support/required_markers.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;
using TestSupport::MemoryAppContext;
using TestSupport::RecordingNoticePresenter;

namespace {

// Looks a child up by type and object name at any depth. A missing field ends the whole run
// through `qFatal` and names itself, so callers can use the result at once without a null check.
template<typename T> T *field(QWidget *dialog, const char *name)
{
    T *found = dialog->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no field %s", name);
    return found;
}

// The ID type and status differ from the ones an empty form starts with (Aadhaar, Active), so the
// editing test can tell loaded values from defaults. Occupation and ID number are filled so that
// it can see whether they survive a save.
Tenant storedTenant()
{
    Tenant t;
    t.id = u"TNT_1"_s;
    t.userId = u"USR_1"_s;
    t.fullName = u"Ira Solenne"_s;
    t.phone = u"9811122334"_s;
    t.email = u"ira@example.com"_s;
    t.dateOfBirth = QDateTime(QDate(1991, 7, 2), QTime(0, 0));
    t.idType = IdType::passport;
    t.idNumber = u"P1234567"_s;
    t.occupation = u"Architect"_s;
    t.status = TenantStatus::former;
    t.createdAt = t.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    return t;
}

// Builds the account row that belongs to the tenant: the tenant's `userId` becomes the user's
// `id`. It dereferences that optional, so the tenant passed in must have one.
User accountOf(const Tenant &t)
{
    User u;
    u.id = *t.userId;
    u.name = t.fullName;
    u.email = t.email;
    u.phone = t.phone;
    u.role = UserRole::renter;
    return u;
}

} // namespace

// The tenant form: start values, the rules it checks on submit, the date range, what it saves
// in each mode, and the sign-in session's users read again after a save.
class TestAddEditTenantDialog : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;
    // `ErrorHandler` is given the address of this member in `init()`, so it is taken back in
    // `cleanup()` before the test object can go away.
    RecordingNoticePresenter _notices;
    std::unique_ptr<MemoryAppContext> _app;
    std::unique_ptr<QWidget> _window;

    // The task has to be kept by the caller and run after the form is submitted or rejected; its
    // value is the saved tenant or `nullopt`. The dialog comes back as a `QPointer` because it may
    // be deleted once it closes, while the test still holds the pointer.
    std::pair<QPointer<AddEditTenantDialog>, QCoro::Task<std::optional<Tenant>>> open(
        std::optional<Tenant> tenant = std::nullopt)
    {
        auto task = AddEditTenantDialog::show(_window.get(), _app->context, tenant);
        // A QCoro task starts running when it is called, up to its first suspension, so the dialog
        // must already be a child of the window here, with no turn of the event loop in between.
        auto *dialog = _window->findChild<AddEditTenantDialog *>();
        if (!dialog)
            qFatal("the dialog did not open");
        return { dialog, std::move(task) };
    }

    // Sets enough for a submit to pass and leaves the e-mail empty. The name carries a space at
    // each end on purpose: the saved row must hold "Oren Vask", while the field itself keeps "
    // Oren Vask " after a failed save.
    static void fillValid(QWidget *dialog)
    {
        field<AppTextField>(dialog, "tenantFullNameField")->setText(u" Oren Vask "_s);
        field<AppTextField>(dialog, "tenantPhoneField")->setText(u"+91 98111 22334"_s);
        field<AppDatePicker>(dialog, "tenantDateOfBirthField")->setValue(QDate(1990, 4, 12));
    }

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }
    void init()
    {
        // The fixed day is what `dateOfBirthRangeEndsToday` expects as the last date, 10 March
        // 2026. It is set before the app is built and before a form opens.
        _platform.clock.set(QDateTime(QDate(2026, 3, 10), QTime(11, 0)));
        ErrorHandler::setPresenter(&_notices);
        _app = std::make_unique<MemoryAppContext>();
        _window = std::make_unique<QWidget>();
        _window->resize(900, 760);
        _window->show();
        // Mouse clicks need a window that is really on screen. When this check fails in `init()`,
        // Qt Test does not run the test function itself.
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    void cleanup()
    {
        // The window goes first because the dialog inside it was given the app's context; the app
        // must outlive it. The presenter is detached before the recorded notices are cleared for
        // the next test.
        _window.reset();
        _app.reset();
        ErrorHandler::setPresenter(nullptr);
        _notices.clear();
    }

    void startsEmptyWithAadhaarAndActive()
    {
        auto [dialog, task] = open();
        QCOMPARE(dialog->accessibleName(), u"Add New Tenant"_s);
        QCOMPARE(dialog->submitLabel(), u"Add Tenant"_s);
        for (AppTextField *text : dialog->findChildren<AppTextField *>())
            QCOMPARE(text->text(), QString());
        auto *dob = field<AppDatePicker>(dialog, "tenantDateOfBirthField");
        QCOMPARE(dob->value(), std::nullopt);
        QCOMPARE(dob->hint(), u"Select date"_s);
        auto *idType = field<AppDropdown>(dialog, "tenantIdTypeField");
        QCOMPARE(idType->comboBox()->currentText(), u"Aadhaar Card"_s);
        QCOMPARE(idType->items().size(), 6);
        auto *status = field<AppDropdown>(dialog, "tenantStatusField");
        QCOMPARE(status->comboBox()->currentText(), u"Active"_s);
        QCOMPARE(status->items().last().text, u"Pending Approval"_s);
        QCOMPARE(TestSupport::unmarkedRequiredFields(dialog), QStringList());
        // Closing without a save must still finish the task, and with `nullopt` rather than an
        // empty tenant.
        dialog->reject();
        QCOMPARE(runSync(std::move(task)), std::nullopt);
    }

    // Born between 1 January 1900 and today, as the clock has it when the form opens.
    void dateOfBirthRangeEndsToday()
    {
        auto [dialog, task] = open();
        auto *dob = field<AppDatePicker>(dialog, "tenantDateOfBirthField");
        QCOMPARE(dob->firstDate(), QDate(1900, 1, 1));
        QCOMPARE(dob->lastDate(), QDate(2026, 3, 10));
        // With no date chosen yet, the picker opens on the last allowed day, which is today by the
        // fake clock.
        QCOMPARE(dob->initialPickerDate(), QDate(2026, 3, 10));
        dialog->reject();
        runSync(std::move(task));
    }

    // Each row gives the input and the exact error expected under each of three fields; an empty
    // error text means the field passes. Every row but the first and third breaks a single rule,
    // so a wrong message can be traced to one field.
    void rulesOnSubmit_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("withBirthDate");
        QTest::addColumn<QString>("phoneError");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("dobError");
        const QString tenDigits = u"Please enter a valid 10-digit phone number"_s;
        QTest::newRow("hint-like phone, empty e-mail passes")
            << u"+91 98111 22334"_s << QString() << true << QString() << QString() << QString();
        // The text is ten characters long, but the dash does not count, which leaves nine and
        // fails. "phone office" in the next row has eleven letters without its space and passes:
        // the rule is about length, not about digits.
        QTest::newRow("nine digits with a dash")
            << u"98111-2233"_s << QString() << true << tenDigits << QString() << QString();
        QTest::newRow("letters count as characters")
            << u"phone office"_s << QString() << true << QString() << QString() << QString();
        // Three spaces count as no input, so the message is the "required" one and not the one
        // about ten digits.
        QTest::newRow("blank phone") << u"   "_s << QString() << true
                                     << u"Phone number is required"_s << QString() << QString();
        QTest::newRow("bad e-mail") << u"9811122334"_s << u"ira@home"_s << true << QString()
                                    << u"Please enter a valid email address"_s << QString();
        QTest::newRow("no date of birth") << u"9811122334"_s << QString() << false << QString()
                                          << QString() << u"Date of birth is required"_s;
    }
    void rulesOnSubmit()
    {
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(bool, withBirthDate);
        QFETCH(QString, phoneError);
        QFETCH(QString, emailError);
        QFETCH(QString, dobError);
        auto [dialog, task] = open();
        field<AppTextField>(dialog, "tenantFullNameField")->setText(u"Oren Vask"_s);
        auto *phoneField = field<AppTextField>(dialog, "tenantPhoneField");
        // Sent as key presses so the field sees real typing; the check that follows shows that
        // even an unfinished or wrong number raises no error before the submit.
        QTest::keyClicks(phoneField->lineEdit(), phone);
        QVERIFY(!phoneField->hasError()); // nothing is checked while typing
        field<AppTextField>(dialog, "tenantEmailField")->setText(email);
        auto *dob = field<AppDatePicker>(dialog, "tenantDateOfBirthField");
        if (withBirthDate)
            dob->setValue(QDate(1990, 4, 12));

        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(phoneField->errorText(), phoneError);
        QCOMPARE(field<AppTextField>(dialog, "tenantEmailField")->errorText(), emailError);
        QCOMPARE(dob->errorText(), dobError);
        // No separate column says whether the form should pass: it passes exactly when no error is
        // expected. That decides whether the task ends by itself or needs `reject()`.
        const bool valid = phoneError.isEmpty() && emailError.isEmpty() && dobError.isEmpty();
        if (valid) {
            QVERIFY(runSync(std::move(task)));
            QCOMPARE(_app->repos.tenants.tenants.size(), 1);
        } else {
            // One bad field must stop both writes, the tenant and the account. Checking just the
            // tenant would miss an account saved on its own.
            QCOMPARE(_app->repos.tenants.callCount(u"saveTenant"_s), 0);
            QCOMPARE(_app->repos.users.callCount(u"saveUser"_s), 0);
            dialog->reject();
            runSync(std::move(task));
        }
    }

    void addingSavesTenantAndAccountThenRefreshesTheSessionUsers()
    {
        MockAuthProvider &auth = _app->context.authProvider();
        // The sign-in check has to be over before the reads are counted, or a read made by it
        // could be taken for the refresh that this test looks for.
        QTRY_VERIFY(!auth.isCheckingAuth());
        const int readsBefore = _app->repos.users.callCount(u"getAllUsers"_s);
        auto [dialog, task] = open();
        fillValid(dialog);
        field<AppDropdown>(dialog, "tenantIdTypeField")->setValue(int(IdType::voterId));
        // Optional text made of blanks is stored as no value: the row's occupation is `nullopt`,
        // not an empty string. An empty e-mail, by contrast, is stored as an empty string.
        field<AppTextField>(dialog, "tenantOccupationField")->setText(u"  "_s);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        const std::optional<Tenant> saved = runSync(std::move(task));
        QVERIFY(saved);

        QCOMPARE(_app->repos.tenants.tenants.size(), 1);
        const Tenant &row = _app->repos.tenants.tenants.first();
        QCOMPARE(row.id, saved->id);
        QCOMPARE(row.fullName, u"Oren Vask"_s);
        // The phone keeps its prefix and inner spaces; validation counts characters but does not
        // rewrite what is saved.
        QCOMPARE(row.phone, u"+91 98111 22334"_s);
        QCOMPARE(row.email, QString());
        QCOMPARE(row.dateOfBirth->date(), QDate(1990, 4, 12));
        QCOMPARE(row.idType, IdType::voterId);
        QCOMPARE(row.occupation, std::nullopt);
        QCOMPARE(row.status, TenantStatus::active);
        QCOMPARE(_app->repos.users.users.size(), 1);
        // The two new rows are tied together by the account's id in the tenant's `userId`.
        QCOMPARE(row.userId, _app->repos.users.users.first().id);
        QCOMPARE(_notices.lastMessage(), u"Tenant created successfully."_s);

        // The refresh may still be running when the dialog's task ends, so this waits for it.
        // Exactly one more read is expected, and then the session must list the new account.
        QTRY_COMPARE(_app->repos.users.callCount(u"getAllUsers"_s), readsBefore + 1);
        QTRY_COMPARE(auth.users().size(), 1);
    }

    void editingKeepsEmptiedOptionalsButTakesTheEmail()
    {
        const Tenant tenant = storedTenant();
        _app->repos.tenants.tenants << tenant;
        _app->repos.users.users << accountOf(tenant);
        MockAuthProvider &auth = _app->context.authProvider();
        QTRY_VERIFY(!auth.isCheckingAuth());
        const int readsBefore = _app->repos.users.callCount(u"getAllUsers"_s);

        auto [dialog, task] = open(tenant);
        QCOMPARE(dialog->accessibleName(), u"Edit Tenant Profile"_s);
        QCOMPARE(dialog->submitLabel(), u"Save Changes"_s);
        QCOMPARE(field<AppDatePicker>(dialog, "tenantDateOfBirthField")->text(), u"02 Jul 1991"_s);
        QCOMPARE(field<AppDropdown>(dialog, "tenantIdTypeField")->comboBox()->currentText(),
            u"Passport"_s);
        QCOMPARE(field<AppDropdown>(dialog, "tenantStatusField")->comboBox()->currentText(),
            u"Former Tenant"_s);
        auto *occupation = field<AppTextField>(dialog, "tenantOccupationField");
        QCOMPARE(occupation->text(), u"Architect"_s);
        // Emptying the occupation leaves the stored "Architect" in place, while emptying the
        // e-mail on the next line really clears it, in the tenant row and in the account row
        // alike.
        occupation->setText(QString());
        field<AppTextField>(dialog, "tenantEmailField")->setText(QString());
        field<AppTextField>(dialog, "tenantPhoneField")->setText(u"9000011111"_s);
        dialog->submit();
        const std::optional<Tenant> saved = runSync(std::move(task));
        QVERIFY(saved);

        const Tenant &row = _app->repos.tenants.tenants.first();
        QCOMPARE(row.occupation, u"Architect"_s);
        QCOMPARE(row.email, QString());
        QCOMPARE(row.phone, u"9000011111"_s);
        QCOMPARE(row.idNumber, u"P1234567"_s);
        QCOMPARE(_app->repos.users.users.first().email, QString());
        QCOMPARE(_app->repos.users.users.first().phone, u"9000011111"_s);
        QCOMPARE(_notices.lastMessage(), u"Tenant updated successfully."_s);
        QTRY_COMPARE(_app->repos.users.callCount(u"getAllUsers"_s), readsBefore + 1);
    }

    void aFailedSaveKeepsTheFormOpenAndRefreshesNothing()
    {
        // Makes the tenant write fail, after validation has passed, so that the path under test is
        // the one for a repository error.
        _app->repos.tenants.failOn(u"saveTenant"_s);
        auto [dialog, task] = open();
        fillValid(dialog);
        const int readsBefore = _app->repos.users.callCount(u"getAllUsers"_s);
        dialog->submit();
        QTRY_VERIFY(!dialog->isSaving());
        QVERIFY(dialog->isVisible());
        QVERIFY(_notices.lastIsError());
        QCOMPARE(field<AppTextField>(dialog, "tenantFullNameField")->text(), u" Oren Vask "_s);
        QCOMPARE(_app->repos.users.callCount(u"getAllUsers"_s), readsBefore);
        dialog->reject();
        // The task was still pending after the failed save; it ends only through `reject()`, and
        // without a tenant.
        QCOMPARE(runSync(std::move(task)), std::nullopt);
    }
};

// The include below is needed because a class with `Q_OBJECT` is defined in this source file and
// not in a header.
TOLVEX_TEST_MAIN(TestAddEditTenantDialog)
#include "tst_add_edit_tenant_dialog.moc"
