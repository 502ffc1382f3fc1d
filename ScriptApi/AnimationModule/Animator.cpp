/*
 * Carries the animator's script-side calls to the engine and registers the animator types with the
 * script runtime. Most members pass the object and their arguments straight to a shared
 * ScriptCall, and returned objects are wrapped in typed references. Play and CrossFade by state
 * name first go through StringToHash and then share the by-hash path, as IsName does for its
 * comparison. State and transition queries hand the engine a zeroed local record to fill. The
 * registrations at the end decide which fields and methods scripts and the engine can find by
 * name.
 */
#include "ScriptApi/AnimationModule/Animator.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/AnimationModule/AnimatorCalls.h"
#include "ScriptApi/Calls/AnimationModule/AnimatorClipInfoCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using AnimatorSelf = ScriptRuntime::Object*;
using Text = System::String*;

// One call object per engine function, shared by all animators; member calls pass the animator as
// the first argument. The leading :: is needed because the header also declares
// NuvroEngine::AnimatorCalls, which an unqualified name would find first.
ScriptCall<::AnimatorCalls::StringToHash> s_AnimatorStringToHash;
ScriptCall<::AnimatorCalls::CrossFade> s_AnimatorCrossFade;
ScriptCall<::AnimatorCalls::StopPlayback> s_AnimatorStopPlayback;
ScriptCall<::AnimatorCalls::Update> s_AnimatorUpdate;
ScriptCall<::AnimatorCalls::HasState> s_AnimatorHasState;
ScriptCall<::AnimatorCalls::IsInTransition> s_AnimatorIsInTransition;
ScriptCall<::AnimatorCalls::GetAnimatorStateInfo> s_AnimatorGetStateInfo;
ScriptCall<::AnimatorCalls::GetAnimatorTransitionInfo> s_AnimatorGetTransitionInfo;
ScriptCall<::AnimatorCalls::GetCurrentAnimatorClipInfo> s_AnimatorGetCurrentClipInfo;
ScriptCall<::AnimatorCalls::GetLayerIndex> s_AnimatorGetLayerIndex;
ScriptCall<::AnimatorCalls::GetLayerWeight> s_AnimatorGetLayerWeight;
ScriptCall<::AnimatorCalls::SetLayerWeight> s_AnimatorSetLayerWeight;
ScriptCall<::AnimatorCalls::get_applyRootMotion> s_AnimatorGetApplyRootMotion;
ScriptCall<::AnimatorCalls::set_applyRootMotion> s_AnimatorSetApplyRootMotion;
ScriptCall<::AnimatorCalls::set_speed> s_AnimatorSetSpeed;
ScriptCall<::AnimatorCalls::get_runtimeAnimatorController> s_AnimatorGetController;
ScriptCall<::AnimatorCalls::set_runtimeAnimatorController> s_AnimatorSetController;
ScriptCall<::AnimatorCalls::set_avatar> s_AnimatorSetAvatar;
ScriptCall<::AnimatorCalls::get_hasBoundPlayables> s_AnimatorHasBoundPlayables;
ScriptCall<::AnimatorCalls::get_parameters> s_AnimatorGetParameters;

// Parameters are reached by text (String) or by hash (ID). The by-ID setters are not in this list
// because the header holds them as inline calls.
ScriptCall<::AnimatorCalls::GetFloatString> s_AnimatorGetFloatString;
ScriptCall<::AnimatorCalls::GetFloatID> s_AnimatorGetFloatID;
ScriptCall<::AnimatorCalls::SetFloatString> s_AnimatorSetFloatString;
ScriptCall<::AnimatorCalls::GetBoolString> s_AnimatorGetBoolString;
ScriptCall<::AnimatorCalls::GetBoolID> s_AnimatorGetBoolID;
ScriptCall<::AnimatorCalls::SetBoolString> s_AnimatorSetBoolString;
ScriptCall<::AnimatorCalls::GetIntegerString> s_AnimatorGetIntegerString;
ScriptCall<::AnimatorCalls::GetIntegerID> s_AnimatorGetIntegerID;
ScriptCall<::AnimatorCalls::SetIntegerString> s_AnimatorSetIntegerString;
ScriptCall<::AnimatorCalls::SetTriggerString> s_AnimatorSetTriggerString;
ScriptCall<::AnimatorCalls::ResetTriggerString> s_AnimatorResetTriggerString;

