/*
 * Answers the script side's animator, clip-info and animation-clip calls by forwarding them to the
 * engine objects behind the script wrappers. An animator call that takes a wrapper first turns it
 * into the component through AnimatorOf, which raises a script exception when there is none.
 * Parameter calls come by hash or by string; a string is hashed first, and a result other than
 * done goes to the component's error report under the text the caller used. Queries return plain
 * values, fill a caller's record or build script arrays. Script code reaches the calls once
 * RegisterAnimatorInternalCalls has run.
 */
#include "Runtime/Animation/Animator/AnimatorBindings.h"

#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Word.h"
#include "ScriptApi/Calls/AnimationModule/AnimationClipCalls.h"
#include "ScriptApi/Calls/AnimationModule/AnimatorCalls.h"
#include "ScriptApi/Calls/AnimationModule/AnimatorClipInfoCalls.h"

// The record types and the slot enum as the script side declares them, so that the calls'
// signatures are the ones script code resolves. Their fields are laid out as the engine's
// records of the same names, which the calls fill in place.
namespace NuvroEngine
{
// The enum needs its underlying type here because it is passed by value. The two records stay
// incomplete, so the calls can take pointers to them but not read their fields.
enum class StateInfoIndex : int32_t;
struct AnimatorStateInfo;
struct AnimatorTransitionInfo;
} // namespace NuvroEngine

namespace
{
constexpr const char* kAnimationModuleImage = "NuvroEngine.AnimationModule.dll";

// Resolves a script wrapper to its animator. A null wrapper, a wrapper without a native object and
// a native object of another type all end in the same null-reference error. The cast after the
// check relies on RaiseNullReference leaving by exception, so nothing may follow it that expects
// to run.
AnimatorComponent& AnimatorOf(ScriptRuntime::Object* self)
{
    Object* native = self != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(self)) : nullptr;
    if (native == nullptr || !native->IsDerivedFrom(AnimatorComponent::GetTypeStatic()))
        Scripting::RaiseNullReference();
    return *static_cast<AnimatorComponent*>(native);
}

// A parameter named by a script string: its hash, and the name the error reports use.
struct NamedParameter
{
    // A null name hashes to 0, which is also what the empty string gives. The hash is taken over
    // the UTF-8 text, so it must stay the same function that script code reaches through
    // StringToHash.
    explicit NamedParameter(System::String* name)
        : text(System::String::Utf8Of(name))
        , hash(name != nullptr ? uint32_t(AnimatorComponent::StringToHash(text.c_str())) : 0u)
    {
    }
    // Must stay declared before hash: members are initialised in declaration order, and hash is
    // computed from this string.
    std::string text;
    uint32_t hash;
};

// Hashes travel to script as signed numbers with the same 32 bits. "123456789" gives 0xCBF43926,
// which script sees as -873187034; the calls by ID cast it back to unsigned.
int32_t Animator_CUSTOM_StringToHash(System::String* name)
{
    return int32_t(NamedParameter(name).hash);
}

// Passes on whatever is not done and leaves the choice of message to the component, which stays
// silent for some results, such as that of an animator with no bound output.
void Report(const AnimatorComponent& animator, int32_t result, const char* name)
{
    if (result != kParameterDone)
        animator.ReportParameterError(result, name);
}

// The hash is printed signed, as script code knows it: 0xCBF43926 is reported as "Hash
// -873187034".
void ReportByHash(const AnimatorComponent& animator, int32_t result, uint32_t hash)
{
    if (result != kParameterDone)
        animator.ReportParameterError(result, FormatString("Hash %d", int32_t(hash)).c_str());
}

// A getter's value, which stays zero (false) when the operation fails.
template<typename T>
T GetParameter(const AnimatorComponent& animator, uint32_t hash, const char* name, int32_t (AnimatorComponent::*get)(uint32_t, T&) const)
{
    // T is deduced from the component's getter, so one body serves float, bool and integer. A null
    // name selects the report by hash; the string calls pass the text of a NamedParameter, which
    // is not a null pointer even for a null script string.
    T value = T();
    const int32_t result = (animator.*get)(hash, value);
    if (name != nullptr)
        Report(animator, result, name);
    else
        ReportByHash(animator, result, hash);
    // Tests the result again, so that a value written by a getter that then failed does not reach
    // the script.
    return result == kParameterDone ? value : T();
}

