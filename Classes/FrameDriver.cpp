#include "Classes/FrameDriver.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "Runtime/Input/Clock.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/TargetFrameRate.h"

namespace
{
// The driver the target frame rate reaches; one display link runs at a time.
FrameDriver* s_Following = nullptr;

void SleepFor(double seconds, void*)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
} // namespace

int DisplayLinkFramesPerSecond(int targetFrameRate, int displayMaximum)
{
    const int requested = targetFrameRate > 0 ? targetFrameRate : 30;
    return requested < displayMaximum ? requested : displayMaximum;
}

FrameDriver::FrameDriver(Clock& clock, WaitFunction wait, void* waitUserData)
    : m_Clock(clock), m_Wait(wait != nullptr ? wait : &SleepFor), m_WaitUserData(wait != nullptr ? waitUserData : nullptr)
{
}

FrameDriver::~FrameDriver()
{
    if (s_Following == this)
    {
        SetFramerateChangeCallback(nullptr);
        s_Following = nullptr;
    }
}

void FrameDriver::FollowTargetFrameRate()
{
    s_Following = this;
    SetFramerateChangeCallback(&FrameDriver::OnFramerateChanged);
    m_FramesPerSecond = DisplayLinkFramesPerSecond(GetTargetFrameRateValue());
}

void FrameDriver::OnFramerateChanged(int32_t framesPerSecond)
{
    if (s_Following != nullptr)
        s_Following->m_FramesPerSecond = DisplayLinkFramesPerSecond(framesPerSecond);
}

void FrameDriver::WaitForNextTick(int framesPerSecond)
{
    const double period = 1.0 / (framesPerSecond > 0 ? framesPerSecond : 1);
    double now = m_Clock.GetElapsedSeconds();
    if (!m_Started)
    {
        m_Started = true;
        m_LastTick = now;
        m_NextTick = now + period;
        return;
    }
    double tick = m_NextTick;
    if (now > tick)
        tick += period * std::ceil((now - tick) / period);
    // A sleep may end early; wait again until the tick has come.
    while (now < tick)
    {
        m_Wait(tick - now, m_WaitUserData);
        now = m_Clock.GetElapsedSeconds();
    }
    m_LastTick = tick;
    m_NextTick = tick + period;
}
