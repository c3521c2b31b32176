#pragma once

#include "shared/dialogs/overlay_dialog.h"

#include <QDate>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QCalendarWidget;
class AppButton;
class ThemedLabel;

// The modal calendar from which a date is picked. show() gives the picked date, or none when
// the dialog is cancelled or dismissed.
class DatePickerDialog : public OverlayDialog
{
    Q_OBJECT

public:
    struct Options
    {
        QDate initialDate {};
        QDate firstDate {};
        QDate lastDate {};
        QString helpText = QStringLiteral("Select date");
    };

    using QWidget::show;
    static QCoro::Task<std::optional<QDate>> show(QWidget *context, Options options);

    // Tests put a scripted picker in place of the dialog (one that fails, say); an empty one
    // restores the dialog.
    using Picker
        = std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, Options options)>;
    static void setPickerForTesting(Picker picker);

    // The initial date kept inside the range; an empty range collapses to its first date.
    static QDate clampInitial(const QDate &initial, const QDate &first, const QDate &last);

    DatePickerDialog(QWidget *context, const Options &options);

    QCalendarWidget *calendar() const { return _calendar; }
    QDate selectedDate() const;
    AppButton *okButton() const { return _ok; }
    AppButton *cancelButton() const { return _cancel; }

private:
    void _applyCalendarColours();
    void _showSelection();

    QCalendarWidget *_calendar;
    ThemedLabel *_headline;
    AppButton *_ok;
    AppButton *_cancel;
};
