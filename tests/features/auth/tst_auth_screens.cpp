/*
 * Drives the sign-in, registration and password-reset pages against a local development server,
 * from typed input to the request body and the error notice. Qt Test runs init(), one test slot or
 * data row, then cleanup(), so a row starts signed out with its own server and home. Pages share
 * one auth provider: a test fills fields, presses the button, waits for the provider to stop
 * loading, then checks field errors, the captured request and the recorded notices. ApiClient,
 * ErrorHandler and DatabaseManager are process-wide, so init() points them at this row's objects
 * and cleanup() detaches them again.
 */
#include "core/database/connection/database_manager.h"
#include "core/errors/error_handler.h"
#include "core/network/api_client.h"
#include "data/database/app_user_database.h"
#include "data/repositories/sqlite_user_repository.h"
#include "domain/repositories/tenant_repository.h"
#include "features/auth/forgot_password_screen.h"
#include "features/auth/login_screen.h"
#include "features/auth/mock_auth_provider.h"
#include "features/auth/register_screen.h"
#include "features/auth/widgets/auth_link.h"
#include "features/auth/widgets/auth_submit_button.h"
#include "features/auth/widgets/auth_title_bar.h"
#include "features/auth/widgets/dob_text_field.h"
#include "features/auth/widgets/password_text_field.h"
#include "shared/forms/app_text_field.h"
#include "support/dev_server_support.h"
#include "support/empty_tenant_repository.h"
#include "support/fake_platform.h"
#include "support/focus_chain.h"
#include "support/isolated_home.h"
#include "support/recording_notice_presenter.h"
#include "support/request_capture.h"
#include "support/required_markers.h"
#include "support/run_sync.h"
#include "support/scripted_date_picker.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QToolButton>

using DevServer::Fault;
using DevServer::HttpResponse;

namespace {

using NoTenants = TestSupport::EmptyTenantRepository;

// Sets the whole text at once without sending key events, so key filtering and focus play no part.
// Tests about typing itself use QTest::keyClicks instead.
void type(AppTextField *field, const QString &text)
{
    field->setText(text);
}

} // namespace

class TestAuthScreens : public QObject
{
    Q_OBJECT

private:
    // The members that init() builds are held by pointer, so that cleanup() can destroy them in a
    // chosen order between rows while the test object itself lives on.
    std::unique_ptr<TestSupport::IsolatedHome> _home;
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<DevServer::Server> _server;
    std::unique_ptr<TestSupport::RequestCapture> _sent;
    // ErrorHandler is given the address of this object, so it has to outlive that registration. It
    // also lives across rows, which is why init() clears it.
    TestSupport::RecordingNoticePresenter _notices;
    // The provider is constructed from this and the next two members, so they are declared ahead
    // of it.
    NoTenants _tenants;
    SqliteUserRepository _users;
    AppUserDatabase _userDatabase;
    std::unique_ptr<MockAuthProvider> _auth;

    // Needs the provider from init(). The window is really shown because isVisible() is true only
    // when the ancestors are shown too, and focus checks need a visible window. The caller owns
    // the screen and should drop it before the test ends, as a local does by itself.
    std::unique_ptr<LoginScreen> makeLogin()
    {
        auto screen = std::make_unique<LoginScreen>(*_auth);
        screen->resize(900, 760);
        screen->show();
        return screen;
    }

    // Presses the page's main button and waits until the session has finished with it.
    bool pressAndWait(AuthSubmitButton *button)
    {
        // When the form's own checks refuse the input, loading never starts and the wait ends at
        // once. That lets the same helper serve valid and invalid forms. A false result means the
        // session was still loading after ten seconds, not that the server said no.
        button->click();
        return QTest::qWaitFor([&] { return !_auth->isLoading(); }, 10000);
    }

    // Uses a login window of its own, which is destroyed on return. False covers both a timeout
    // and a refusal, so a caller who cares about the reason reads the last notice afterwards.
    bool signIn(const QString &login, const QString &password)
    {
        auto screen = makeLogin();
        type(screen->loginField(), login);
        type(screen->passwordField(), password);
        if (!pressAndWait(screen->signInButton()))
            return false;
        return _auth->currentUser().has_value();
    }

