#pragma once

// The numbers of queued changes waiting to be pushed and of those whose push failed.
struct SyncStats
{
    int pendingCount = 0;
    int failedCount = 0;
};
