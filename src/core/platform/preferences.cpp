/*
 * Keeps texts and integers in one INI file through QSettings. Both constructors make that file
 * private before the first write. getString and getInt turn an absent key into nullopt, while the
 * three writing methods change the value in memory and then go through _commit, whose result they
 * return as their own.
 */
#include "core/platform/preferences.h"

#include "core/platform/private_files.h"

#include <QDebug>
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
    // An invalid QVariant means that the key is absent. A key stored with an empty text is still
    // valid, so the caller gets an empty string and not nullopt.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

bool IniPreferences::_commit(const QString &key)
{
    // sync carries the pending change to the disk at once; without it the status below could only
    // tell about earlier work.
    _settings->sync();
    const QSettings::Status status = _settings->status();
    if (status == QSettings::NoError)
        return true;
    qWarning().noquote() << "[Preferences] Could not write" << key << "to" << _settings->fileName()
                         << (status == QSettings::AccessError ? "(the file cannot be written)"
                                                              : "(the file is not readable)");
    return false;
}

bool IniPreferences::setString(const QString &key, const QString &value)
{
    _settings->setValue(key, value);
    return _commit(key);
}

std::optional<qint64> IniPreferences::getInt(const QString &key) const
{
    const QVariant value = _settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // INI values come back as text, so "42" parses to 42, while "abc" reads as absent, just like a
    // missing key.
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

bool IniPreferences::setInt(const QString &key, qint64 value)
{
    _settings->setValue(key, value);
    return _commit(key);
}

bool IniPreferences::contains(const QString &key) const
{
    return _settings->contains(key);
}

bool IniPreferences::remove(const QString &key)
{
    _settings->remove(key);
    return _commit(key);
}
