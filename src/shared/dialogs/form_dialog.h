#pragma once

#include "shared/actions/ui_action.h"
#include "shared/dialogs/responsive_dialog.h"

#include <optional>
#include <qcoro/qcorotask.h>

class AppButton;
class ProgressSpinner;
class QVBoxLayout;

// The base of the add and edit dialogs: a form in a ResponsiveDialog with Cancel and a main
// button. The main button (or Enter) validates every field of the form, then the dialog's own
// check, then saves: while the save runs both buttons are disabled and a spinner stands in for
// the main button's label. A success shows its notice and closes the dialog (Accepted); a
// failure is shown as an error notice and the dialog stays open with every entry kept. A tap
// outside does not close it, nor does Escape while saving. Closed or destroyed while saving (its
// window went away), it shows nothing afterwards.
//
//     class AddEditBuildingDialog final : public FormDialog
//     {
//     public:
//         using QWidget::show;
//         static QCoro::Task<void> show(QWidget *context, ...)
//         {
//             co_await FormDialog::present(new AddEditBuildingDialog(context, ...));
//         }
//     protected:
//         std::optional<QString> checkBeforeSave() override;      // optional extra refusal
//         QCoro::Task<QString> save(UiAction::Guard guard) override
//         {
//             PropertyViewModel &properties = _properties;        // read the fields and members
//             NewBuilding building = _building();                 // before the first await
//             co_await properties.addBuilding(std::move(building));
//             co_return QStringLiteral("Building / Block added."); // the success notice
//         }
//     };
//
// Fields go into formLayout(). save() must not touch the dialog after an await unless `guard`
// says it is still open. A dialog that hands back a value keeps it in a shared_ptr that its
// static show() holds, as the dialog is deleted when it closes.
class FormDialog : public ResponsiveDialog
{
    Q_OBJECT

public:
    struct Params
    {
        QString title {};
        QString submitLabel = QStringLiteral("Save");
        QString cancelLabel = QStringLiteral("Cancel");
        int maxWidth = 540;
    };

    FormDialog(QWidget *context, Params params);

    // Opens the dialog, which deletes itself when it closes, and completes once it has closed:
    // true when a save succeeded.
    static QCoro::Task<bool> present(FormDialog *dialog);

    QWidget *form() const { return _form; }
    QVBoxLayout *formLayout() const { return _formLayout; }
    AppButton *submitButton() const { return _submit; }
    AppButton *cancelButton() const { return _cancel; }
    bool isSaving() const { return _saving; }
    // The label of the main button, also while the spinner stands in for it.
    QString submitLabel() const { return _submitLabel; }
    ProgressSpinner *savingSpinner() const { return _spinner; }
    // A label that follows the form's state; kept while the spinner stands in for it.
    void setSubmitLabel(const QString &label);
    // False disables the main button (and Enter) until the form allows it again.
    void setSubmitAllowed(bool allowed);
    bool isSubmitAllowed() const { return _submitAllowed; }

    // What the main button does: validate, check, save.
    void submit();

signals:
    void savingChanged(bool saving);

protected:
    // A refusal beyond the fields' own rules, asked once they all passed; it is shown as an
    // error notice and nothing is saved.
    virtual std::optional<QString> checkBeforeSave() { return std::nullopt; }
    // Writes through the view models; returns the success notice (empty for none). Throw to
    // keep the dialog open: the error becomes the notice.
    virtual QCoro::Task<QString> save(UiAction::Guard guard) = 0;

    // Escape is Cancel: ignored while a save runs, like the disabled button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _setSaving(bool saving);

    QWidget *_form;
    QVBoxLayout *_formLayout;
    AppButton *_cancel;
    AppButton *_submit;
    ProgressSpinner *_spinner;
    QString _submitLabel;
    bool _saving = false;
    bool _submitAllowed = true;
};
