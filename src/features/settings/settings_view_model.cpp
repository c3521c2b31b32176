#include "features/settings/settings_view_model.h"

#include "core/services/user_database_events.h"
#include "core/utils/currency_formatter.h"
#include "domain/repositories/settings_repository.h"

#include <QDebug>

SettingsViewModel::SettingsViewModel(SettingsRepository &settingsRepository, QObject *parent)
    : QObject(parent)
    , _settingsRepository(settingsRepository)
    , _settings(builtInDefaults())
{
    CurrencyFormatter::setCurrency(_settings.currencyCode, _settings.currencySymbol);
    connect(&UserDatabaseEvents::instance(), &UserDatabaseEvents::switched, this,
        [this] { loadSettings().then([] {}, [](const std::exception &) {}); });
    loadSettings().then([] {}, [](const std::exception &) {});
}

AppSettings SettingsViewModel::builtInDefaults()
{
    AppSettings defaults;
    defaults.businessName = QStringLiteral("My Properties");
    defaults.currencySymbol = QStringLiteral("\u20B9");
    defaults.currencyCode = QStringLiteral("INR");
    defaults.defaultRentDueDay = 5;
    defaults.defaultGracePeriodDays = 5;
    defaults.defaultLateFee = 500.0;
    defaults.dueGenMonths = 1;
    defaults.isDarkMode = false;
    return defaults;
}

void SettingsViewModel::_apply(const AppSettings &settings)
{
    _settings = settings;
    CurrencyFormatter::setCurrency(settings.currencyCode, settings.currencySymbol);
}

QCoro::Task<void> SettingsViewModel::loadSettings()
{
    emit changed();
    const quint64 generation = _generation;
    try {
        const AppSettings stored = co_await _settingsRepository.getSettings();
        if (generation == _generation)
            _apply(stored);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("[SettingsViewModel] Settings could not be read: ")
                + QString::fromUtf8(error.what());
    }
    emit changed();
}

QCoro::Task<void> SettingsViewModel::updateSettings(AppSettings settings)
{
    ++_generation;
    _apply(settings);
    co_await _settingsRepository.saveSettings(settings);
    emit changed();
}

QCoro::Task<void> SettingsViewModel::toggleDarkMode()
{
    co_await updateSettings(_settings.copyWith({ .isDarkMode = !_settings.isDarkMode }));
}