float Animator_CUSTOM_GetFloatID(ScriptRuntime::Object* self, int32_t id)
{
    return GetParameter(AnimatorOf(self), uint32_t(id), nullptr, &AnimatorComponent::GetFloat);
}

float Animator_CUSTOM_GetFloatString(ScriptRuntime::Object* self, System::String* name)
{
    // The animator is resolved before the name is converted, so a dead wrapper raises before any
    // string work. The parameter is a local because its text must outlive the report.
    AnimatorComponent& animator = AnimatorOf(self);
    const NamedParameter parameter(name);
    return GetParameter(animator, parameter.hash, parameter.text.c_str(), &AnimatorComponent::GetFloat);
}

void Animator_CUSTOM_SetFloatID(ScriptRuntime::Object* self, int32_t id, float value)
{
    AnimatorComponent& animator = AnimatorOf(self);
    ReportByHash(animator, animator.SetFloat(uint32_t(id), value), uint32_t(id));
}

void Animator_CUSTOM_SetFloatString(ScriptRuntime::Object* self, System::String* name, float value)
{
    AnimatorComponent& animator = AnimatorOf(self);
    const NamedParameter parameter(name);
    Report(animator, animator.SetFloat(parameter.hash, value), parameter.text.c_str());
}

bool Animator_CUSTOM_GetBoolID(ScriptRuntime::Object* self, int32_t id)
{
    return GetParameter(AnimatorOf(self), uint32_t(id), nullptr, &AnimatorComponent::GetBool);
}

bool Animator_CUSTOM_GetBoolString(ScriptRuntime::Object* self, System::String* name)
{
    AnimatorComponent& animator = AnimatorOf(self);
    const NamedParameter parameter(name);
    return GetParameter(animator, parameter.hash, parameter.text.c_str(), &AnimatorComponent::GetBool);
}

void Animator_CUSTOM_SetBoolID(ScriptRuntime::Object* self, int32_t id, bool value)
{
    AnimatorComponent& animator = AnimatorOf(self);
    ReportByHash(animator, animator.SetBool(uint32_t(id), value), uint32_t(id));
}

void Animator_CUSTOM_SetBoolString(ScriptRuntime::Object* self, System::String* name, bool value)
{
    AnimatorComponent& animator = AnimatorOf(self);
    const NamedParameter parameter(name);
    Report(animator, animator.SetBool(parameter.hash, value), parameter.text.c_str());
}

int32_t Animator_CUSTOM_GetIntegerID(ScriptRuntime::Object* self, int32_t id)
{
    return GetParameter(AnimatorOf(self), uint32_t(id), nullptr, &AnimatorComponent::GetInteger);
}

int32_t Animator_CUSTOM_GetIntegerString(ScriptRuntime::Object* self, System::String* name)
{
    AnimatorComponent& animator = AnimatorOf(self);
    const NamedParameter parameter(name);
    return GetParameter(animator, parameter.hash, parameter.text.c_str(), &AnimatorComponent::GetInteger);
}

void Animator_CUSTOM_SetIntegerID(ScriptRuntime::Object* self, int32_t id, int32_t value)
{
    AnimatorComponent& animator = AnimatorOf(self);
    ReportByHash(animator, animator.SetInteger(uint32_t(id), value), uint32_t(id));
}

void Animator_CUSTOM_SetIntegerString(ScriptRuntime::Object* self, System::String* name, int32_t value)
{
    AnimatorComponent& animator = AnimatorOf(self);
    const NamedParameter parameter(name);
    Report(animator, animator.SetInteger(parameter.hash, value), parameter.text.c_str());
}

void Animator_CUSTOM_SetTriggerID(ScriptRuntime::Object* self, int32_t id)
{
    AnimatorComponent& animator = AnimatorOf(self);
    // The setter runs as an argument, so its result goes straight into the report; a trigger call
    // by hash differs from the other setters only in having no value.
    ReportByHash(animator, animator.SetTrigger(uint32_t(id)), uint32_t(id));
}

