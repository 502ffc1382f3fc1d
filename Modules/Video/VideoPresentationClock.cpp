#include "Modules/Video/VideoPresentationClock.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Input/TimeManager.h"

double VideoRealtimeSourceClock::GetTime() const
{
    TimeManager* timeManager = GetTimeManagerPtr();
    return timeManager != nullptr ? timeManager->GetRealtimeSinceStartup() : 0.0;
}

VideoSourceClock* GetRealtimeSourceClock()
{
    static VideoRealtimeSourceClock s_Clock;
    return &s_Clock;
}

double VideoPresentationClock::GetReferenceTime(double speed) const
{
    if (speed == 0.0)
        return m_HeldTime;
    if (m_State == kPaused)
        return (m_PausedAt - m_Start) * speed;
    if (m_ReferenceClock == nullptr)
        return 0.0;
    return (m_ReferenceClock->time - m_Start) * speed;
}

void VideoPresentationClock::Start()
{
    const int previous = m_State;
    m_State = kPlaying;
    m_ResyncSeek = false;
    m_UserSeek = false;
    if (m_ReferenceClock != nullptr)
    {
        if (previous == kStopped)
            m_Start = m_ReferenceClock->time;
        else if (previous == kPaused)
            m_Start += m_ReferenceClock->time - m_PausedAt;
    }
    OnStart(previous);
}

void VideoPresentationClock::Pause()
{
    const int previous = m_State;
    m_State = kPaused;
    m_PausedAt = ReferenceNow();
    OnPause(previous);
}

void VideoPresentationClock::Stop()
{
    const int previous = m_State;
    m_State = kStopped;
    OnStop(previous);
}

void VideoPresentationClock::SetTime(double time)
{
    m_UserSeek = false;
    const double speed = GetClockSpeed();
    if (speed < 0.0)
        return;
    if (speed == 0.0)
        m_HeldTime = time;
    else if (!m_ResyncSeek)
    {
        double reference = -0.0;
        if (m_State == kPaused)
            reference = m_PausedAt;
        else if (m_ReferenceClock != nullptr)
            reference = m_ReferenceClock->time;
        m_Start = reference - time / speed;
    }
    OnSetTime(time);
}

void VideoPresentationClock::SetSpeed(double oldSpeed, double newSpeed)
{
    if (oldSpeed != 0.0 && newSpeed == 0.0)
        m_HeldTime = GetReferenceTime(oldSpeed);
    else if (oldSpeed == 0.0 && newSpeed != 0.0)
    {
        if (m_ReferenceClock != nullptr)
        {
            m_Start = m_ReferenceClock->time - m_HeldTime / newSpeed;
            if (m_State == kPaused)
                m_PausedAt = m_Start + m_HeldTime / newSpeed;
        }
        m_HeldTime = -1.0;
    }
    OnSpeedChanged(oldSpeed, newSpeed);
}

void VideoPresentationClock::SetReferenceClock(const VideoReferenceTime* clock)
{
    m_ReferenceClock = clock;
    if (m_State == kPaused)
    {
        m_PausedAt = ReferenceNow();
        OnPause(kPaused);
    }
    else if (m_State == kPlaying)
        Start();
}

bool VideoPresentationClock::GetDrift(bool loop, double duration, double& drift) const
{
    if (m_ResyncSeek || m_UserSeek || m_ReferenceClock == nullptr || m_HeldTime >= 0.0)
        return false;
    double reference = GetReferenceTime(GetClockSpeed());
    reference = loop ? std::fmod(reference, duration) : std::min(reference, duration);
    const double time = GetClockTime();
    drift = reference - time;
    if (loop)
    {
        // Across the loop point the shorter way round counts.
        if (reference > time && reference + drift > duration && time - drift < 0.0)
            drift = reference - (time + duration);
        else if (time > reference && time - drift > duration && reference + drift < 0.0)
            drift = reference + duration - time;
    }
    return true;
}

double VideoClipPresentationClock::GetTimeAtSpeed(double speed) const
{
    if (m_TimeSource == nullptr)
        return 0.0;
    if (speed == 0.0)
        return m_ClipHeldTime;
    if (m_State == kPaused)
        return (m_ClipPausedAt - m_ClipStart) * speed;
    if (m_State == kPlaying)
        return (m_TimeSource->GetTime() - m_ClipStart) * speed;
    return 0.0;
}

void VideoClipPresentationClock::OnStart(int previous)
{
    if (m_TimeSource == nullptr)
        return;
    const double now = m_TimeSource->GetTime();
    if (previous == kStopped)
        m_ClipStart = now;
    else if (previous == kPaused)
        m_ClipStart += now - m_ClipPausedAt;
}

void VideoClipPresentationClock::OnPause(int previous)
{
    if (m_TimeSource == nullptr)
        return;
    const double now = m_TimeSource->GetTime();
    if (previous != kPaused)
        m_ClipPausedAt = now;
    if (previous == kStopped)
        m_ClipStart = now;
}

void VideoClipPresentationClock::OnSetTime(double time)
{
    if (m_TimeSource == nullptr)
        return;
    if (m_Speed == 0.0)
    {
        m_ClipHeldTime = time;
        return;
    }
    const double reference = m_State == kPaused ? m_ClipPausedAt : m_TimeSource->GetTime();
    m_ClipStart = reference - time / m_Speed;
}

void VideoClipPresentationClock::OnSpeedChanged(double oldSpeed, double newSpeed)
{
    const double time = GetTimeAtSpeed(oldSpeed);
    if (oldSpeed != 0.0 && newSpeed == 0.0)
        m_ClipHeldTime = time;
    else if (oldSpeed == 0.0 && newSpeed != 0.0)
    {
        if (m_TimeSource != nullptr)
        {
            m_ClipStart = m_TimeSource->GetTime() - m_ClipHeldTime / newSpeed;
            if (m_State == kPaused)
                m_ClipPausedAt = m_ClipStart + m_ClipHeldTime / newSpeed;
        }
    }
    else
        OnSetTime(time);
}

void VideoClipPresentationClock::SetTimeSource(VideoSourceClock* source)
{
    // The time is taken from the old source so that it runs on unbroken from the new one.
    const double time = GetClockTime();
    m_TimeSource = source;
    OnSetTime(time);
}
