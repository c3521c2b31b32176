#pragma once

#include "core/models/app_update_model.h"

#include <QObject>
#include <qcoro/qcorotask.h>

// The one update service of the process. This first form knows of no release: the check completes
// with no update available. Asking the update server and offering the dialog complete it.
class AppUpdateService : public QObject
{
    Q_OBJECT
public:
    static AppUpdateService &instance();

    QCoro::Task<AppUpdateModel> checkForUpdate();
    // Runs the check, counting a failure as no release; `context` is the screen that asked.
    QCoro::Task<AppUpdateModel> checkAndNotifyIfAvailable(QObject *context);

signals:
    // Emitted when a check starts, whoever started it.
    void checkStarted();

private:
    AppUpdateService() = default;
};
