#include "core/platform/preferences.h"

#include <QSettings>

IniPreferences::IniPreferences()
    : _settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("TolvexIvrel"),
                                            QStringLiteral("TolvexIvrel")))
{
}

IniPreferences::IniPreferences(const QString &filePath)
    : _settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

IniPreferences::~IniPreferences() = default;

std::optional<QString> IniPreferences::getString(const QString &key) const
{
    const QVariant value = _settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void IniPreferences::setString(const QString &key, const QString &value)
{
    _settings->setValue(key, value);
    _settings->sync();
}

std::optional<qint64> IniPreferences::getInt(const QString &key) const
{
    const QVariant value = _settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

void IniPreferences::setInt(const QString &key, qint64 value)
{
    _settings->setValue(key, value);
    _settings->sync();
}

bool IniPreferences::contains(const QString &key) const
{
    return _settings->contains(key);
}

void IniPreferences::remove(const QString &key)
{
    _settings->remove(key);
    _settings->sync();
}
