#pragma once

#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/form_field.h"

#include <QStringList>
#include <QWidget>

namespace TestSupport {

// The labels of the shown fields under `root` that refuse an empty value without carrying the
// required mark: each text field is emptied, validated and given its text back; a drop-down is
// emptied the same way. The checked fields show no message afterwards.
inline QStringList unmarkedRequiredFields(QWidget *root)
{
    QStringList unmarked;
    for (FormField *field : root->findChildren<FormField *>()) {
        if (!field->isVisibleTo(root) || field->label().isEmpty())
            continue;
        bool refusesEmpty = false;
        if (auto *text = qobject_cast<AppTextField *>(field)) {
            if (text->isReadOnly() && !text->lineEdit())
                continue;
            const QString kept = text->text();
            text->setText(QString());
            refusesEmpty = !text->validate();
            text->setText(kept);
        } else if (auto *dropdown = qobject_cast<AppDropdown *>(field)) {
            const QVariant kept = dropdown->value();
            dropdown->setValue(QVariant());
            refusesEmpty = !dropdown->validate();
            dropdown->setValue(kept);
        } else {
            continue;
        }
        field->clearError();
        if (refusesEmpty && !field->isRequired())
            unmarked << field->label();
    }
    return unmarked;
}

} // namespace TestSupport
