#include "features/auth/widgets/password_text_field.h"

#include "core/theme/app_icons.h"
#include "shared/components/icon_glyph.h"
#include "shared/forms/input_frame.h"
#include "shared/theme/theme_controller.h"

#include <QLineEdit>
#include <QToolButton>

PasswordTextField::PasswordTextField(Params params, QWidget *parent)
    : AppTextField(
        {
            .label = params.label,
            .hint = params.hint,
            .validator = std::move(params.validator),
            .prefixIcon = new IconGlyph(QStringLiteral("lock_outline"), 20, TextRole::muted),
            .isRequired = params.isRequired,
        },
        parent)
{
    lineEdit()->setEchoMode(QLineEdit::Password);
    _eye = new QToolButton(frame());
    _eye->setFixedSize(28, 20);
    _eye->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    _eye->setObjectName(QStringLiteral("passwordEye"));
    _eye->setCursor(Qt::PointingHandCursor);
    _eye->setIconSize(QSize(20, 20));
    _eye->setFocusPolicy(Qt::TabFocus);
    frame()->setTrailing(_eye);
    connect(_eye, &QToolButton::clicked, this, &PasswordTextField::toggleTextHidden);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        &PasswordTextField::_refreshEye);
    _refreshEye();
}

void PasswordTextField::setTextHidden(bool hidden)
{
    _hidden = hidden;
    lineEdit()->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    _refreshEye();
}

QString PasswordTextField::eyeIconName() const
{
    return _hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility");
}

void PasswordTextField::_refreshEye()
{
    _eye->setIcon(AppIcons::icon(eyeIconName(), ThemeController::roles().mutedText, 20));
    _eye->setToolTip(_hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    _eye->setAccessibleName(_eye->toolTip());
}