    // Fills a complete, acceptable form without submitting it. Name, email and phone carry outer
    // spaces on purpose: the name typed with two leading spaces and one trailing space has to
    // reach the server without them. The phone and the date 1990-04-12 are the details that the
    // password reset later has to repeat.
    void registerOwner(RegisterScreen *page, const QString &email, const QString &password)
    {
        type(page->nameField(), QStringLiteral("  Korrin Brisset "));
        type(page->emailField(), QStringLiteral(" ") + email + QStringLiteral(" "));
        type(page->phoneField(), QStringLiteral(" 9876500011 "));
        page->dobField()->setChosenDate(QDate(1990, 4, 12));
        type(page->businessNameField(), QStringLiteral("Brisset Real Estate Ltd."));
        type(page->passwordField(), password);
        type(page->confirmPasswordField(), password);
    }

    // Without a request to that path the result is an empty object, whose value() is undefined and
    // whose toString() is empty. A request that was not sent therefore shows up as a failed
    // comparison rather than a crash.
    QJsonObject lastBody(const QString &path) const
    {
        const auto request = _sent->lastTo(path);
        return request ? QJsonDocument::fromJson(request->body).object() : QJsonObject();
    }

private slots:
    // The order matters. The home and platform stand before anything that may use them, and the
    // base URL, token and presenter are set before the provider is built, because its start-up
    // check begins on construction. ApiClient is a single instance, so an address or token from
    // the row before would otherwise carry over.
    void init()
    {
        _home = std::make_unique<TestSupport::IsolatedHome>();
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _server = TestSupport::startDevServer();
        _sent = std::make_unique<TestSupport::RequestCapture>(*_server);
        ApiClient::instance().setBaseUrl(_server->baseUrl());
        ApiClient::instance().clearToken();
        _notices.clear();
        ErrorHandler::setPresenter(&_notices);
        _auth = std::make_unique<MockAuthProvider>(_tenants, _users, _userDatabase);
        // The start-up check runs asynchronously. Waiting for it here keeps its loading phase and
        // result from mixing with the first action of a test.
        QVERIFY(QTest::qWaitFor([&] { return !_auth->isCheckingAuth(); }, 5000));
        QVERIFY(!_auth->currentUser());
    }

    // Screens local to a test are already gone by now, also after a failed check, since QVERIFY
    // returns from the slot. The provider can therefore go first, and the things it was built on
    // follow.
    void cleanup()
    {
        _auth.reset();
        // The client outlives the provider, so callbacks left in place could still be called after
        // the object they served is gone.
        ApiClient::instance().onUnauthorized = nullptr;
        ApiClient::instance().onTokenRefreshed = nullptr;
        ErrorHandler::setPresenter(nullptr);
        // Done while the isolated home still exists; the home itself is removed last.
        runSync(DatabaseManager::resetForTesting());
        // The capture was built on the server, so it goes before the server does.
        _sent.reset();
        _server.reset();
        _platform.reset();
        _home.reset();
    }

