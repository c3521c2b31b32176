#pragma once

#include "shared/forms/app_text_field.h"

#include <QDate>
#include <optional>
#include <qcoro/qcorotask.h>

class QToolButton;

// The date-of-birth field of the registration and reset pages: read-only, with a cake icon and a
// calendar button. A click on the field or the button opens the date picker; a chosen date shows
// as 1995-05-15, a dismissed picker changes nothing.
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

    std::optional<QDate> chosenDate() const { return _chosen; }
    void setChosenDate(const QDate &date);
    QToolButton *calendarButton() const { return _calendar; }

    // The date the picker opens on: the date chosen before, else 1 January of the year 25 years
    // before the current one.
    QDate initialPickerDate() const;
    static QDate earliestDate() { return QDate(1920, 1, 1); }
    static QString format(const QDate &date);

    // Opens the picker and takes the chosen date; a second call while it is open does nothing.
    QCoro::Task<void> pickDob();

signals:
    void dateChosen(const QDate &date);

private:
    void _startPick();

    QToolButton *_calendar;
    std::optional<QDate> _chosen;
    bool _picking = false;
};
