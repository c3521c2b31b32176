#include "app/app_models.h"

#include "app/app_context.h"
#include "app/app_services.h"
#include "features/auth/mock_auth_provider.h"
#include "features/settings/settings_view_model.h"

namespace AppModels {

void registerDefaults(AppContext &context, AppServices &s)
{
    context.setFactory<MockAuthProvider>(
        [&s](AppContext &) { return std::make_unique<MockAuthProvider>(*s.tenants, *s.users); });
    context.setFactory<SettingsViewModel>(
        [&s](AppContext &) { return std::make_unique<SettingsViewModel>(*s.settings); });
}

} // namespace AppModels
