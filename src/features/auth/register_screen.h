#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class AppTextField;
class AuthSubmitButton;
class AuthTitleBar;
class DobTextField;
class MockAuthProvider;
class PasswordTextField;
class QScrollArea;

// Registers a new owner (landlord) account and signs the owner in. Opened over the login
// screen; asks it to close through closeRequested() (the back arrow, or a registration that
// succeeded, after which the root screen shows the application frame).
class RegisterScreen : public QWidget
{
    Q_OBJECT

public:
    explicit RegisterScreen(MockAuthProvider &auth, QWidget *parent = nullptr);
    ~RegisterScreen() override;

    AuthTitleBar *titleBar() const { return _titleBar; }
    AppTextField *nameField() const { return _nameField; }
    AppTextField *emailField() const { return _emailField; }
    AppTextField *phoneField() const { return _phoneField; }
    DobTextField *dobField() const { return _dobField; }
    AppTextField *businessNameField() const { return _businessField; }
    PasswordTextField *passwordField() const { return _passwordField; }
    PasswordTextField *confirmPasswordField() const { return _confirmField; }
    AuthSubmitButton *submitButton() const { return _submitButton; }

signals:
    void closeRequested();

private:
    QWidget *_buildBanner(QWidget *parent);
    void _refresh();
    void _submit();
    QCoro::Task<void> _handleRegister();

    MockAuthProvider &_auth;
    AuthTitleBar *_titleBar = nullptr;
    QScrollArea *_scroll = nullptr;
    AppTextField *_nameField = nullptr;
    AppTextField *_emailField = nullptr;
    AppTextField *_phoneField = nullptr;
    DobTextField *_dobField = nullptr;
    AppTextField *_businessField = nullptr;
    PasswordTextField *_passwordField = nullptr;
    PasswordTextField *_confirmField = nullptr;
    AuthSubmitButton *_submitButton = nullptr;
};
