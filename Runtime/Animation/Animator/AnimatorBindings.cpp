#include "Runtime/Animation/Animator/AnimatorBindings.h"

#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

// The record types and the slot enum as the script side declares them, so that the calls'
// signatures are the ones script code resolves. Their fields are laid out as the engine's
// records of the same names, which the calls fill in place.
namespace NuvroEngine
{
enum class StateInfoIndex : int32_t;
struct AnimatorStateInfo;
struct AnimatorTransitionInfo;
} // namespace NuvroEngine

namespace
{
constexpr const char* kAnimationModuleImage = "NuvroEngine.AnimationModule.dll";

AnimatorComponent& AnimatorOf(ScriptRuntime::Object* self)
{
    Object* native = self != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(self)) : nullptr;
    if (native == nullptr || !native->IsDerivedFrom(AnimatorComponent::GetTypeStatic()))
        Scripting::RaiseNullReference();
    return *static_cast<AnimatorComponent*>(native);
}

uint32_t HashOf(System::String* name)
{
    if (name == nullptr)
        return 0;
    const std::string text = name->ToUtf8();
    return uint32_t(AnimatorComponent::StringToHash(text.c_str()));
}

int32_t Animator_CUSTOM_StringToHash(System::String* name)
{
    return int32_t(HashOf(name));
}

float Animator_CUSTOM_GetFloatID(ScriptRuntime::Object* self, int32_t id)
{
    float value = 0;
    AnimatorOf(self).GetFloat(uint32_t(id), value);
    return value;
}

float Animator_CUSTOM_GetFloatString(ScriptRuntime::Object* self, System::String* name)
{
    return Animator_CUSTOM_GetFloatID(self, int32_t(HashOf(name)));
}

void Animator_CUSTOM_SetFloatString(ScriptRuntime::Object* self, System::String* name, float value)
{
    AnimatorOf(self).SetFloat(HashOf(name), value);
}

bool Animator_CUSTOM_GetBoolID(ScriptRuntime::Object* self, int32_t id)
{
    bool value = false;
    AnimatorOf(self).GetBool(uint32_t(id), value);
    return value;
}

bool Animator_CUSTOM_GetBoolString(ScriptRuntime::Object* self, System::String* name)
{
    return Animator_CUSTOM_GetBoolID(self, int32_t(HashOf(name)));
}

void Animator_CUSTOM_SetBoolString(ScriptRuntime::Object* self, System::String* name, bool value)
{
    AnimatorOf(self).SetBool(HashOf(name), value);
}

int32_t Animator_CUSTOM_GetIntegerID(ScriptRuntime::Object* self, int32_t id)
{
    int32_t value = 0;
    AnimatorOf(self).GetInteger(uint32_t(id), value);
    return value;
}

int32_t Animator_CUSTOM_GetIntegerString(ScriptRuntime::Object* self, System::String* name)
{
    return Animator_CUSTOM_GetIntegerID(self, int32_t(HashOf(name)));
}

void Animator_CUSTOM_SetIntegerString(ScriptRuntime::Object* self, System::String* name, int32_t value)
{
    AnimatorOf(self).SetInteger(HashOf(name), value);
}

void Animator_CUSTOM_SetTriggerString(ScriptRuntime::Object* self, System::String* name)
{
    AnimatorOf(self).SetTrigger(HashOf(name));
}

void Animator_CUSTOM_ResetTriggerString(ScriptRuntime::Object* self, System::String* name)
{
    AnimatorOf(self).ResetTrigger(HashOf(name));
}

int32_t Animator_CUSTOM_GetLayerIndex(ScriptRuntime::Object* self, System::String* name)
{
    if (name == nullptr)
        return AnimatorOf(self).GetLayerIndex(nullptr);
    const std::string text = name->ToUtf8();
    return AnimatorOf(self).GetLayerIndex(text.c_str());
}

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
    return controller != nullptr ? static_cast<ScriptRuntime::Object*>(Scripting::GetScriptingWrapper(controller)) : nullptr;
}

void Animator_CUSTOM_set_runtimeAnimatorController(ScriptRuntime::Object* self, ScriptRuntime::Object* controller)
{
    AnimatorOf(self).SetController(Scripting::GetNativeOrNull<RuntimeAnimatorController>(controller));
}

void Animator_CUSTOM_set_avatar(ScriptRuntime::Object* self, ScriptRuntime::Object* avatar)
{
    AnimatorOf(self).SetAvatar(Scripting::GetNativeOrNull<Avatar>(avatar));
}

