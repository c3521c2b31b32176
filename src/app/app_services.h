#pragma once

#include "core/services/sync/sync_service.h"

#include <memory>

// The process-wide objects start-up makes once and shares by reference for the whole run.
struct AppServices
{
    std::unique_ptr<SyncService> syncService;
};
