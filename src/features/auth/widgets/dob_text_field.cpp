#include "features/auth/widgets/dob_text_field.h"

#include "core/errors/started_task.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/theme/app_icons.h"
#include "shared/components/icon_glyph.h"
#include "shared/dialogs/date_picker_dialog.h"
#include "shared/forms/input_frame.h"
#include "shared/theme/theme_controller.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QToolButton>

namespace {
// "1995-05-15", "1995-5-15" or "19950515".
std::optional<QDate> readDate(const QString &text)
{
    static const QRegularExpression dashed(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression plain(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch match = dashed.match(text);
    if (!match.hasMatch())
        match = plain.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(
        match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}
} // namespace

DobTextField::DobTextField(Params params, QWidget *parent)
    : AppTextField({
                       .label = params.label,
                       .hint = params.hint,
                       .validator =
                           [rule = std::move(params.validator)](const QString &text) {
                               if (rule) {
                                   if (std::optional<QString> refusal = rule(text))
                                       return refusal;
                               }
                               return checkTyped(text);
                           },
                       .onTap = [this] { _startPick(); },
                       .prefixIcon = new IconGlyph(QStringLiteral("cake"), 20, TextRole::muted),
                       .isRequired = params.isRequired,
                   },
        parent)
{
    _calendar = new QToolButton(frame());
    _calendar->setObjectName(QStringLiteral("dobCalendarButton"));
    _calendar->setCursor(Qt::PointingHandCursor);
    _calendar->setIconSize(QSize(20, 20));
    _calendar->setFixedSize(28, 20);
    _calendar->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    _calendar->setToolTip(QStringLiteral("Pick date of birth"));
    _calendar->setAccessibleName(_calendar->toolTip());
    frame()->setTrailing(_calendar);
    auto refreshIcon = [this] {
        _calendar->setIcon(AppIcons::icon(
            QStringLiteral("calendar_today"), ThemeController::roles().accentForeground, 20));
    };
    refreshIcon();
    connect(&ThemeController::instance(), &ThemeController::themeChanged, _calendar, refreshIcon);
    connect(_calendar, &QToolButton::clicked, this, &DobTextField::_startPick);
    // Typing is for dates only: a letter is refused by the field and opens nothing.
    lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9-]{0,10}")), lineEdit()));
    lineEdit()->setInputMethodHints(Qt::ImhPreferNumbers);
    connect(lineEdit(), &QLineEdit::textChanged, this, &DobTextField::_typed);
}

void DobTextField::_typed(const QString &text)
{
    _chosen = parse(text);
}

std::optional<QDate> DobTextField::parse(const QString &text)
{
    const std::optional<QDate> date = readDate(text.trimmed());
    if (!date || *date < earliestDate() || *date > Platform::clock().today())
        return std::nullopt;
    return date;
}

std::optional<QString> DobTextField::checkTyped(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    const std::optional<QDate> date = readDate(typed);
    if (!date)
        return QStringLiteral("Enter the date as YYYY-MM-DD (e.g. 1995-05-15)");
    if (*date > Platform::clock().today())
        return QStringLiteral("The date of birth cannot be in the future");
    if (*date < earliestDate())
        return QStringLiteral("Enter a date from 1920-01-01 on");
    return std::nullopt;
}

QString DobTextField::dateText() const
{
    if (const std::optional<QDate> date = parse(text()))
        return format(*date);
    return text().trimmed();
}

void DobTextField::setChosenDate(const QDate &date)
{
    _chosen = date;
    setText(format(date));
}

QDate DobTextField::initialPickerDate() const
{
    if (_chosen)
        return *_chosen;
    return QDate(Platform::clock().today().year() - 25, 1, 1);
}

QString DobTextField::format(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

void DobTextField::_startPick()
{
    StartedTask::reportFailures(
        pickDob(), QStringLiteral("[DobTextField] Picking the date of birth"));
}

QCoro::Task<void> DobTextField::pickDob()
{
    if (_picking)
        co_return;
    QPointer<DobTextField> self(this);
    DatePickerDialog::Options options;
    options.initialDate = initialPickerDate();
    options.firstDate = earliestDate();
    options.lastDate = Platform::clock().today();
    options.helpText = QStringLiteral("SELECT DATE OF BIRTH");
    std::optional<QDate> picked;
    {
        // Cleared on every path: a pick that failed must not leave the field dead.
        _picking = true;
        const auto release = qScopeGuard([self] {
            if (self)
                self->_picking = false;
        });
        picked = co_await DatePickerDialog::show(this, std::move(options));
    }
    if (!self || !picked)
        co_return;
    setChosenDate(*picked);
    emit dateChosen(*picked);
}
