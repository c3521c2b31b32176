/*
 * Runs the sign-in form and the pages opened on top of it. A stacked layout holds the login page
 * at the bottom; register and password reset pages are pushed above it and popped when they ask to
 * close. Submitting goes from _submit() through validation to an awaited provider call, and only a
 * failure is reported here. The provider is shared with the pushed pages, and its changed() signal
 * keeps the sign-in button's busy state current.
 */
#include "features/auth/login_screen.h"

#include "core/errors/error_handler.h"
#include "features/auth/forgot_password_screen.h"
#include "features/auth/mock_auth_provider.h"
#include "features/auth/register_screen.h"
#include "features/auth/widgets/auth_link.h"
#include "features/auth/widgets/auth_submit_button.h"
#include "features/auth/widgets/centered_scroll_column.h"
#include "features/auth/widgets/password_text_field.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_card.h"
#include "shared/components/app_images.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/themed_label.h"
#include "shared/forms/app_form.h"
#include "shared/forms/app_text_field.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const QString loginHint = QStringLiteral("e.g. owner@tolvex.app or +91 9876543210");

TextStyle centredBodySmall(const QColor &color)
{
    // Takes bodySmall as the base and fixes the size at 14; the colour is handed through from the
    // label's role.
    TextStyle style = AppTypography::bodySmall(color);
    style.size = 14;
    return style;
}
} // namespace

LoginScreen::LoginScreen(MockAuthProvider &auth, QWidget *parent)
    : QWidget(parent)
    , _auth(auth)
{
    setObjectName(QStringLiteral("loginScreen"));
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    // Built before the first _refresh(), which needs the sign-in button created in there.
    _loginPage = _buildLoginPage();
    _stack->addWidget(_loginPage);
    connect(&_auth, &MockAuthProvider::changed, this, &LoginScreen::_refresh);
    _refresh();
}

LoginScreen::~LoginScreen() = default;

