#pragma once

// The Windows API for the platform layer's own code, without the min/max macros and the rarely
// used parts of windows.h. Include it only inside `#ifdef Q_OS_WIN`.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
