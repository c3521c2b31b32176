/*
 * Lets the user pick a date from a calendar whose month list and year box are kept in step with
 * the page shown. Changes in those two boxes go through _goToPage, which moves the selected day as
 * well as the page; page changes reported by the calendar go through _showPage, which only updates
 * the boxes and arrows. The key filter passes typed digits from the days to the year box. The
 * static show() awaits the dialog, or a scripted picker when one is set, and returns the selected
 * date only on acceptance.
 */
#include "shared/dialogs/date_picker_dialog.h"

#include "core/theme/app_icons.h"
#include "shared/components/app_button.h"
#include "shared/components/themed_label.h"
#include "shared/dialogs/dialog_result.h"
#include "shared/theme/theme_controller.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QSpinBox>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Holds the one picker shared by all calls of show(). It starts as an empty function, which tests
// false there and so selects the real dialog.
DatePickerDialog::Picker &scriptedPicker()
{
    static DatePickerDialog::Picker picker;
    return picker;
}

// The month list with the chevron the form fields' lists show.
class MonthBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    // The base class paints first so that the chevron lands on top. Its box is 24 pixels wide and
    // ends 6 pixels before the right edge: in a 140 pixel wide list it spans 110 to 134.
    void paintEvent(QPaintEvent *event) override
    {
        QComboBox::paintEvent(event);
        QPainter p(this);
        p.setFont(AppIcons::font(20));
        p.setPen(ThemeController::roles().mutedText);
        p.drawText(QRect(width() - 30, 0, 24, height()), Qt::AlignCenter,
            AppIcons::glyph(QStringLiteral("expand_more")));
    }
};
} // namespace

void DatePickerDialog::setPickerForTesting(Picker picker)
{
    scriptedPicker() = std::move(picker);
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::show(QWidget *context, Options options)
{
    // The local copy keeps the callable and its captures alive across the co_await, even if the
    // stored picker is replaced meanwhile.
    if (const Picker picker = scriptedPicker()) {
        const std::optional<QDate> scripted = co_await picker(context, options);
        co_return scripted;
    }
    auto *dialog = new DatePickerDialog(context, options);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // The dialog deletes itself on close, so it is read through a guarded pointer that becomes
    // null if the dialog is gone when the result arrives.
    QPointer<DatePickerDialog> guard(dialog);
    const int result = co_await awaitDialogResult(dialog);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return guard->selectedDate();
}

// For a range of 10 to 20 March, 25 March gives 20 March and an invalid initial date gives 10
// March. If the last date is before the first, the upper bound becomes the first date, since
// qBound needs ordered bounds.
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
    _calendar->setNavigationBarVisible(false);
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    _calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // Digits go to our own year box; the calendar's built-in date editor is an unstyled popup.
    _calendar->setDateEditEnabled(false);
    // Collapses a reversed range in the same way as clampInitial, so the calendar and the initial
    // selection agree on the bounds.
    const QDate last = options.lastDate < options.firstDate ? options.firstDate : options.lastDate;
    _calendar->setDateRange(options.firstDate, last);
    _calendar->setSelectedDate(clampInitial(options.initialDate, options.firstDate, last));
    _calendar->setMinimumHeight(250);
    // Must follow setDateRange, because the year box takes its limits from the calendar.
    column->addWidget(_buildNavigation());
    column->addSpacing(6);
    // Key presses on the days arrive at the calendar's inner table view, not at the calendar
    // itself, so the filter has to sit on that view.
    if (auto *view = _calendar->findChild<QTableView *>()) {
        view->setObjectName(QStringLiteral("datePickerDays"));
        view->setFocusPolicy(Qt::StrongFocus);
        view->installEventFilter(this);
    }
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
    connect(_calendar, &QCalendarWidget::currentPageChanged, this, &DatePickerDialog::_showPage);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        &DatePickerDialog::_applyCalendarColours);
    // The initial selection was made before the signals were connected, so the headline, boxes and
    // arrows are filled in by hand once. The colours also need the arrow buttons made by
    // _buildNavigation.
    _applyCalendarColours();
    _showSelection();
    _showPage(_calendar->yearShown(), _calendar->monthShown());
    // Starts on the days so that arrow keys, Return and typed digits work at once.
    if (auto *view = _calendar->findChild<QTableView *>())
        view->setFocus(Qt::OtherFocusReason);
}

