#pragma once

#include "shared/forms/app_text_field.h"

#include <QDate>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

// A read-only text field that shows a date ("dd MMM yyyy") and opens the calendar when
// clicked. The picked date is shown at once and handed to onChanged; a cancelled pick changes
// nothing. The calendar opens on the shown date, or today, kept inside firstDate..lastDate.
class AppDatePicker : public AppTextField
{
    Q_OBJECT

public:
    struct Params
    {
        QString label {};
        std::optional<QDate> value {};
        std::function<void(const QDate &)> onChanged {};
        std::optional<QDate> firstDate {}; // none: 1 January 2000
        std::optional<QDate> lastDate {}; // none: 1 January 2100
        bool isRequired = true;
        TextRule validator {}; // given the shown text
    };

    explicit AppDatePicker(Params params, QWidget *parent = nullptr);

    std::optional<QDate> value() const { return _value; }
    void setValue(std::optional<QDate> value);
    QDate firstDate() const { return _first; }
    QDate lastDate() const { return _last; }
    // The date the calendar opens on, clamped into the range.
    QDate initialPickerDate() const;
    // Opens the calendar; the same as a click on the field.
    void openPicker();

private:
    QCoro::Task<void> _pick();

    std::optional<QDate> _value;
    std::function<void(const QDate &)> _onDateChanged;
    QDate _first;
    QDate _last;
    bool _picking = false;
};
