/*
 * Sets up a context over start-up's services by registering factories and a navigator; the models
 * and adapters come later, on request. It also offers a coroutine that waits for the settings to
 * load.
 */
#include "app/app_services_context.h"

#include "app/app_models.h"
#include "app/app_navigator.h"
#include "app/app_services.h"
#include "app/auth_shell_session.h"
#include "app/settings_shell_appearance.h"
#include "features/auth/mock_auth_provider.h"
#include "features/settings/settings_view_model.h"

#include <QPointer>
#include <qcoro/qcorosignal.h>

// The base is complete before the body runs, so the body can pass *this on and call its setters.
AppServicesContext::AppServicesContext(AppServices &services, QObject *parent)
    : AppContext(services.syncService.get(), parent)
    , _services(services)
{
    AppModels::registerDefaults(*this, services);
    setNavigator(std::make_unique<AppNavigator>(*this));
    setSessionFactory([](AppContext &context) -> std::unique_ptr<ShellSession> {
        return std::make_unique<AuthShellSession>(context.authProvider());
    });
    setAppearanceFactory([](AppContext &context) -> std::unique_ptr<ShellAppearance> {
        return std::make_unique<SettingsShellAppearance>(context.settingsViewModel());
    });
}

QCoro::Task<void> AppServicesContext::storedSettingsRead()
{
    // The model starts reading when it is made; a failed read ends the load too.
    QPointer<SettingsViewModel> settings(&settingsViewModel());
    // Checks again after each signal, since changed need not mean that loading ended. The QPointer
    // ends the wait if the model is destroyed meanwhile.
    while (settings && settings->isLoading())
        co_await qCoro(settings.data(), &SettingsViewModel::changed);
}