bool Animator_CUSTOM_GetAnimatorStateInfo(ScriptRuntime::Object* self, int32_t layer, NuvroEngine::StateInfoIndex slot, NuvroEngine::AnimatorStateInfo* out)
{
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

void Animator_CUSTOM_Play(ScriptRuntime::Object* self, int32_t stateHash, int32_t layer, float normalizedTime)
{
    AnimatorOf(self).PlayOrCrossFade(layer, uint32_t(stateHash), normalizedTime, 0.0f, 0.0f);
}

void Animator_CUSTOM_CrossFade(ScriptRuntime::Object* self, int32_t stateHash, float duration, int32_t layer, float timeOffset, float transitionTime)
{
    AnimatorOf(self).PlayOrCrossFade(layer, uint32_t(stateHash), timeOffset, duration, transitionTime);
}

void Animator_CUSTOM_Update(ScriptRuntime::Object* self, float deltaTime)
{
    AnimatorOf(self).Update(deltaTime);
}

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
    ScriptRuntime::ArrayObject* array = ScriptRuntime::AllocateArray(clipInfoClass, int64_t(clips.size()));
    if (!clips.empty())
        std::memcpy(array->Data(), clips.data(), clips.size() * sizeof(AnimatorClipInfo));
    return array;
}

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
    const ScriptRuntime::Field* nameField = ScriptRuntime::FindField(parameterClass, "m_Name");
    const ScriptRuntime::Field* typeField = ScriptRuntime::FindField(parameterClass, "m_Type");
    const ScriptRuntime::Field* floatField = ScriptRuntime::FindField(parameterClass, "m_DefaultFloat");
    const ScriptRuntime::Field* intField = ScriptRuntime::FindField(parameterClass, "m_DefaultInt");
    const ScriptRuntime::Field* boolField = ScriptRuntime::FindField(parameterClass, "m_DefaultBool");
    ScriptRuntime::ArrayObject* array = ScriptRuntime::AllocateArray(parameterClass, int64_t(parameters.size()));
    ScriptRuntime::Object** slots = static_cast<ScriptRuntime::Object**>(array->Data());
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const AnimatorControllerParameter& parameter = parameters[i];
        ScriptRuntime::Object* object = ScriptRuntime::AllocateObject(parameterClass);
        ScriptRuntime::StoreReference(&slots[i], object);
        if (nameField != nullptr)
        {
            System::Ref<System::String> name = System::String::New(parameter.name.c_str());
            ScriptRuntime::StoreReference(reinterpret_cast<ScriptRuntime::Object**>(reinterpret_cast<char*>(object) + nameField->offset), name.Get());
        }
        SetField(object, typeField, parameter.type);
        SetField(object, floatField, parameter.defaultFloat);
        SetField(object, intField, parameter.defaultInt);
        SetField(object, boolField, parameter.defaultBool);
    }
    return array;
}

const InternalCallEntry kAnimatorCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::StringToHash", Animator_CUSTOM_StringToHash),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::GetFloatID", Animator_CUSTOM_GetFloatID),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::GetFloatString", Animator_CUSTOM_GetFloatString),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::SetFloatString", Animator_CUSTOM_SetFloatString),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::GetBoolID", Animator_CUSTOM_GetBoolID),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::GetBoolString", Animator_CUSTOM_GetBoolString),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::SetBoolString", Animator_CUSTOM_SetBoolString),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::GetIntegerID", Animator_CUSTOM_GetIntegerID),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::GetIntegerString", Animator_CUSTOM_GetIntegerString),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::SetIntegerString", Animator_CUSTOM_SetIntegerString),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::SetTriggerString", Animator_CUSTOM_SetTriggerString),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::ResetTriggerString", Animator_CUSTOM_ResetTriggerString),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::GetLayerIndex", Animator_CUSTOM_GetLayerIndex),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::GetLayerWeight", Animator_CUSTOM_GetLayerWeight),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::SetLayerWeight", Animator_CUSTOM_SetLayerWeight),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::HasState", Animator_CUSTOM_HasState),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::set_speed", Animator_CUSTOM_set_speed),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::StopPlayback", Animator_CUSTOM_StopPlayback),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::Update", Animator_CUSTOM_Update),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::get_applyRootMotion", Animator_CUSTOM_get_applyRootMotion),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::set_applyRootMotion", Animator_CUSTOM_set_applyRootMotion),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::get_hasBoundPlayables", Animator_CUSTOM_get_hasBoundPlayables),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::get_runtimeAnimatorController", Animator_CUSTOM_get_runtimeAnimatorController),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::set_runtimeAnimatorController", Animator_CUSTOM_set_runtimeAnimatorController),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::set_avatar", Animator_CUSTOM_set_avatar),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::GetAnimatorStateInfo", Animator_CUSTOM_GetAnimatorStateInfo),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::GetAnimatorTransitionInfo", Animator_CUSTOM_GetAnimatorTransitionInfo),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::IsInTransition", Animator_CUSTOM_IsInTransition),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::Play", Animator_CUSTOM_Play),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::CrossFade", Animator_CUSTOM_CrossFade),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::GetCurrentAnimatorClipInfo", Animator_CUSTOM_GetCurrentAnimatorClipInfo),
    NUVRO_INTERNAL_CALL("NuvroEngine.Animator::get_parameters", Animator_CUSTOM_get_parameters),
};

struct AnimatorCallsRegistrar
{
    AnimatorCallsRegistrar() { AddInternalCallRegistrar(&RegisterAnimatorInternalCalls); }
} s_AnimatorCallsRegistrar;
} // namespace

void RegisterAnimatorInternalCalls()
{
    RegisterInternalCalls(kAnimatorCalls, sizeof(kAnimatorCalls) / sizeof(kAnimatorCalls[0]));
}
