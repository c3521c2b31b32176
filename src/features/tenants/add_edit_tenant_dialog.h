#pragma once

#include "domain/entities/tenant.h"
#include "shared/dialogs/form_dialog.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AppContext;
class AppDatePicker;
class AppDropdown;
class AppTextField;
class TenantViewModel;

// The form that adds a tenant ("Add New Tenant") or edits one ("Edit Tenant Profile"). It saves
// through TenantViewModel (which also keeps the tenant's renter account), asks the sign-in
// session to read its users again, and closes with the saved tenant.
class AddEditTenantDialog final : public FormDialog
{
    Q_OBJECT

public:
    using QWidget::show;
    // Opens the form over `parent`'s window (a tap outside does not close it); completes with the
    // saved tenant, or none when it was closed without saving.
    static QCoro::Task<std::optional<Tenant>> show(
        QWidget *parent, AppContext &context, std::optional<Tenant> tenant = std::nullopt);

    AddEditTenantDialog(QWidget *parent, AppContext &context, std::optional<Tenant> tenant);

    bool isEditing() const { return _tenant.has_value(); }

protected:
    QCoro::Task<QString> save(UiAction::Guard guard) override;

private:
    AppTextField *_textField(const QString &objectName, const QString &label, const QString &hint,
        const std::optional<QString> &value, int maxLength, int lines = 1);

    AppContext &_context;
    TenantViewModel &_tenants;
    std::optional<Tenant> _tenant;
    std::shared_ptr<std::optional<Tenant>> _result;

    AppTextField *_fullNameController;
    AppTextField *_phoneController;
    AppTextField *_emailController;
    AppDatePicker *_dateOfBirthField;
    AppTextField *_occupationController;
    AppDropdown *_idTypeField;
    AppTextField *_idNumberController;
    AppTextField *_addressController;
    AppTextField *_emergencyNameController;
    AppTextField *_emergencyPhoneController;
    AppDropdown *_statusField;
    AppTextField *_notesController;
};