void Animator_CUSTOM_SetTriggerString(ScriptRuntime::Object* self, System::String* name)
{
    AnimatorComponent& animator = AnimatorOf(self);
    const NamedParameter parameter(name);
    Report(animator, animator.SetTrigger(parameter.hash), parameter.text.c_str());
}

void Animator_CUSTOM_ResetTriggerString(ScriptRuntime::Object* self, System::String* name)
{
    AnimatorComponent& animator = AnimatorOf(self);
    const NamedParameter parameter(name);
    Report(animator, animator.ResetTrigger(parameter.hash), parameter.text.c_str());
}

// Keeps null apart from the empty string: null is handed on as a null pointer, where the parameter
// calls would fold both into hash 0.
int32_t Animator_CUSTOM_GetLayerIndex(ScriptRuntime::Object* self, System::String* name)
{
    if (name == nullptr)
        return AnimatorOf(self).GetLayerIndex(nullptr);
    const std::string text = name->ToUtf8();
    return AnimatorOf(self).GetLayerIndex(text.c_str());
}

// Without a controller the answer is -1, which a caller can tell from a layer whose weight is 0.
float Animator_CUSTOM_GetLayerWeight(ScriptRuntime::Object* self, int32_t layer)
{
    return AnimatorOf(self).GetLayerWeight(layer);
}

void Animator_CUSTOM_SetLayerWeight(ScriptRuntime::Object* self, int32_t layer, float weight)
{
    AnimatorOf(self).SetLayerWeight(layer, weight);
}

bool Animator_CUSTOM_HasState(ScriptRuntime::Object* self, int32_t layer, int32_t stateHash)
{
    return AnimatorOf(self).HasState(layer, uint32_t(stateHash));
}

// Range handling belongs to SetSpeed: a script value of -1 ends up stored as 0.
void Animator_CUSTOM_set_speed(ScriptRuntime::Object* self, float speed)
{
    AnimatorOf(self).SetSpeed(speed);
}

void Animator_CUSTOM_StopPlayback(ScriptRuntime::Object* self)
{
    AnimatorOf(self).StopPlayback();
}

bool Animator_CUSTOM_get_applyRootMotion(ScriptRuntime::Object* self)
{
    return AnimatorOf(self).m_ApplyRootMotion;
}

// Writes the field directly, with no setter between, so a change here has no other effect at the
// time of the call.
void Animator_CUSTOM_set_applyRootMotion(ScriptRuntime::Object* self, bool value)
{
    AnimatorOf(self).m_ApplyRootMotion = value;
}

bool Animator_CUSTOM_get_hasBoundPlayables(ScriptRuntime::Object* self)
{
    return AnimatorOf(self).HasBoundPlayables();
}

ScriptRuntime::Object* Animator_CUSTOM_get_runtimeAnimatorController(ScriptRuntime::Object* self)
{
    RuntimeAnimatorController* controller = AnimatorOf(self).m_Controller;
    // The null test comes first, so that an animator without a controller answers null and no
    // wrapper is asked for.
    return controller != nullptr ? static_cast<ScriptRuntime::Object*>(Scripting::GetScriptingWrapper(controller)) : nullptr;
}

void Animator_CUSTOM_set_runtimeAnimatorController(ScriptRuntime::Object* self, ScriptRuntime::Object* controller)
{
    // The argument is resolved with GetNativeOrNull and not with the raising check that self goes
    // through; the avatar setter does the same.
    AnimatorOf(self).SetController(Scripting::GetNativeOrNull<RuntimeAnimatorController>(controller));
}

void Animator_CUSTOM_set_avatar(ScriptRuntime::Object* self, ScriptRuntime::Object* avatar)
{
    AnimatorOf(self).SetAvatar(Scripting::GetNativeOrNull<Avatar>(avatar));
}

// Fills the caller's record and tells whether the animator could answer. The record is copied in
// both cases, so after false the caller holds zeros and not its old bytes. A null record pointer
// is allowed and still gives the answer.
bool Animator_CUSTOM_GetAnimatorStateInfo(ScriptRuntime::Object* self, int32_t layer, NuvroEngine::StateInfoIndex slot, NuvroEngine::AnimatorStateInfo* out)
{
    // The unqualified name is the engine's record, not the script side's type of the same name.
    // Both must keep one size and layout, since the copy below takes the engine's size.
    AnimatorStateInfo info;
    const bool answered = AnimatorOf(self).GetStateInfo(layer, int(slot), info);
    if (out != nullptr)
        std::memcpy(static_cast<void*>(out), &info, sizeof(info));
    return answered;
}

