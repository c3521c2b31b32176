#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AppCard;
class AppTextField;
class AuthLink;
class AuthSubmitButton;
class ForgotPasswordScreen;
class MockAuthProvider;
class PasswordTextField;
class QLabel;
class QStackedLayout;
class RegisterScreen;

// The page shown while nobody is signed in: e-mail or phone and password, handed to the sign-in
// session. The registration and password-reset pages open on top of it and return to it when
// closed. A successful sign-in needs nothing more here: the session notifies and the root screen
// shows the application frame.
class LoginScreen : public QWidget
{
    Q_OBJECT

public:
    explicit LoginScreen(MockAuthProvider &auth, QWidget *parent = nullptr);
    ~LoginScreen() override;

    AppTextField *loginField() const { return _loginField; }
    PasswordTextField *passwordField() const { return _passwordField; }
    AuthSubmitButton *signInButton() const { return _signInButton; }
    AuthLink *forgotPasswordLink() const { return _forgotLink; }
    AuthLink *registerLink() const { return _registerLink; }

    // The page on top: the login page itself, or the registration or reset page over it.
    QWidget *topPage() const;
    RegisterScreen *registerScreen() const;
    ForgotPasswordScreen *forgotPasswordScreen() const;

    void openRegister();
    void openForgotPassword();

private:
    QWidget *_buildLoginPage();
    QWidget *_buildLogo();
    void _refresh();
    void _submit();
    QCoro::Task<void> _handleLogin();
    void _push(QWidget *page);
    void _pop(QWidget *page);

    MockAuthProvider &_auth;
    QStackedLayout *_stack = nullptr;
    QWidget *_loginPage = nullptr;
    QWidget *_logoHolder = nullptr;
    AppTextField *_loginField = nullptr;
    PasswordTextField *_passwordField = nullptr;
    AuthSubmitButton *_signInButton = nullptr;
    AuthLink *_forgotLink = nullptr;
    AuthLink *_registerLink = nullptr;
    QPointer<RegisterScreen> _register;
    QPointer<ForgotPasswordScreen> _forgot;
};
