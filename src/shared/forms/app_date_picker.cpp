/*
 * A read-only text field that opens a date dialog when tapped and shows the chosen date as text. A
 * tap goes through openPicker() to the coroutine _pick(), which waits for the dialog, stores the
 * date and then tells the listener. _picking allows one dialog at a time.
 */
#include "shared/forms/app_date_picker.h"

#include "core/errors/started_task.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "shared/dialogs/date_picker_dialog.h"

#include <QScopeGuard>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

// The base is built before the members, so its text comes from params rather than _value. The tap
// handler uses the members only later.
AppDatePicker::AppDatePicker(Params params, QWidget *parent)
    : AppTextField(
        {
            .label = params.label,
            .hint = QStringLiteral("Select date"),
            .text = params.value ? AppDateUtils::formatDate(*params.value) : QString(),
            .validator = std::move(params.validator),
            .readOnly = true,
            .onTap = [this] { openPicker(); },
            .suffixIcon = QStringLiteral("calendar_today_outlined"),
            .isRequired = params.isRequired,
        },
        parent)
    , _value(params.value)
    , _onDateChanged(std::move(params.onChanged))
    , _first(params.firstDate.value_or(QDate(2000, 1, 1)))
    , _last(params.lastDate.value_or(QDate(2100, 1, 1)))
{ }

// Does not call _onDateChanged; only a date picked by the user does.
void AppDatePicker::setValue(std::optional<QDate> value)
{
    _value = value;
    setText(value ? AppDateUtils::formatDate(*value) : QString());
}

QDate AppDatePicker::initialPickerDate() const
{
    const QDate initial = _value.value_or(Platform::clock().today());
    return DatePickerDialog::clampInitial(initial, _first, _last);
}

void AppDatePicker::openPicker()
{
    if (_picking)
        return;
    StartedTask::reportFailures(_pick(), QStringLiteral("[DatePicker] Picking a date"));
}

QCoro::Task<void> AppDatePicker::_pick()
{
    // The field can be destroyed while the dialog is open, so it is reached through this pointer
    // afterwards.
    QPointer<AppDatePicker> self(this);
    const DatePickerDialog::Options options {
        .initialDate = initialPickerDate(), .firstDate = _first, .lastDate = _last
    };
    // Declared outside the block so that _picking is released before the listener runs, which may
    // then open the picker again.
    std::optional<QDate> picked;
    {
        // Cleared on every path: a pick that failed must not leave the field dead.
        _picking = true;
        const auto release = qScopeGuard([self] {
            if (self)
                self->_picking = false;
        });
        picked = co_await DatePickerDialog::show(this, options);
    }
    // No date means that nothing was chosen: the value stays and the listener is not called.
    if (!self || !picked)
        co_return;
    // Stored first, so a listener that reads the field finds the new date.
    setValue(*picked);
    if (_onDateChanged)
        _onDateChanged(*picked);
}