bool Animator_CUSTOM_GetAnimatorTransitionInfo(ScriptRuntime::Object* self, int32_t layer, NuvroEngine::AnimatorTransitionInfo* out)
{
    AnimatorTransitionInfo info;
    const bool answered = AnimatorOf(self).GetTransitionInfo(layer, info);
    if (out != nullptr)
        std::memcpy(static_cast<void*>(out), &info, sizeof(info));
    return answered;
}

bool Animator_CUSTOM_IsInTransition(ScriptRuntime::Object* self, int32_t layer)
{
    return AnimatorOf(self).IsInTransition(layer);
}

// A play is a cross-fade with duration and transition time 0. The component takes the layer first,
// whereas script passes the state hash first.
void Animator_CUSTOM_Play(ScriptRuntime::Object* self, int32_t stateHash, int32_t layer, float normalizedTime)
{
    AnimatorOf(self).PlayOrCrossFade(layer, uint32_t(stateHash), normalizedTime, 0.0f, 0.0f);
}

// The order of the arguments changes on the way: script gives duration, layer, offset, while the
// component wants layer, hash, offset, duration. The floats would swap without a compile error.
void Animator_CUSTOM_CrossFade(ScriptRuntime::Object* self, int32_t stateHash, float duration, int32_t layer, float timeOffset, float transitionTime)
{
    AnimatorOf(self).PlayOrCrossFade(layer, uint32_t(stateHash), timeOffset, duration, transitionTime);
}

void Animator_CUSTOM_Update(ScriptRuntime::Object* self, float deltaTime)
{
    AnimatorOf(self).Update(deltaTime);
}

// Looks the class up by name on each call. Both callers test for null before they allocate.
ScriptRuntime::Class* AnimationModuleClass(const char* name)
{
    return ScriptRuntime::FindClass(ScriptRuntime::FindImage(kAnimationModuleImage), "NuvroEngine", name);
}

// The clips of the layer's current state as a script array of clip records (instance ID
// and weight, laid out as the engine's); null when the record class is not loaded.
ScriptRuntime::Object* Animator_CUSTOM_GetCurrentAnimatorClipInfo(ScriptRuntime::Object* self, int32_t layer)
{
    dynamic_array<AnimatorClipInfo> clips;
    AnimatorOf(self).GetClipInfo(layer, true, clips);
    ScriptRuntime::Class* clipInfoClass = AnimationModuleClass("AnimatorClipInfo");
    if (clipInfoClass == nullptr)
        return nullptr;
    // Allocated even for no clips, so script gets an array of length 0 and can keep null for the
    // missing class.
    ScriptRuntime::ArrayObject* array = ScriptRuntime::AllocateArray(clipInfoClass, int64_t(clips.size()));
    // Skipped when empty because memcpy must not be given a null source, even for zero bytes. The
    // copy treats the array as packed engine records, so the script value type needs the same
    // stride: two clips of 8 bytes copy 16.
    if (!clips.empty())
        std::memcpy(array->Data(), clips.data(), clips.size() * sizeof(AnimatorClipInfo));
    return array;
}

// Copies a plain value into a script object at the field's offset, counted from the start of the
// object. The width comes from T, so it must match the script field: four bytes for an Int32 or
// Single, one for a Boolean. A null field is skipped.
template<typename T>
void SetField(ScriptRuntime::Object* object, const ScriptRuntime::Field* field, T value)
{
    if (field != nullptr)
        std::memcpy(reinterpret_cast<char*>(object) + field->offset, &value, sizeof(value));
}

