#pragma once

#include "shared/dialogs/responsive_dialog.h"

#include <QDate>
#include <optional>
#include <qcoro/qcorotask.h>

class AppButton;
class AppDatePicker;

// Picks a range of days: a start and an end date, each from the calendar, within fixed limits.
// The range applies only when the end is not before the start.
class DateRangeDialog final : public ResponsiveDialog
{
    Q_OBJECT

public:
    struct Options
    {
        QDate start {};
        QDate end {};
        QDate firstDate {};
        QDate lastDate {};
    };
    using Range = std::pair<QDate, QDate>;

    DateRangeDialog(QWidget *context, const Options &options);

    using QWidget::show;
    // The picked range, or none when the dialog was cancelled or dismissed.
    static QCoro::Task<std::optional<Range>> show(QWidget *context, Options options);

    AppDatePicker *startField() const { return _startField; }
    AppDatePicker *endField() const { return _endField; }
    AppButton *applyButton() const { return _apply; }
    std::optional<Range> range() const;

private:
    void _check();

    AppDatePicker *_startField;
    AppDatePicker *_endField;
    AppButton *_apply;
    class ThemedLabel *_error;
};
