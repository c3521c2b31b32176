/*
 * Asks for a start and an end date in a dialog and hands the pair to a waiting coroutine. A change
 * in either field runs one check that sets the error line and the Apply button. What counts as a
 * usable range is decided in range() alone, which the button, its click and the final result
 * share.
 */
#include "features/reports/date_range_dialog.h"

#include "core/theme/app_typography.h"
#include "shared/components/app_button.h"
#include "shared/components/themed_label.h"
#include "shared/dialogs/dialog_result.h"
#include "shared/forms/app_date_picker.h"

#include <QPointer>
#include <QVBoxLayout>

DateRangeDialog::DateRangeDialog(QWidget *context, const Options &options)
    : ResponsiveDialog(context)
{
    setObjectName(QStringLiteral("dateRangeDialog"));
    setTitle(QStringLiteral("Select Date Range"));
    setMaxWidth(420);
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // An invalid date leaves the field empty. The helper runs only inside the constructor and may
    // capture by reference; onChanged outlives it and therefore holds just the dialog.
    const auto picker = [&](const QString &label, const QDate &value) {
        auto *field = new AppDatePicker(
            {
                .label = label,
                .value = value.isValid() ? std::optional<QDate>(value) : std::nullopt,
                .onChanged = [this](const QDate &) { _check(); },
                .firstDate = options.firstDate,
                .lastDate = options.lastDate,
            },
            content);
        column->addWidget(field);
        return field;
    };
    _startField = picker(QStringLiteral("Start Date"), options.start);
    _startField->setObjectName(QStringLiteral("rangeStartField"));
    _endField = picker(QStringLiteral("End Date"), options.end);
    _endField->setObjectName(QStringLiteral("rangeEndField"));
    _error = new ThemedLabel(QStringLiteral("The end date cannot be before the start date."),
        AppTypography::bodySmall, TextRole::error, content);
    _error->setWordWrap(true);
    column->addWidget(_error);
    setContent(content);

    auto *cancel = AppButton::textButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("rangeCancelButton"));
    _apply = AppButton::filled(QStringLiteral("Apply"), QStringLiteral("check"));
    _apply->setObjectName(QStringLiteral("rangeApplyButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The range is tested again at the click, so this button cannot accept the dialog without a
    // usable range.
    connect(_apply, &QPushButton::clicked, this, [this] {
        if (range())
            accept();
    });
    setActions({ cancel, _apply });
    // Comes last because it reads both fields and changes the label and the button; it sets their
    // state for the initial dates.
    _check();
}

// A single day is a range: 5 March to 5 March passes, 5 March to 4 March gives none.
std::optional<DateRangeDialog::Range> DateRangeDialog::range() const
{
    const std::optional<QDate> start = _startField->value();
    const std::optional<QDate> end = _endField->value();
    if (!start || !end || *end < *start)
        return std::nullopt;
    return Range { *start, *end };
}

void DateRangeDialog::_check()
{
    const std::optional<QDate> start = _startField->value();
    const std::optional<QDate> end = _endField->value();
    // A missing date only disables Apply; the message appears when both dates are there and in the
    // wrong order.
    _error->setVisible(start && end && *end < *start);
    _apply->setEnabled(range().has_value());
}

QCoro::Task<std::optional<DateRangeDialog::Range>> DateRangeDialog::show(
    QWidget *context, Options options)
{
    auto *dialog = new DateRangeDialog(context, options);
    // The dialog deletes itself once closed, so after the wait it is reached only through the
    // guarded pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    QPointer<DateRangeDialog> guard(dialog);
    const int result = co_await awaitDialogResult(dialog);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    const std::optional<Range> picked = guard->range();
    co_return picked;
}
