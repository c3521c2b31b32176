#include "core/platform/preferences.h"

#include "core/platform/private_files.h"

#include <QFileInfo>
#include <QSettings>

namespace {
// The file holds the signed-in user's name, e-mail and phone. Made owner-only before the first
// write; QSettings keeps the mode of a file that is there when it saves.
void makePrivate(const QSettings &settings)
{
    const QString path = settings.fileName();
    if (PrivateFiles::ensureOwnFolder(QFileInfo(path).absolutePath()))
        PrivateFiles::ensureFile(path);
}
} // namespace

IniPreferences::IniPreferences()
    : _settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
        QStringLiteral("TolvexIvrel"), QStringLiteral("TolvexIvrel")))
{
    makePrivate(*_settings);
}

IniPreferences::IniPreferences(const QString &filePath)
    : _settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    makePrivate(*_settings);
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
