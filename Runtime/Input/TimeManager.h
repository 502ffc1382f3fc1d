#pragma once
// TimeManager: the game clock. Scaled game time with its delta and smoothed delta,
// unscaled time, the fixed-timestep clock that drives the fixed update, the frame
// count, the time scale and the clamps that keep one frame from advancing too far.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"

class Clock;

struct TimeHolder
{
    double curFrameTime = 0;
    double lastFrameTime = 0;
    double unscaledTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float smoothDeltaTime = 0;
    float smoothingWeight = 0;
    float invDeltaTime = 0;
};

class TimeManager : public GlobalGameManager
{
public:
    TimeManager(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnLoaded(int loadMode) override;
    // Serialized form: "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale" and
    // "Maximum Particle Timestep", four floats in that order.
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    virtual void Update();
    bool StepFixedTime();
    bool HasFixedStepPending() const;
    void ResetTime(bool playing);
    void SetTimeScale(float scale);
    void OnLevelLoaded();
    void OnPauseChanged();
    double GetRealtimeSinceStartup() const;

    // The clock the manager measures with; the system clock unless a test injects one.
    void SetClock(Clock* clock);

    // The values the engine and scripts read: those of the fixed clock inside a fixed
    // step, of the dynamic clock otherwise.
    double GetCurTime() const { return m_ActiveTime.curFrameTime; }
    // Seconds since the last scene was loaded in single mode.
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.curFrameTime + m_LevelLoadOffset; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    double GetUnscaledTime() const { return m_ActiveTime.unscaledTime; }
    float GetUnscaledDeltaTime() const { return m_ActiveTime.unscaledDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.curFrameTime; }
    double GetDynamicTime() const { return m_DynamicTime.curFrameTime; }
    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }
    const TimeHolder& GetDynamicTimeHolder() const { return m_DynamicTime; }
    bool IsInsideFixedStep() const { return m_InsideFixedStep; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    // Changes with the frame times and the frame count: what a reader computed from them
    // holds while the count stays the same. Every change of every time manager takes the
    // next number of one sequence, so a manager made where a destroyed one was never shows
    // a count the destroyed one showed.
    uint64_t GetTimeChangeCount() const { return m_TimeChanges; }
    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    void SetFixedDeltaTime(float seconds) { m_FixedTime.deltaTime = seconds; }
    float GetMaximumDeltaTime() const { return m_MaximumDeltaTime; }
    void SetMaximumDeltaTime(float seconds) { m_MaximumDeltaTime = seconds; }
    float GetMaximumParticleDeltaTime() const { return m_MaximumParticleDeltaTime; }
    int32_t GetCaptureFramerate() const { return m_CaptureFramerate; }
    void SetCaptureFramerate(int32_t framerate) { m_CaptureFramerate = framerate; }
    bool IsPaused() const { return m_Paused; }
    void SetPaused(bool paused) { m_Paused = paused; }

    // Where the values above that are kept as they are read sit, in bytes from the
    // manager's start, for readers that take them in place (script code's time reads).
    struct FieldOffsets
    {
        size_t deltaTime;
        size_t unscaledDeltaTime;
        size_t smoothDeltaTime;
        size_t fixedDeltaTime;
        size_t maximumDeltaTime;
        size_t timeScale;
        size_t frameCount;
    };
    static FieldOffsets GetFieldOffsets();

private:
    double Now() const;
    void CountTimeChange();

    Clock* m_Clock;
    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrame = false;
    bool m_FixedNextDelta = false;
    bool m_FirstFixedFrame = false;
    int32_t m_FrameCount = 0;
    int32_t m_RenderFrameCount = 0;
    uint64_t m_TimeChanges = 0;
    int32_t m_CaptureFramerate = 0;
    double m_ZeroTime = 0;
    double m_RealZeroTime = 0;
    double m_LevelLoadOffset = 0;
    bool m_Paused = false;
    bool m_InsideFixedStep = false;
    float m_TimeScale = 1.0f;
    float m_MaximumDeltaTime = 1.0f / 3.0f;
    float m_MaximumParticleDeltaTime = 0.03f;
};

// Manager slot 7; null while no time manager exists.
inline TimeManager* GetTimeManagerPtr() { return static_cast<TimeManager*>(GetManagerFromContext(kTimeManager)); }
TimeManager& GetTimeManager();
void RegisterTimeManagerClass();
