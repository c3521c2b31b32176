#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// Points HOME and the XDG folders at a fresh temporary folder for the lifetime of the object,
// so standard paths, preferences and database files never touch a real account.
class IsolatedHome
{
public:
    IsolatedHome();
    ~IsolatedHome();
    IsolatedHome(const IsolatedHome &) = delete;
    IsolatedHome &operator=(const IsolatedHome &) = delete;

    QString path() const { return _dir.path(); }
    QString filePath(const QString &name) const { return _dir.filePath(name); }

private:
    QTemporaryDir _dir;
    QMap<QByteArray, QByteArray> _saved;
};

} // namespace TestSupport
