#pragma once

#include "core/models/app_update_model.h"
#include "shared/actions/ui_action.h"
#include "shared/dialogs/overlay_dialog.h"

#include <QTimer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AppButton;
class DownloadCancellation;
class IconGlyph;
class LinearProgressBar;
class ThemedLabel;
class UpdatePrompt;

// Offers a release, downloads and starts it with progress, shows a failure in place so the
// user can try again, and ends on a view that asks to close the application. A mandatory
// release cannot be put off; while a download runs the dialog can only be left through Cancel
// (or Escape), which stops the download and returns to the offer.
class AppUpdateDialog : public OverlayDialog
{
    Q_OBJECT

public:
    using QWidget::show;
    // Opens the dialog over the context's window; completes when it has closed.
    static QCoro::Task<void> show(QWidget *context, QString currentVersion, AppUpdateModel model);
    // The prompt through which the update service offers a release after start-up.
    static UpdatePrompt &prompt();

    AppUpdateDialog(QWidget *context, QString currentVersion, AppUpdateModel model);

    bool isDownloading() const { return _downloading; }
    bool isFinished() const { return _finished; }
    double progress() const { return _progress; }
    std::optional<QString> errorText() const { return _error; }

public slots:
    // While a download runs: cancels it. Refused for a mandatory release until it is installed.
    void reject() override;
    // Stops a running download; its partial file is deleted and the offer shows again.
    void cancelDownload();

private:
    QWidget *_buildOfferView();
    QWidget *_buildFinishedView();
    void _render();
    void _startDownloadAction();
    QCoro::Task<void> _startDownload(UiAction::Guard guard);
    void _later();
    bool _mayClose() const;
    void _turnSpinner();

    AppUpdateModel _model;
    QString _currentVersion;

    bool _downloading = false;
    bool _finished = false;
    double _progress = 0;
    QString _receivedText = QStringLiteral("0.0MB");
    QString _totalText;
    std::optional<QString> _error;

    QWidget *_offerView = nullptr;
    QWidget *_finishedView = nullptr;
    QWidget *_errorBox = nullptr;
    ThemedLabel *_errorLabel = nullptr;
    QWidget *_progressBlock = nullptr;
    LinearProgressBar *_progressBar = nullptr;
    ThemedLabel *_progressText = nullptr;
    AppButton *_laterButton = nullptr;
    AppButton *_updateButton = nullptr;
    AppButton *_cancelButton = nullptr;
    std::shared_ptr<DownloadCancellation> _cancellation;
    QTimer _spinnerTimer;
    int _spinnerAngle = 0;
};