QWidget *DatePickerDialog::_buildNavigation()
{
    auto *bar = new QWidget(panel());
    bar->setObjectName(QStringLiteral("datePickerNavigation"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto arrow = [bar](const char *name, const QString &tooltip) {
        auto *button = new QToolButton(bar);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(tooltip);
        button->setAccessibleName(tooltip);
        button->setAutoRaise(true);
        button->setFixedSize(34, 34);
        button->setIconSize(QSize(22, 22));
        // A mouse click on an arrow leaves the keyboard focus where it was; Tab still reaches the
        // button.
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    };
    _previous = arrow("datePickerPrevious", QStringLiteral("Previous month"));
    _next = arrow("datePickerNext", QStringLiteral("Next month"));

    _month = new MonthBox(bar);
    _month->setObjectName(QStringLiteral("datePickerMonth"));
    _month->setAccessibleName(QStringLiteral("Month"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int m = 1; m <= 12; ++m)
        _month->addItem(english.monthName(m), m);
    _year = new QSpinBox(bar);
    _year->setObjectName(QStringLiteral("datePickerYear"));
    _year->setAccessibleName(QStringLiteral("Year"));
    _year->setRange(_calendar->minimumDate().year(), _calendar->maximumDate().year());
    // With a range of 2000 to 2030, typing 202 changes nothing because it is below the range; a
    // following 5 makes 2025 and emits valueChanged immediately.
    _year->setKeyboardTracking(true);
    _year->setButtonSymbols(QAbstractSpinBox::NoButtons);
    _year->setAlignment(Qt::AlignCenter);
    _year->setFixedWidth(76);
    _year->installEventFilter(this);

    row->addWidget(_previous);
    row->addStretch();
    row->addWidget(_month);
    row->addWidget(_year);
    row->addStretch();
    row->addWidget(_next);

    // The arrows turn the calendar's page directly; its currentPageChanged signal then brings the
    // boxes up to date through _showPage.
    connect(_previous, &QToolButton::clicked, _calendar, &QCalendarWidget::showPreviousMonth);
    connect(_next, &QToolButton::clicked, _calendar, &QCalendarWidget::showNextMonth);
    // List indexes start at 0 and calendar months at 1, so index 1 is February, month 2.
    connect(_month, &QComboBox::currentIndexChanged, this,
        [this](int index) { _goToPage(_year->value(), index + 1); });
    // A typed year applies with each digit that makes it a year of the range.
    connect(_year, &QSpinBox::valueChanged, this,
        [this](int year) { _goToPage(year, _month->currentIndex() + 1); });
    return bar;
}

// Shows the page and keeps the selected day on it, so that OK takes the month and year shown.
void DatePickerDialog::_goToPage(int year, int month)
{
    const QDate selected = _calendar->selectedDate();
    const QDate first(year, month, 1);
    // Shortens the day to fit the new month: from 31 January to February 2024 it becomes 29.
    const QDate moved(year, month, qMin(selected.day(), first.daysInMonth()));
    // The month may lie partly or wholly outside the range. If the range ends on 10 February, the
    // 29th becomes the 10th.
    _calendar->setSelectedDate(qBound(_calendar->minimumDate(), moved, _calendar->maximumDate()));
    _calendar->setCurrentPage(year, month);
    // Reads the page back from the calendar instead of reusing the arguments, so the boxes match
    // what is really shown.
    _showPage(_calendar->yearShown(), _calendar->monthShown());
}

void DatePickerDialog::_showPage(int year, int month)
{
    // Without the blockers, setting a box would call _goToPage again and move the selected day
    // while the page is merely being displayed.
    const QSignalBlocker blockYear(_year);
    const QSignalBlocker blockMonth(_month);
    // A matching year is left alone so that the text is not rewritten while someone types in the
    // box.
    if (_year->value() != year)
        _year->setValue(year);
    _month->setCurrentIndex(month - 1);
    const QDate first(year, month, 1);
    // An arrow works only if the neighbouring month has a day in the range. With a minimum of 10
    // March, March disables the left arrow and April enables it; with a maximum of 1 May, April
    // still enables the right one.
    _previous->setEnabled(first > _calendar->minimumDate());
    _next->setEnabled(first.addMonths(1) <= _calendar->maximumDate());
}

bool DatePickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return OverlayDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    auto *days = _calendar->findChild<QTableView *>();
    if (watched == _year && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // The year is taken already; Return goes on to the days instead of closing.
        if (days)
            days->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == days && key->text().size() == 1 && key->text().at(0).isDigit()) {
        // A digit typed on the days starts a year; the next ones reach the year box directly.
        if (!_year->hasFocus()) {
            // Selecting the whole old year makes the forwarded digit replace it instead of being
            // added to it.
            _year->setFocus(Qt::ShortcutFocusReason);
            _year->selectAll();
        }
        // The copy passes through this filter again with the year box as its target, matches
        // neither case and goes on to the box. Returning true keeps the original from the days.
        QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(_year, &forwarded);
        return true;
    }
    return OverlayDialog::eventFilter(watched, event);
}

QDate DatePickerDialog::selectedDate() const
{
    return _calendar->selectedDate();
}

void DatePickerDialog::_showSelection()
{
    // Gives text such as "Tue, 5 Mar 2024", in English whatever the system language.
    _headline->setText(QLocale(QLocale::English, QLocale::UnitedStates)
                           .toString(_calendar->selectedDate(), QStringLiteral("ddd, d MMM yyyy")));
}

// Formats and icons hold fixed colours, so they are rebuilt here each time the theme changes.
void DatePickerDialog::_applyCalendarColours()
{
    const ColorRoles &r = ThemeController::roles();
    QTextCharFormat weekday;
    weekday.setForeground(r.text);
    // Covers Saturday and Sunday too, which Qt otherwise paints red.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        _calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), weekday);
    QTextCharFormat header;
    header.setForeground(r.mutedText);
    header.setFontWeight(QFont::DemiBold);
    _calendar->setHeaderTextFormat(header);
    _previous->setIcon(AppIcons::icon(QStringLiteral("chevron_left"), r.text, 22));
    _next->setIcon(AppIcons::icon(QStringLiteral("chevron_right"), r.text, 22));
}