// Takes nothing but the instance ID, so a clip record can be resolved without the animator it came
// from.
ScriptCall<AnimatorClipInfoCalls::InstanceIDToAnimationClipPPtr> s_InstanceIDToAnimationClip;

// The cast is static, with no check at run time: T has to be the type that the engine call really
// returns. A null object becomes a null reference.
template<typename T>
Ref<T> Adopted(ScriptRuntime::Object* object)
{
    return Ref<T>(static_cast<T*>(object));
}
} // namespace

bool AnimatorStateInfo::IsName(Ref<System::String> name) const
{
    // Hashes once and compares numbers, not text, so one call accepts the full path, the short
    // name or the path. A record left all zero matches only a name whose hash is 0.
    const int32_t hash = Animator::StringToHash(std::move(name));
    return hash == m_FullPath || hash == m_Name || hash == m_Path;
}

Ref<AnimationClip> AnimatorClipInfo::clip() const
{
    // ID 0 stands for no clip and is answered here without asking the engine.
    if (m_ClipInstanceID == 0)
        return nullptr;
    return Adopted<AnimationClip>(s_InstanceIDToAnimationClip(m_ClipInstanceID));
}

void AnimatorOverrideController::OnInvalidateOverrideController(AnimatorOverrideController* controller)
{
    // The method is static and gets the controller as a plain argument, so null has to be turned
    // into the script exception here, before the member access below.
    if (controller == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // A controller without a callback is a normal case, so an empty delegate is skipped.
    if (controller->m_OnOverrideControllerDirty)
        controller->m_OnOverrideControllerDirty();
}

void Animator::Play(Ref<System::String> stateName, int32_t layer, float normalizedTime)
{
    // The int32_t result selects the by-hash overload in the header, so this does not call itself.
    // The name is moved because it is not needed after hashing.
    Play(StringToHash(std::move(stateName)), layer, normalizedTime);
}

void Animator::CrossFade(int32_t stateHashName, float normalizedTransitionDuration, int32_t layer, float normalizedTimeOffset, float normalizedTransitionTime)
{
    // The other CrossFade overloads all end here, by way of their defaults or the name's hash.
    // Three of the arguments around the layer are floats, so swapping two of them would still
    // compile.
    s_AnimatorCrossFade(this, stateHashName, normalizedTransitionDuration, layer, normalizedTimeOffset, normalizedTransitionTime);
}

void Animator::CrossFade(Ref<System::String> stateName, float normalizedTransitionDuration, int32_t layer, float normalizedTimeOffset, float normalizedTransitionTime)
{
    CrossFade(StringToHash(std::move(stateName)), normalizedTransitionDuration, layer, normalizedTimeOffset, normalizedTransitionTime);
}

// From here on most members are plain forwards: indexes, IDs and times are passed as given, with
// no range check on this side.
void Animator::StopPlayback() { s_AnimatorStopPlayback(this); }
void Animator::Update(float deltaTime) { s_AnimatorUpdate(this, deltaTime); }
bool Animator::HasState(int32_t layerIndex, int32_t stateId) { return s_AnimatorHasState(this, layerIndex, stateId); }
bool Animator::IsInTransition(int32_t layerIndex) { return s_AnimatorIsInTransition(this, layerIndex); }

// The engine leaves the record alone when it cannot answer, so it is zeroed first and
// the engine's own result is not looked at.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex)
{
    AnimatorStateInfo info{};
    s_AnimatorGetStateInfo(this, layerIndex, StateInfoIndex::CurrentState, &info);
    return info;
}

// Uses the same engine call as the current-state query; the NextState index alone makes the
// difference. A zero fullPathHash in the result can mean that the engine had no answer.
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int32_t layerIndex)
{
    AnimatorStateInfo info{};
    s_AnimatorGetStateInfo(this, layerIndex, StateInfoIndex::NextState, &info);
    return info;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int32_t layerIndex)
{
    // Zeroed for the same reason as the state records: where the engine writes nothing, the caller
    // gets hash 0 and duration 0 and not stack contents.
    AnimatorTransitionInfo info{};
    s_AnimatorGetTransitionInfo(this, layerIndex, &info);
    return info;
}

