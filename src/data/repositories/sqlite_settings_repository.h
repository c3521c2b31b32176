#pragma once

#include "domain/repositories/settings_repository.h"

#include <QHash>

class SqliteSettingsRepository final : public SettingsRepository
{
public:
    QCoro::Task<AppSettings> getSettings() override;
    QCoro::Task<void> saveSettings(AppSettings settings) override;

    // The conversions between the record and its "app_settings" rows.
    static AppSettings fromRows(const QHash<QString, QString> &values);
    static QList<std::pair<QString, QString>> toRows(const AppSettings &settings);
};
