#include "core/services/app_update_service.h"

AppUpdateService &AppUpdateService::instance()
{
    static AppUpdateService service;
    return service;
}

QCoro::Task<AppUpdateModel> AppUpdateService::checkForUpdate()
{
    emit checkStarted();
    co_return AppUpdateModel {};
}

QCoro::Task<AppUpdateModel> AppUpdateService::checkAndNotifyIfAvailable(QObject *context)
{
    Q_UNUSED(context);
    try {
        co_return co_await checkForUpdate();
    } catch (...) {
        co_return AppUpdateModel {};
    }
}