Ref<ScriptRuntime::Array<AnimatorClipInfo>> Animator::GetCurrentAnimatorClipInfo(int32_t layerIndex)
{
    // The elements are AnimatorClipInfo values, not references, so each entry carries its own ID
    // and weight; the clip itself is looked up when clip() is called.
    return Adopted<ScriptRuntime::Array<AnimatorClipInfo>>(s_AnimatorGetCurrentClipInfo(this, layerIndex));
}

// The engine gets a raw pointer; the by-value Ref parameter holds the string until the call has
// returned. The other name and object arguments below work the same way.
int32_t Animator::GetLayerIndex(Ref<System::String> layerName) { return s_AnimatorGetLayerIndex(this, layerName.Get()); }
float Animator::GetLayerWeight(int32_t layerIndex) { return s_AnimatorGetLayerWeight(this, layerIndex); }
void Animator::SetLayerWeight(int32_t layerIndex, float weight) { s_AnimatorSetLayerWeight(this, layerIndex, weight); }
bool Animator::applyRootMotion() { return s_AnimatorGetApplyRootMotion(this); }
void Animator::set_applyRootMotion(bool value) { s_AnimatorSetApplyRootMotion(this, value); }
void Animator::set_speed(float value) { s_AnimatorSetSpeed(this, value); }
// Typed as the base class, so an AnimatorOverrideController set on the animator also fits this
// reference.
Ref<RuntimeAnimatorController> Animator::runtimeAnimatorController() { return Adopted<RuntimeAnimatorController>(s_AnimatorGetController(this)); }
void Animator::set_runtimeAnimatorController(Ref<RuntimeAnimatorController> value) { s_AnimatorSetController(this, value.Get()); }
void Animator::set_avatar(Ref<Avatar> value) { s_AnimatorSetAvatar(this, value.Get()); }
bool Animator::hasBoundPlayables() { return s_AnimatorHasBoundPlayables(this); }
Ref<ScriptRuntime::Array<Ref<AnimatorControllerParameter>>> Animator::parameters()
{
    // Unlike the clip infos, these elements are references to parameter objects, and the element
    // type has to say so for the array to be read correctly.
    return Adopted<ScriptRuntime::Array<Ref<AnimatorControllerParameter>>>(s_AnimatorGetParameters(this));
}

// The by-name overloads skip StringToHash and send the text itself. A caller that asks often can
// hash the name once and use the int32_t overload.
float Animator::GetFloat(Ref<System::String> name) { return s_AnimatorGetFloatString(this, name.Get()); }
float Animator::GetFloat(int32_t id) { return s_AnimatorGetFloatID(this, id); }
void Animator::SetFloat(Ref<System::String> name, float value) { s_AnimatorSetFloatString(this, name.Get(), value); }
bool Animator::GetBool(Ref<System::String> name) { return s_AnimatorGetBoolString(this, name.Get()); }
bool Animator::GetBool(int32_t id) { return s_AnimatorGetBoolID(this, id); }
void Animator::SetBool(Ref<System::String> name, bool value) { s_AnimatorSetBoolString(this, name.Get(), value); }
int32_t Animator::GetInteger(Ref<System::String> name) { return s_AnimatorGetIntegerString(this, name.Get()); }
int32_t Animator::GetInteger(int32_t id) { return s_AnimatorGetIntegerID(this, id); }
void Animator::SetInteger(Ref<System::String> name, int32_t value) { s_AnimatorSetIntegerString(this, name.Get(), value); }
void Animator::SetTrigger(Ref<System::String> name) { s_AnimatorSetTriggerString(this, name.Get()); }
// Resetting exists by name only, while SetTrigger also has a by-ID form in the header.
void Animator::ResetTrigger(Ref<System::String> name) { s_AnimatorResetTriggerString(this, name.Get()); }

