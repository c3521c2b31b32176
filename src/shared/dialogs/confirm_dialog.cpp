/*
 * Builds a question with a Cancel and a confirm button and turns the way it closes into a bool.
 * The static show() creates the dialog, opens it and suspends until awaitDialogResult delivers the
 * result code. Both buttons only call accept() or reject(), so each way of closing reaches the
 * caller along that one path.
 */
#include "shared/dialogs/confirm_dialog.h"

#include "shared/components/app_button.h"
#include "shared/components/themed_label.h"
#include "shared/dialogs/dialog_result.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QCoro::Task<bool> ConfirmDialog::show(QWidget *context, Options options)
{
    auto *dialog = new ConfirmDialog(context, options);
    // The dialog deletes itself once closed. Nothing here touches it after the await, so the
    // integer result is enough and no guarded pointer is needed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const int result = co_await awaitDialogResult(dialog);
    // Anything but Accepted counts as no, including the Rejected reported when the dialog is
    // destroyed before it finishes.
    co_return result == QDialog::Accepted;
}

ConfirmDialog::ConfirmDialog(QWidget *context, const Options &options)
    : OverlayDialog(context, PanelFill::raised)
    , _destructive(options.isDestructive)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setAccessibleName(options.title);
    auto *column = new QVBoxLayout(panel());
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    auto *title
        = new ThemedLabel(options.title, &AppTypography::titleLarge, TextRole::text, panel());
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(10);
    auto *message
        = new ThemedLabel(options.message, &AppTypography::bodyMedium, TextRole::muted, panel());
    message->setWordWrap(true);
    column->addWidget(message);
    column->addSpacing(24);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    _cancel = AppButton::textButton(QStringLiteral("Cancel"), {}, panel());
    _cancel->setAutoDefault(false);
    actions->addWidget(_cancel);
    // A caller that sets an empty label still gets a readable button.
    _confirm
        = new AppButton(_destructive ? AppButton::Variant::destructive : AppButton::Variant::accent,
            options.confirmLabel.isEmpty() ? QStringLiteral("Confirm") : options.confirmLabel, {},
            panel());
    _confirm->setDefault(!_destructive);
    actions->addWidget(_confirm);
    column->addLayout(actions);

    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &QDialog::accept);
    setPanelWidth(420);
}

QColor ConfirmDialog::confirmColor() const
{
    return _confirm->fillColor();
}
