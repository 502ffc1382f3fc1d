#include "ScriptApi/CoreModule/Playables.h"

#include <mutex>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Calls/CoreModule/PlayableHandleCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace NuvroEngine::Playables
{
namespace
{
using ScriptRuntime::ScriptCall;

ScriptCall<PlayableHandleCalls::IsValid_Injected> s_PlayableHandleIsValid;
ScriptCall<PlayableHandleCalls::GetPlayableType_Injected> s_PlayableHandleGetPlayableType;

// The class library's hashes: a pointer folds its two halves, an unsigned is its bits.
int32_t PointerHash(intptr_t value)
{
    const uint64_t bits = static_cast<uint64_t>(value);
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}

template<typename Handle>
bool EqualsBoxed(const Handle& self, ScriptRuntime::Object* other)
{
    if (other == nullptr || ScriptRuntime::GetObjectClass(other) != ScriptRuntime::ClassOf<Handle>())
        return false;
    return Handle::CompareVersion(self, *static_cast<const Handle*>(ScriptRuntime::Unbox(other)));
}

HPlayable* AsEngineHandle(const PlayableHandle* handle)
{
    return reinterpret_cast<HPlayable*>(const_cast<PlayableHandle*>(handle));
}

std::mutex s_EmptyBindingsLock;
uint32_t s_EmptyBindingsHandle = 0;
uint64_t s_EmptyBindingsGeneration = 0;
} // namespace

bool PlayableHandle::Equals(ScriptRuntime::Object* other) const { return EqualsBoxed(*this, other); }
int32_t PlayableHandle::GetHashCode() const { return PointerHash(m_Handle) ^ static_cast<int32_t>(m_Version); }
bool PlayableHandle::IsValid() const { return s_PlayableHandleIsValid(AsEngineHandle(this)); }
Ref<ScriptRuntime::Object> PlayableHandle::GetPlayableType() const { return Ref<ScriptRuntime::Object>(s_PlayableHandleGetPlayableType(AsEngineHandle(this))); }

bool PlayableOutputHandle::Equals(ScriptRuntime::Object* other) const { return EqualsBoxed(*this, other); }
int32_t PlayableOutputHandle::GetHashCode() const { return PointerHash(m_Handle) ^ static_cast<int32_t>(m_Version); }

Ref<ScriptRuntime::Array<PlayableBinding>> PlayableBinding::EmptyBindingList()
{
    std::lock_guard<std::mutex> lock(s_EmptyBindingsLock);
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (s_EmptyBindingsHandle == 0 || s_EmptyBindingsGeneration != generation)
    {
        Ref<ScriptRuntime::Array<PlayableBinding>> created = ScriptRuntime::NewArray<PlayableBinding>(0);
        s_EmptyBindingsHandle = ScriptRuntime::NewStrongHandle(created.Get());
        s_EmptyBindingsGeneration = generation;
        return created;
    }
    return Ref<ScriptRuntime::Array<PlayableBinding>>(static_cast<ScriptRuntime::Array<PlayableBinding>*>(ScriptRuntime::GetHandleTarget(s_EmptyBindingsHandle)));
}

double PlayableAsset::duration() { return PlayableBinding::UnboundedDuration; }
Ref<ScriptRuntime::Array<PlayableBinding>> PlayableAsset::outputs() { return PlayableBinding::EmptyBindingList(); }
Playable PlayableAsset::CreatePlayable(PlayableGraph, Ref<GameObject>) { return Playable::Null(); }

void PlayableAsset::Internal_CreatePlayable(Ref<PlayableAsset> asset, PlayableGraph graph, Ref<GameObject> owner, Playable* result)
{
    *result = asset == nullptr ? Playable::Null() : asset->CreatePlayable(graph, owner);
}

void PlayableAsset::Internal_GetPlayableAssetDuration(Ref<PlayableAsset> asset, double* result)
{
    *result = asset->duration();
}
} // namespace NuvroEngine::Playables

#define NUVRO_PLAYABLE_VALUE(Type, name) NUVRO_SCRIPT_STRUCT(NuvroEngine::Playables::Type, "NuvroEngine.CoreModule.dll", "NuvroEngine.Playables", name)

