#pragma once

// Random whole numbers for schedules that spread their work, so tests can fix them.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // Uniform in [lowest, highest], both included.
    virtual int bounded(int lowest, int highest) = 0;
};

class SystemRandomSource final : public RandomSource
{
public:
    int bounded(int lowest, int highest) override;
};
