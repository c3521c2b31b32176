#pragma once

#include "shared/dialogs/overlay_dialog.h"

#include <QDate>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QCalendarWidget;
class QComboBox;
class QSpinBox;
class QToolButton;
class AppButton;
class ThemedLabel;

// The modal calendar from which a date is picked. show() gives the picked date, or none when
// the dialog is cancelled or dismissed. Above the days: the month in a list and the year in a
// box that takes a typed year at once (digits typed on the days go there too), so one click on a
// day, or the arrow keys and Return, pick the date.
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
    QComboBox *monthBox() const { return _month; }
    QSpinBox *yearBox() const { return _year; }
    QDate selectedDate() const;
    AppButton *okButton() const { return _ok; }
    AppButton *cancelButton() const { return _cancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_buildNavigation();
    void _applyCalendarColours();
    void _showSelection();
    void _showPage(int year, int month);
    void _goToPage(int year, int month);

    QCalendarWidget *_calendar;
    QToolButton *_previous = nullptr;
    QToolButton *_next = nullptr;
    QComboBox *_month = nullptr;
    QSpinBox *_year = nullptr;
    ThemedLabel *_headline;
    AppButton *_ok;
    AppButton *_cancel;
};
