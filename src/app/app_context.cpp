#include "app/app_context.h"

#include "app/preset_shell_appearance.h"
#include "app/preset_shell_session.h"
#include "core/services/sync/sync_service.h"

AppContext::AppContext(SyncService *syncService, QObject *parent)
    : QObject(parent)
    , _syncService(syncService)
{ }

AppContext::~AppContext() = default;

ShellSession &AppContext::session()
{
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
