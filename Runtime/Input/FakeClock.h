#pragma once
// Test support shared by every test that steps time: a clock that moves only when
// told to, and a frame stepper that advances it and runs the time manager's frame.

#include "Runtime/Input/ManualClock.h"

class TimeManager;

// The manual clock, which tests may also set to any reading.
class FakeClock final : public ManualClock
{
public:
    using ManualClock::ManualClock;
    void Set(double seconds) { m_Now = seconds; }
};

class FrameStepper
{
public:
    FrameStepper(FakeClock& clock, TimeManager& timeManager) : m_Clock(clock), m_TimeManager(timeManager) {}

    // Advances the clock by `seconds`, then runs the time manager's frame step.
    void Step(double seconds);
    void StepFrames(int frames, double secondsPerFrame);
    // Steps until `done` answers true; false when the frame budget ran out first.
    template<typename Predicate>
    bool StepUntil(Predicate done, double secondsPerFrame, int frameBudget)
    {
        for (int frame = 0; frame < frameBudget; ++frame)
        {
            if (done())
                return true;
            Step(secondsPerFrame);
        }
        return done();
    }

private:
    FakeClock& m_Clock;
    TimeManager& m_TimeManager;
};
