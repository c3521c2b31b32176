#pragma once

#include <chrono>

// Ends the process (after an installer has been started).
class ProcessExit
{
public:
    virtual ~ProcessExit() = default;
    virtual void exit(int code) = 0;
};

class SystemProcessExit final : public ProcessExit
{
public:
    void exit(int code) override;

    // Ends the process with `code` now, whatever still runs or waits: no destructor, exit handler
    // or library unload after it. The standard streams are flushed first.
    [[noreturn]] static void endNow(int code);
    // From now on the process ends with `code` after `grace` at the latest, even when what is
    // left of its teardown waits for ever.
    static void endWithin(std::chrono::milliseconds grace, int code);
};