// The controller's parameters as new script parameter objects (name, type and the three
// defaults); null when the parameter class is not loaded.
ScriptRuntime::Object* Animator_CUSTOM_get_parameters(ScriptRuntime::Object* self)
{
    dynamic_array<AnimatorControllerParameter> parameters;
    AnimatorOf(self).GetParameters(parameters);
    ScriptRuntime::Class* parameterClass = AnimationModuleClass("AnimatorControllerParameter");
    if (parameterClass == nullptr)
        return nullptr;
    // Looked up once, before the loop. A field that is not found leaves that part of the objects
    // as allocated instead of failing the call.
    const ScriptRuntime::Field* nameField = ScriptRuntime::FindField(parameterClass, "m_Name");
    const ScriptRuntime::Field* typeField = ScriptRuntime::FindField(parameterClass, "m_Type");
    const ScriptRuntime::Field* floatField = ScriptRuntime::FindField(parameterClass, "m_DefaultFloat");
    const ScriptRuntime::Field* intField = ScriptRuntime::FindField(parameterClass, "m_DefaultInt");
    const ScriptRuntime::Field* boolField = ScriptRuntime::FindField(parameterClass, "m_DefaultBool");
    ScriptRuntime::ArrayObject* array = ScriptRuntime::AllocateArray(parameterClass, int64_t(parameters.size()));
    // The parameter class is a reference type, so the array holds one object pointer per element,
    // unlike the clip array with its inline records.
    ScriptRuntime::Object** slots = static_cast<ScriptRuntime::Object**>(array->Data());
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const AnimatorControllerParameter& parameter = parameters[i];
        ScriptRuntime::Object* object = ScriptRuntime::AllocateObject(parameterClass);
        // Stored before the name string is created, so the object is already reachable from the
        // array when the next allocation happens.
        ScriptRuntime::StoreReference(&slots[i], object);
        if (nameField != nullptr)
        {
            System::Ref<System::String> name = System::String::New(parameter.name.c_str());
            // References go through StoreReference, while SetField copies bare bytes; a further
            // field of reference type belongs on this path.
            ScriptRuntime::StoreReference(reinterpret_cast<ScriptRuntime::Object**>(reinterpret_cast<char*>(object) + nameField->offset), name.Get());
        }
        SetField(object, typeField, parameter.type);
        SetField(object, floatField, parameter.defaultFloat);
        SetField(object, intField, parameter.defaultInt);
        SetField(object, boolField, parameter.defaultBool);
    }
    return array;
}

// The clip with the instance ID, loaded when needed, as its script wrapper; null for 0, an
// unknown ID or an object that is not a clip.
ScriptRuntime::Object* AnimatorClipInfo_CUSTOM_InstanceIDToAnimationClipPPtr(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // Dereferenced as a plain Object so that the type can be tested before the clip wrapper is
    // asked for.
    Object* object = PPtr<Object>::Dereference(instanceID);
    if (object == nullptr || !object->Is<AnimationClip>())
        return nullptr;
    return static_cast<ScriptRuntime::Object*>(Scripting::GetScriptingWrapper(object));
}

// Makes the native clip for a wrapper that script code has already constructed. The defaults come
// first, then the link between wrapper and clip, and OnLoaded last, so it runs on a clip that is
// initialised and has its wrapper.
void AnimationClip_CUSTOM_Internal_CreateAnimationClip(ScriptRuntime::Object* self)
{
    AnimationClip* clip = NewObject<AnimationClip>(kMemBaseObject);
    clip->ResetToDefaults();
    Scripting::ConnectScriptingWrapper(self, clip);
    clip->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

float AnimationClip_CUSTOM_get_length(ScriptRuntime::Object* self)
{
    return Scripting::GetNativeSelf<AnimationClip>(self).GetLength();
}

// Its constructor runs with the program's static initialisation and only hands over the function
// pointer; the calls themselves are registered when that function is run.
struct AnimatorCallsRegistrar
{
    AnimatorCallsRegistrar() { AddInternalCallRegistrar(&RegisterAnimatorInternalCalls); }
} s_AnimatorCallsRegistrar;
} // namespace

// Stands outside the unnamed namespace because the header declares it. Several tests call it in
// one process, so it has to bear being run again.
void RegisterAnimatorInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(AnimatorClipInfoCalls, NUVRO_ANIMATOR_CLIP_INFO_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AnimationClipCalls, NUVRO_ANIMATION_CLIP_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AnimatorCalls, NUVRO_ANIMATOR_CALLS);
}
