#pragma once

#include <QHash>
#include <QString>

// The environment file of the installation (lines KEY=value). Loaded once at start-up; until
// then, or when loading failed, no key is known.
class EnvFile
{
public:
    // Replaces what was loaded before. A missing, unreadable or empty file is a failure: nothing
    // is then loaded and `error` says why.
    static bool load(const QString &path, QString *error = nullptr);
    // Reads KEY=value lines; blank lines and lines starting with "#" are skipped, an optional
    // "export " prefix and quotes around the value are dropped.
    static bool loadFromText(const QString &text, QString *error = nullptr);
    static bool isLoaded();
    // The value of a key, empty when the file is not loaded or lacks the key.
    static QString value(const QString &key);
    static void clear();

private:
    static QHash<QString, QString> &_values();
    static bool &_loaded();
};
