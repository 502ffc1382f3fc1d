#pragma once
// The script face of the engine's animator: the state information of a layer's current
// state, the state lookup by hash, Play by state name, and the animation-event record
// that clips hand to the methods their events name. The engine registers the calls with
// its animation module.

#include <cmath>
#include <cstdint>

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
// What the engine reports of a layer's current state: the hashes of its full path and
// short name, and its normalized time (the integer part counts the loops played).
struct AnimatorStateInfo
{
    int32_t m_Name;
    int32_t m_Path;
    int32_t m_FullPath;
    float m_NormalizedTime;
    float m_Length;
    float m_Speed;
    float m_SpeedMultiplier;
    int32_t m_Tag;
    int32_t m_Loop;

    float normalizedTime() const { return m_NormalizedTime; }
    float length() const { return m_Length; }
    bool loop() const { return m_Loop != 0; }
    int32_t fullPathHash() const { return m_FullPath; }
    int32_t shortNameHash() const { return m_Name; }
    // Whether the name's hash is the state's full path, short name or path hash.
    bool IsName(Ref<System::String> name) const;
};

class Animator : public Behaviour
{
public:
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex);
    bool HasState(int32_t layerIndex, int32_t stateId);
    void Play(Ref<System::String> stateName, int32_t layer, float normalizedTime);
    void Play(Ref<System::String> stateName) { Play(std::move(stateName), -1, -INFINITY); }
    static int32_t StringToHash(Ref<System::String> name);
};

// The record an animation event passes to the method it names.
class AnimationEvent : public ScriptRuntime::Object
{
public:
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

    float m_Time;
    Ref<System::String> m_FunctionName;
    Ref<System::String> m_StringParameter;
    Ref<Object> m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
};
} // namespace NuvroEngine
