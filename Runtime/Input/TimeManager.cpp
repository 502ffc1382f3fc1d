/*
 * Turns clock readings into the game's frame times. Update moves the dynamic time once per frame;
 * StepFixedTime then moves the fixed time towards it in equal steps and is to be called until it
 * returns false. m_ActiveTime is a copy of one of the two, so its readers see fixed values inside
 * a fixed step and frame values after the last one. m_ZeroTime ties the scaled time to the clock,
 * while m_RealZeroTime marks the last reset and is not moved by scaling or clamping.
 */
#include "Runtime/Input/TimeManager.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "Platform/Base/Clock.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/Word.h"

TypeRecord TimeManager::s_Type;

namespace
{
constexpr float kDefaultFixedTimestep = 0.02f;
constexpr float kMinimumDelta = 0.00001f;
// Never reset: a number it gave stays given for the rest of the process.
std::atomic<uint64_t> s_TimeChangeSequence{0};
} // namespace

TimeManager::TimeManager(MemLabelId label, int creationMode)
    : GlobalGameManager(label, creationMode), m_Clock(&GetSystemClock())
{
    m_FixedTime.deltaTime = kDefaultFixedTimestep;
    ResetTime(IsPlayModeActive());
}

void TimeManager::SetClock(Clock* clock)
{
    m_Clock = clock != nullptr ? clock : &GetSystemClock();
    // The stored zero points were read from the former clock and mean nothing on another one.
    ResetTime(IsPlayModeActive());
}

void TimeManager::CountTimeChange()
{
    // fetch_add returns the value before the addition, so the first number is 1 and no two changes
    // share one, even in different managers.
    m_TimeChanges = s_TimeChangeSequence.fetch_add(1, std::memory_order_relaxed) + 1;
}

double TimeManager::Now() const
{
    return m_Clock->GetElapsedSeconds();
}

void TimeManager::ResetToDefaults()
{
    m_FixedTime.deltaTime = kDefaultFixedTimestep;
    m_MaximumDeltaTime = 1.0f / 3.0f;
    m_TimeScale = 1.0f;
    m_MaximumParticleDeltaTime = 0.03f;
}

void TimeManager::CheckConsistency()
{
    // The step is clamped first because both maximums are raised to it: a step of 0.05 lifts a
    // particle maximum of 0.03 to 0.05.
    m_FixedTime.deltaTime = std::clamp(m_FixedTime.deltaTime, 0.0001f, 10.0f);
    m_MaximumDeltaTime = std::max(m_MaximumDeltaTime, m_FixedTime.deltaTime);
    m_MaximumParticleDeltaTime = std::max(m_MaximumParticleDeltaTime, m_FixedTime.deltaTime);
}

void TimeManager::WriteToStream(StreamWriteTransfer& transfer)
{
    GlobalGameManager::WriteToStream(transfer);
    transfer.Write<float>(m_FixedTime.deltaTime);
    transfer.Write<float>(m_MaximumDeltaTime);
    transfer.Write<float>(m_TimeScale);
    transfer.Write<float>(m_MaximumParticleDeltaTime);
}

void TimeManager::ReadFromStream(StreamReadTransfer& transfer)
{
    GlobalGameManager::ReadFromStream(transfer);
    // The values are read by position, so the order must match WriteToStream.
    m_FixedTime.deltaTime = transfer.Read<float>();
    m_MaximumDeltaTime = transfer.Read<float>();
    m_TimeScale = transfer.Read<float>();
    m_MaximumParticleDeltaTime = transfer.Read<float>();
}

void TimeManager::BuildTypeTree(TypeTreeTransfer& transfer)
{
    GlobalGameManager::BuildTypeTree(transfer);
    transfer.TransferBasic("Fixed Timestep", "float", &m_FixedTime.deltaTime, 4);
    transfer.TransferBasic("Maximum Allowed Timestep", "float", &m_MaximumDeltaTime, 4);
    transfer.TransferBasic("m_TimeScale", "float", &m_TimeScale, 4);
    transfer.TransferBasic("Maximum Particle Timestep", "float", &m_MaximumParticleDeltaTime, 4);
}

