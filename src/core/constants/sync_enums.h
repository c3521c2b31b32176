#pragma once

#include "core/constants/enum_meta.h"

// The sync queue's own values. Both are read back without regard to case. The operation is
// stored in capitals ("CREATE"), the status in lower case ("pending"). Neither has a label.
enum class SyncOperation { create, update, delete_ };

template<> struct EnumMeta<SyncOperation>
{
    static constexpr const char *typeName = "SyncOperation";
    static constexpr SyncOperation fallback = SyncOperation::create;
    static constexpr bool hasLabels = false;
    static constexpr bool storedUpperCase = true;
    static constexpr bool readCaseInsensitive = true;
    static constexpr std::array<EnumEntry<SyncOperation>, 3> entries { {
        { SyncOperation::create, "create" },
        { SyncOperation::update, "update" },
        { SyncOperation::delete_, "delete" },
    } };
};

enum class SyncStatus { pending, syncing, synced, failed };

template<> struct EnumMeta<SyncStatus>
{
    static constexpr const char *typeName = "SyncStatus";
    static constexpr SyncStatus fallback = SyncStatus::pending;
    static constexpr bool hasLabels = false;
    static constexpr bool readCaseInsensitive = true;
    static constexpr std::array<EnumEntry<SyncStatus>, 4> entries { {
        { SyncStatus::pending, "pending" },
        { SyncStatus::syncing, "syncing" },
        { SyncStatus::synced, "synced" },
        { SyncStatus::failed, "failed" },
    } };
};
