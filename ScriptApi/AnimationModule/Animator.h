#pragma once
// The script face of the engine's state-machine animator: starting states by name or
// hash, cross-fades, controller parameters, layer weights, the records the engine fills
// for the current and next state, the transition and the playing clips, the controller
// parameter record, the override controller's invalidation callback and the base class
// of state-machine behaviours. Names are hashed here, on the script side, for Play and
// CrossFade; the parameter calls by name hand the text to the engine, which hashes it.
// The engine registers the calls with its animation module.

#include <cmath>
#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/AnimationModule/AnimationPlayables.h"
#include "ScriptApi/Calls/AnimationModule/AnimatorCalls.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
class AnimationClip;
class AnimatorControllerParameter;

// What the engine reports of a layer's state, field for field as it fills it. A query the
// engine cannot answer leaves the record as the script side made it: all zero.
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
static_assert(sizeof(AnimatorStateInfo) == 36, "nine 4-byte fields");

// The running transition of a layer, as the engine fills it.
struct AnimatorTransitionInfo
{
    int32_t m_FullPath;
    int32_t m_UserName;
    int32_t m_Name;
    bool m_HasFixedDuration;
    float m_Duration;
    float m_NormalizedTime;
    bool m_AnyState;
    int32_t m_TransitionType;

    int32_t fullPathHash() const { return m_FullPath; }
};

// One clip of a layer's current state: its instance ID (0 once the clip is gone) and weight.
struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID;
    float m_Weight;

    // Null for ID 0, and when no clip of the ID exists.
    Ref<AnimationClip> clip() const;
    float weight() const { return m_Weight; }
};

// Which state of a layer a query describes.
enum class StateInfoIndex : int32_t
{
    CurrentState = 0,
    NextState = 1,
};

class RuntimeAnimatorController : public Object
{
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
public:
    using InvalidateCallback = ScriptRuntime::Delegate<void()>;

    // The engine calls this by name when the controller's overrides were invalidated.
    static void OnInvalidateOverrideController(AnimatorOverrideController* controller);

    InvalidateCallback m_OnOverrideControllerDirty;
};

class Avatar : public Object
{
};

// The calls of the by-hash members that scripts make every frame, resolved once for the
// whole program and called inline, so that the script layer adds no call of its own.
namespace AnimatorCalls
{
inline ScriptRuntime::ScriptCall<::AnimatorCalls::Play> s_Play;
inline ScriptRuntime::ScriptCall<::AnimatorCalls::SetFloatID> s_SetFloatID;
inline ScriptRuntime::ScriptCall<::AnimatorCalls::SetBoolID> s_SetBoolID;
inline ScriptRuntime::ScriptCall<::AnimatorCalls::SetIntegerID> s_SetIntegerID;
inline ScriptRuntime::ScriptCall<::AnimatorCalls::SetTriggerID> s_SetTriggerID;
} // namespace AnimatorCalls

class Animator : public Behaviour
{
public:
    // Layer -1 is the layer that holds the state; a time of negative infinity keeps a
    // state that is already current running, where an explicit time restarts it.
    void Play(int32_t stateNameHash, int32_t layer, float normalizedTime) { AnimatorCalls::s_Play(this, stateNameHash, layer, normalizedTime); }
    void Play(Ref<System::String> stateName, int32_t layer, float normalizedTime);
    void Play(Ref<System::String> stateName) { Play(std::move(stateName), -1, -INFINITY); }
    void Play(int32_t stateNameHash) { Play(stateNameHash, -1, -INFINITY); }

    void CrossFade(int32_t stateHashName, float normalizedTransitionDuration, int32_t layer, float normalizedTimeOffset, float normalizedTransitionTime);
    void CrossFade(int32_t stateHashName, float normalizedTransitionDuration) { CrossFade(stateHashName, normalizedTransitionDuration, -1, -INFINITY, 0.0f); }
    void CrossFade(Ref<System::String> stateName, float normalizedTransitionDuration, int32_t layer, float normalizedTimeOffset,
                   float normalizedTransitionTime);
    void CrossFade(Ref<System::String> stateName, float normalizedTransitionDuration, int32_t layer, float normalizedTimeOffset)
    {
        CrossFade(std::move(stateName), normalizedTransitionDuration, layer, normalizedTimeOffset, 0.0f);
    }
    void CrossFade(Ref<System::String> stateName, float normalizedTransitionDuration)
    {
        CrossFade(std::move(stateName), normalizedTransitionDuration, -1, -INFINITY, 0.0f);
    }

