#include "Platform/QuartzCore/CADisplayLink.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "Platform/Base/Clock.h"

namespace
{
void SleepFor(double seconds, void*)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
} // namespace

CADisplayLink::CADisplayLink(Clock& clock, WaitFunction wait, void* waitUserData)
    : m_Clock(clock), m_Wait(wait != nullptr ? wait : &SleepFor), m_WaitUserData(wait != nullptr ? waitUserData : nullptr)
{
}

void CADisplayLink::setTarget(Target target, void* userData)
{
    m_Target = target;
    m_TargetUserData = userData;
}

void CADisplayLink::setPreferredFramesPerSecond(int framesPerSecond)
{
    m_FramesPerSecond = framesPerSecond < 1 ? 1 : framesPerSecond;
}

void CADisplayLink::WaitForNextTick(int framesPerSecond)
{
    const double period = 1.0 / (framesPerSecond > 0 ? framesPerSecond : 1);
    double now = m_Clock.GetElapsedSeconds();
    // The first refresh comes one period after the link starts, as on a display: a frame
    // never starts at the instant the one before it started.
    if (!m_Started)
    {
        m_Started = true;
        m_NextTick = now + period;
    }
    double tick = m_NextTick;
    if (now > tick)
        tick += period * std::ceil((now - tick) / period);
    // A sleep may end early; wait again until the refresh has come.
    while (now < tick)
    {
        m_Wait(tick - now, m_WaitUserData);
        now = m_Clock.GetElapsedSeconds();
    }
    m_LastTick = tick;
    m_NextTick = tick + period;
}

bool CADisplayLink::Fire()
{
    if (!m_Valid)
        return false;
    WaitForNextTick(m_FramesPerSecond);
    if (m_Paused || m_Target == nullptr)
        return false;
    m_Target(m_TargetUserData);
    return true;
}