void TimeManager::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    GlobalGameManager::ReadWithTypeTree(transfer);
    transfer.TransferBasic(m_FixedTime.deltaTime, "Fixed Timestep", "float");
    transfer.TransferBasic(m_MaximumDeltaTime, "Maximum Allowed Timestep", "float");
    transfer.TransferBasic(m_TimeScale, "m_TimeScale", "float");
    transfer.TransferBasic(m_MaximumParticleDeltaTime, "Maximum Particle Timestep", "float");
}

void TimeManager::OnLoaded(int loadMode)
{
    (void)loadMode;
    // Loading sets only the step, so the values derived from it are renewed here, such as 1 / 0.02
    // = 50.
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::ResetTime(bool playing)
{
    CountTimeChange();
    m_FixedTime.curFrameTime = m_FixedTime.lastFrameTime = m_FixedTime.unscaledTime = 0;
    m_FixedTime.unscaledDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;

    m_DynamicTime.curFrameTime = m_DynamicTime.lastFrameTime = m_DynamicTime.unscaledTime = 0;
    m_DynamicTime.deltaTime = m_DynamicTime.unscaledDeltaTime = playing ? 0.02f : 0.0f;
    m_DynamicTime.invDeltaTime = playing ? 50.0f : 0.0f;
    m_DynamicTime.smoothDeltaTime = m_DynamicTime.smoothingWeight = 0;

    m_ActiveTime = m_DynamicTime;
    m_FirstFrame = m_FixedNextDelta = m_FirstFixedFrame = true;
    m_FrameCount = m_RenderFrameCount = 0;
    m_ZeroTime = m_RealZeroTime = Now();
    m_LevelLoadOffset = 0;
    m_CaptureFramerate = 0;
    // Comes last, so that listeners find the values above already reset.
    GetGlobalCallbacks().didResetTime.Invoke();
}

void TimeManager::Update()
{
    CountTimeChange();
    ++m_FrameCount;
    ++m_RenderFrameCount;
    if (m_Paused)
        return;

    const double now = Now();
    const double real = now - m_RealZeroTime;
    // Measured from the last update that was not paused, so the first one after a pause includes
    // the pause.
    m_DynamicTime.unscaledDeltaTime = float(real - m_DynamicTime.unscaledTime);
    m_DynamicTime.unscaledTime = real;

    const double current = m_DynamicTime.curFrameTime;
    const bool usedFixedNextDelta = m_FixedNextDelta;
    double next;
    // Capturing ignores the clock: at 25 frames per second and scale 1, each frame adds 0.04.
    if (m_CaptureFramerate >= 1)
        next = current + (1.0 / m_CaptureFramerate) * m_TimeScale;
    else if (m_FirstFrame)
    {
        // The frame after a reset or a scene load does not advance time.
        m_FirstFrame = false;
        // m_FixedNextDelta stays set, so the following frame advances by 0.02 times the scale,
        // whatever the clock says.
        return;
    }
    else if (m_FixedNextDelta)
        next = current + m_TimeScale * 0.02f;
    else
    {
        // With a zero of 100, a current time of 10 and the clock at 110.5, elapsed is 0.5. The
        // default maximum cuts that to 1/3, so at scale 1 next is 10.333 and the zero moves to
        // 100.167. A clock at 110.6 then gives 0.1: the time cut off is not caught up.
        const double elapsed = (now - m_ZeroTime) - current;
        if (elapsed > m_MaximumDeltaTime)
            next = current + m_MaximumDeltaTime * m_TimeScale;
        else if (elapsed < kMinimumDelta)
            next = current + m_TimeScale * kMinimumDelta;
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            next = now - m_ZeroTime;
        else
            next = current + float(elapsed) * m_TimeScale;
    }

    m_DynamicTime.lastFrameTime = current;
    m_DynamicTime.curFrameTime = next;
    m_DynamicTime.deltaTime = float(next - current);
    m_DynamicTime.invDeltaTime = m_DynamicTime.deltaTime > kMinimumDelta ? 1.0f / m_DynamicTime.deltaTime : 1.0f;

    // From a weight of 0 the first frame gets k = 1 and takes its delta unchanged. The second has
    // weight 0.36 and k = 0.56, and k then falls towards 0.2.
    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime = m_DynamicTime.deltaTime * k + m_DynamicTime.smoothDeltaTime * (1.0f - k);

    m_ActiveTime = m_DynamicTime;
    // The next frame measures from here, so a clamped or scaled frame moves the zero.
    m_ZeroTime = now - next;

    if (usedFixedNextDelta)
    {
        m_FixedNextDelta = false;
        // The next frame starts the smoothing afresh, so the set delta of 0.02 has no part in it.
        m_DynamicTime.smoothingWeight = 0;
    }
}

bool TimeManager::StepFixedTime()
{
    // Either way the active time may change.
    CountTimeChange();
    // After a reset, with a dynamic time of 0.05 and a step of 0.02, the calls run steps at 0,
    // 0.02 and 0.04, then return false because 0.06 lies ahead.
    const double next = m_FixedTime.curFrameTime + m_FixedTime.deltaTime;
    if (next > m_DynamicTime.curFrameTime && !m_FirstFixedFrame)
    {
        m_ActiveTime = m_DynamicTime;
        m_InsideFixedStep = false;
        return false;
    }
    m_FixedTime.lastFrameTime = m_FixedTime.curFrameTime;
    if (!m_FirstFixedFrame)
        m_FixedTime.curFrameTime = next;
    // A scale of 0 cannot be divided by, so the unscaled values then stay as they are. Otherwise a
    // step 0.01 behind the frame at scale 0.5 lies 0.02 behind in unscaled time.
    if (m_TimeScale != 0.0f)
    {
        const double unscaled = m_DynamicTime.unscaledTime + (m_FixedTime.curFrameTime - m_DynamicTime.curFrameTime) / m_TimeScale;
        m_FixedTime.unscaledDeltaTime = float(unscaled - m_FixedTime.unscaledTime);
        m_FixedTime.unscaledTime = unscaled;
    }
    m_ActiveTime = m_FixedTime;
    m_InsideFixedStep = true;
    m_FirstFixedFrame = false;
    return true;
}

bool TimeManager::HasFixedStepPending() const
{
    // The opposite of the test that ends StepFixedTime, without its changes; the two must stay
    // alike.
    return m_FixedTime.curFrameTime + m_FixedTime.deltaTime <= m_DynamicTime.curFrameTime || m_FirstFixedFrame;
}

void TimeManager::SetTimeScale(float scale)
{
    // NaN compares false with everything, so it needs its own test. A scale of 0 is accepted and
    // stops the scaled time.
    if (scale < 0.0f || std::isnan(scale))
    {
        ErrorString(FormatString("Time.timeScale is out of range. The value cannot be less than %.1f", 0.0).c_str());
        return;
    }
    m_TimeScale = scale;
}

void TimeManager::OnLevelLoaded()
{
    // Added to the frame time, this gives the time since the load: a load at 12.5 stores -12.5.
    m_LevelLoadOffset = -m_DynamicTime.curFrameTime;
    m_FirstFrame = m_FixedNextDelta = true;
}

void TimeManager::OnPauseChanged()
{
    // Unless capturing, the first frame after the pause advances by 0.02 times the scale instead
    // of by the length of the pause.
    m_FixedNextDelta = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return Now() - m_RealZeroTime;
}

// A manager has virtual functions, so it is not of standard layout; for a class with one
// line of bases, as here, the compilers this engine builds with give its members fixed
// offsets all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
TimeManager::FieldOffsets TimeManager::GetFieldOffsets()
{
    // The frame deltas come from m_ActiveTime, so a reader of these offsets gets those of
    // whichever time is active.
    return FieldOffsets{offsetof(TimeManager, m_ActiveTime.deltaTime),        offsetof(TimeManager, m_ActiveTime.unscaledDeltaTime),
                        offsetof(TimeManager, m_ActiveTime.smoothDeltaTime),  offsetof(TimeManager, m_FixedTime.deltaTime),
                        offsetof(TimeManager, m_MaximumDeltaTime),            offsetof(TimeManager, m_TimeScale),
                        offsetof(TimeManager, m_FrameCount)};
}
#pragma GCC diagnostic pop

TimeManager& GetTimeManager()
{
    return *GetTimeManagerPtr();
}

void RegisterTimeManagerClass()
{
    RegisterObjectClass({&TimeManager::s_Type, GlobalGameManager::GetTypeStatic(), "TimeManager", "", "Core", 5, sizeof(TimeManager),
                         &ProduceObjectOfType<TimeManager>});
}