    void StopPlayback();
    // Advances and evaluates the animator by the delta at once.
    void Update(float deltaTime);
    bool HasState(int32_t layerIndex, int32_t stateId);
    bool IsInTransition(int32_t layerIndex);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex);
    AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layerIndex);
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int32_t layerIndex);
    Ref<ScriptRuntime::Array<AnimatorClipInfo>> GetCurrentAnimatorClipInfo(int32_t layerIndex);

    int32_t GetLayerIndex(Ref<System::String> layerName);
    float GetLayerWeight(int32_t layerIndex);
    void SetLayerWeight(int32_t layerIndex, float weight);
    bool applyRootMotion();
    void set_applyRootMotion(bool value);
    void set_speed(float value);
    Ref<RuntimeAnimatorController> runtimeAnimatorController();
    void set_runtimeAnimatorController(Ref<RuntimeAnimatorController> value);
    void set_avatar(Ref<Avatar> value);
    bool hasBoundPlayables();
    Ref<ScriptRuntime::Array<Ref<AnimatorControllerParameter>>> parameters();

    float GetFloat(Ref<System::String> name);
    float GetFloat(int32_t id);
    void SetFloat(Ref<System::String> name, float value);
    void SetFloat(int32_t id, float value) { AnimatorCalls::s_SetFloatID(this, id, value); }
    bool GetBool(Ref<System::String> name);
    bool GetBool(int32_t id);
    void SetBool(Ref<System::String> name, bool value);
    void SetBool(int32_t id, bool value) { AnimatorCalls::s_SetBoolID(this, id, value); }
    int32_t GetInteger(Ref<System::String> name);
    int32_t GetInteger(int32_t id);
    void SetInteger(Ref<System::String> name, int32_t value);
    void SetInteger(int32_t id, int32_t value) { AnimatorCalls::s_SetIntegerID(this, id, value); }
    void SetTrigger(Ref<System::String> name);
    void SetTrigger(int32_t id) { AnimatorCalls::s_SetTriggerID(this, id); }
    void ResetTrigger(Ref<System::String> name);

    // The CRC-32 of the name's UTF-8 bytes, computed by the engine; null gives 0.
    static int32_t StringToHash(Ref<System::String> name);
};

// A parameter of an animator controller, as the engine lists them.
class AnimatorControllerParameter : public ScriptRuntime::Object
{
public:
    void ctor();
    Ref<System::String> name() { return m_Name; }
    int32_t type() const { return m_Type; }
    // Hashed anew on every call.
    int32_t nameHash();
    // Same name (ordinal), kind and defaults; default floats compare as floats, so NaN
    // never equals NaN.
    bool Equals(ScriptRuntime::Object* other);
    int32_t GetHashCode();

    Ref<System::String> m_Name;
    int32_t m_Type;
    float m_DefaultFloat;
    int32_t m_DefaultInt;
    bool m_DefaultBool;
};

// The base of behaviours on animator states. The native animator looks each message up
// by name and argument count and calls the override it finds; the base bodies are empty.
class StateMachineBehaviour : public ScriptableObject
{
public:
    using ControllerPlayable = Animations::AnimatorControllerPlayable;

    virtual void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t) {}
    virtual void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    virtual void OnStateUpdate(Ref<Animator>, AnimatorStateInfo, int32_t) {}
    virtual void OnStateUpdate(Ref<Animator>, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    virtual void OnStateExit(Ref<Animator>, AnimatorStateInfo, int32_t) {}
    virtual void OnStateExit(Ref<Animator>, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    virtual void OnStateMove(Ref<Animator>, AnimatorStateInfo, int32_t) {}
    virtual void OnStateMove(Ref<Animator>, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    virtual void OnStateIK(Ref<Animator>, AnimatorStateInfo, int32_t) {}
    virtual void OnStateIK(Ref<Animator>, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    virtual void OnStateMachineEnter(Ref<Animator>, int32_t) {}
    virtual void OnStateMachineEnter(Ref<Animator>, int32_t, ControllerPlayable) {}
    virtual void OnStateMachineExit(Ref<Animator>, int32_t) {}
    virtual void OnStateMachineExit(Ref<Animator>, int32_t, ControllerPlayable) {}
};
} // namespace NuvroEngine

// The legacy animation component and the animation-event record.
#include "ScriptApi/AnimationModule/Animation.h"
