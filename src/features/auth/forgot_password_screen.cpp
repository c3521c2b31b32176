/*
 * Collects the proof of identity and a new password, sends them to the auth provider and swaps the
 * form for a success card when the reset goes through. Both cards are built at once and share one
 * scrolling column, with one of them hidden. A submit passes the guards in _submit(), then field
 * validation, then an awaited provider call. The provider's changed() signal drives the busy state
 * of the button separately from that call. The ways back all end in closeRequested(), which leaves
 * the removal of the screen to its listener.
 */
#include "features/auth/forgot_password_screen.h"

#include "core/errors/error_handler.h"
#include "core/theme/app_colors.h"
#include "core/theme/brand_colors.h"
#include "features/auth/mock_auth_provider.h"
#include "features/auth/widgets/auth_link.h"
#include "features/auth/widgets/auth_submit_button.h"
#include "features/auth/widgets/auth_title_bar.h"
#include "features/auth/widgets/centered_scroll_column.h"
#include "features/auth/widgets/dob_text_field.h"
#include "features/auth/widgets/password_text_field.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_card.h"
#include "shared/components/divider.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_tile.h"
#include "shared/components/themed_label.h"
#include "shared/forms/app_form.h"
#include "shared/theme/theme_controller.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Shared check for fields that only have to be filled in. Text made of spaces counts as empty, and
// nullopt means the field is valid.
std::optional<QString> required(const QString &text, const QString &message)
{
    if (text.trimmed().isEmpty())
        return message;
    return std::nullopt;
}

// The green check on a pale circle of the same green.
class SuccessBadge : public QWidget
{
public:
    explicit SuccessBadge(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(80, 80);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *glyph = new IconGlyph(QStringLiteral("check_circle"), 44, TextRole::success, this);
        layout->addWidget(glyph, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is read from the theme at each paint, so a repaint after a theme change picks
        // up the new green.
        p.setBrush(AppColors::withAlpha(ThemeController::roles().success, 0.14));
        p.drawEllipse(QRectF(rect()));
    }
};

// Passed by address as the style factory of the two centred paragraphs. It sets only the font
// style and colour; the centring comes from setAlignment() on the labels.
TextStyle centredMuted(const QColor &color)
{
    return AppTypography::bodyMedium(color);
}

// Equal stretches on both sides keep the widget at its own width in the middle, where adding it
// straight to the column would let it be stretched.
void addCentred(QVBoxLayout *column, QWidget *widget)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(widget);
    row->addStretch(1);
    column->addLayout(row);
}

} // namespace

ForgotPasswordScreen::ForgotPasswordScreen(MockAuthProvider &auth, QWidget *parent)
    : QWidget(parent)
    , _auth(auth)
{
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    _titleBar = new AuthTitleBar(QStringLiteral("Reset Password"), true, this);
    page->addWidget(_titleBar);
    auto *scroll = new CenteredScrollColumn(500, this);
    page->addWidget(scroll, 1);
    QWidget *host = scroll->columnWidget();
    // Both cards must exist before _refresh() runs below, since _buildFormCard() creates the
    // submit button that it updates.
    _formCard = _buildFormCard(host);
    _successCard = _buildSuccessCard(host);
    // Hidden before it joins the column, so the two cards never show together.
    _successCard->hide();
    scroll->column()->addWidget(_formCard);
    scroll->column()->addWidget(_successCard);

    connect(_titleBar, &AuthTitleBar::backRequested, this, &ForgotPasswordScreen::closeRequested);
    connect(&_auth, &MockAuthProvider::changed, this, &ForgotPasswordScreen::_refresh);
    // Takes over the provider's present state, which may already be loading; changed() reports
    // only what happens from now on.
    _refresh();
}

ForgotPasswordScreen::~ForgotPasswordScreen() = default;

