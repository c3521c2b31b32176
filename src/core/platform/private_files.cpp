/*
 * Creates folders and files with owner-only permissions and, where asked, narrows existing ones
 * after a look at their group and other bits. ensureOwnFolder builds on makeFolder, while
 * ensureFile and copyFile create through createNew, whose NewOnly flag makes the open fail when
 * the name is taken. copyFile writes under a temporary name and renames at the end.
 */
#include "core/platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr QFileDevice::Permissions othersBits = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
    | QFileDevice::ExeOther;

} // namespace

namespace PrivateFiles {

bool othersMayOpen(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    return (QFileInfo(path).permissions() & othersBits) != 0;
#endif
}

bool makeFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (absolute.isEmpty())
        return false;
    // Made from the outside in, so each new folder is private the moment it appears.
    QStringList missing;
    // Walks up to the nearest existing folder: with only /a present, /a/b/c leaves /a/b and /a/b/c
    // in the list. At the root the parent equals the folder, which ends the walk.
    for (QString folder = absolute; !QFileInfo::exists(folder);) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        // A failed mkdir is accepted when the folder is there by now, as when another process made
        // it first.
        if (!QDir().mkdir(folder, folderMode) && !QFileInfo(folder).isDir())
            return false;
    }
    return QFileInfo(absolute).isDir();
}

bool ensureOwnFolder(const QString &path)
{
    if (!makeFolder(path))
        return false;
    if (othersMayOpen(path))
        return QFile::setPermissions(path, folderMode);
    return true;
}

bool createNew(QFile &file, QIODevice::OpenMode mode)
{
    return file.open(mode | QIODevice::NewOnly, fileMode);
}

bool copyFile(const QString &source, const QString &target, QString *error)
{
    const auto failed = [error](const QFile &file) {
        if (error)
            *error = file.errorString();
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(in);
    if (QFileInfo::exists(target)) {
        if (error)
            *error = QStringLiteral("%1 exists already").arg(target);
        return false;
    }
    const QString partial = target + QStringLiteral(".copying");
    // The rest of an interrupted copy would make createNew fail.
    QFile::remove(partial);
    QFile out(partial);
    if (!createNew(out))
        return failed(out);
    constexpr qint64 chunk = 1 << 20;
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray bytes = in.read(chunk);
        // An empty read before the end counts as a failure, which also keeps the loop from
        // spinning.
        ok = !bytes.isEmpty() && out.write(bytes) == bytes.size();
    }
    ok = ok && in.error() == QFileDevice::NoError && out.flush();
    out.close();
    // QFile::rename does not overwrite, so a target that appeared during the copy survives and the
    // call fails.
    if (!ok || !QFile::rename(partial, target)) {
        const bool result = failed(ok ? in : out);
        QFile::remove(partial);
        return result;
    }
    return true;
}

bool ensureFile(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        // Another process may make it first; then it is narrowed below like any other.
        if (createNew(file))
            return true;
        if (!QFileInfo::exists(path))
            return false;
    }
    if (othersMayOpen(path))
        return QFile::setPermissions(path, fileMode);
    return true;
}

} // namespace PrivateFiles
