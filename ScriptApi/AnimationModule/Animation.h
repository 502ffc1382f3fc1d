#pragma once
// The legacy clip-list animation component (play its default clip, stop, walk its
// states), the clip classes, the per-clip state handle, and the record an animation
// event hands to the script method it names.

#include <cstdint>

#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

namespace NuvroEngine
{
// How playing a clip treats the clips already playing; other values pass through.
enum class PlayMode : int32_t
{
    StopSameLayer = 0,
};

class Motion : public Object
{
};

class AnimationClip : public Motion
{
public:
    // Creates the native clip and binds it to this object.
    void ctor();
    float length();
};

// A reference to a native animation state.
class AnimationState : public TrackedReference
{
};

class Animation : public Behaviour
{
public:
    // Walks the states by index; the count is read on every step, so states added or
    // removed meanwhile move the end.
    class Enumerator : public ScriptRuntime::Object
    {
    public:
        void ctor(Ref<Animation> animation);
        bool MoveNext();
        // The engine raises for an index outside the states (before the first step too).
        Ref<AnimationState> Current();
        void Reset() { m_CurrentIndex = -1; }

        Ref<Animation> m_Outer;
        int32_t m_CurrentIndex;
    };

    void Stop();
    // True when the default clip started.
    bool Play(PlayMode mode);
    bool Play() { return Play(PlayMode::StopSameLayer); }
    Ref<Enumerator> GetEnumerator();
    Ref<AnimationState> GetStateAtIndex(int32_t index);
    int32_t GetStateCount();
};

// The record an animation event passes to the method it names. The engine copies a
// record of exactly this layout into the events it makes, so order and widths stay.
class AnimationEvent : public ScriptRuntime::Object
{
public:
    // Who fired an event.
    enum Source : int32_t
    {
        None = 0,
        Legacy = 1,
        Animator = 2,
    };

    // Both texts empty, everything else zero.
    void ctor();

    Ref<System::String> stringParameter() { return m_StringParameter; }
    void set_stringParameter(Ref<System::String> value) { m_StringParameter = std::move(value); }
    float floatParameter() const { return m_FloatParameter; }
    void set_floatParameter(float value) { m_FloatParameter = value; }
    int32_t intParameter() const { return m_IntParameter; }
    void set_intParameter(int32_t value) { m_IntParameter = value; }
    Ref<Object> objectReferenceParameter() { return m_ObjectReferenceParameter; }
    void set_objectReferenceParameter(Ref<Object> value) { m_ObjectReferenceParameter = std::move(value); }
    Ref<System::String> functionName() { return m_FunctionName; }
    void set_functionName(Ref<System::String> value) { m_FunctionName = std::move(value); }
    float time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    int32_t source() const { return m_Source; }

    float m_Time;
    Ref<System::String> m_FunctionName;
    Ref<System::String> m_StringParameter;
    Ref<Object> m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    int32_t m_Source;
    Ref<AnimationState> m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;
};
} // namespace NuvroEngine
