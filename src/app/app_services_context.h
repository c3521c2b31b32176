#pragma once

#include "shared/context/app_context.h"

#include <qcoro/qcorotask.h>

struct AppServices;

// The running application's context: the real session, settings and view models, each made from
// start-up's services on first use.
class AppServicesContext final : public AppContext
{
    Q_OBJECT
public:
    explicit AppServicesContext(AppServices &services, QObject *parent = nullptr);

    AppServices &services() const { return _services; }

    // Ends once the settings view model (made now if need be) holds the stored settings, the
    // dark-mode flag among them.
    QCoro::Task<void> storedSettingsRead();

private:
    AppServices &_services;
};
