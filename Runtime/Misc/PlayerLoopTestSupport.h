#pragma once
// Test support: the real player loop driven one frame at a time on a fake clock. The
// driver makes the time manager (reading the clock for game and real time alike) and
// the delayed-call manager, installs the core loop callbacks and runs the first frame,
// so that tests begin with a running clock; Stop undoes all of it. The fixture that
// owns it registers the TimeManager and DelayedCallManager classes first.

#include <functional>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/CorePlayerLoopCallbacks.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

class PlayerLoopDriver
{
public:
    // `beforeFirstFrame` runs once the managers are in place (a fixture's own set-up).
    void Start(const std::function<void()>& beforeFirstFrame = {})
    {
        m_Time = NewObject<TimeManager>();
        SetManagerInContext(kTimeManager, m_Time);
        m_Time->SetClock(&m_Clock);
        m_Delayed = NewObject<DelayedCallManager>();
        SetManagerInContext(kDelayedCallManager, m_Delayed);
        InstallCorePlayerLoopCallbacks();
        SetPlayModeActiveThisFrame(true);
        if (beforeFirstFrame)
            beforeFirstFrame();
        // The clock starts with the first frame; tests begin after it.
        PlayerLoop();
    }
    // Drops the delayed calls first, so that nothing they hold outlives the managers.
    void ClearDelayedCalls()
    {
        if (m_Delayed != nullptr)
            m_Delayed->ClearAll();
    }
    void Stop()
    {
        if (m_Time == nullptr)
            return;
        ClearDelayedCalls();
        RemoveCorePlayerLoopCallbacks();
        CleanupPlayerLoop();
        ClearPlayerLoopCallbackSlots();
        EndOfFrameCallbacks::Destroy();
        ResetPlayerLoopFrameValues();
        Object::DestroyPersistentAware(m_Delayed);
        Object::DestroyPersistentAware(m_Time);
        m_Delayed = nullptr;
        m_Time = nullptr;
    }

    // One frame of the player loop after `seconds` on the clock.
    void Frame(double seconds = 0.1)
    {
        m_Clock.Advance(seconds);
        PlayerLoop();
    }
    // Frames until `done` answers true, checked before each; false when the budget ran
    // out first, so that a wait that never ends fails its test instead of hanging it.
    bool FramesUntil(const std::function<bool()>& done, int frameBudget, double secondsPerFrame = 0.1)
    {
        for (int frame = 0; frame < frameBudget; ++frame)
        {
            if (done())
                return true;
            Frame(secondsPerFrame);
        }
        return done();
    }

    FakeClock& Clock() { return m_Clock; }
    TimeManager& Time() { return *m_Time; }
    DelayedCallManager& Delayed() { return *m_Delayed; }

private:
    FakeClock m_Clock{1.0};
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
};
