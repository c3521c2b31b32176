#include "shared/dialogs/date_picker_dialog.h"

#include "core/theme/app_icons.h"
#include "shared/components/app_button.h"
#include "shared/components/themed_label.h"
#include "shared/dialogs/dialog_result.h"
#include "shared/theme/theme_controller.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
DatePickerDialog::Picker &scriptedPicker()
{
    static DatePickerDialog::Picker picker;
    return picker;
}
} // namespace

void DatePickerDialog::setPickerForTesting(Picker picker)
{
    scriptedPicker() = std::move(picker);
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::show(QWidget *context, Options options)
{
    if (const Picker picker = scriptedPicker()) {
        const std::optional<QDate> scripted = co_await picker(context, options);
        co_return scripted;
    }
    auto *dialog = new DatePickerDialog(context, options);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    QPointer<DatePickerDialog> guard(dialog);
    const int result = co_await awaitDialogResult(dialog);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return guard->selectedDate();
}

QDate DatePickerDialog::clampInitial(const QDate &initial, const QDate &first, const QDate &last)
{
    const QDate lo = first;
    const QDate hi = last < first ? first : last;
    if (!initial.isValid())
        return lo;
    return qBound(lo, initial, hi);
}

DatePickerDialog::DatePickerDialog(QWidget *context, const Options &options)
    : OverlayDialog(context, PanelFill::dialog)
{
    setObjectName(QStringLiteral("datePickerDialog"));
    setPanelWidth(360);
    auto *column = new QVBoxLayout(panel());
    column->setContentsMargins(20, 20, 20, 14);
    column->setSpacing(0);
    auto *help = new ThemedLabel(
        options.helpText.toUpper(), &AppTypography::labelSmall, TextRole::muted, panel());
    column->addWidget(help);
    column->addSpacing(6);
    _headline = new ThemedLabel(QString(), &AppTypography::displayMedium, TextRole::text, panel());
    column->addWidget(_headline);
    column->addSpacing(14);

    _calendar = new QCalendarWidget(panel());
    _calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    _calendar->setGridVisible(false);
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    _calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    const QDate last = options.lastDate < options.firstDate ? options.firstDate : options.lastDate;
    _calendar->setDateRange(options.firstDate, last);
    _calendar->setSelectedDate(clampInitial(options.initialDate, options.firstDate, last));
    _calendar->setMinimumHeight(280);
    if (auto *view = _calendar->findChild<QTableView *>())
        view->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(_calendar);
    column->addSpacing(10);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    _cancel = AppButton::textButton(QStringLiteral("Cancel"), {}, panel());
    _cancel->setAutoDefault(false);
    _ok = AppButton::textButton(QStringLiteral("OK"), {}, panel());
    _ok->setDefault(true);
    actions->addWidget(_cancel);
    actions->addWidget(_ok);
    column->addLayout(actions);

    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(_calendar, &QCalendarWidget::selectionChanged, this, &DatePickerDialog::_showSelection);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        &DatePickerDialog::_applyCalendarColours);
    _applyCalendarColours();
    _showSelection();
}

QDate DatePickerDialog::selectedDate() const
{
    return _calendar->selectedDate();
}

void DatePickerDialog::_showSelection()
{
    _headline->setText(QLocale(QLocale::English, QLocale::UnitedStates)
                           .toString(_calendar->selectedDate(), QStringLiteral("ddd, d MMM yyyy")));
}

void DatePickerDialog::_applyCalendarColours()
{
    const ColorRoles &r = ThemeController::roles();
    QTextCharFormat weekday;
    weekday.setForeground(r.text);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        _calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), weekday);
    QTextCharFormat header;
    header.setForeground(r.mutedText);
    header.setFontWeight(QFont::DemiBold);
    _calendar->setHeaderTextFormat(header);
    for (const auto &[name, icon] : { std::pair { "qt_calendar_prevmonth", "chevron_left" },
             std::pair { "qt_calendar_nextmonth", "chevron_right" } }) {
        if (auto *button = _calendar->findChild<QToolButton *>(QLatin1String(name))) {
            button->setIcon(AppIcons::icon(QString::fromLatin1(icon), r.text, 22));
            button->setIconSize(QSize(22, 22));
        }
    }
}