int32_t Animator::StringToHash(Ref<System::String> name)
{
    // Static, so no animator is passed: the hash depends on the name alone and can be kept and
    // used with any animator.
    return s_AnimatorStringToHash(name.Get());
}

void AnimatorControllerParameter::ctor()
{
    // A parameter built through this constructor has a non-null name. Equals and GetHashCode still
    // deal with null, since m_Name is a public field that can be set to it.
    m_Name = System::String::Empty();
}

int32_t AnimatorControllerParameter::nameHash()
{
    // This is the engine's hash, the one that the by-ID calls take. It is a different number from
    // GetHashCode, so the two must not be exchanged.
    return Animator::StringToHash(m_Name);
}

bool AnimatorControllerParameter::Equals(ScriptRuntime::Object* other)
{
    // An object of another class ends as unequal through the null test below, not as a cast error.
    Ref<AnimatorControllerParameter> parameter = AsCast<AnimatorControllerParameter>(other);
    if (parameter.Get() == nullptr)
        return false;
    // Two null names are equal and one null name is not. The null tests come first because View is
    // called through both pointers; it compares the characters, so separate string objects with
    // the same text match.
    const bool sameName = (m_Name.Get() == nullptr && parameter->m_Name.Get() == nullptr) ||
                          (m_Name.Get() != nullptr && parameter->m_Name.Get() != nullptr && m_Name->View() == parameter->m_Name->View());
    return sameName && m_Type == parameter->m_Type && m_DefaultFloat == parameter->m_DefaultFloat && m_DefaultInt == parameter->m_DefaultInt &&
           m_DefaultBool == parameter->m_DefaultBool;
}

// Covers the name alone. Parameters that are equal have the same name and so the same hash, as
// Equals requires; two that differ only in type or defaults share a hash and are told apart by
// Equals.
int32_t AnimatorControllerParameter::GetHashCode()
{
    // The class library's string hash: 31 times the hash plus each UTF-16 unit, in 32 bits.
    uint32_t hash = 0;
    // A null name keeps the hash at 0. For "ab" the steps are 0 * 31 + 97 = 97, then 97 * 31 + 98
    // = 3105. The sum is unsigned so that long names wrap around, where signed overflow would be
    // undefined.
    if (m_Name.Get() != nullptr)
        for (char16_t unit : m_Name->View())
            hash = hash * 31u + unit;
    return static_cast<int32_t>(hash);
}
} // namespace NuvroEngine

namespace
{
using NuvroEngine::Animator;
using NuvroEngine::StateMachineBehaviour;
using AnimatorRef = NuvroEngine::Ref<Animator>;
using StateInfo = NuvroEngine::AnimatorStateInfo;
using ControllerPlayable = NuvroEngine::Animations::AnimatorControllerPlayable;

// The callback is not registered as a field, so the references inside the delegate have to be
// reported to the visitor by hand.
void TraverseOverrideController(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<NuvroEngine::AnimatorOverrideController*>(object)->m_OnOverrideControllerDirty.VisitReferences(visitor);
}
} // namespace

