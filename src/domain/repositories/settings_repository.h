#pragma once

#include "domain/entities/app_settings.h"

#include <qcoro/qcorotask.h>

class SettingsRepository
{
public:
    virtual ~SettingsRepository() = default;

    // Every field that has no row, or whose stored text does not read, takes its default.
    virtual QCoro::Task<AppSettings> getSettings() = 0;
    // All eight keys in one transaction, or none.
    virtual QCoro::Task<void> saveSettings(AppSettings settings) = 0;
};
