#pragma once
// Test support shared by every test that steps time: a clock that moves only when
// told to, and a frame stepper that advances it and runs the time manager's frame.

#include "Runtime/Input/Clock.h"

class TimeManager;

class FakeClock final : public Clock
{
public:
    explicit FakeClock(double start = 0.0) : m_Now(start) {}
    double GetElapsedSeconds() override { return m_Now; }
    void Advance(double seconds) { m_Now += seconds; }
    void Set(double seconds) { m_Now = seconds; }

private:
    double m_Now;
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
