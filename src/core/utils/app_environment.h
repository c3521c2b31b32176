#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The KEY=value pairs of the environment file read at start-up. An installed copy points the
// application at another server by editing this file beside the executable, without a rebuild.
class AppEnvironment
{
public:
    // Reads one file. A missing, unreadable or empty file (no KEY=value line) fails with the reason
    // in `error`. Blank lines and lines starting with '#' are skipped; an "export " prefix and one
    // pair of matching quotes around the value are dropped.
    static std::optional<QMap<QString, QString>> readFile(const QString &path, QString *error);

    // Loads "<folder>/.env", else "<folder>/assets/.env", and installs the first that reads.
    // When both fail, writes one warning naming both files and both reasons, installs nothing and
    // returns false: every key then keeps its built-in value.
    static bool loadFrom(const QString &folder);

    static void set(const QMap<QString, QString> &values);
    static void clear();
    static const QMap<QString, QString> &values();
    // The loaded value of `key`, or `fallback` when the key is absent or blank.
    static QString value(const QString &key, const QString &fallback = QString());

    // The folder the environment file is looked for in: the executable's own folder.
    static QString defaultFolder();
    static QStringList candidatePaths(const QString &folder);
};
