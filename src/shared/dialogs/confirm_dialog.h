#pragma once

#include "shared/dialogs/overlay_dialog.h"

#include <qcoro/qcorotask.h>

class AppButton;

// The yes-or-no question before a destructive or irreversible action. show() answers true only
// when the confirm button is pressed; Cancel, Escape or a click outside the dialog answer false.
class ConfirmDialog : public OverlayDialog
{
    Q_OBJECT

public:
    struct Options
    {
        QString title {};
        QString message {};
        QString confirmLabel = QStringLiteral("Confirm");
        bool isDestructive = false;
    };

    using QWidget::show;
    static QCoro::Task<bool> show(QWidget *context, Options options);

    ConfirmDialog(QWidget *context, const Options &options);

    AppButton *confirmButton() const { return _confirm; }
    AppButton *cancelButton() const { return _cancel; }
    // 0xFFEF4444 when destructive, else the brand accent.
    QColor confirmColor() const;
    bool isDestructive() const { return _destructive; }

private:
    AppButton *_confirm;
    AppButton *_cancel;
    bool _destructive;
};
