#include "core/platform/shell_launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include "core/platform/windows_api.h"

// After windows.h, whose types it uses; the blank line keeps the formatter from sorting it first.
#include <shellapi.h>
#endif

namespace {
using Outcome = ShellLaunchResult::Outcome;

#ifdef Q_OS_WIN
ShellLaunchResult shellExecute(const QString &path)
{
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof(info);
    // Synchronous answer, no message boxes of the shell's own: we show the outcome ourselves.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info))
        return { Outcome::opened, {} };
    const DWORD error = GetLastError();
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return { Outcome::notFound, {} };
    case ERROR_NO_ASSOCIATION:
        return { Outcome::noApplication, {} };
    case ERROR_ACCESS_DENIED:
        return { Outcome::permissionDenied, {} };
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_EXE_MARKED_INVALID:
    case ERROR_INVALID_EXE_SIGNATURE:
        return { Outcome::notAProgram, {} };
    case ERROR_CANCELLED:
        // The installer asks for administrator rights and the user said no.
        return { Outcome::failed,
            QStringLiteral("the request for administrator rights was declined") };
    default:
        return { Outcome::failed, QStringLiteral("Windows error %1").arg(error) };
    }
}
#else
ShellLaunchResult desktopOpen(const QString &path)
{
#ifdef Q_OS_MACOS
    const QString opener = QStringLiteral("open");
#else
    const QString opener = QStringLiteral("xdg-open");
#endif
    const QString program = QStandardPaths::findExecutable(opener);
    if (program.isEmpty())
        return { Outcome::noApplication, {} };
    if (!QProcess::startDetached(program, { path }))
        return { Outcome::failed, opener + QStringLiteral(" could not be started") };
    return { Outcome::opened, {} };
}
#endif
} // namespace

bool SystemShellLauncher::beginsAsItsKind(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("exe") && suffix != QLatin1String("msi"))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // the launch reports what is wrong with it
    if (suffix == QLatin1String("msi"))
        return file.read(8) == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    // A program: the "MZ" header, whose offset at 0x3C leads to the "PE" signature.
    const QByteArray header = file.read(0x40);
    if (header.size() < 0x40 || !header.startsWith("MZ"))
        return false;
    const auto byte = [&header](int i) { return quint32(quint8(header.at(i))); };
    const quint32 offset = byte(0x3C) | byte(0x3D) << 8 | byte(0x3E) << 16 | byte(0x3F) << 24;
    if (offset < 0x40 || !file.seek(offset))
        return false;
    return file.read(4) == QByteArrayLiteral("PE\0\0");
}

ShellLaunchResult SystemShellLauncher::openFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return { Outcome::notFound, {} };
    if (!info.isReadable())
        return { Outcome::permissionDenied, {} };
    // Said in so many words here: Wine's shell reports a file it cannot start as not found.
    if (!beginsAsItsKind(info.absoluteFilePath()))
        return { Outcome::notAProgram, {} };
#ifdef Q_OS_WIN
    return shellExecute(info.absoluteFilePath());
#else
    return desktopOpen(info.absoluteFilePath());
#endif
}
