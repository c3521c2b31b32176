/*
 * Builds a centred column of a tinted icon disc, a title, a message and an optional button. The
 * disc reads its colours from the current theme at every paint, so a theme change only has to ask
 * for a repaint. The message label is kept as a member because its text can be replaced later,
 * while the title and the disc are set once.
 */
#include "shared/components/empty_state.h"

#include "core/theme/app_icons.h"
#include "shared/components/app_button.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// Two concentric translucent circles with the glyph on top, all in one accent: the error colour or
// the theme's accent foreground.
class IconDisc final : public QWidget
{
public:
    IconDisc(const QString &icon, bool errorTone, QWidget *parent)
        : QWidget(parent)
        , _icon(icon)
        , _errorTone(errorTone)
    {
        setFixedSize(88, 88);
        connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
            qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeData &t = ThemeController::current();
        const QColor accent = _errorTone ? t.roles.error : t.roles.accentForeground;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withAlpha(accent, t.isDark() ? 0.16 : 0.08));
        p.drawEllipse(rect());
        p.setBrush(AppColors::withAlpha(accent, t.isDark() ? 0.14 : 0.08));
        // The inner circle is 64 pixels wide, 88 less 12 on each side. It is painted over the
        // outer one, so the two tints add up in the middle.
        p.drawEllipse(rect().adjusted(12, 12, -12, -12));
        p.setFont(AppIcons::font(38));
        p.setPen(accent);
        p.drawText(rect(), Qt::AlignCenter, AppIcons::glyph(_icon));
    }

private:
    QString _icon;
    bool _errorTone;
};
} // namespace

EmptyState::EmptyState(Params params, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 40, 24, 40);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignCenter);
    column->addWidget(new IconDisc(params.icon, params.errorTone, this), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *title = new ThemedLabel(params.title, &AppTypography::titleLarge, TextRole::text, this);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(8);
    _message = new ThemedLabel(params.message, &AppTypography::bodyMedium, TextRole::muted, this);
    _message->setObjectName(QStringLiteral("emptyStateMessage"));
    // Plain text shows the message literally, so angle brackets in it are not taken for markup.
    _message->setTextFormat(Qt::PlainText);
    _message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _message->setWordWrap(true);
    // On a wide page the text wraps at 440 pixels instead of running across the whole column.
    _message->setMaximumWidth(440);
    column->addWidget(_message, 0, Qt::AlignHCenter);
    // With a label but no action, or the reverse, no button is made and actionButton() returns
    // null, so callers must check it.
    if (!params.actionLabel.isEmpty() && params.onAction) {
        column->addSpacing(24);
        _button = params.errorTone
            ? AppButton::outlined(params.actionLabel, params.actionIcon, this)
            : AppButton::filled(params.actionLabel, params.actionIcon, this);
        // The action is copied into the connection and so outlives `params`; with `this` as
        // context, the connection ends with the widget.
        connect(_button, &QPushButton::clicked, this, [action = params.onAction] { action(); });
        column->addWidget(_button, 0, Qt::AlignHCenter);
    }
}

QString EmptyState::message() const
{
    return _message->text();
}

void EmptyState::setMessage(const QString &message)
{
    _message->setText(message);
}
