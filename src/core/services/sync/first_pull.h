#pragma once

#include "core/services/sync/sync_service.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

// The first sign-in of a user on a computer whose file has never merged a pull: the user's
// records are pulled at once instead of at the next scheduled cycle.
namespace FirstPull {

// The open file has merged a pull page before (its pull cursor is stored).
QCoro::Task<bool> hasPulledOpenFile();

// Pulls as the settings' Pull does when a user is signed in and the open file has never pulled;
// false without a pull otherwise.
QCoro::Task<bool> pullIfNeverPulled(QPointer<SyncService> sync);

} // namespace FirstPull
