#pragma once

#include "core/models/app_update_model.h"

#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

// Opens the modal update dialog for a release and completes when it has closed. The update
// dialog installs itself here; until it does, opening completes at once without showing
// anything. Tests install a recorder.
namespace UpdateDialogOpener {

using Opener = std::function<QCoro::Task<void>(
    QWidget *context, const QString &currentVersion, const AppUpdateModel &update)>;

void setOpener(Opener opener);
QCoro::Task<void> open(
    QWidget *context, const QString &currentVersion, const AppUpdateModel &update);

} // namespace UpdateDialogOpener
