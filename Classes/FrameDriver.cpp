/*
 * Clamps the script target frame rate to a rate the display link can run at, and passes later
 * changes to the one driver held in s_Following, which the callback needs because it is given only
 * the new rate and no object.
 */
#include "Classes/FrameDriver.h"

#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/TargetFrameRate.h"

namespace
{
// The driver the target frame rate reaches; one display link runs at a time.
FrameDriver* s_Following = nullptr;

} // namespace

int DisplayLinkFramesPerSecond(int targetFrameRate, int displayMaximum)
{
    const int requested = targetFrameRate > 0 ? targetFrameRate : 30;
    return requested < displayMaximum ? requested : displayMaximum;
}

FrameDriver::FrameDriver(Clock& clock, WaitFunction wait, void* waitUserData) : m_Link(clock, wait, waitUserData)
{
}

FrameDriver::~FrameDriver()
{
    // Another driver may have started following since; the callback then serves that one and must
    // stay.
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
