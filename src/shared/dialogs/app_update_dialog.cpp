/*
 * Offers a release, downloads it and then asks the user to quit so that the installer can finish.
 * Two views are built once in the constructor, and _render() alone decides what is visible from
 * _finished, _downloading, _error and the progress fields; code that changes those fields calls it
 * afterwards. _startDownload() is a coroutine that moves the dialog from offer to download, and
 * from there to the finished view, to an error or back to the offer. Because the dialog can be
 * destroyed while that coroutine waits, its guard is tested before members are touched again.
 * Closing depends on the state: a running download is cancelled first, and a mandatory release
 * cannot be dismissed until it is finished.
 */
#include "shared/dialogs/app_update_dialog.h"

#include "core/platform/platform.h"
#include "core/platform/process_exit.h"
#include "core/services/app_update_service.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/divider.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/linear_progress_bar.h"
#include "shared/components/pill_label.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/dialogs/dialog_result.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int panelWidth = 420;
constexpr int notesMaxHeight = 150;

TextStyle badgeStyle(const QColor &color)
{
    TextStyle style = AppTypography::labelSmall(color);
    style.weight = 700;
    return style;
}

// Scrolls its notes once they are taller than the cap; shorter notes take their own height.
class NotesScroll final : public QScrollArea
{
public:
    explicit NotesScroll(QWidget *parent)
        : QScrollArea(parent)
    {
        // The notes are sized here: their height follows their width, which a resizable
        // scroll area does not keep up with.
        setWidgetResizable(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Notes 90 pixels tall take 90; notes 400 tall are held at 150 and scroll.
        return std::min(_contentHeight(width), notesMaxHeight);
    }
    // Follows the width it was last given, so wrapped notes are measured at the real width.
    QSize sizeHint() const override { return { _width, heightForWidth(_width) }; }
    // The width may shrink to nothing, but the height may not, so a tight column does not squeeze
    // the notes below their capped height.
    QSize minimumSizeHint() const override { return { 0, heightForWidth(_width) }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // No scroll bar unless the notes overflow: a bar narrows the text, which wraps anew.
        const bool overflows = _contentHeight(width()) > notesMaxHeight;
        // Overflow is judged at the full width, without a bar, so the answer does not depend on
        // whether a bar is showing at the moment and cannot flip back and forth.
        setVerticalScrollBarPolicy(overflows ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        if (QWidget *notes = widget()) {
            const int inner
                = overflows ? width() - verticalScrollBar()->sizeHint().width() : width();
            // The height is measured again at the inner width, because text narrowed by the bar
            // can wrap into more lines than at the full width.
            notes->resize(inner, _contentHeight(inner));
        }
        // Only a new width changes the size hint. Asking for a new layout on height changes as
        // well could make layout and resize trigger each other without end.
        if (width() != _width) {
            _width = width();
            updateGeometry();
        }
    }

private:
    int _contentHeight(int width) const
    {
        if (!widget())
            return 0;
        return widget()->hasHeightForWidth() ? widget()->heightForWidth(width)
                                             : widget()->sizeHint().height();
    }

    // The width until the first resize: the panel's 420 less its left and right margins of 24, so
    // 372. It has to follow those margins if they change.
    int _width = panelWidth - 48;
};

ThemedLabel *wrapped(const QString &text, TextStyleFactory style, TextRole role, QWidget *parent)
{
    auto *label = new ThemedLabel(text, std::move(style), role, parent);
    label->setWordWrap(true);
    // Release notes and error messages pass through here; as plain text, any markup in them is
    // shown literally and not interpreted.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The row is returned without a trailing stretch, so that the caller can put a badge right after
// the title before adding one.
QHBoxLayout *titleRow(const QString &icon, TextRole iconRole, const QString &title,
    const QString &objectName, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new IconGlyph(icon, 28, iconRole, parent), 0, Qt::AlignVCenter);
    auto *label = new ThemedLabel(title, &AppTypography::titleLarge, TextRole::text, parent);
    label->setObjectName(objectName);
    row->addWidget(label, 0, Qt::AlignVCenter);
    return row;
}

// Shows the dialog for the automatic offer over the screen that asked.
class DialogUpdatePrompt final : public UpdatePrompt
{
public:
    bool isShown(QObject *context) const override
    {
        // The cast gives nullptr for a null context or one that is not a widget, and both count as
        // not shown.
        const auto *widget = qobject_cast<QWidget *>(context);
        return widget && widget->isVisible();
    }

    QCoro::Task<void> show(
        QObject *context, QString currentVersion, AppUpdateModel release) override
    {
        co_await AppUpdateDialog::show(qobject_cast<QWidget *>(context), currentVersion, release);
    }
};
} // namespace

QCoro::Task<void> AppUpdateDialog::show(
    QWidget *context, QString currentVersion, AppUpdateModel model)
{
    auto *dialog = new AppUpdateDialog(context, currentVersion, model);
    // The dialog deletes itself once closed, so nothing here frees it and the pointer must not be
    // used after the wait below. open() returns at once; the co_await is what holds the caller.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await awaitDialogResult(dialog);
}

UpdatePrompt &AppUpdateDialog::prompt()
{
    // Made on the first call and kept until the program ends, so the returned reference can be
    // stored.
    static DialogUpdatePrompt prompt;
    return prompt;
}

// _totalText reads the member because the parameter has been moved from by then. Members are
// initialised in the order the class declares them, so _model has to be declared before
// _totalText.
AppUpdateDialog::AppUpdateDialog(QWidget *context, QString currentVersion, AppUpdateModel model)
    : OverlayDialog(context, PanelFill::raised)
    , _model(std::move(model))
    , _currentVersion(std::move(currentVersion))
    , _totalText(_model.fileSizeFormatted)
{
    // Shown as it would be stored: never a path-like name from the server.
    _model.versionName = AppUpdateModel::cleanVersionName(_model.versionName);
    setObjectName(QStringLiteral("appUpdateDialog"));
    setAccessibleName(QStringLiteral("Update Available"));
    auto *column = new QVBoxLayout(panel());
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    // Both builders copy the version name into label texts, so they must run after it was cleaned
    // above. _render() in turn uses widgets from both views and has to come last.
    _offerView = _buildOfferView();
    _finishedView = _buildFinishedView();
    column->addWidget(_offerView);
    column->addWidget(_finishedView);
    setPanelWidth(panelWidth);
    // Wrapped notes and the views that come and go change the panel's height.
    panel()->installEventFilter(this);
    _render();
}

// The badge and the notes are decided here once from _model; _render() does not add or remove them
// later. The parts that change with the download are kept in members for it.
QWidget *AppUpdateDialog::_buildOfferView()
{
    auto *view = new QWidget(panel());
    view->setObjectName(QStringLiteral("updateOfferView"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QHBoxLayout *title = titleRow(QStringLiteral("system_update"), TextRole::accent,
        QStringLiteral("Update Available"), QStringLiteral("updateTitle"), view);
    if (_model.isMandatory) {
        auto *required = new PillLabel(
            QStringLiteral("Required"), &badgeStyle, TextRole::onAccent,
            [](const ThemeData &t) { return t.roles.error; }, view);
        required->setObjectName(QStringLiteral("requiredBadge"));
        required->setContentsMargins(8, 2, 8, 2);
        title->addWidget(required, 0, Qt::AlignVCenter);
    }
    title->addStretch(1);
    column->addLayout(title);
    column->addSpacing(12);

    auto *versions = wrapped(QStringLiteral("v") + _currentVersion + QStringLiteral("  \u2794  v")
            + _model.versionName + QStringLiteral(" (") + _model.fileSizeFormatted
            + QStringLiteral(")"),
        &AppTypography::bodyMedium, TextRole::muted, view);
    versions->setObjectName(QStringLiteral("updateVersionLine"));
    column->addWidget(versions);
    column->addSpacing(16);
    column->addWidget(new Divider(view));
    column->addSpacing(16);

    if (!_model.releaseNotes.isEmpty()) {
        auto *heading = new ThemedLabel(
            QStringLiteral("What's New:"), &AppTypography::titleSmall, TextRole::text, view);
        heading->setObjectName(QStringLiteral("releaseNotesHeading"));
        column->addWidget(heading);
        column->addSpacing(8);
        // Has no parent yet; setWidget() below hands it to the scroll area, which then owns it.
        // Its layout is filled first, so that its size is known when it is handed over.
        auto *notes = new QWidget;
        notes->setObjectName(QStringLiteral("releaseNotes"));
        auto *list = new QVBoxLayout(notes);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(6);
        for (const QString &note : _model.releaseNotes) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            // Aligned to the top so the tick stays beside the first line of a note that wraps.
            row->addWidget(
                new IconGlyph(QStringLiteral("check_circle"), 16, TextRole::success, notes), 0,
                Qt::AlignTop);
            row->addWidget(wrapped(note, &AppTypography::bodySmall, TextRole::text, notes), 1);
            list->addLayout(row);
        }
        auto *scroll = new NotesScroll(view);
        scroll->setObjectName(QStringLiteral("releaseNotesScroll"));
        scroll->setWidget(notes);
        column->addWidget(scroll);
        column->addSpacing(16);
    }

    // The colour is fetched through a function at paint time, so an error already on screen
    // changes with the theme.
    _errorBox
        = new TintBox(TintBox::tinted([] { return ThemeController::roles().error; },
                          { .fill = 0.08, .darkFill = 0.18, .border = 0.35, .darkBorder = 0.35 }),
            10, view);
    _errorBox->setObjectName(QStringLiteral("updateErrorBox"));
    // Installed directly as the box's layout, so contentLayout() must not be called on this box.
    auto *errorRow = new QHBoxLayout(_errorBox);
    errorRow->setContentsMargins(12, 10, 12, 10);
    errorRow->setSpacing(8);
    errorRow->addWidget(
        new IconGlyph(QStringLiteral("error_outline"), 18, TextRole::error, _errorBox), 0,
        Qt::AlignTop);
    _errorLabel = wrapped(QString(), &AppTypography::bodySmall, TextRole::error, _errorBox);
    _errorLabel->setObjectName(QStringLiteral("updateErrorText"));
    errorRow->addWidget(_errorLabel, 1);
    column->addWidget(_errorBox);

    // Holds the bar and its caption together, so that _render() can show or hide both with one
    // call.
    _progressBlock = new QWidget(view);
    _progressBlock->setObjectName(QStringLiteral("updateProgressBlock"));
    auto *progress = new QVBoxLayout(_progressBlock);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    _progressBar = new LinearProgressBar(_progressBlock);
    _progressBar->setObjectName(QStringLiteral("updateProgressBar"));
    progress->addWidget(_progressBar);
    auto *captionRow = new QHBoxLayout;
    captionRow->addWidget(new ThemedLabel(QStringLiteral("Downloading package..."),
        &AppTypography::bodySmall, TextRole::muted, _progressBlock));
    captionRow->addStretch(1);
    _progressText
        = new ThemedLabel(QString(), &AppTypography::labelMedium, TextRole::text, _progressBlock);
    _progressText->setObjectName(QStringLiteral("updateProgressText"));
    captionRow->addWidget(_progressText);
    progress->addLayout(captionRow);
    column->addWidget(_progressBlock);

    column->addSpacing(20);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    _laterButton = AppButton::textButton(QStringLiteral("Later"), {}, view);
    _laterButton->setObjectName(QStringLiteral("updateLaterButton"));
    // In a QDialog, Enter can click an auto-default button. This is switched off for the dialog's
    // buttons so that Enter pressed elsewhere does not postpone, cancel or start an update.
    _laterButton->setAutoDefault(false);
    actions->addWidget(_laterButton);

    _cancelButton = AppButton::textButton(QStringLiteral("Cancel"), {}, view);
    _cancelButton->setObjectName(QStringLiteral("updateCancelButton"));
    _cancelButton->setAutoDefault(false);
    actions->addWidget(_cancelButton);
    _updateButton
        = AppButton::filled(QStringLiteral("Update Now"), QStringLiteral("download"), view);
    _updateButton->setObjectName(QStringLiteral("updateNowButton"));
    _updateButton->setAutoDefault(false);
    // The spinner is the button's icon while a download runs, so it sits beside the text.
    _spinnerTimer.setInterval(30);
    connect(&_spinnerTimer, &QTimer::timeout, this, &AppUpdateDialog::_turnSpinner);
    actions->addWidget(_updateButton);
    column->addLayout(actions);

    connect(_laterButton, &QPushButton::clicked, this, &AppUpdateDialog::_later);
    connect(_cancelButton, &QPushButton::clicked, this, &AppUpdateDialog::cancelDownload);
    connect(_updateButton, &QPushButton::clicked, this, &AppUpdateDialog::_startDownloadAction);
    return view;
}

// Built together with the offer although it is needed only after success; it stays hidden until
// _finished is set. Its version line is fixed at this point.
QWidget *AppUpdateDialog::_buildFinishedView()
{
    auto *view = new QWidget(panel());
    view->setObjectName(QStringLiteral("updateFinishedView"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QHBoxLayout *title = titleRow(QStringLiteral("check_circle"), TextRole::success,
        QStringLiteral("Update Ready & Recorded"), QStringLiteral("finishedTitle"), view);
    title->addStretch(1);
    column->addLayout(title);
    column->addSpacing(12);
    auto *recorded = wrapped(
        QStringLiteral("Version v") + _model.versionName + QStringLiteral(" recorded locally"),
        &AppTypography::bodyMedium, TextRole::muted, view);
    recorded->setObjectName(QStringLiteral("finishedVersionLine"));
    column->addWidget(recorded);
    column->addSpacing(16);
    column->addWidget(new Divider(view));
    column->addSpacing(16);
    auto *notice = wrapped(QStringLiteral("The installer is running outside. Please close this app "
                                          "so Windows can replace the application executable "
                                          "without sharing violations."),
        &AppTypography::bodySmall, TextRole::text, view);
    notice->setObjectName(QStringLiteral("finishedNotice"));
    column->addWidget(notice);
    column->addSpacing(20);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto *close = AppButton::textButton(QStringLiteral("Close Dialog"), {}, view);
    close->setObjectName(QStringLiteral("closeDialogButton"));
    close->setAutoDefault(false);
    actions->addWidget(close);
    auto *exit = AppButton::destructive(
        QStringLiteral("Exit App to Complete"), QStringLiteral("power_settings_new"), view);
    exit->setObjectName(QStringLiteral("exitAppButton"));
    exit->setAutoDefault(false);
    actions->addWidget(exit);
    column->addLayout(actions);

    // Calls done() directly, so the checks in reject() are not run. The view is visible only when
    // _finished is set, where closing is allowed anyway.
    connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(exit, &QPushButton::clicked, this, [] { Platform::processExit().exit(0); });
    return view;
}

// Safe to repeat, since it sets each widget from the current fields and not from the previous
// look. An idle mandatory release shows Update Now alone; during a download Cancel appears and
// Update Now is disabled.
void AppUpdateDialog::_render()
{
    _offerView->setVisible(!_finished);
    _finishedView->setVisible(_finished);

    _errorBox->setVisible(_error.has_value() && !_downloading);
    _errorLabel->setText(_error.value_or(QString()));

    _progressBlock->setVisible(_downloading);
    // At zero no fraction is known yet, so the bar is given no value instead of 0.
    _progressBar->setValue(_progress > 0 ? std::optional<double>(_progress) : std::nullopt);
    // Rounded down, so 0.426 reads 42% and 0.999 still reads 99%; 100% appears only when the
    // fraction reaches 1.
    _progressText->setText(QString::number(int(std::floor(_progress * 100)))
        + QStringLiteral("% \u2022 ") + _receivedText + QStringLiteral(" / ") + _totalText);

    _laterButton->setVisible(!_model.isMandatory && !_downloading);
    _cancelButton->setVisible(_downloading);
    _updateButton->setEnabled(!_downloading);
    _updateButton->setText(
        _downloading ? QStringLiteral("Downloading...") : QStringLiteral("Update Now"));
    // This runs on every progress report, and starting an active timer again would postpone its
    // next tick each time. The first frame is drawn at once rather than 30 ms later.
    if (_downloading && !_spinnerTimer.isActive()) {
        _spinnerTimer.start();
        _turnSpinner();
    } else if (!_downloading && _spinnerTimer.isActive()) {
        _spinnerTimer.stop();
        // The spinner frames replaced the button's icon, so the original one is put back.
        _updateButton->setIconName(QStringLiteral("download"));
    }

    // A click outside the panel closes only an optional release with no download running.
    setDismissOnBarrierTap(!_model.isMandatory && !_downloading);
    // Parts were shown or hidden above, so the panel's height may have changed.
    relayout();
}

void AppUpdateDialog::_turnSpinner()
{
    _spinnerAngle = (_spinnerAngle + 30) % 360;
    const int size = _updateButton->iconSize().width();
    const qreal ratio = devicePixelRatioF();
    // The pixmap is allocated in device pixels and drawn in logical ones: an icon of 18 at a ratio
    // of 1.5 takes 27 pixels, while the painter still works in 18. This keeps the ring sharp on
    // scaled screens.
    QPixmap frame(QSize(size, size) * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the icon.
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = ThemeController::current().roles.brandAccent;
        const qreal pen = 2.0;
        // Inset by the pen width so that the stroke is not clipped at the pixmap's edges.
        const QRectF ring = QRectF(0, 0, size, size).adjusted(pen, pen, -pen, -pen);
        p.setPen(QPen(AppColors::withAlpha(accent, 0.25), pen));
        p.drawEllipse(ring);
        QPen arc(accent, pen);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign makes
        // the arc turn clockwise: at 30 degrees it starts at -480 and spans 1600, which is 100
        // degrees.
        p.drawArc(ring, -_spinnerAngle * 16, 100 * 16);
    }
    QIcon icon;
    icon.addPixmap(frame, QIcon::Normal);
    // The button is disabled during a download, and without a pixmap for that state Qt would
    // derive a greyed one from the normal frame.
    icon.addPixmap(frame, QIcon::Disabled);
    _updateButton->setIcon(icon);
}

bool AppUpdateDialog::_mayClose() const
{
    if (_downloading)
        return false;
    return _finished || !_model.isMandatory;
}

// Escape arrives here. During a download it only requests the cancellation and the dialog stays
// open; a mandatory release that is not finished ignores it.
void AppUpdateDialog::reject()
{
    if (_downloading) {
        cancelDownload(); // Escape presses Cancel
        return;
    }
    if (_mayClose())
        OverlayDialog::reject();
}

// Only makes the request. _downloading stays true until downloadAndInstall() returns, and
// _startDownload() then restores the offer. Without a running download nothing happens.
void AppUpdateDialog::cancelDownload()
{
    if (_downloading && _cancellation)
        _cancellation->cancel();
}

void AppUpdateDialog::_later()
{
    if (_model.isMandatory || _downloading)
        return;
    // Stores which release was put off before closing. Escape closes an optional offer without
    // storing this.
    AppUpdateService::instance().setLastNotifiedVersionCode(_model.versionCode);
    done(QDialog::Rejected);
}

void AppUpdateDialog::_startDownloadAction()
{
    // The coroutine runs under UiAction, which supplies the guard that tells it whether the dialog
    // is still there.
    UiAction::run(this, [this](UiAction::Guard guard) { return _startDownload(guard); },
        { .name = QStringLiteral("Update Now") });
}

QCoro::Task<void> AppUpdateDialog::_startDownload(UiAction::Guard guard)
{
    // Ignores a second start while one is running or after success, so two downloads cannot share
    // the progress fields and the cancellation.
    if (_downloading || _finished)
        co_return;
    _downloading = true;
    _error.reset();
    _progress = 0;
    _receivedText = QStringLiteral("0.0MB");
    // Progress reports overwrite the total, so a new attempt goes back to the size named in the
    // offer.
    _totalText = _model.fileSizeFormatted;
    _render();

    const AppUpdateService::ProgressCallback onProgress
        = [this, guard](double fraction, const QString &received, const QString &total) {
              // A report can arrive after the dialog is gone; the guard is tested before anything
              // is reached through this.
              if (!guard)
                  return;
              _progress = fraction;
              _receivedText = received;
              _totalText = total;
              _render();
          };
    // Local copies live in the coroutine's frame, so the download can go on using them if the
    // dialog is destroyed while it waits.
    const AppUpdateModel release = _model;
    const auto cancellation = std::make_shared<DownloadCancellation>();
    // The member shares the same object, which is how Cancel and Escape reach this download.
    _cancellation = cancellation;
    const AppUpdateResult result = co_await AppUpdateService::instance().downloadAndInstall(
        release, onProgress, cancellation);
    if (!guard)
        co_return; // closed meanwhile: the result is dropped
    _cancellation.reset();
    _downloading = false;
    if (result.cancelled) {
        // Back to the offer as it was opened (a mandatory release to its own offer).
        _progress = 0;
        _render();
        // Focus is set after _render(), because a disabled button cannot take it and the Cancel
        // button has just been hidden.
        _updateButton->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    _progress = 1.0;
    // Success switches to the finished view. A failure keeps the offer with the message above the
    // buttons, and Update Now can be pressed again, which clears the message.
    if (result.success)
        _finished = true;
    else
        _error = result.message;
    _render();
}
