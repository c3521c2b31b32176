#pragma once

#include "shared/dialogs/date_picker_dialog.h"

#include <stdexcept>

namespace TestSupport {

// Stands in for the calendar while it lives: the first pick fails (as if the dialog could not be
// shown), every later one gives `date`.
class ScriptedDatePicker
{
public:
    explicit ScriptedDatePicker(QDate date)
        : _date(date)
    {
        DatePickerDialog::setPickerForTesting([this](QWidget *, DatePickerDialog::Options) {
            ++calls;
            return _answer(calls == 1, _date);
        });
    }
    ~ScriptedDatePicker() { DatePickerDialog::setPickerForTesting({}); }
    ScriptedDatePicker(const ScriptedDatePicker &) = delete;
    ScriptedDatePicker &operator=(const ScriptedDatePicker &) = delete;

    int calls = 0;

private:
    static QCoro::Task<std::optional<QDate>> _answer(bool fail, QDate date)
    {
        if (fail)
            throw std::runtime_error("the calendar could not be shown");
        co_return date;
    }

    QDate _date;
};

} // namespace TestSupport
