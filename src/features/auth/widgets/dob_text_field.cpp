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
#include <QScopeGuard>
#include <QToolButton>

DobTextField::DobTextField(Params params, QWidget *parent)
    : AppTextField(
        {
            .label = params.label,
            .hint = params.hint,
            .validator = std::move(params.validator),
            .readOnly = true,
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