    // The whole road of a new owner: register, sign out, sign in, reset the password, and sign
    // in with the new one while the old one is refused.
    void registerSignOutSignInResetAndSignInAgain()
    {
        const QString email = QStringLiteral("korrin@brisset.example");
        // This one window stays open through registration. It is dropped before the sign-out, and
        // later steps use fresh windows.
        auto login = makeLogin();
        login->registerLink()->click();
        RegisterScreen *page = login->registerScreen();
        QVERIFY(page);
        QCOMPARE(login->topPage(), page);
        QCOMPARE(page->titleBar()->title(), QStringLiteral("Create Account"));
        registerOwner(page, email, QStringLiteral("first-pass-1"));
        QVERIFY(pressAndWait(page->submitButton()));
        // On failure this prints the last notice, so the log shows why the registration was
        // refused.
        QVERIFY2(_auth->currentUser(), qPrintable(_notices.lastMessage()));
        // The name was typed with spaces around it and must come back without them.
        QCOMPARE(_auth->currentUser()->name, QStringLiteral("Korrin Brisset"));
        QCOMPARE(_auth->currentUser()->email, email);
        QVERIFY(_notices.notices.isEmpty());
        // The page closed itself; the login page is on top again.
        QTRY_VERIFY(!login->registerScreen());
        QVERIFY(login->topPage() != nullptr);
        // The body is checked as well as the user, because a server that trims its input would
        // hide a page that does not.
        const QJsonObject sent = lastBody(QStringLiteral("/auth/register"));
        QCOMPARE(sent.value("name").toString(), QStringLiteral("Korrin Brisset"));
        QCOMPARE(sent.value("email").toString(), email);
        QCOMPARE(sent.value("phone").toString(), QStringLiteral("9876500011"));
        QCOMPARE(sent.value("dob").toString(), QStringLiteral("1990-04-12"));
        QCOMPARE(sent.value("roles").toArray().size(), 1);
        login.reset();

        runSync(_auth->logout());
        QVERIFY(!_auth->currentUser());
        // Spaces around the address must not stop the sign-in. The check after it shows that they
        // are removed before sending, not merely tolerated by the server.
        QVERIFY(signIn(
            QStringLiteral("  ") + email + QStringLiteral(" "), QStringLiteral("first-pass-1")));
        QCOMPARE(lastBody(QStringLiteral("/auth/login")).value("login").toString(), email);
        runSync(_auth->logout());

        login = makeLogin();
        type(login->loginField(), email);
        // Typed but never submitted. It gives the later check something to find cleared once the
        // reset has succeeded.
        type(login->passwordField(), QStringLiteral("forgotten-1"));
        login->forgotPasswordLink()->click();
        ForgotPasswordScreen *reset = login->forgotPasswordScreen();
        QVERIFY(reset);
        QCOMPARE(login->topPage(), reset);
        // Email, phone and date of birth repeat the registered values, because the server compares
        // them with the account before it accepts a new password.
        type(reset->emailField(), email);
        type(reset->phoneField(), QStringLiteral("9876500011"));
        reset->dobField()->setChosenDate(QDate(1990, 4, 12));
        type(reset->newPasswordField(), QStringLiteral("second-pass-2"));
        type(reset->confirmPasswordField(), QStringLiteral("second-pass-2"));
        QVERIFY(pressAndWait(reset->submitButton()));
        // The end of loading and the switch to the success card need not fall in the same moment,
        // so this polls instead of checking once.
        QTRY_VERIFY(reset->resetSucceeded());
        QVERIFY(reset->successCard()->isVisible());
        QVERIFY(!reset->formCard()->isVisible());
        // A successful reset does not sign the user in; the new password still has to be entered
        // on the login page.
        QVERIFY(!_auth->currentUser());
        QVERIFY(_notices.notices.isEmpty());
        reset->successBackButton()->click();
        QTRY_VERIFY(!login->forgotPasswordScreen());
        QVERIFY(!_auth->currentUser());
        // The forgotten password is gone; the address stays for the next sign-in, which starts
        // in the password field.
        QCOMPARE(login->passwordField()->text(), QString());
        QCOMPARE(login->loginField()->text(), email);
        QCOMPARE(login->focusWidget(), login->passwordField()->editor());
        login.reset();

        // The old password is tried first. Its refusal is also the first notice of the whole
        // journey, since the list was still empty after the reset.
        QVERIFY(!signIn(email, QStringLiteral("first-pass-1")));
        QCOMPARE(_notices.lastMessage(), QStringLiteral("Invalid login credentials."));
        QVERIFY(_notices.lastIsError());
        QVERIFY(signIn(email, QStringLiteral("second-pass-2")));
    }

