/*
 * Takes a form from the press of the main button to the closed dialog. submit() runs the checks
 * and starts save(), while UiAction::run reports the busy state through _setSaving(). A save that
 * finishes calls accept(), and that result is what makes present() give true. The flags _saving
 * and _submitAllowed together decide whether the main button is enabled, so code that changes one
 * of them also looks at the other.
 */
#include "shared/dialogs/form_dialog.h"

#include "core/errors/error_handler.h"
#include "shared/components/app_button.h"
#include "shared/components/literal_text.h"
#include "shared/components/progress_spinner.h"
#include "shared/dialogs/dialog_result.h"
#include "shared/forms/app_form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

FormDialog::FormDialog(QWidget *context, Params params)
    : ResponsiveDialog(context)
    , _submitLabel(LiteralText::forButton(params.submitLabel))
{
    setAccessibleName(params.title);
    setDismissOnBarrierTap(false);
    setMaxWidth(params.maxWidth);
    setTitle(params.title);

    _form = new QWidget;
    _form->setObjectName(QStringLiteral("formDialogForm"));
    _formLayout = new QVBoxLayout(_form);
    _formLayout->setContentsMargins(0, 0, 0, 0);
    _formLayout->setSpacing(16);
    setContent(_form);

    _cancel = AppButton::textButton(LiteralText::forButton(params.cancelLabel));
    _cancel->setObjectName(QStringLiteral("formDialogCancel"));
    // With auto-default on, a focused Cancel would take Enter for itself. Without it, Enter goes
    // on to the default button and submits.
    _cancel->setAutoDefault(false);
    _submit = AppButton::filled(_submitLabel);
    _submit->setObjectName(QStringLiteral("formDialogSubmit"));
    _submit->setDefault(true);
    // The spinner stands centred in the button while its label is blanked.
    auto *inside = new QHBoxLayout(_submit);
    inside->setContentsMargins(0, 0, 0, 0);
    _spinner = new ProgressSpinner(18, _submit);
    _spinner->setObjectName(QStringLiteral("formDialogSpinner"));
    _spinner->hide();
    inside->addWidget(_spinner, 0, Qt::AlignCenter);
    setActions({ _cancel, _submit });

    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_submit, &QPushButton::clicked, this, &FormDialog::submit);
}

QCoro::Task<bool> FormDialog::present(FormDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // The dialog deletes itself on closing, so after this await only the stored result is read.
    const int result = co_await awaitDialogResult(dialog);
    co_return result == QDialog::Accepted;
}

void FormDialog::setSubmitLabel(const QString &label)
{
    _submitLabel = LiteralText::forButton(label);
    if (!_saving)
        _submit->setText(_submitLabel);
}

void FormDialog::setSubmitAllowed(bool allowed)
{
    _submitAllowed = allowed;
    _submit->setEnabled(allowed && !_saving);
}

void FormDialog::submit()
{
    // submit() is public and can be called without the button, so its disabled state alone would
    // not stop a second save.
    if (_saving || !_submitAllowed)
        return;
    if (!AppForm::validate(_form))
        return;
    if (const std::optional<QString> refusal = checkBeforeSave()) {
        ErrorHandler::showErrorSnackBar(*refusal);
        return;
    }
    UiAction::run(this,
        [this](UiAction::Guard guard) -> QCoro::Task<void> {
            // A QCoro task starts at once, so the part of save() before its first await reads the
            // form within this call.
            QCoro::Task<QString> saving = save(guard);
            const QString notice = co_await std::move(saving);
            // Tested before the dialog is used again. A save that throws does not get this far, so
            // accept() is skipped and the entries stay.
            if (!guard)
                co_return;
            if (!notice.isEmpty())
                ErrorHandler::showSuccessSnackBar(notice);
            accept();
        },
        { .name = QStringLiteral("Save of \"%1\"").arg(accessibleName()),
            .busy = [this](bool saving) { _setSaving(saving); } });
}

void FormDialog::keyPressEvent(QKeyEvent *event)
{
    if (_saving && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    ResponsiveDialog::keyPressEvent(event);
}

void FormDialog::_setSaving(bool saving)
{
    // A repeated true would measure the button after its label was blanked and so lose the width.
    if (saving == _saving)
        return;
    _saving = saving;
    if (saving) {
        // Keep the button's width while the spinner stands in for the label.
        _submit->setMinimumWidth(_submit->sizeHint().width());
        _submit->setText(QString());
        // The colour is read before the button is disabled below.
        _spinner->setColor(_submit->foregroundColor());
        _spinner->show();
    } else {
        _spinner->hide();
        _submit->setText(_submitLabel);
        _submit->setMinimumWidth(0);
    }
    // A setSubmitAllowed(false) made during the save takes effect here, when it ends.
    _submit->setEnabled(!saving && _submitAllowed);
    _cancel->setEnabled(!saving);
    emit savingChanged(saving);
}
