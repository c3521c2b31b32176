/*
 * Collects a tenant's details in a form and writes them through the view model, for a new tenant
 * or an existing one. The constructor fills the fields from the given tenant or with defaults, and
 * whether that tenant is present also decides between adding and updating in save. The outcome
 * travels through a shared pointer: save writes the tenant into it, and the static show holds its
 * own copy and reads it once the dialog has closed. Both coroutines therefore take what they need
 * from the dialog before they wait.
 */
#include "features/tenants/add_edit_tenant_dialog.h"

#include "core/constants/enum_meta.h"
#include "core/errors/started_task.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/validators.h"
#include "domain/entities/text_limits.h"
#include "features/auth/mock_auth_provider.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/context/app_context.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_date_picker.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"

#include <QVBoxLayout>

namespace {

// Lists an enum's values as dropdown items, in the order Enums::values gives them. Each item
// carries the value as an int, which save casts back to the same enum, so both sides must keep to
// int.
template<typename E> QList<AppDropdown::Item> itemsOf()
{
    QList<AppDropdown::Item> items;
    for (const E value : Enums::values<E>())
        items.append({ .value = int(value), .text = Enums::label(value) });
    return items;
}

// An optional text as the form keeps it: none when left empty.
std::optional<QString> optionalText(const AppTextField *field)
{
    // Trimmed before the test, so "   " counts as empty and " A1 " becomes "A1".
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QCoro::Task<std::optional<Tenant>> AddEditTenantDialog::show(
    QWidget *parent, AppContext &context, std::optional<Tenant> tenant)
{
    auto *dialog = new AddEditTenantDialog(parent, context, tenant);
    // Taken before the wait, because the dialog may no longer exist when present completes.
    // Sharing ownership keeps the result readable, and it stays empty when nothing was saved.
    const std::shared_ptr<std::optional<Tenant>> result = dialog->_result;
    co_await FormDialog::present(dialog);
    const std::optional<Tenant> saved = *result;
    co_return saved;
}

// The base class is initialised first and reads the title and the button text from the parameter;
// only then is the parameter moved into _tenant. The body has to use _tenant from there on.
AddEditTenantDialog::AddEditTenantDialog(
    QWidget *parent, AppContext &context, std::optional<Tenant> tenant)
    : FormDialog(parent,
        { .title
            = tenant ? QStringLiteral("Edit Tenant Profile") : QStringLiteral("Add New Tenant"),
            .submitLabel = tenant ? QStringLiteral("Save Changes") : QStringLiteral("Add Tenant"),
            .maxWidth = 540 })
    , _context(context)
    , _tenants(context.model<TenantViewModel>())
    , _tenant(std::move(tenant))
    , _result(std::make_shared<std::optional<Tenant>>())
{
    setObjectName(QStringLiteral("addEditTenantDialog"));
    QWidget *form = this->form();
    // Points into the member, not into the moved-from parameter, and is null when a tenant is
    // being added. Each field below uses it to choose between the stored value and a default.
    const Tenant *t = _tenant ? &*_tenant : nullptr;
    // Stays empty both for a missing date and for an invalid one, so the picker then opens without
    // a value and asks for one.
    std::optional<QDate> dateOfBirth;
    if (t && t->dateOfBirth && t->dateOfBirth->isValid())
        dateOfBirth = t->dateOfBirth->date();

    _fullNameController = new AppTextField(
        {
            .label = QStringLiteral("Full Name"),
            .hint = QStringLiteral("e.g. Tavik Delvane"),
            .text = t ? t->fullName : QString(),
            .validator = [](const QString &text) { return Validators::requiredField(text); },
            .isRequired = true,
            .maxLength = TextLimits::name,
        },
        form);
    _fullNameController->setObjectName(QStringLiteral("tenantFullNameField"));
    formLayout()->addWidget(_fullNameController);

    _phoneController = new AppTextField(
        {
            .label = QStringLiteral("Phone Number"),
            .hint = QStringLiteral("e.g. +91 98111 22334"),
            .text = t ? t->phone : QString(),
            .validator = &Validators::phone,
            .isRequired = true,
            .maxLength = TextLimits::contact,
        },
        form);
    _phoneController->setObjectName(QStringLiteral("tenantPhoneField"));
    _emailController = new AppTextField(
        {
            .label = QStringLiteral("Email Address"),
            .hint = QStringLiteral("e.g. tenant@example.com"),
            .text = t ? t->email : QString(),
            .validator = &Validators::email,
            .isRequired = true,
            .maxLength = TextLimits::contact,
        },
        form);
    _emailController->setObjectName(QStringLiteral("tenantEmailField"));
    formLayout()->addWidget(
        new AdaptiveFormRow({ .children = { _phoneController, _emailController } }, form));

    // The range is read from the clock when the form opens: nobody is born tomorrow.
    _dateOfBirthField = new AppDatePicker(
        {
            .label = QStringLiteral("Date of Birth"),
            .value = dateOfBirth,
            .firstDate = QDate(1900, 1, 1),
            .lastDate = Platform::clock().today(),
            .isRequired = true,
            .validator = [this](const QString &) -> std::optional<QString> {
                // Asks the picker for its value and ignores the text passed in. The lambda
                // captures this and not the field's pointer, because the field does not exist yet
                // while its own options are being built.
                if (!_dateOfBirthField->value())
                    return QStringLiteral("Date of birth is required");
                return std::nullopt;
            },
        },
        form);
    _dateOfBirthField->setObjectName(QStringLiteral("tenantDateOfBirthField"));
    // Fields made through _textField get no validator and may be left empty, unlike the name,
    // phone, e-mail and date of birth.
    _occupationController = _textField(QStringLiteral("tenantOccupationField"),
        QStringLiteral("Occupation"), QStringLiteral("e.g. Software Engineer"),
        t ? t->occupation : std::nullopt, TextLimits::place);
    formLayout()->addWidget(
        new AdaptiveFormRow({ .children = { _dateOfBirthField, _occupationController } }, form));

    // A new tenant starts with aadhar, which is also the fallback save uses when the dropdown
    // gives no value; keep the two the same.
    _idTypeField = new AppDropdown(
        {
            .label = QStringLiteral("ID Verification Type"),
            .value = int(t ? t->idType : IdType::aadhar),
            .items = itemsOf<IdType>(),
        },
        form);
    _idTypeField->setObjectName(QStringLiteral("tenantIdTypeField"));
    _idNumberController = _textField(QStringLiteral("tenantIdNumberField"),
        QStringLiteral("ID Number"), QStringLiteral("e.g. 1234-5678-9012"),
        t ? t->idNumber : std::nullopt, TextLimits::code);
    formLayout()->addWidget(
        new AdaptiveFormRow({ .children = { _idTypeField, _idNumberController } }, form));

    // The last argument allows two lines; the other callers that leave it out get one.
    _addressController = _textField(QStringLiteral("tenantAddressField"),
        QStringLiteral("Permanent Address"), QStringLiteral("Permanent home address..."),
        t ? t->permanentAddress : std::nullopt, TextLimits::address, 2);
    formLayout()->addWidget(_addressController);

    _emergencyNameController = _textField(QStringLiteral("tenantEmergencyNameField"),
        QStringLiteral("Emergency Contact Name"), QStringLiteral("e.g. Parent / Relative"),
        t ? t->emergencyContactName : std::nullopt, TextLimits::name);
    _emergencyPhoneController = _textField(QStringLiteral("tenantEmergencyPhoneField"),
        QStringLiteral("Emergency Contact Phone"), QStringLiteral("e.g. +91 98111 00000"),
        t ? t->emergencyContactPhone : std::nullopt, TextLimits::contact);
    formLayout()->addWidget(new AdaptiveFormRow(
        { .children = { _emergencyNameController, _emergencyPhoneController } }, form));

    // A new tenant starts as active, again matching the fallback in save.
    _statusField = new AppDropdown(
        {
            .label = QStringLiteral("Tenant Status"),
            .value = int(t ? t->status : TenantStatus::active),
            .items = itemsOf<TenantStatus>(),
        },
        form);
    _statusField->setObjectName(QStringLiteral("tenantStatusField"));
    formLayout()->addWidget(_statusField);

    _notesController = _textField(QStringLiteral("tenantNotesField"), QStringLiteral("Notes"),
        QStringLiteral("Internal notes..."), t ? t->notes : std::nullopt, TextLimits::notes, 2);
    formLayout()->addWidget(_notesController);
}

// Builds an optional text field inside the form and gives it its object name. A missing value is
// shown as empty text, which optionalText turns back into none when saving. The caller still has
// to add the field to a layout.
AppTextField *AddEditTenantDialog::_textField(const QString &objectName, const QString &label,
    const QString &hint, const std::optional<QString> &value, int maxLength, int lines)
{
    auto *field = new AppTextField(
        {
            .label = label,
            .hint = hint,
            .text = value.value_or(QString()),
            .maxLines = lines,
            .maxLength = maxLength,
        },
        form());
    field->setObjectName(objectName);
    return field;
}

QCoro::Task<QString> AddEditTenantDialog::save(UiAction::Guard guard)
{
    // Everything is read before the first wait: the dialog may be gone after it.
    TenantViewModel &tenants = _tenants;
    // The sign-in session is the app's own; a context without one (the gallery) has none.
    MockAuthProvider *auth
        = _context.canMake<MockAuthProvider>() ? &_context.authProvider() : nullptr;
    // A second owner of the result, so that it can be written after the wait even if the dialog
    // has been destroyed and show holds the only other reference.
    const std::shared_ptr<std::optional<Tenant>> result = _result;
    // The required texts are trimmed too, so spaces around them are not stored.
    const QString fullName = _fullNameController->text().trimmed();
    const QString phone = _phoneController->text().trimmed();
    const QString email = _emailController->text().trimmed();
    const std::optional<QDate> picked = _dateOfBirthField->value();
    // The form picks only a day, while the tenant stores a date with a time: 12 May 1990 becomes
    // 12 May 1990, 00:00 local time. The constructor takes the day back out with date().
    const std::optional<QDateTime> dateOfBirth
        = picked ? std::optional(QDateTime(*picked, QTime(0, 0))) : std::nullopt;
    const std::optional<QString> address = optionalText(_addressController);
    // The dropdown returns the int that itemsOf stored, and it is cast back to the enum here.
    const auto idType = IdType(_idTypeField->valueAs<int>().value_or(int(IdType::aadhar)));
    const std::optional<QString> idNumber = optionalText(_idNumberController);
    const std::optional<QString> emergencyName = optionalText(_emergencyNameController);
    const std::optional<QString> emergencyPhone = optionalText(_emergencyPhoneController);
    const std::optional<QString> occupation = optionalText(_occupationController);
    const auto status
        = TenantStatus(_statusField->valueAs<int>().value_or(int(TenantStatus::active)));
    const std::optional<QString> notes = optionalText(_notesController);

    QString notice;
    // Still ahead of any wait, so the member can be read. In the editing branch the changed copy
    // is also complete before its wait begins.
    if (!_tenant) {
        TenantViewModel::NewTenant tenant {
            .fullName = fullName,
            .phone = phone,
            .email = email,
            .dateOfBirth = dateOfBirth,
            .permanentAddress = address,
            .idType = idType,
            .idNumber = idNumber,
            .emergencyContactName = emergencyName,
            .emergencyContactPhone = emergencyPhone,
            .occupation = occupation,
            .status = status,
            .notes = notes,
        };
        // The view model returns the tenant it created, and that one becomes the result. If the
        // call throws, the lines after it do not run, the result stays empty and show completes
        // with none.
        const Tenant created = co_await tenants.addTenant(std::move(tenant));
        *result = created;
        notice = QStringLiteral("Tenant created successfully.");
    } else {
        // An optional field left empty keeps what is stored; the e-mail is always taken.
        const Tenant edited = _tenant->copyWith({
            .fullName = fullName,
            .phone = phone,
            .email = email,
            .dateOfBirth = dateOfBirth,
            .permanentAddress = address,
            .idType = idType,
            .idNumber = idNumber,
            .emergencyContactName = emergencyName,
            .emergencyContactPhone = emergencyPhone,
            .occupation = occupation,
            .status = status,
            .notes = notes,
        });
        // The edited tenant is a local of this coroutine, so it outlives the wait. It becomes the
        // result only after the update has succeeded, and a failure leaves the result empty as it
        // does when adding.
        co_await tenants.updateTenant(edited);
        *result = edited;
        notice = QStringLiteral("Tenant updated successfully.");
    }
    // The session's list of users now holds the tenant's account; nobody waits for it.
    if (guard && auth)
        StartedTask::logFailures(
            auth->refreshUsers(), QStringLiteral("[AddEditTenantDialog] Refreshing the users"));
    // Reached only after a successful save, with the result already written. The refresh above is
    // started but not awaited, so it does not delay this return, and its failure goes to the log.
    co_return notice;
}
