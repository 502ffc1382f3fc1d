#include "ScriptApi/AnimationModule/Animator.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
InternalCall<void(ScriptRuntime::Object*, int32_t, AnimatorStateInfo*)> s_GetCurrentAnimatorStateInfo(
    "NuvroEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)");
InternalCall<bool(ScriptRuntime::Object*, int32_t, int32_t)> s_AnimatorHasState("NuvroEngine.Animator::HasState(System.Int32,System.Int32)");
InternalCall<void(ScriptRuntime::Object*, System::String*, int32_t, float)> s_AnimatorPlay(
    "NuvroEngine.Animator::Play(System.String,System.Int32,System.Single)");
InternalCall<int32_t(System::String*)> s_AnimatorStringToHash("NuvroEngine.Animator::StringToHash(System.String)");
} // namespace

bool AnimatorStateInfo::IsName(Ref<System::String> name) const
{
    const int32_t hash = Animator::StringToHash(std::move(name));
    return hash == m_FullPath || hash == m_Name || hash == m_Path;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex)
{
    AnimatorStateInfo info{};
    s_GetCurrentAnimatorStateInfo(this, layerIndex, &info);
    return info;
}

bool Animator::HasState(int32_t layerIndex, int32_t stateId)
{
    return s_AnimatorHasState(this, layerIndex, stateId);
}

void Animator::Play(Ref<System::String> stateName, int32_t layer, float normalizedTime)
{
    s_AnimatorPlay(this, stateName.Get(), layer, normalizedTime);
}

int32_t Animator::StringToHash(Ref<System::String> name)
{
    return s_AnimatorStringToHash(name.Get());
}

void AnimationEvent::ctor()
{
    m_StringParameter = System::String::New("");
    m_FunctionName = System::String::New("");
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::Animator, NuvroEngine::Behaviour, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "Animator")
{
    c.Method("HasState", &NuvroEngine::Animator::HasState);
    c.Method("StringToHash", &NuvroEngine::Animator::StringToHash);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::AnimationEvent, ScriptRuntime::Object, "NuvroEngine.AnimationModule.dll", "NuvroEngine", "AnimationEvent")
{
    c.Field("m_Time", &NuvroEngine::AnimationEvent::m_Time);
    c.Field("m_FunctionName", &NuvroEngine::AnimationEvent::m_FunctionName);
    c.Field("m_StringParameter", &NuvroEngine::AnimationEvent::m_StringParameter);
    c.Field("m_ObjectReferenceParameter", &NuvroEngine::AnimationEvent::m_ObjectReferenceParameter);
    c.Field("m_FloatParameter", &NuvroEngine::AnimationEvent::m_FloatParameter);
    c.Field("m_IntParameter", &NuvroEngine::AnimationEvent::m_IntParameter);
    c.Method("ctor", &NuvroEngine::AnimationEvent::ctor);
}
