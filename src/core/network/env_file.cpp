/*
 * Parses KEY=value text into one process-wide table and answers lookups from it. load reads a file
 * and passes its text to loadFromText, which fills a local table and puts it in place only after
 * the last line. The table and the loaded flag are shared statics without a lock, so loading and
 * clearing must not run alongside a lookup on another thread.
 */
#include "core/network/env_file.h"

#include <QFile>
#include <QStringList>

QHash<QString, QString> &EnvFile::_values()
{
    static QHash<QString, QString> values;
    return values;
}

bool &EnvFile::_loaded()
{
    static bool loaded = false;
    return loaded;
}

bool EnvFile::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return loadFromText(QString::fromUtf8(file.readAll()), error);
}

bool EnvFile::loadFromText(const QString &text, QString *error)
{
    // Only blank text fails here. A text made of comments alone passes and loads an empty table.
    if (text.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("the file is empty");
        return false;
    }
    QHash<QString, QString> values;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // -1 means no equals sign and 0 means no key; such lines are skipped without an error. The
        // first sign splits, so A=b=c gives key A and value b=c.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // The size test keeps a lone quote character from counting as both the opening and the
        // closing one. Quotes that do not match stay part of the value.
        if (value.size() >= 2
            && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))))) {
            value = value.mid(1, value.size() - 2);
        }
        values.insert(key, value);
    }
    _values() = std::move(values);
    _loaded() = true;
    return true;
}

bool EnvFile::isLoaded()
{
    return _loaded();
}

QString EnvFile::value(const QString &key)
{
    return _loaded() ? _values().value(key) : QString();
}

void EnvFile::clear()
{
    _values().clear();
    _loaded() = false;
}