// Builds the scrolling login page and stores the fields, links and button that the other methods
// use. It is called once; only the logo is rebuilt later.
QWidget *LoginScreen::_buildLoginPage()
{
    auto *scroll = new CenteredScrollColumn(480, this);
    scroll->setObjectName(QStringLiteral("loginPage"));
    QVBoxLayout *column = scroll->column();
    QWidget *host = scroll->columnWidget();

    _logoHolder = new QWidget(host);
    auto *logoRow = new QHBoxLayout(_logoHolder);
    logoRow->setContentsMargins(0, 0, 0, 0);
    logoRow->addStretch(1);
    logoRow->addWidget(_buildLogo());
    logoRow->addStretch(1);
    column->addWidget(_logoHolder);
    // The logo is made for one theme, so a theme change replaces it instead of recolouring it. The
    // holder is the connection's context, which ends the connection when the holder is destroyed.
    connect(&ThemeController::instance(), &ThemeController::themeChanged, _logoHolder, [this] {
        auto *row = static_cast<QHBoxLayout *>(_logoHolder->layout());
        // The row is stretch, logo, stretch, so the logo is item 1. Adding anything in front of it
        // would make this take the wrong item.
        QLayoutItem *old = row->takeAt(1);
        // takeAt() hands over the layout item but does not delete the widget in it, so each is
        // deleted here, the widget first because it is reached through the item.
        delete old->widget();
        delete old;
        // Back at index 1, between the two stretches, so the new logo is centred and the next
        // theme change finds it there.
        row->insertWidget(1, _buildLogo());
    });
    column->addSpacing(20);

    auto *title = new ThemedLabel(
        QStringLiteral("Tolvex Ivrel"), &AppTypography::displayLarge, TextRole::text, host);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(8);
    auto *tagline = new ThemedLabel(
        QStringLiteral("Sign in to manage your properties, leases, bills & payments"),
        &centredBodySmall, TextRole::muted, host);
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setWordWrap(true);
    column->addWidget(tagline);
    column->addSpacing(28);

    auto *card = new AppCard({ .padding = QMargins(24, 26, 24, 26), .borderRadius = 16 }, host);
    card->setObjectName(QStringLiteral("loginCard"));
    QVBoxLayout *form = card->contentLayout();
    form->setSpacing(0);

    _loginField = new AppTextField(
        {
            .label = QStringLiteral("Email Address or Phone"),
            .hint = loginHint,
            .validator = [](const QString &text) -> std::optional<QString> {
                // Any text that is not blank passes, since the field takes either an e-mail or a
                // phone number.
                if (text.trimmed().isEmpty())
                    return QStringLiteral("Please enter your email or phone number");
                return std::nullopt;
            },
            .prefixIcon = new IconGlyph(QStringLiteral("person_outline"), 20, TextRole::muted),
            .isRequired = true,
        },
        card);
    _loginField->setObjectName(QStringLiteral("loginField"));
    _loginField->lineEdit()->setInputMethodHints(
        Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    form->addWidget(_loginField);
    form->addSpacing(18);

    _passwordField = new PasswordTextField(
        {
            .label = QStringLiteral("Password"),
            .hint = QStringLiteral("Enter your password"),
            .validator = [](const QString &text) -> std::optional<QString> {
                if (text.isEmpty())
                    return QStringLiteral("Please enter your password");
                return std::nullopt;
            },
            .isRequired = true,
        },
        card);
    _passwordField->setObjectName(QStringLiteral("passwordField"));
    form->addWidget(_passwordField);
    form->addSpacing(12);

    auto *forgotRow = new QHBoxLayout;
    forgotRow->addStretch(1);
    _forgotLink = new AuthLink(QStringLiteral("Forgot Password?"), false, card);
    _forgotLink->setObjectName(QStringLiteral("forgotPasswordLink"));
    forgotRow->addWidget(_forgotLink);
    form->addLayout(forgotRow);
    form->addSpacing(22);

    _signInButton = new AuthSubmitButton(QStringLiteral("Sign In"), card);
    _signInButton->setObjectName(QStringLiteral("signInButton"));
    form->addWidget(_signInButton);
    column->addWidget(card);
    column->addSpacing(24);

    auto *registerRow = new QHBoxLayout;
    registerRow->setSpacing(6);
    registerRow->addStretch(1);
    registerRow->addWidget(new ThemedLabel(QStringLiteral("Don't have an account?"),
        &AppTypography::labelMedium, TextRole::muted, host));
    _registerLink = new AuthLink(QStringLiteral("Register Now"), true, host);
    _registerLink->setObjectName(QStringLiteral("registerLink"));
    registerRow->addWidget(_registerLink);
    registerRow->addStretch(1);
    column->addLayout(registerRow);

    connect(_signInButton, &QPushButton::clicked, this, &LoginScreen::_submit);
    // Enter in either field submits; if the other one is still empty, validation stops the attempt
    // and no request is sent.
    connect(_loginField->lineEdit(), &QLineEdit::returnPressed, this, &LoginScreen::_submit);
    connect(_passwordField->lineEdit(), &QLineEdit::returnPressed, this, &LoginScreen::_submit);
    connect(_forgotLink, &AuthLink::clicked, this, &LoginScreen::openForgotPassword);
    connect(_registerLink, &AuthLink::clicked, this, &LoginScreen::openRegister);
    return scroll;
}

// Creates the logo tile for the theme in force now. It has no parent at first; inserting it into
// the holder's row gives it one, so a caller must place the result in a layout or own it.
QWidget *LoginScreen::_buildLogo()
{
    const ThemeData &theme = ThemeController::current();
    auto *tile = new AppCard({ .padding = QMargins(10, 10, 10, 10), .borderRadius = 20 });
    tile->setObjectName(QStringLiteral("loginLogoTile"));
    tile->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QLabel *logo = AppImages::appLogoImage(12, 56, theme.isDark(), theme.primary, tile);
    logo->setObjectName(QStringLiteral("loginLogo"));
    tile->contentLayout()->addWidget(logo, 0, Qt::AlignCenter);
    return tile;
}

QWidget *LoginScreen::topPage() const
{
    return _stack->currentWidget();
}

RegisterScreen *LoginScreen::registerScreen() const
{
    return _register;
}

ForgotPasswordScreen *LoginScreen::forgotPasswordScreen() const
{
    return _forgot;
}

void LoginScreen::_refresh()
{
    _signInButton->setBusy(_auth.isLoading());
}

void LoginScreen::_submit()
{
    // Enter still arrives while a request is running, so the loading state is tested here and not
    // left to the button.
    if (_auth.isLoading())
        return;
    UiAction::run(this, [this](UiAction::Guard) { return _handleLogin(); },
        { .name = QStringLiteral("Sign in") });
}

// Validates the login page, awaits the provider and reports a failure. The screen can be gone by
// the time the wait ends, which the checks after it take into account.
QCoro::Task<void> LoginScreen::_handleLogin()
{
    if (!AppForm::validate(_loginPage))
        co_return;
    // Taken before the wait, so that it turns null if the screen is deleted in the meantime.
    QPointer<LoginScreen> self(this);
    MockAuthProvider &auth = _auth;
    // Arguments are named first: temporaries inside a co_await expression are not safe with
    // every compiler we build with.
    QString login = _loginField->text().trimmed();
    // Left untrimmed, unlike the login name, because spaces may belong to a password.
    QString password = _passwordField->text();
    const bool signedIn = co_await auth.loginWithApi(std::move(login), std::move(password));
    // `self` is tested first, as isVisible() must not be called on a deleted screen. A screen no
    // longer on display raises no message.
    if (!self || !isVisible())
        co_return;
    // A success needs nothing from this method, and a failure is shown only when the provider
    // supplies a message.
    if (!signedIn && auth.errorMessage())
        ErrorHandler::showErrorSnackBar(*auth.errorMessage());
}

void LoginScreen::openRegister()
{
    // While a register page is open, a second request leaves it alone instead of stacking another.
    if (_register)
        return;
    _register = new RegisterScreen(_auth, this);
    // The page is captured by value at connect time, so the handler pops this very page whatever
    // the member points to later.
    connect(_register, &RegisterScreen::closeRequested, this,
        [this, page = _register.data()] { _pop(page); });
    _push(_register);
}

void LoginScreen::openForgotPassword()
{
    if (_forgot)
        return;
    _forgot = new ForgotPasswordScreen(_auth, this);
    connect(_forgot, &ForgotPasswordScreen::closeRequested, this, [this, page = _forgot.data()] {
        // The password typed before the reset is the one that was forgotten.
        if (page->resetSucceeded()) {
            _passwordField->setText(QString());
            // Also removes error marks left by an earlier attempt, so the user returns to a fresh
            // form. The login name is kept.
            AppForm::clearErrors(_loginPage);
        }
        // Comes after resetSucceeded() has been read, because _pop() schedules the page for
        // deletion.
        _pop(page);
    });
    _push(_forgot);
}

// Puts a page on top of the stack and shows it before moving the focus. A page without a text
// field takes the focus itself.
void LoginScreen::_push(QWidget *page)
{
    _stack->addWidget(page);
    _stack->setCurrentWidget(page);
    // The cursor starts in the page's first field.
    if (auto *first = page->findChild<AppTextField *>())
        first->editor()->setFocus(Qt::OtherFocusReason);
    else
        page->setFocus();
}

void LoginScreen::_pop(QWidget *page)
{
    if (!page)
        return;
    // Removing a page from the layout neither deletes it nor changes its parent, so it is hidden
    // and scheduled for deletion separately.
    _stack->removeWidget(page);
    page->hide();
    // The page may be running the click that closed it.
    page->deleteLater();
    // Shows the page that is now last. With the login page and one other, removal leaves a count
    // of 1 and index 0, the login page; had two pages been open, the remaining one would show.
    _stack->setCurrentIndex(_stack->count() - 1);
    if (_stack->currentWidget() == _loginPage) {
        // The cursor goes where typing is needed next: to the login name if it is blank, otherwise
        // to the password.
        AppTextField *next = _loginField->text().trimmed().isEmpty() ? _loginField : _passwordField;
        next->editor()->setFocus(Qt::OtherFocusReason);
    }
}