// All nine fields are registered, in the order in which the struct declares them. A field added to
// the struct needs a line here as well, and it changes the size that the header asserts.
NUVRO_SCRIPT_STRUCT(NuvroEngine::AnimatorStateInfo, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "AnimatorStateInfo")
{
    c.Field("m_Name", &NuvroEngine::AnimatorStateInfo::m_Name);
    c.Field("m_Path", &NuvroEngine::AnimatorStateInfo::m_Path);
    c.Field("m_FullPath", &NuvroEngine::AnimatorStateInfo::m_FullPath);
    c.Field("m_NormalizedTime", &NuvroEngine::AnimatorStateInfo::m_NormalizedTime);
    c.Field("m_Length", &NuvroEngine::AnimatorStateInfo::m_Length);
    c.Field("m_Speed", &NuvroEngine::AnimatorStateInfo::m_Speed);
    c.Field("m_SpeedMultiplier", &NuvroEngine::AnimatorStateInfo::m_SpeedMultiplier);
    c.Field("m_Tag", &NuvroEngine::AnimatorStateInfo::m_Tag);
    c.Field("m_Loop", &NuvroEngine::AnimatorStateInfo::m_Loop);
    c.Method("IsName", &NuvroEngine::AnimatorStateInfo::IsName);
    // Scripts see these as properties, whose getters carry the get_ prefix in .NET; the text must
    // keep it although the C++ methods have none.
    c.Method("get_normalizedTime", &NuvroEngine::AnimatorStateInfo::normalizedTime);
    c.Method("get_fullPathHash", &NuvroEngine::AnimatorStateInfo::fullPathHash);
    c.Method("get_shortNameHash", &NuvroEngine::AnimatorStateInfo::shortNameHash);
}

NUVRO_SCRIPT_STRUCT(NuvroEngine::AnimatorClipInfo, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "AnimatorClipInfo")
{
    c.Field("m_ClipInstanceID", &NuvroEngine::AnimatorClipInfo::m_ClipInstanceID);
    c.Field("m_Weight", &NuvroEngine::AnimatorClipInfo::m_Weight);
}

// The empty body registers the type under its script name without any members.
NUVRO_SCRIPT_STRUCT(NuvroEngine::StateInfoIndex, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "StateInfoIndex") {}

NUVRO_SCRIPT_CLASS(NuvroEngine::RuntimeAnimatorController, NuvroEngine::Object, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "RuntimeAnimatorController") {}

NUVRO_SCRIPT_CLASS(NuvroEngine::AnimatorOverrideController, NuvroEngine::RuntimeAnimatorController, "NuvroEngine.AnimationModule.dll", "NuvroEngine",
                   "AnimatorOverrideController")
{
    // Ties the traversal above to this class. Without this line the delegate's references would go
    // unreported.
    c.Traverse(&TraverseOverrideController);
    c.Method("OnInvalidateOverrideController", &NuvroEngine::AnimatorOverrideController::OnInvalidateOverrideController);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::Avatar, NuvroEngine::Object, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "Avatar") {}

NUVRO_SCRIPT_CLASS(NuvroEngine::Animator, NuvroEngine::Behaviour, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "Animator")
{
    c.Method("HasState", &Animator::HasState);
    c.Method("IsInTransition", &Animator::IsInTransition);
    // The one static method in this list; the others are called on an animator.
    c.Method("StringToHash", &Animator::StringToHash);
    // Play is overloaded, so the cast has to name one signature or the line does not compile. The
    // by-hash form with layer and time is the only one registered here.
    c.Method("Play", static_cast<void (Animator::*)(int32_t, int32_t, float)>(&Animator::Play));
    c.Method("StopPlayback", &Animator::StopPlayback);
    c.Method("Update", &Animator::Update);
    c.Method("GetLayerWeight", &Animator::GetLayerWeight);
    c.Method("SetLayerWeight", &Animator::SetLayerWeight);
    c.Method("set_speed", &Animator::set_speed);
    c.Method("get_applyRootMotion", &Animator::applyRootMotion);
    c.Method("set_applyRootMotion", &Animator::set_applyRootMotion);
    c.Method("get_hasBoundPlayables", &Animator::hasBoundPlayables);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::AnimatorControllerParameter, ScriptRuntime::Object, "NuvroEngine.AnimationModule.dll", "NuvroEngine",
                   "AnimatorControllerParameter")
{
    c.Field("m_Name", &NuvroEngine::AnimatorControllerParameter::m_Name);
    c.Field("m_Type", &NuvroEngine::AnimatorControllerParameter::m_Type);
    c.Field("m_DefaultFloat", &NuvroEngine::AnimatorControllerParameter::m_DefaultFloat);
    c.Field("m_DefaultInt", &NuvroEngine::AnimatorControllerParameter::m_DefaultInt);
    c.Field("m_DefaultBool", &NuvroEngine::AnimatorControllerParameter::m_DefaultBool);
    c.Method("get_name", &NuvroEngine::AnimatorControllerParameter::name);
    c.Method("get_type", &NuvroEngine::AnimatorControllerParameter::type);
    c.Method("get_nameHash", &NuvroEngine::AnimatorControllerParameter::nameHash);
    // .NET's Object declares Equals and GetHashCode as virtual, and these two take their place.
    // Change them together, since hash-based collections rely on equal objects having equal
    // hashes.
    c.Method("Equals", &NuvroEngine::AnimatorControllerParameter::Equals).Virtual();
    c.Method("GetHashCode", &NuvroEngine::AnimatorControllerParameter::GetHashCode).Virtual();
}