// Returns the whole face, with icon, heading, card and the link row, so that hiding this one
// widget on success removes all of it. The fields and the button are stored in members on the way,
// for _handleReset() and the accessors.
QWidget *ForgotPasswordScreen::_buildFormCard(QWidget *parent)
{
    auto *face = new QWidget(parent);
    face->setObjectName(QStringLiteral("resetFormFace"));
    auto *column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The white lock-reset icon on a tile shaded from the brand blue to its lighter tone.
    QLinearGradient shade(QPointF(0, 0), QPointF(64, 64));
    // The gradient runs from corner to corner of the 64 px tile; its end point has to follow if
    // the tile size changes.
    shade.setColorAt(0, BrandColors::blue());
    shade.setColorAt(1, BrandColors::lightBlue());
    addCentred(column,
        new IconTile(QStringLiteral("lock_reset"), TextRole::onAccent, 64,
            { .iconSize = 32, .radius = 18, .solidFill = shade }, face));
    column->addSpacing(18);
    auto *heading = new ThemedLabel(
        QStringLiteral("Forgot Password"), &AppTypography::titleLarge, TextRole::text, face);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addSpacing(8);
    auto *intro = new ThemedLabel(
        QStringLiteral("Verify your Email, Phone Number, and Date of Birth to set a new password."),
        &centredMuted, TextRole::muted, face);
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(24);

    auto *card = new AppCard({ .padding = QMargins(24, 24, 24, 24), .borderRadius = 16 }, face);
    card->setObjectName(QStringLiteral("resetCard"));
    QVBoxLayout *form = card->contentLayout();
    form->setSpacing(16);

    _emailField = new AppTextField(
        {
            .label = QStringLiteral("Account Email"),
            .hint = QStringLiteral("e.g. owner@tolvex.app"),
            .validator = [](const QString &text) -> std::optional<QString> {
                // Tested first so that a blank field asks for an address instead of calling it
                // invalid.
                if (text.trimmed().isEmpty())
                    return QStringLiteral("Please enter your email");
                // A light check for the two characters, not a full address parse: "owner@app" is
                // refused because it has no dot.
                if (!text.contains(QLatin1Char('@')) || !text.contains(QLatin1Char('.')))
                    return QStringLiteral("Please enter a valid email address");
                return std::nullopt;
            },
            .prefixIcon = new IconGlyph(QStringLiteral("mail_outline"), 20, TextRole::muted),
            .isRequired = true,
        },
        card);
    _emailField->setObjectName(QStringLiteral("emailField"));
    // These hints steer on-screen keyboards; the validator above is what judges the text.
    _emailField->lineEdit()->setInputMethodHints(
        Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    form->addWidget(_emailField);

    _phoneField = new AppTextField(
        {
            .label = QStringLiteral("Registered Phone Number"),
            .hint = QStringLiteral("e.g. 9876543210"),
            .validator =
                [](const QString &text) {
                    // Checks only that something was entered; the format of the number is not
                    // judged here.
                    return required(text, QStringLiteral("Please enter your phone number"));
                },
            .prefixIcon = new IconGlyph(QStringLiteral("phone"), 20, TextRole::muted),
            .isRequired = true,
        },
        card);
    _phoneField->setObjectName(QStringLiteral("phoneField"));
    _phoneField->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form->addWidget(_phoneField);

    _dobField = new DobTextField(
        {
            .label = QStringLiteral("Date of Birth (DOB)"),
            .hint = QStringLiteral("YYYY-MM-DD"),
            .validator =
                [](const QString &text) {
                    return required(text, QStringLiteral("Please select your date of birth"));
                },
            .isRequired = true,
        },
        card);
    _dobField->setObjectName(QStringLiteral("dobField"));
    form->addWidget(_dobField);
    auto *line = new Divider(card);
    line->setMargin(8);
    form->addWidget(line);

    _passwordField = new PasswordTextField(
        {
            .label = QStringLiteral("New Password"),
            .hint = QStringLiteral("Minimum 6 characters"),
            .validator = [](const QString &text) -> std::optional<QString> {
                // Not trimmed, unlike the other fields, because spaces are counted as part of a
                // password.
                if (text.isEmpty())
                    return QStringLiteral("Please enter a new password");
                // Five characters such as "abc12" are refused and six such as "abc123" pass.
                if (text.size() < 6)
                    return QStringLiteral("Password must be at least 6 characters");
                return std::nullopt;
            },
            .isRequired = true,
        },
        card);
    _passwordField->setObjectName(QStringLiteral("newPasswordField"));
    form->addWidget(_passwordField);

    _confirmField = new PasswordTextField(
        {
            .label = QStringLiteral("Confirm New Password"),
            .hint = QStringLiteral("Re-enter your new password"),
            .validator = [this](const QString &text) -> std::optional<QString> {
                if (text.isEmpty())
                    return QStringLiteral("Please confirm your new password");
                // Reads the other field at the time of validation, so an edit to the new password
                // after this field was filled in is noticed. The comparison is exact, including
                // case and spaces.
                if (text != _passwordField->text())
                    return QStringLiteral("Passwords do not match");
                return std::nullopt;
            },
            .isRequired = true,
        },
        card);
    _confirmField->setObjectName(QStringLiteral("confirmPasswordField"));
    form->addWidget(_confirmField);
    form->addSpacing(8);

    _submitButton = new AuthSubmitButton(QStringLiteral("Verify & Reset Password"), card);
    _submitButton->setObjectName(QStringLiteral("resetButton"));
    form->addWidget(_submitButton);
    column->addWidget(card);
    column->addSpacing(22);

    auto *backRow = new QHBoxLayout;
    backRow->setSpacing(6);
    backRow->addStretch(1);
    backRow->addWidget(new ThemedLabel(QStringLiteral("Remember your password?"),
        &AppTypography::labelMedium, TextRole::muted, face));
    _backLink = new AuthLink(QStringLiteral("Back to Sign In"), true, face);
    _backLink->setObjectName(QStringLiteral("backToSignInLink"));
    backRow->addWidget(_backLink);
    backRow->addStretch(1);
    column->addLayout(backRow);

    // The button and the Enter key in the last field share _submit(), so the same guards hold for
    // both.
    connect(_submitButton, &QPushButton::clicked, this, &ForgotPasswordScreen::_submit);
    connect(
        _confirmField->lineEdit(), &QLineEdit::returnPressed, this, &ForgotPasswordScreen::_submit);
    connect(_backLink, &AuthLink::clicked, this, &ForgotPasswordScreen::closeRequested);
    return face;
}

// Builds the card that replaces the form. Its button is kept in _successBack so that
// _handleReset() can give it the focus.
QWidget *ForgotPasswordScreen::_buildSuccessCard(QWidget *parent)
{
    auto *card = new AppCard({ .padding = QMargins(28, 32, 28, 28), .borderRadius = 16 }, parent);
    card->setObjectName(QStringLiteral("resetSuccessCard"));
    QVBoxLayout *column = card->contentLayout();
    column->setSpacing(0);
    addCentred(column, new SuccessBadge(card));
    column->addSpacing(20);
    auto *heading = new ThemedLabel(
        QStringLiteral("Password Updated!"), &AppTypography::titleLarge, TextRole::text, card);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addSpacing(10);
    auto *body = new ThemedLabel(QStringLiteral("Your password has been successfully reset. You "
                                                "can now log in using your new credentials."),
        &centredMuted, TextRole::muted, card);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    column->addWidget(body);
    column->addSpacing(26);
    auto *back = new AuthSubmitButton(QStringLiteral("Back to Sign In"), card);
    back->setObjectName(QStringLiteral("successBackButton"));
    _successBack = back;
    column->addWidget(back);
    connect(back, &QPushButton::clicked, this, &ForgotPasswordScreen::closeRequested);
    return card;
}

void ForgotPasswordScreen::_refresh()
{
    // Follows the provider's loading state, whichever call caused it, rather than tracking this
    // screen's own request.
    _submitButton->setBusy(_auth.isLoading());
}

void ForgotPasswordScreen::_submit()
{
    // The Enter key reaches this method without going through the button, so the busy look of the
    // button alone would not stop a second request. After a success nothing more is sent.
    if (_auth.isLoading() || _resetSucceeded)
        return;
    UiAction::run(this, [this](UiAction::Guard) { return _handleReset(); },
        { .name = QStringLiteral("Password reset") });
}

// Validates, sends the reset and shows its outcome. Everything after the co_await runs later, when
// the screen may have been closed, so the result is used only after the checks that follow it.
QCoro::Task<void> ForgotPasswordScreen::_handleReset()
{
    // Covers every field inside the form face; a failed check ends here, before the provider is
    // called.
    if (!AppForm::validate(_formCard))
        co_return;
    // Becomes null if the screen is deleted during the wait. It has to be taken before the
    // co_await, while the screen is certain to exist.
    QPointer<ForgotPasswordScreen> self(this);
    // A local reference to the provider, so that using it after the wait does not go through a
    // member of the screen.
    MockAuthProvider &auth = _auth;
    MockAuthProvider::PasswordReset reset;
    // Stray spaces around the e-mail and phone are dropped, while both passwords below go out
    // exactly as typed.
    reset.email = _emailField->text().trimmed();
    reset.phone = _phoneField->text().trimmed();
    reset.dob = _dobField->dateText();
    reset.password = _passwordField->text();
    reset.passwordConfirmation = _confirmField->text();
    const bool done = co_await auth.resetPasswordWithDob(std::move(reset));
    // The order matters: isVisible() reads this object, so it may be called only once `self` has
    // shown that the object still exists. A screen that was hidden meanwhile reports nothing.
    if (!self || !isVisible())
        co_return;
    if (done) {
        // Set before the cards are swapped; it blocks further submits and can be read through
        // resetSucceeded() when the screen is closed.
        _resetSucceeded = true;
        _formCard->hide();
        _successCard->show();
        // The form that held the focus is now hidden, so the keyboard is moved to the one button
        // on display.
        _successBack->setFocus();
        co_return;
    }
    // On failure the form stays up with its entries for another try. A failure without a message
    // from the provider shows nothing.
    if (auth.errorMessage())
        ErrorHandler::showErrorSnackBar(*auth.errorMessage());
}
