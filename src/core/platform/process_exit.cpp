#include "core/platform/process_exit.h"

#include <QCoreApplication>
#include <cstdlib>

void SystemProcessExit::exit(int code)
{
    if (QCoreApplication::instance()) {
        QCoreApplication::exit(code);
        return;
    }
    std::exit(code);
}
