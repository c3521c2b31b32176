/*
 * Builds the landlord sign-up form and hands what it holds to the auth provider. The constructor
 * stacks a title bar over a scrolling column with a heading, a banner and a card of fields, then
 * wires the button, Enter in the confirmation field and the provider's change signal. A submit
 * passes through _submit(), which drops it while the provider is loading, to _handleRegister(),
 * which validates, copies the fields and awaits the reply. Success ends in closeRequested(),
 * failure in a snack bar. The busy look of the button comes from the provider's loading state
 * alone, read again at each change.
 */
#include "features/auth/register_screen.h"

#include "core/errors/error_handler.h"
#include "core/theme/app_colors.h"
#include "core/theme/brand_colors.h"
#include "features/auth/mock_auth_provider.h"
#include "features/auth/widgets/auth_submit_button.h"
#include "features/auth/widgets/auth_title_bar.h"
#include "features/auth/widgets/centered_scroll_column.h"
#include "features/auth/widgets/dob_text_field.h"
#include "features/auth/widgets/password_text_field.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_card.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_tile.h"
#include "shared/components/themed_label.h"
#include "shared/forms/app_form.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Gives an optional field's text without outer spaces, or no value at all when nothing is left. "
// " is therefore sent as absent rather than as an empty string, and " Ltd. " as "Ltd.".
std::optional<QString> trimmedOrAbsent(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

TextStyle bannerTitle(const QColor &color)
{
    TextStyle style = AppTypography::labelMedium(color);
    style.size = 13;
    style.weight = 700;
    return style;
}

TextStyle bannerSubtitle(const QColor &color)
{
    TextStyle style = AppTypography::bodySmall(color);
    style.size = 11;
    return style;
}

TextStyle tagStyle(const QColor &color)
{
    TextStyle style = AppTypography::labelSmall(color);
    style.weight = 700;
    return style;
}

// The tinted strip that says which kind of account is being made.
class RoleBanner : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The theme is read at each paint, so a repaint is enough to follow a theme change. Dark
        // mode takes the higher opacities for both fill and outline.
        const bool dark = ThemeController::current().isDark();
        QPainterPath path;
        // The outline is 1 wide and centred on the path. Insetting by half a pixel keeps the whole
        // stroke inside the widget, where it would otherwise be cut at the edges.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(path, AppColors::withAlpha(BrandColors::blue(), dark ? 0.16 : 0.07));
        p.setPen(QPen(AppColors::withAlpha(BrandColors::blue(), dark ? 0.40 : 0.22), 1));
        p.drawPath(path);
    }
};

// A label that paints a filled capsule and then lets ThemedLabel draw its text on top.
class TagPill : public ThemedLabel
{
public:
    TagPill(const QString &text, QWidget *parent)
        : ThemedLabel(text, &tagStyle, TextRole::onAccent, parent)
    {
        setContentsMargins(10, 4, 10, 4);
        setAlignment(Qt::AlignCenter);
        // The fixed policy holds the pill to its size hint, so the row's spare width does not
        // stretch the capsule.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner scope ends this painter before the base class paints. Qt allows one active
            // painter per widget, so a painter still open here would clash with one opened by the
            // base.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            // A radius of half the height makes both ends semicircles: a pill 24 high gets corners
            // of 12.
            path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            p.fillPath(path, BrandColors::blue());
        }
        ThemedLabel::paintEvent(event);
    }
};
} // namespace