NUVRO_PLAYABLE_VALUE(PlayableHandle, "PlayableHandle")
{
    c.Field("m_Handle", &NuvroEngine::Playables::PlayableHandle::m_Handle);
    c.Field("m_Version", &NuvroEngine::Playables::PlayableHandle::m_Version);
}
NUVRO_PLAYABLE_VALUE(PlayableOutputHandle, "PlayableOutputHandle")
{
    c.Field("m_Handle", &NuvroEngine::Playables::PlayableOutputHandle::m_Handle);
    c.Field("m_Version", &NuvroEngine::Playables::PlayableOutputHandle::m_Version);
}
NUVRO_PLAYABLE_VALUE(PlayableGraph, "PlayableGraph")
{
    c.Field("m_Handle", &NuvroEngine::Playables::PlayableGraph::m_Handle);
    c.Field("m_Version", &NuvroEngine::Playables::PlayableGraph::m_Version);
}
NUVRO_PLAYABLE_VALUE(Playable, "Playable")
{
    c.Field("m_Handle", &NuvroEngine::Playables::Playable::m_Handle);
}
NUVRO_PLAYABLE_VALUE(PlayableOutput, "PlayableOutput")
{
    c.Field("m_Handle", &NuvroEngine::Playables::PlayableOutput::m_Handle);
}
NUVRO_PLAYABLE_VALUE(ScriptPlayableOutput, "ScriptPlayableOutput")
{
    c.Field("m_Handle", &NuvroEngine::Playables::ScriptPlayableOutput::m_Handle);
}
NUVRO_PLAYABLE_VALUE(FrameData, "FrameData")
{
    using NuvroEngine::Playables::FrameData;
    c.Field("m_FrameID", &FrameData::m_FrameID);
    c.Field("m_DeltaTime", &FrameData::m_DeltaTime);
    c.Field("m_Weight", &FrameData::m_Weight);
    c.Field("m_EffectiveWeight", &FrameData::m_EffectiveWeight);
    c.Field("m_EffectiveParentDelay", &FrameData::m_EffectiveParentDelay);
    c.Field("m_EffectiveParentSpeed", &FrameData::m_EffectiveParentSpeed);
    c.Field("m_EffectiveSpeed", &FrameData::m_EffectiveSpeed);
    c.Field("m_Flags", &FrameData::m_Flags);
    c.Field("m_Output", &FrameData::m_Output);
}
NUVRO_PLAYABLE_VALUE(PlayableBinding, "PlayableBinding")
{
    c.Field("m_SourceBindingType", &NuvroEngine::Playables::PlayableBinding::m_SourceBindingType);
}
#undef NUVRO_PLAYABLE_VALUE
NUVRO_SCRIPT_INTERFACE(NuvroEngine::Playables::INotificationReceiverTag, "NuvroEngine.CoreModule.dll", "NuvroEngine.Playables", "INotificationReceiver")
{
    c.AbstractMethod<void, NuvroEngine::Playables::Playable, ScriptRuntime::Ref<ScriptRuntime::Object>, ScriptRuntime::Ref<ScriptRuntime::Object>>("OnNotify");
}
NUVRO_SCRIPT_INTERFACE(NuvroEngine::Playables::IPlayableBehaviourTag, "NuvroEngine.CoreModule.dll", "NuvroEngine.Playables", "IPlayableBehaviour")
{
    using NuvroEngine::Playables::Playable;
    c.AbstractMethod<void, Playable>("OnGraphStart");
    c.AbstractMethod<void, Playable>("OnGraphStop");
    c.AbstractMethod<void, Playable>("OnPlayableCreate");
    c.AbstractMethod<void, Playable>("OnPlayableDestroy");
    using NuvroEngine::Playables::FrameData;
    c.AbstractMethod<void, Playable, FrameData>("OnBehaviourPlay");
    c.AbstractMethod<void, Playable, FrameData>("OnBehaviourPause");
    c.AbstractMethod<void, Playable, FrameData>("PrepareFrame");
    c.AbstractMethod<void, Playable, FrameData, ScriptRuntime::Ref<ScriptRuntime::Object>>("ProcessFrame");
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Playables::PlayableBehaviour, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Playables", "PlayableBehaviour")
{
    using NuvroEngine::Playables::PlayableBehaviour;
    c.Implements<NuvroEngine::Playables::IPlayableBehaviourTag>();
    c.Method("OnGraphStart", &PlayableBehaviour::OnGraphStart).Virtual();
    c.Method("OnGraphStop", &PlayableBehaviour::OnGraphStop).Virtual();
    c.Method("OnPlayableCreate", &PlayableBehaviour::OnPlayableCreate).Virtual();
    c.Method("OnPlayableDestroy", &PlayableBehaviour::OnPlayableDestroy).Virtual();
    c.Method("OnBehaviourPlay", &PlayableBehaviour::OnBehaviourPlay).Virtual();
    c.Method("OnBehaviourPause", &PlayableBehaviour::OnBehaviourPause).Virtual();
    c.Method("PrepareFrame", &PlayableBehaviour::PrepareFrame).Virtual();
    c.Method("ProcessFrame", &PlayableBehaviour::ProcessFrame).Virtual();
    c.Method("Clone", &PlayableBehaviour::Clone);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Playables::PlayableAsset, NuvroEngine::ScriptableObject, "NuvroEngine.CoreModule.dll", "NuvroEngine.Playables", "PlayableAsset")
{
    using NuvroEngine::Playables::PlayableAsset;
    c.Method("get_duration", &PlayableAsset::duration).Virtual();
    c.Method("get_outputs", &PlayableAsset::outputs).Virtual();
    c.Method("Internal_CreatePlayable", &PlayableAsset::Internal_CreatePlayable);
    c.Method("Internal_GetPlayableAssetDuration", &PlayableAsset::Internal_GetPlayableAssetDuration);
}
