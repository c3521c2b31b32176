#pragma once

#include <QList>

class QWidget;
class FormField;

// Validation of a whole form: every field under the given widget that is not hidden runs its
// rule and shows its message. Called from the form's main button only.
class AppForm
{
public:
    AppForm() = delete;

    static QList<FormField *> fields(QWidget *root);
    // True when no field has a message; every field is checked, not just up to the first.
    static bool validate(QWidget *root);
    static void clearErrors(QWidget *root);
};