    // The kind column picks the set-up in the test body. The two connection messages are taken
    // from ApiClient itself, so a change of wording there does not break these rows.
    void refusalsShowTheirMessageInTheErrorNotice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << 0 << "Invalid login credentials.";
        QTest::newRow("server's own message") << 1 << "Too many attempts. Try again in a minute.";
        QTest::newRow("server unreachable") << 2 << ApiClient::cannotConnectMessage();
        QTest::newRow("no server set up") << 3 << ApiClient::serverNotConfiguredMessage();
    }

    void refusalsShowTheirMessageInTheErrorNotice()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        const auto account = TestSupport::createDevAccount(*_server);
        // Kind 0 keeps this wrong password. The other kinds switch to the correct one, so that
        // their failure can only come from the server's answer or the connection.
        QString password = QStringLiteral("not-the-password");
        if (kind == 1) {
            password = account.password;
            // The next login request gets this 429 answer even though the password is right, and
            // its text has to reach the notice unchanged.
            _server->respondNext(
                QStringLiteral("/auth/login"), HttpResponse::envelope(429, false, message));
        } else if (kind == 2) {
            // A loopback port that nobody listens on any more.
            QTcpServer probe;
            // Listening without naming a port lets the system choose a free one. Closing the probe
            // then leaves a port number where a connection is refused quickly instead of timing
            // out.
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const quint16 port = probe.serverPort();
            probe.close();
            ApiClient::instance().setBaseUrl(
                QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port));
            password = account.password;
        } else if (kind == 3) {
            ApiClient::instance().setBaseUrl(
                QStringLiteral("https://api.tolvex-ivrel.example/api/v1"));
            password = account.password;
        }
        auto screen = makeLogin();
        type(screen->loginField(), account.account.email);
        type(screen->passwordField(), password);
        QVERIFY(pressAndWait(screen->signInButton()));
        QVERIFY(!_auth->currentUser());
        // The count is checked before the text: one refusal must produce exactly one notice, not
        // one from the client and another from the page.
        QTRY_COMPARE(_notices.notices.size(), 1);
        QVERIFY(_notices.lastIsError());
        QCOMPARE(_notices.lastMessage(), message);
        // The fields keep their text for another try.
        QCOMPARE(screen->loginField()->text(), account.account.email);
        QCOMPARE(screen->passwordField()->text(), password);
    }

    // An empty string in an error column means that the field shows no error. The sent column
    // tells whether a request may leave the page at all.
    void loginValidatesOnlyOnSubmit_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("loginError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<bool>("sent");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Please enter your email or phone number"
                                    << "Please enter your password" << false;
        QTest::newRow("login of spaces") << "   "
                                         << "secret"
                                         << "Please enter your email or phone number"
                                         << "" << false;
        // Login and password are treated differently: three spaces count as an empty login, but as
        // a password they are valid input and go out as the same three spaces.
        QTest::newRow("password of spaces is sent as typed") << "someone@example.com"
                                                             << "   "
                                                             << ""
                                                             << "" << true;
    }

    void loginValidatesOnlyOnSubmit()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, loginError);
        QFETCH(QString, passwordError);
        QFETCH(bool, sent);
        auto screen = makeLogin();
        type(screen->loginField(), login);
        type(screen->passwordField(), password);
        // Typing alone shows nothing.
        QVERIFY(!screen->loginField()->hasError());
        QVERIFY(!screen->passwordField()->hasError());
        // In the rows that fail validation this returns at once, because no request is started.
        QVERIFY(pressAndWait(screen->signInButton()));
        QCOMPARE(screen->loginField()->errorText(), loginError);
        QCOMPARE(screen->passwordField()->errorText(), passwordError);
        // The request count proves that validation stopped the form before the network, which the
        // error texts alone would not show.
        QCOMPARE(_server->requestCount(QStringLiteral("/auth/login")), sent ? 1 : 0);
        if (sent)
            QCOMPARE(
                lastBody(QStringLiteral("/auth/login")).value("password").toString(), password);
    }

    void signInButtonIsBusyWhileTheSessionIs()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        auto screen = makeLogin();
        type(screen->loginField(), account.account.email);
        type(screen->passwordField(), account.password);
        // The server holds the login request back, so the busy state lasts until the test ends it.
        _server->injectFault(Fault::stall, QStringLiteral("/auth/login"));
        // A plain click, since pressAndWait() would wait for the end of the very phase being
        // examined. The state is checked straight away, so loading has to begin within the click
        // itself.
        screen->signInButton()->click();
        QVERIFY(_auth->isLoading());
        QVERIFY(screen->signInButton()->isBusy());
        QVERIFY(!screen->signInButton()->isEnabled());
        QVERIFY(screen->signInButton()->text().isEmpty());
        // The fields stay editable meanwhile.
        QVERIFY(!screen->loginField()->lineEdit()->isReadOnly());
        // The request must have arrived before it can be released, so the test waits until the
        // server is holding exactly one.
        QTRY_COMPARE(_server->stalledCount(), 1);
        _server->releaseStalled();
        QTRY_VERIFY(!_auth->isLoading());
        QVERIFY(!screen->signInButton()->isBusy());
        QVERIFY(screen->signInButton()->isEnabled());
        QCOMPARE(screen->signInButton()->text(), QStringLiteral("Sign In"));
    }

    void eyeButtonShowsAndHidesWithoutTouchingTheText()
    {
        auto screen = makeLogin();
        PasswordTextField *field = screen->passwordField();
        type(field, QStringLiteral("s3cret words"));
        QVERIFY(field->isTextHidden());
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Password);
        // The icon shows the present state, not what a click would do: hidden text goes with
        // visibility_off, readable text with visibility.
        QCOMPARE(field->eyeIconName(), QStringLiteral("visibility_off"));
        field->eyeButton()->click();
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(field->eyeIconName(), QStringLiteral("visibility"));
        field->eyeButton()->click();
        QVERIFY(field->isTextHidden());
        QCOMPARE(field->text(), QStringLiteral("s3cret words"));
    }

    void registrationFormRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("errors"); // name, email, password, confirmation
        // The confirmation has no error here, because two empty passwords do not differ. The short
        // password is reported on its own field only.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << QStringList { "Please enter your name", "Enter a valid email",
                                          "Password must be at least 6 characters", "" };
        // Together with the next row this fixes the length limit: six characters pass, five are
        // refused. It also fixes the loose email rule, as a@b is accepted here although the reset
        // page refuses it.
        QTest::newRow("email without a dot passes") << "A"
                                                    << "a@b"
                                                    << "123456"
                                                    << "123456" << QStringList { "", "", "", "" };
        QTest::newRow("five characters")
            << "A"
            << "a@b.c"
            << "12345"
            << "12345" << QStringList { "", "", "Password must be at least 6 characters", "" };
        QTest::newRow("mismatch") << "A"
                                  << "a@b.c"
                                  << "123456"
                                  << "123457"
                                  << QStringList { "", "", "", "Passwords do not match" };
    }

    // Phone, date of birth and business name stay empty throughout, so the valid row also proves
    // that they are optional.
    void registrationFormRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, errors);
        auto login = makeLogin();
        login->openRegister();
        RegisterScreen *page = login->registerScreen();
        type(page->nameField(), name);
        type(page->emailField(), email);
        type(page->passwordField(), password);
        type(page->confirmPasswordField(), confirmation);
        // Keep a valid form away from the server: it would register the account.
        _server->respondNext(QStringLiteral("/auth/register"),
            HttpResponse::envelope(422, false, QStringLiteral("Refused.")));
        QVERIFY(pressAndWait(page->submitButton()));
        QCOMPARE(page->nameField()->errorText(), errors[0]);
        QCOMPARE(page->emailField()->errorText(), errors[1]);
        QCOMPARE(page->passwordField()->errorText(), errors[2]);
        QCOMPARE(page->confirmPasswordField()->errorText(), errors[3]);
        // The joined text is empty only if all four entries are. For the row with a@b the join
        // gives an empty string, so one request is expected; for the mismatch row it gives the
        // mismatch text, so none is.
        const bool valid = errors.join(QString()).isEmpty();
        QCOMPARE(_server->requestCount(QStringLiteral("/auth/register")), valid ? 1 : 0);
        if (valid) {
            // The scripted 422 shows that the request really ended in a refusal, and the page must
            // then stay open for corrections.
            QTRY_COMPARE(_notices.lastMessage(), QStringLiteral("Refused."));
            QCOMPARE(login->registerScreen(), page);
        }
    }

    void registrationSendsEmptyOptionalsAsNullAndShowsTheFirstValidationError()
    {
        auto login = makeLogin();
        login->openRegister();
        RegisterScreen *page = login->registerScreen();
        type(page->nameField(), QStringLiteral("Korrin"));
        type(page->emailField(), QStringLiteral("korrin@brisset.example"));
        // A business name made of spaces has to count as not filled in, just like the phone and
        // date that are never touched.
        type(page->businessNameField(), QStringLiteral("   "));
        // The server refuses the address: it is taken already.
        TestSupport::createDevAccount(*_server, QStringLiteral("korrin@brisset.example"));
        type(page->passwordField(), QStringLiteral("sixsix"));
        type(page->confirmPasswordField(), QStringLiteral("sixsix"));
        QVERIFY(pressAndWait(page->submitButton()));
        const QJsonObject sent = lastBody(QStringLiteral("/auth/register"));
        // A missing key would yield an undefined value, for which isNull() is false. These checks
        // therefore require the key to be present with an explicit null, not an empty string or an
        // omitted field.
        QVERIFY(sent.value("phone").isNull());
        QVERIFY(sent.value("dob").isNull());
        QVERIFY(sent.value("business_name").isNull());
        QCOMPARE(sent.value("password").toString(), QStringLiteral("sixsix"));
        QVERIFY(!_auth->currentUser());
        QTRY_COMPARE(_notices.lastMessage(), QStringLiteral("The email has already been taken."));
        QCOMPARE(login->registerScreen(), page);
    }

    // The dob column only says whether a date is chosen. The phone is required but its length is
    // not checked here: 98 passes, with or without spaces around it.
    void resetFormRules_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("dob");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("errors"); // email, phone, dob, password, confirmation
        QTest::newRow("all empty")
            << ""
            << "" << false << ""
            << ""
            << QStringList { "Please enter your email", "Please enter your phone number",
                   "Please select your date of birth", "Please enter a new password",
                   "Please confirm your new password" };
        // The same address passes on the registration page, so the two forms must not be given a
        // shared email rule without changing one of these tables.
        QTest::newRow("email without a dot")
            << "a@b"
            << " 98 " << true << "abcdef"
            << "abcdef" << QStringList { "Please enter a valid email address", "", "", "", "" };
        // Both password fields report at once: three characters are too short, and an empty
        // confirmation gets its own message instead of the mismatch one.
        QTest::newRow("short and empty confirmation")
            << "a@b.c"
            << "98" << true << "abc"
            << ""
            << QStringList { "", "", "", "Password must be at least 6 characters",
                   "Please confirm your new password" };
        QTest::newRow("mismatch") << "a@b.c"
                                  << "98" << true << "abcdef"
                                  << "abcdeg"
                                  << QStringList { "", "", "", "", "Passwords do not match" };
        // The only row that passes the form's checks, so it is the one that reaches the server and
        // tests its refusal.
        QTest::newRow("unknown account") << "nobody@tolvex.app"
                                         << " 98 " << true << "abcdefgh"
                                         << "abcdefgh" << QStringList { "", "", "", "", "" };
    }

    void resetFormRules()
    {
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(bool, dob);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, errors);
        auto login = makeLogin();
        login->openForgotPassword();
        ForgotPasswordScreen *page = login->forgotPasswordScreen();
        QCOMPARE(page->titleBar()->title(), QStringLiteral("Reset Password"));
        type(page->emailField(), email);
        type(page->phoneField(), phone);
        if (dob)
            page->dobField()->setChosenDate(QDate(1990, 1, 2));
        type(page->newPasswordField(), password);
        type(page->confirmPasswordField(), confirmation);
        QVERIFY(pressAndWait(page->submitButton()));
        QCOMPARE(page->emailField()->errorText(), errors[0]);
        QCOMPARE(page->phoneField()->errorText(), errors[1]);
        QCOMPARE(page->dobField()->errorText(), errors[2]);
        QCOMPARE(page->newPasswordField()->errorText(), errors[3]);
        QCOMPARE(page->confirmPasswordField()->errorText(), errors[4]);
        const bool valid = errors.join(QString()).isEmpty();
        QCOMPARE(
            _server->requestCount(QStringLiteral("/auth/forgot-password/reset")), valid ? 1 : 0);
        if (valid) {
            // No such account: the server's refusal, the form stays with its values.
            QTRY_COMPARE(_notices.lastMessage(),
                QStringLiteral("The provided details do not match our records."));
            // The phone typed as 98 with a space on each side must be sent as 98, while the email
            // field keeps what was typed.
            QCOMPARE(lastBody(QStringLiteral("/auth/forgot-password/reset")).value("phone"),
                QJsonValue(phone.trimmed()));
            QVERIFY(!page->resetSucceeded());
            QCOMPARE(page->emailField()->text(), email);
        }
    }

    void dateOfBirthPickerStartsTwentyFiveYearsBackThenAtTheChosenDate()
    {
        // A fixed clock makes the default predictable: 2026 minus 25 gives 2001, and the picker
        // starts on 1 January of that year, not on 15 December.
        _platform->clock.set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        auto login = makeLogin();
        login->openRegister();
        DobTextField *field = login->registerScreen()->dobField();
        QCOMPARE(field->initialPickerDate(), QDate(2001, 1, 1));
        field->setChosenDate(QDate(1995, 5, 15));
        QCOMPARE(field->text(), QStringLiteral("1995-05-15"));
        QCOMPARE(field->initialPickerDate(), QDate(1995, 5, 15));
        // Months and days below ten are padded with a zero, so 3 February 1921 becomes 1921-02-03.
        QCOMPARE(DobTextField::format(QDate(1921, 2, 3)), QStringLiteral("1921-02-03"));
    }

    // The date of birth is typed as well as picked: keys type digits (a letter is refused) and
    // never open the calendar, which a click does; the page sends the date as the server reads it.
    void typedDateOfBirth_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sent");
        QTest::newRow("with hyphens") << "1995-05-15"
                                      << "1995-05-15"
                                      << ""
                                      << "1995-05-15";
        // The field keeps the eight digits as typed; the hyphens are added only to the value that
        // is sent.
        QTest::newRow("digits only") << "19950515"
                                     << "19950515"
                                     << ""
                                     << "1995-05-15";
        QTest::newRow("letters refused") << "a1995-05-15x"
                                         << "1995-05-15"
                                         << ""
                                         << "1995-05-15";
        QTest::newRow("space refused") << "1995 0515"
                                       << "19950515"
                                       << ""
                                       << "1995-05-15";
        QTest::newRow("no such day") << "1995-02-30"
                                     << "1995-02-30"
                                     << "Enter the date as YYYY-MM-DD (e.g. 1995-05-15)"
                                     << "";
        // The test sets the clock to 2026-12-15, so this date lies 17 days ahead. With the real
        // clock the row would stop being valid once that day had passed.
        QTest::newRow("in the future") << "2027-01-01"
                                       << "2027-01-01"
                                       << "The date of birth cannot be in the future"
                                       << "";
        // One day before the earliest date allowed, so it tests the limit itself.
        QTest::newRow("before 1920") << "1919-12-31"
                                     << "1919-12-31"
                                     << "Enter a date from 1920-01-01 on"
                                     << "";
    }
    void typedDateOfBirth()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        QFETCH(QString, sent);
        _platform->clock.set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        // Stands in for the calendar and counts its calls. If a key opened it, the count would no
        // longer be zero and its date, 1990-07-01, could replace the typed text.
        TestSupport::ScriptedDatePicker calendar(QDate(1990, 7, 1));
        auto login = makeLogin();
        login->openRegister();
        RegisterScreen *page = login->registerScreen();
        // Fills the rest of the form correctly, so that the date is the only thing that can stop
        // the submission. The date it sets is cleared before the keys are typed.
        registerOwner(page, QStringLiteral("typed@brisset.example"), QStringLiteral("secret-12"));
        DobTextField *field = page->dobField();
        field->lineEdit()->clear();
        field->lineEdit()->setFocus();
        // Real key events go through the field's input filter, which setting the text directly
        // would not exercise.
        QTest::keyClicks(field->lineEdit(), keys);
        // Gives a calendar opening that was only queued the chance to happen before the calls are
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(calendar.calls, 0);
        QCOMPARE(field->text(), shown);
        QVERIFY(pressAndWait(page->submitButton()));
        QCOMPARE(field->errorText(), error);
        if (sent.isEmpty()) {
            QCOMPARE(_server->requestCount(QStringLiteral("/auth/register")), 0);
        } else {
            QCOMPARE(_server->requestCount(QStringLiteral("/auth/register")), 1);
            QCOMPARE(lastBody(QStringLiteral("/auth/register")).value("dob").toString(), sent);
        }
    }

    void aClickOnTheDateOfBirthOpensTheCalendarOnTheTypedDate()
    {
        _platform->clock.set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        auto login = makeLogin();
        login->openRegister();
        DobTextField *field = login->registerScreen()->dobField();
        // Stays empty until the calendar is asked for, so it records both whether it opened and on
        // which date.
        std::optional<QDate> openedOn;
        DatePickerDialog::setPickerForTesting(
            [&openedOn](
                QWidget *, DatePickerDialog::Options o) -> QCoro::Task<std::optional<QDate>> {
                openedOn = o.initialDate;
                co_return QDate(1988, 3, 9);
            });
        // The replacement picker refers to a local variable, so it has to be removed on every way
        // out, including an early return from a failed check.
        const auto restore = qScopeGuard([] { DatePickerDialog::setPickerForTesting({}); });
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("1995-05-15"));
        // Space and Return commonly activate controls, so they are tried as well as the digits;
        // neither may open the calendar.
        QTest::keyClick(field->lineEdit(), Qt::Key_Space);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QVERIFY(!openedOn);
        QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
        // The calendar starts on the typed 1995-05-15, and the date it returns, 1988-03-09, then
        // replaces both the text and the chosen date.
        QTRY_COMPARE(openedOn, std::optional<QDate>(QDate(1995, 5, 15)));
        QTRY_COMPARE(field->text(), QStringLiteral("1988-03-09"));
        QCOMPARE(field->chosenDate(), std::optional<QDate>(QDate(1988, 3, 9)));
    }

    void aFailedDateOfBirthPickLeavesTheFieldWorking()
    {
        const TestSupport::ScriptedDatePicker scripted(QDate(1990, 7, 1));
        auto login = makeLogin();
        login->openRegister();
        DobTextField *field = login->registerScreen()->dobField();
        QSignalSpy chosen(field, &DobTextField::dateChosen);
        field->calendarButton()->click();
        // The first pick fails: it leads to one error notice and leaves no chosen date behind.
        QTRY_COMPARE(_notices.notices.size(), 1);
        QVERIFY(_notices.lastIsError());
        QCOMPARE(field->chosenDate(), std::nullopt);
        // The second click shows that the failure did not leave the field stuck. Two picker calls
        // but a single dateChosen signal mean that only the successful pick was announced.
        field->calendarButton()->click();
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(field->text(), QStringLiteral("1990-07-01"));
        QCOMPARE(scripted.calls, 2);
    }

    // Each page opens with its first field focused, and Tab goes in reading order.
    void tabFollowsReadingOrder()
    {
        auto login = makeLogin();
        // Keyboard focus is given only to the active window, so the focus checks have to wait for
        // activation.
        login->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(login->window()));
        QTRY_COMPARE(
            TestSupport::focusName(QApplication::focusWidget()), QStringLiteral("loginField"));
        // Six steps from the login field lead back to it, which proves that the five other stops
        // form a closed ring with nothing else in between.
        QCOMPARE(TestSupport::tabChain(6),
            (QStringList { "passwordField", "passwordEye", "forgotPasswordLink", "signInButton",
                "registerLink", "loginField" }));

        login->openRegister();
        QTRY_COMPARE(
            TestSupport::focusName(QApplication::focusWidget()), QStringLiteral("nameField"));
        // Both password fields name their eye button passwordEye, so the name appears twice. The
        // back button stands at the top of the page but comes last in the order.
        QCOMPARE(TestSupport::tabChain(11),
            (QStringList { "emailField", "phoneField", "dobField", "dobCalendarButton",
                "businessNameField", "passwordField", "passwordEye", "confirmPasswordField",
                "passwordEye", "createAccountButton", "backButton" }));
        // The registration page has to be gone before the reset page opens, so that the next focus
        // check sees only the new page.
        login->registerScreen()->titleBar()->backButton()->click();
        QTRY_VERIFY(!login->registerScreen());

        login->openForgotPassword();
        QTRY_COMPARE(
            TestSupport::focusName(QApplication::focusWidget()), QStringLiteral("emailField"));
        QCOMPARE(TestSupport::tabChain(10),
            (QStringList { "phoneField", "dobField", "dobCalendarButton", "newPasswordField",
                "passwordEye", "confirmPasswordField", "passwordEye", "resetButton",
                "backToSignInLink", "backButton" }));
    }

    void pagesOpenOverTheLoginScreenAndReturnToIt()
    {
        auto login = makeLogin();
        // Remembered as a pointer, so that the later comparisons prove a return to the very same
        // page and not to a new one like it.
        QWidget *loginPage = login->topPage();
        login->openRegister();
        QVERIFY(login->topPage() != loginPage);
        login->registerScreen()->titleBar()->backButton()->click();
        QTRY_VERIFY(!login->registerScreen());
        QCOMPARE(login->topPage(), loginPage);
        login->openForgotPassword();
        // The reset page is left by its link here, while registration is left by the title bar, so
        // both ways back are covered.
        login->forgotPasswordScreen()->backToSignInLink()->click();
        QTRY_VERIFY(!login->forgotPasswordScreen());
        QCOMPARE(login->topPage(), loginPage);
    }

    void everyRequiredFieldIsMarked()
    {
        auto login = makeLogin();
        // The helper returns the names of required fields without a marker, so an empty list is
        // the pass and a failure names the fields at fault.
        QCOMPARE(TestSupport::unmarkedRequiredFields(login.get()), QStringList());
        login->openRegister();
        QCOMPARE(TestSupport::unmarkedRequiredFields(login->registerScreen()), QStringList());
        // The reset page is checked in a fresh window, so the open registration page cannot affect
        // it.
        login.reset();
        login = makeLogin();
        login->openForgotPassword();
        QCOMPARE(TestSupport::unmarkedRequiredFields(login->forgotPasswordScreen()), QStringList());
    }
};

// The class declares Q_OBJECT inside a .cpp file, so its moc code has to be included here, after
// the full class definition.
TOLVEX_TEST_MAIN(TestAuthScreens)
#include "tst_auth_screens.moc"