// The provider is held by reference, not owned, and must outlive the screen.
RegisterScreen::RegisterScreen(MockAuthProvider &auth, QWidget *parent)
    : QWidget(parent)
    , _auth(auth)
{
    setObjectName(QStringLiteral("registerScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    _titleBar = new AuthTitleBar(QStringLiteral("Create Account"), false, this);
    page->addWidget(_titleBar);

    auto *scroll = new CenteredScrollColumn(520, this);
    _scroll = scroll;
    // The stretch of 1 gives the scrolling column all the height that the title bar leaves.
    page->addWidget(scroll, 1);
    QVBoxLayout *column = scroll->column();
    QWidget *host = scroll->columnWidget();

    // The heading and the banner line up with the card's surface, inside its shadow room.
    auto *head = new QWidget(host);
    auto *headColumn = new QVBoxLayout(head);
    const QMargins shadow = AppCard::shadowMargins();
    headColumn->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
    headColumn->setSpacing(0);
    headColumn->addWidget(new ThemedLabel(
        QStringLiteral("Join Tolvex Ivrel"), &AppTypography::displayMedium, TextRole::text, head));
    headColumn->addSpacing(6);
    auto *intro
        = new ThemedLabel(QStringLiteral("Enter your details below to register as a Landlord."),
            &AppTypography::bodySmall, TextRole::muted, head);
    intro->setWordWrap(true);
    headColumn->addWidget(intro);
    headColumn->addSpacing(20);
    headColumn->addWidget(_buildBanner(head));
    column->addWidget(head);
    column->addSpacing(16);

    auto *card = new AppCard({ .padding = QMargins(24, 24, 24, 24), .borderRadius = 16 }, host);
    card->setObjectName(QStringLiteral("registerCard"));
    QVBoxLayout *form = card->contentLayout();
    form->setSpacing(16);

    _nameField = new AppTextField(
        {
            .label = QStringLiteral("Full Name"),
            .hint = QStringLiteral("e.g. Korrin Brisset"),
            .validator = [](const QString &text) -> std::optional<QString> {
                // Tested on trimmed text because the trimmed name is what gets sent; a name of
                // spaces is refused.
                if (text.trimmed().isEmpty())
                    return QStringLiteral("Please enter your name");
                return std::nullopt;
            },
            .prefixIcon = new IconGlyph(QStringLiteral("person_outline"), 20, TextRole::muted),
            .isRequired = true,
        },
        card);
    _nameField->setObjectName(QStringLiteral("nameField"));

    _emailField = new AppTextField(
        {
            .label = QStringLiteral("Email Address"),
            .hint = QStringLiteral("e.g. korrin@brisset.example"),
            .validator = [](const QString &text) -> std::optional<QString> {
                if (!text.contains(QLatin1Char('@')))
                    return QStringLiteral("Enter a valid email");
                return std::nullopt;
            },
            .prefixIcon = new IconGlyph(QStringLiteral("mail_outline"), 20, TextRole::muted),
            .isRequired = true,
        },
        card);
    _emailField->setObjectName(QStringLiteral("emailField"));
    // The hints steer an input method such as an on-screen keyboard. They do not check the text,
    // so the validator is still needed.
    _emailField->lineEdit()->setInputMethodHints(
        Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);

    // Neither required nor given a validator here: a blank phone number goes out as absent through
    // trimmedOrAbsent().
    _phoneField = new AppTextField(
        {
            .label = QStringLiteral("Phone Number"),
            .hint = QStringLiteral("e.g. +91 9876543210"),
            .prefixIcon = new IconGlyph(QStringLiteral("phone"), 20, TextRole::muted),
        },
        card);
    _phoneField->setObjectName(QStringLiteral("phoneField"));
    _phoneField->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    _dobField = new DobTextField(
        {
            .label = QStringLiteral("Date of Birth (DOB)"),
            .hint = QStringLiteral("YYYY-MM-DD (e.g. 1995-05-15)"),
        },
        card);
    _dobField->setObjectName(QStringLiteral("dobField"));

    _businessField = new AppTextField(
        {
            .label = QStringLiteral("Business / Company Name"),
            .hint = QStringLiteral("e.g. Brisset Real Estate Ltd."),
            .prefixIcon = new IconGlyph(QStringLiteral("business"), 20, TextRole::muted),
        },
        card);
    _businessField->setObjectName(QStringLiteral("businessNameField"));

    _passwordField = new PasswordTextField(
        {
            .label = QStringLiteral("Password"),
            .hint = QStringLiteral("Minimum 6 characters"),
            .validator = [](const QString &text) -> std::optional<QString> {
                // The length is taken from the text as typed, spaces included, just as the
                // password is later sent. "abc de" counts 6 and passes, "abcde" counts 5 and does
                // not.
                if (text.size() < 6)
                    return QStringLiteral("Password must be at least 6 characters");
                return std::nullopt;
            },
            .isRequired = true,
        },
        card);
    _passwordField->setObjectName(QStringLiteral("passwordField"));

    _confirmField = new PasswordTextField(
        {
            .label = QStringLiteral("Confirm Password"),
            .hint = QStringLiteral("Re-enter your password"),
            .validator = [this](const QString &text) -> std::optional<QString> {
                // Reads the password field at the time of the check rather than a captured copy,
                // so a password changed after the confirmation was typed is noticed.
                if (text != _passwordField->text())
                    return QStringLiteral("Passwords do not match");
                return std::nullopt;
            },
            .isRequired = true,
        },
        card);
    _confirmField->setObjectName(QStringLiteral("confirmPasswordField"));

    // The casts give the braced list a single element type, since the fields are of different
    // classes. The order of the list is the order on the form.
    for (QWidget *field : { static_cast<QWidget *>(_nameField), static_cast<QWidget *>(_emailField),
             static_cast<QWidget *>(_phoneField), static_cast<QWidget *>(_dobField),
             static_cast<QWidget *>(_businessField), static_cast<QWidget *>(_passwordField),
             static_cast<QWidget *>(_confirmField) })
        form->addWidget(field);
    form->addSpacing(8);
    _submitButton = new AuthSubmitButton(QStringLiteral("Create Account"), card);
    _submitButton->setObjectName(QStringLiteral("createAccountButton"));
    form->addWidget(_submitButton);
    column->addWidget(card);

    connect(_titleBar, &AuthTitleBar::backRequested, this, &RegisterScreen::closeRequested);
    connect(_submitButton, &QPushButton::clicked, this, &RegisterScreen::_submit);
    // Enter reaches _submit() without going through the button, so disabling the button does not
    // hold it back; the loading check in _submit() does.
    connect(_confirmField->lineEdit(), &QLineEdit::returnPressed, this, &RegisterScreen::_submit);
    connect(&_auth, &MockAuthProvider::changed, this, &RegisterScreen::_refresh);
    // Takes over a loading state that may already exist when the screen opens. It has to come
    // after the button is created, because _refresh() uses it.
    _refresh();
}

RegisterScreen::~RegisterScreen() = default;

// Returns the banner as a child of the given parent, which deletes it; the caller only has to
// place it in a layout.
QWidget *RegisterScreen::_buildBanner(QWidget *parent)
{
    auto *banner = new RoleBanner(parent);
    banner->setObjectName(QStringLiteral("landlordBanner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(new IconTile(QStringLiteral("business"), TextRole::onAccent, 40,
        { .iconSize = 22, .radius = 10, .solidFill = BrandColors::blue() }, banner));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ThemedLabel(
        QStringLiteral("Registering as Landlord"), &bannerTitle, TextRole::text, banner));
    texts->addWidget(new ThemedLabel(QStringLiteral("Property Owner / Manager Account"),
        &bannerSubtitle, TextRole::muted, banner));
    // The texts take the spare width, which pushes the pill to the right edge. Adding the layout
    // here also hands its ownership to the row.
    row->addLayout(texts, 1);
    row->addWidget(new TagPill(QStringLiteral("Landlord"), banner), 0, Qt::AlignVCenter);
    return banner;
}

void RegisterScreen::_refresh()
{
    // Can run on every change signal, as setBusy() returns at once when the value is the same.
    _submitButton->setBusy(_auth.isLoading());
}

void RegisterScreen::_submit()
{
    // Keeps a second registration from starting while the provider is still busy with a request.
    if (_auth.isLoading())
        return;
    UiAction::run(this, [this](UiAction::Guard) { return _handleRegister(); },
        { .name = QStringLiteral("Registration") });
}

QCoro::Task<void> RegisterScreen::_handleRegister()
{
    // With a failed validation nothing is sent and the screen stays open with its entries.
    if (!AppForm::validate(this))
        co_return;
    // The screen can be destroyed while the coroutine is suspended below. The guarded pointer then
    // turns null, and the local reference reaches the provider without going through this object.
    QPointer<RegisterScreen> self(this);
    MockAuthProvider &auth = _auth;
    MockAuthProvider::Registration registration;
    // All fields are copied before the wait, so edits made during the request do not change what
    // was sent.
    registration.name = _nameField->text().trimmed();
    registration.email = _emailField->text().trimmed();
    registration.phone = trimmedOrAbsent(_phoneField->text());
    registration.dob = trimmedOrAbsent(_dobField->dateText());
    // Both passwords go out untrimmed, since a leading or trailing space can be part of a
    // password.
    registration.password = _passwordField->text();
    registration.passwordConfirmation = _confirmField->text();
    registration.businessName = trimmedOrAbsent(_businessField->text());
    // This form has no role choice: each account it registers asks for the owner role.
    registration.roles = { QStringLiteral("owner") };
    const bool registered = co_await auth.registerWithApi(std::move(registration));
    // The pointer must be tested first, because isVisible() needs a living screen. A screen hidden
    // in the meantime also drops the outcome, so it neither asks to close nor shows an error.
    if (!self || !isVisible())
        co_return;
    if (registered) {
        emit closeRequested();
        co_return;
    }
    // The message is optional; without one, a failed registration shows no snack bar.
    if (auth.errorMessage())
        ErrorHandler::showErrorSnackBar(*auth.errorMessage());
}
