#pragma once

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
};
