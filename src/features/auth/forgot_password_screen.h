#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class AppTextField;
class AuthLink;
class AuthSubmitButton;
class AuthTitleBar;
class DobTextField;
class MockAuthProvider;
class PasswordTextField;
class QPushButton;

// Sets a new password for an account the user proves by its e-mail, phone number and date of
// birth. Shows the form until the reset succeeds, then the success card; nobody is signed in by
// a reset. Opened over the login screen and closed through closeRequested().
class ForgotPasswordScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ForgotPasswordScreen(MockAuthProvider &auth, QWidget *parent = nullptr);
    ~ForgotPasswordScreen() override;

    bool resetSucceeded() const { return _resetSucceeded; }

    AuthTitleBar *titleBar() const { return _titleBar; }
    AppTextField *emailField() const { return _emailField; }
    AppTextField *phoneField() const { return _phoneField; }
    DobTextField *dobField() const { return _dobField; }
    PasswordTextField *newPasswordField() const { return _passwordField; }
    PasswordTextField *confirmPasswordField() const { return _confirmField; }
    AuthSubmitButton *submitButton() const { return _submitButton; }
    AuthLink *backToSignInLink() const { return _backLink; }
    QWidget *formCard() const { return _formCard; }
    QWidget *successCard() const { return _successCard; }
    QPushButton *successBackButton() const { return _successBack; }

signals:
    void closeRequested();

private:
    QWidget *_buildFormCard(QWidget *parent);
    QWidget *_buildSuccessCard(QWidget *parent);
    void _refresh();
    void _submit();
    QCoro::Task<void> _handleReset();

    MockAuthProvider &_auth;
    bool _resetSucceeded = false;
    AuthTitleBar *_titleBar = nullptr;
    QWidget *_formCard = nullptr;
    QWidget *_successCard = nullptr;
    AppTextField *_emailField = nullptr;
    AppTextField *_phoneField = nullptr;
    DobTextField *_dobField = nullptr;
    PasswordTextField *_passwordField = nullptr;
    PasswordTextField *_confirmField = nullptr;
    AuthSubmitButton *_submitButton = nullptr;
    AuthLink *_backLink = nullptr;
    QPushButton *_successBack = nullptr;
};
