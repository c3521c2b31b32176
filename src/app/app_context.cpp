/*
 * Creates the shared session, appearance and two models on demand: each accessor makes its object
 * at the first call, caches it and returns a reference. The constructor chosen decides the source.
 * With a sync service alone the preset adapters serve unless a factory is set; with AppServices
 * the adapters are made over the models, so asking for the session also makes the auth provider.
 */
#include "app/app_context.h"

#include "app/app_services.h"
#include "app/auth_shell_session.h"
#include "app/settings_shell_appearance.h"
#include "features/auth/mock_auth_provider.h"
#include "features/settings/settings_view_model.h"

#include "app/preset_shell_appearance.h"
#include "app/preset_shell_session.h"
#include "core/services/sync/sync_service.h"

AppContext::AppContext(SyncService *syncService, QObject *parent)
    : QObject(parent)
    , _syncService(syncService)
{ }

// Only a pointer to the services is kept, so they must outlive the context.
AppContext::AppContext(AppServices &services, QObject *parent)
    : QObject(parent)
    , _syncService(services.syncService.get())
    , _services(&services)
{
    _sessionFactory = [](AppContext &context) -> std::unique_ptr<ShellSession> {
        return std::make_unique<AuthShellSession>(context.authProvider());
    };
    _appearanceFactory = [](AppContext &context) -> std::unique_ptr<ShellAppearance> {
        return std::make_unique<SettingsShellAppearance>(context.settingsViewModel());
    };
}

AppContext::~AppContext()
{
    // The adapters watch the models: drop them first.
    _session.reset();
    _appearance.reset();
}

MockAuthProvider &AppContext::authProvider()
{
    // The assertion is gone in release builds, so callers need hasServices() to be true before
    // they come here.
    Q_ASSERT(_services);
    if (!_authProvider)
        _authProvider = std::make_unique<MockAuthProvider>(*_services->tenants, *_services->users);
    return *_authProvider;
}

SettingsViewModel &AppContext::settingsViewModel()
{
    Q_ASSERT(_services);
    if (!_settingsViewModel)
        _settingsViewModel = std::make_unique<SettingsViewModel>(*_services->settings);
    return *_settingsViewModel;
}

ShellSession &AppContext::session()
{
    // _session is still null while the factory runs, so a factory must not ask for session()
    // itself, and it must return an object because the result is dereferenced.
    if (!_session)
        _session
            = _sessionFactory ? _sessionFactory(*this) : std::make_unique<PresetShellSession>();
    return *_session;
}

ShellAppearance &AppContext::appearance()
{
    if (!_appearance)
        _appearance = _appearanceFactory ? _appearanceFactory(*this)
                                         : std::make_unique<PresetShellAppearance>();
    return *_appearance;
}
