/*
 * Works on the fields not hidden below the root, so a hidden one is neither validated nor cleared.
 */
#include "shared/forms/app_form.h"

#include "shared/forms/form_field.h"

#include <QWidget>

QList<FormField *> AppForm::fields(QWidget *root)
{
    QList<FormField *> list;
    for (FormField *field : root->findChildren<FormField *>()) {
        if (field->isVisibleTo(root))
            list << field;
    }
    return list;
}

bool AppForm::validate(QWidget *root)
{
    bool ok = true;
    // validate() stands left of &&, so it runs even when ok is already false.
    for (FormField *field : fields(root))
        ok = field->validate() && ok;
    return ok;
}

void AppForm::clearErrors(QWidget *root)
{
    for (FormField *field : fields(root))
        field->clearError();
}
