#include "core/platform/shell_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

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

ShellLaunchResult SystemShellLauncher::openFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return { Outcome::notFound, {} };
    if (!info.isReadable())
        return { Outcome::permissionDenied, {} };
#ifdef Q_OS_WIN
    return shellExecute(info.absoluteFilePath());
#else
    return desktopOpen(info.absoluteFilePath());
#endif
}
