#pragma once
// AnimationState: the runtime record of one clip played by a legacy Animation component:
// its weight and fades, its play time and the time the wrap mode maps into the clip's
// range (the sampling time), the position among the clip's events, and the flags the
// component and the sampler act on. The component owns its states.
//
// Wrap modes: 0 default (no wrapping), 1 once, 2 loop, 4 ping-pong, 8 clamp forever.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Utilities/CoreString.h"

namespace Nuvro
{
class Component;
}
struct FloatCurve;

namespace legacy
{
enum WrapMode : int32_t
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

// The clip's sampled curve of one bound property (any of the clip's curve kinds).
typedef const void* StateCurve;

class AnimationState : public LegacyStateLink
{
public:
    enum Flags : uint16_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kDeleteWhenStopped = 0x8,
        kOwnsCurves = 0x10,
        kAutomaticFadeOutStarted = 0x20,
        kDeletePending = 0x40,
        kHasEvents = 0x80,
        kClone = 0x100,
        kEventIndexDirty = 0x200,
        kNoEventLeft = 0x400,
        kEventIndexBits = 0x600,
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone, double globalTime);
    void SetWrapMode(int32_t mode);
    void Stop();
    void FadeTo(bool stopWhenDone, float target, float length);
    // True when the fade ended and stopped the state.
    bool AdvanceFade(bool immediate, float deltaTime);
    // Advances to the global time, firing the clip's events on the component's scripts;
    // true when the state stopped in this call.
    bool Update(Nuvro::Component& component, double globalTime);
    void SetEnabled(bool on, double currentTime);
    void SetTime(double time);
    // The time mapped into the range by the state's wrap mode.
    float WrapTime(double time) const;

    bool HasFlag(uint16_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint16_t flag, bool on) { m_Flags = on ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag); }
    bool IsEnabled() const { return HasFlag(kEnabled); }

    // The clip's range and event flag again (the clip changed), or none (it went away).
    void ClipChanged(bool clipStays);

    StateCurve* m_Curves = nullptr;
    float m_Weight = 0;
    float m_WrappedTime = 0;
    double m_Time = 0;
    double m_LastGlobalTime = 0;
    int32_t m_Layer = 0;
    float m_Speed = 1;
    float m_EffectiveSpeed = 1;
    float m_StopTime = 0;
    float m_FadeOutLength = 0;
    float m_FadeTarget = 0;
    uint16_t m_Flags = 0;
    int32_t m_NextEvent = -1;
    uint32_t m_OwnerDirty = 0;
    int32_t m_WrapMode = 0;
    int32_t m_BlendMode = 0;
    float m_FadeSpeed = 0;
    float m_StopWrappedTime = 0;
    float m_SavedWeight = 0;
    float m_RangeStart = 0;
    float m_RangeStop = 0;
    AnimationClip* m_Clip = nullptr;
    ListNode<LegacyStateLink> m_ClipNode;
    core::string m_Name;
    core::string m_SourceName;
    // The script-side state, made on first request (AnimationBindings.h).
    ScriptRuntime::Ref<ScriptRuntime::Object> m_ScriptObject;

private:
    // Fires the events towards the target in the direction; false when a handler set the
    // state's time or stopped it, which ends this update's firing.
    bool FireEvents(Nuvro::Component& component, float target, bool forward);
    void ReadClipRange();
    bool m_EventsInterrupted = false;
};

// Wraps t into [start, stop] by the mode; a mode without wrapping leaves it.
float WrapTimeInRange(double time, float start, float stop, int32_t mode);
} // namespace legacy
