#pragma once

#include "core/models/app_update_model.h"

#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

// Opens the modal update dialog for a release and completes when it has closed: the update
// dialog itself, unless another opener is installed (tests install a recorder).
namespace UpdateDialogOpener {

using Opener = std::function<QCoro::Task<void>(
    QWidget *context, QString currentVersion, AppUpdateModel update)>;

// An empty opener restores the update dialog.
void setOpener(Opener opener);
QCoro::Task<void> open(QWidget *context, QString currentVersion, AppUpdateModel update);

} // namespace UpdateDialogOpener
