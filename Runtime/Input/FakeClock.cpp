/*
 * Steps test time frame by frame, moving the clock before each time manager update.
 */
#include "Runtime/Input/FakeClock.h"

#include "Runtime/Input/TimeManager.h"

void FrameStepper::Step(double seconds)
{
    m_Clock.Advance(seconds);
    m_TimeManager.Update();
}

void FrameStepper::StepFrames(int frames, double secondsPerFrame)
{
    for (int frame = 0; frame < frames; ++frame)
        Step(secondsPerFrame);
}
