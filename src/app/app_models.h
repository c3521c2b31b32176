#pragma once

class AppContext;
struct AppServices;

// The factories of the shared models over start-up's services: one line per model, each made
// when a screen first asks the context for it.
namespace AppModels {
void registerDefaults(AppContext &context, AppServices &services);
}
