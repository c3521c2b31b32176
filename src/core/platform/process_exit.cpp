#include "core/platform/process_exit.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <thread>

#ifdef Q_OS_WIN
#include "core/platform/windows_api.h"
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

void SystemProcessExit::exit(int code)
{
    if (QCoreApplication::instance()) {
        QCoreApplication::exit(code);
        return;
    }
    std::exit(code);
}

void SystemProcessExit::endNow(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check a normal exit runs: a leak still fails a sanitizer build's run.
    __lsan_do_leak_check();
#endif
#ifdef Q_OS_WIN
    // Not ExitProcess: it stops the other threads and then runs every library's unload, and one
    // that waits there for a thread already stopped holds the process for ever.
    TerminateProcess(GetCurrentProcess(), UINT(code));
#endif
    std::_Exit(code);
}

void SystemProcessExit::endWithin(std::chrono::milliseconds grace, int code)
{
    std::thread([grace, code] {
        std::this_thread::sleep_for(grace);
        endNow(code);
    }).detach();
}
