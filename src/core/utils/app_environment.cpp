/*
 * Parses KEY=value files into a map and keeps one such map for the whole process. loadFrom() tries
 * the candidate paths in order, passes each to readFile() and stores the first result through
 * set(); value() then reads from that map with a fallback. Until something is stored, lookups give
 * their fallback.
 */
#include "core/utils/app_environment.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

namespace {

QMap<QString, QString> &store()
{
    static QMap<QString, QString> values;
    return values;
}

QString unquote(const QString &value)
{
    // A lone quote character is both first and last, so without the length check it would count as
    // a matching pair.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

std::optional<QMap<QString, QString>> AppEnvironment::readFile(const QString &path, QString *error)
{
    // Callers may pass a null `error` when they do not need the reason.
    auto fail = [error](const QString &reason) -> std::optional<QMap<QString, QString>> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.exists())
        return fail(QStringLiteral("file not found"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(file.errorString());

    QMap<QString, QString> values;
    const QString text = QString::fromUtf8(file.readAll());
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The prefix is 7 characters long; trimming again allows extra spaces before the key.
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // No '=' gives -1 and a line starting with '=' gives 0; neither has a key, so the line is
        // skipped without failing the file.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        // Only the first '=' separates, so "A=b=c" stores "b=c" under "A". A key that appears
        // twice keeps its last value.
        values.insert(key, unquote(line.mid(eq + 1).trimmed()));
    }
    if (values.isEmpty())
        return fail(QStringLiteral("file is empty"));
    return values;
}

bool AppEnvironment::loadFrom(const QString &folder)
{
    const QStringList paths = candidatePaths(folder);
    QStringList failures;
    for (const QString &path : paths) {
        QString error;
        if (auto values = readFile(path, &error)) {
            set(*values);
            return true;
        }
        failures << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), error);
    }
    qWarning().noquote() << "Environment file not loaded:" << failures.join(QStringLiteral("; "))
                         << "- using the built-in server address.";
    return false;
}

void AppEnvironment::set(const QMap<QString, QString> &values)
{
    // Replaces the whole map: keys of an earlier load that are not in `values` are gone.
    store() = values;
}

void AppEnvironment::clear()
{
    store().clear();
}

const QMap<QString, QString> &AppEnvironment::values()
{
    return store();
}

QString AppEnvironment::value(const QString &key, const QString &fallback)
{
    // Trimmed here as well because spaces inside quotes survive parsing; a quoted blank thus also
    // yields the fallback.
    const QString value = store().value(key).trimmed();
    return value.isEmpty() ? fallback : value;
}

QString AppEnvironment::defaultFolder()
{
    return QCoreApplication::applicationDirPath();
}

QStringList AppEnvironment::candidatePaths(const QString &folder)
{
    const QDir dir(folder);
    return { dir.filePath(QStringLiteral(".env")), dir.filePath(QStringLiteral("assets/.env")) };
}