// The messages the native animator looks up by name and argument count.
NUVRO_SCRIPT_CLASS(NuvroEngine::StateMachineBehaviour, NuvroEngine::ScriptableObject, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "StateMachineBehaviour")
{
    using StateMessage = void (StateMachineBehaviour::*)(AnimatorRef, StateInfo, int32_t);
    using StateMessageWithPlayable = void (StateMachineBehaviour::*)(AnimatorRef, StateInfo, int32_t, ControllerPlayable);
    using MachineMessage = void (StateMachineBehaviour::*)(AnimatorRef, int32_t);
    using MachineMessageWithPlayable = void (StateMachineBehaviour::*)(AnimatorRef, int32_t, ControllerPlayable);
    // Each message is registered twice under one name: with three arguments, and with the
    // controller playable as a fourth. The casts pick the overload, and the differing count keeps
    // the two apart in a lookup.
    c.Method("OnStateEnter", static_cast<StateMessage>(&StateMachineBehaviour::OnStateEnter)).Virtual();
    c.Method("OnStateEnter", static_cast<StateMessageWithPlayable>(&StateMachineBehaviour::OnStateEnter)).Virtual();
    c.Method("OnStateUpdate", static_cast<StateMessage>(&StateMachineBehaviour::OnStateUpdate)).Virtual();
    c.Method("OnStateUpdate", static_cast<StateMessageWithPlayable>(&StateMachineBehaviour::OnStateUpdate)).Virtual();
    c.Method("OnStateExit", static_cast<StateMessage>(&StateMachineBehaviour::OnStateExit)).Virtual();
    c.Method("OnStateExit", static_cast<StateMessageWithPlayable>(&StateMachineBehaviour::OnStateExit)).Virtual();
    c.Method("OnStateMove", static_cast<StateMessage>(&StateMachineBehaviour::OnStateMove)).Virtual();
    c.Method("OnStateMove", static_cast<StateMessageWithPlayable>(&StateMachineBehaviour::OnStateMove)).Virtual();
    c.Method("OnStateIK", static_cast<StateMessage>(&StateMachineBehaviour::OnStateIK)).Virtual();
    c.Method("OnStateIK", static_cast<StateMessageWithPlayable>(&StateMachineBehaviour::OnStateIK)).Virtual();
    // The machine messages carry no state record, so their forms have two and three arguments.
    // Three arguments also fit the plain state messages, but the names differ, so no lookup is
    // ambiguous.
    c.Method("OnStateMachineEnter", static_cast<MachineMessage>(&StateMachineBehaviour::OnStateMachineEnter)).Virtual();
    c.Method("OnStateMachineEnter", static_cast<MachineMessageWithPlayable>(&StateMachineBehaviour::OnStateMachineEnter)).Virtual();
    c.Method("OnStateMachineExit", static_cast<MachineMessage>(&StateMachineBehaviour::OnStateMachineExit)).Virtual();
    c.Method("OnStateMachineExit", static_cast<MachineMessageWithPlayable>(&StateMachineBehaviour::OnStateMachineExit)).Virtual();
}
