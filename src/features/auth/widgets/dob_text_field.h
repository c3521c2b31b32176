#pragma once

#include "shared/forms/app_text_field.h"

#include <QDate>
#include <optional>
#include <qcoro/qcorotask.h>

class QToolButton;

// The date-of-birth field of the registration and reset pages, with a cake icon and a calendar
// button. The date is typed as 1995-05-15 (digits and hyphens only; 19950515 is read too) or
// picked: a click on the field or the button opens the date picker, keys never do. A picked date
// shows as 1995-05-15, a dismissed picker changes nothing. A typed text that is no date between
// 1 January 1920 and today is refused with its message when the form is validated.
class DobTextField : public AppTextField
{
    Q_OBJECT

public:
    struct Params
    {
        QString label {};
        QString hint {};
        TextRule validator {};
        bool isRequired = false;
    };

    explicit DobTextField(Params params, QWidget *parent = nullptr);

    // The picked date, or the typed one while the text reads as a date.
    std::optional<QDate> chosenDate() const { return _chosen; }
    void setChosenDate(const QDate &date);
    // The text as the server takes it: the date written as 1995-05-15 when the text reads as one,
    // otherwise the text trimmed.
    QString dateText() const;
    // The date a typed text names, when it names one in the field's range.
    static std::optional<QDate> parse(const QString &text);
    QToolButton *calendarButton() const { return _calendar; }

    // The date the picker opens on: the date chosen before, else 1 January of the year 25 years
    // before the current one.
    QDate initialPickerDate() const;
    static QDate earliestDate() { return QDate(1920, 1, 1); }
    static QString format(const QDate &date);
    // The field's own rule for a typed text: none for an empty text (the page's rule decides).
    static std::optional<QString> checkTyped(const QString &text);

    // Opens the picker and takes the chosen date; a second call while it is open does nothing.
    QCoro::Task<void> pickDob();

signals:
    void dateChosen(const QDate &date);

private:
    void _startPick();
    void _typed(const QString &text);

    QToolButton *_calendar;
    std::optional<QDate> _chosen;
    bool _picking = false;
};
