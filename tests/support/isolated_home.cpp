/*
 * Swaps the home and XDG environment variables for folders under a temporary directory, and puts
 * the old values back on destruction.
 */
#include "support/isolated_home.h"

#include <QDir>
#include <QStandardPaths>

namespace TestSupport {

namespace {
// The names saved and restored. A variable that the constructor sets must be listed here too, or
// its new value outlives the object.
const char *const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                  "XDG_DOCUMENTS_DIR"};
}

IsolatedHome::IsolatedHome()
{
    for (const char *name : kVariables)
        _saved.insert(name, qgetenv(name));
    const QString root = _dir.path();
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (root + QStringLiteral("/Documents")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
}

IsolatedHome::~IsolatedHome()
{
    for (auto it = _saved.cbegin(); it != _saved.cend(); ++it) {
        // qgetenv gives an empty value for an unset variable, so empty is taken as unset.
        if (it.value().isEmpty())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
}

} // namespace TestSupport
