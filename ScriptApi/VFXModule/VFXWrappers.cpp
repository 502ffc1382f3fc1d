#include "ScriptApi/VFXModule/VFXWrappers.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/CameraRenderingEvent.h"

namespace NuvroEngine::Experimental::VFX
{
namespace
{
using ScriptRuntime::InternalCall;

InternalCall<void(intptr_t)> s_DestroyEventAttribute("NuvroEngine.Experimental.VFX.VFXEventAttribute::Internal_Destroy(System.IntPtr)");
InternalCall<void(intptr_t)> s_DestroySpawnerState("NuvroEngine.Experimental.VFX.VFXSpawnerState::Internal_Destroy(System.IntPtr)");
InternalCall<void(ScriptRuntime::Object*)> s_ProcessCamera("NuvroEngine.Experimental.VFX.VFXManager::ProcessCamera(NuvroEngine.Camera)");

// Frees an owned block once; a finaliser has no caller to hand an error to.
void ReleaseBlock(intptr_t& pointer, bool owner, InternalCall<void(intptr_t)>& destroy)
{
    const intptr_t released = pointer;
    pointer = 0;
    if (owner && released != 0)
        destroy(released);
}

template<typename Wrapper>
void ReleaseInFinaliser(Wrapper& wrapper)
{
    try
    {
        wrapper.Release();
    }
    catch (const ScriptRuntime::ScriptException&)
    {
    }
}

Experimental::Rendering::CameraRenderingEvent::Event::Handler ProcessCameraHandler()
{
    return Experimental::Rendering::CameraRenderingEvent::Event::Handler(&VFXManager::ProcessCamera);
}
} // namespace

VFXEventAttribute::~VFXEventAttribute()
{
    ReleaseInFinaliser(*this);
}

void VFXEventAttribute::Release()
{
    ReleaseBlock(m_Ptr, m_Owner, s_DestroyEventAttribute);
}

Ref<VFXExpressionValues> VFXExpressionValues::CreateExpressionValuesWrapper(intptr_t pointer)
{
    Ref<VFXExpressionValues> values = ScriptRuntime::New<VFXExpressionValues>();
    values->m_Ptr = pointer;
    return values;
}

VFXSpawnerState::~VFXSpawnerState()
{
    ReleaseInFinaliser(*this);
}

Ref<VFXSpawnerState> VFXSpawnerState::CreateSpawnerStateWrapper()
{
    Ref<VFXSpawnerState> state = ScriptRuntime::New<VFXSpawnerState>();
    state->m_Ptr = 0;
    state->m_Owner = false;
    return state;
}

void VFXSpawnerState::SetWrapValue(intptr_t pointer)
{
    if (m_Owner)
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "A spawner state that owns its data cannot wrap another.");
    m_Ptr = pointer;
}

void VFXSpawnerState::Release()
{
    ReleaseBlock(m_Ptr, m_Owner, s_DestroySpawnerState);
}

void VFXManager::RegisterPerCameraCallback()
{
    Experimental::Rendering::CameraRenderingEvent::Add(ProcessCameraHandler());
}

void VFXManager::UnregisterPerCameraCallback()
{
    Experimental::Rendering::CameraRenderingEvent::Remove(ProcessCameraHandler());
}

void VFXManager::ProcessCamera(Ref<Camera> camera)
{
    s_ProcessCamera(camera.Get());
}
} // namespace NuvroEngine::Experimental::VFX

using namespace NuvroEngine::Experimental::VFX;
namespace
{
constexpr const char* kVFXModule = "NuvroEngine.VFXModule.dll";
constexpr const char* kVFXNamespace = "NuvroEngine.Experimental.VFX";
} // namespace

NUVRO_SCRIPT_CLASS(VFXEventAttribute, ScriptRuntime::Object, kVFXModule, kVFXNamespace, "VFXEventAttribute")
{
    c.Field("m_Ptr", &VFXEventAttribute::m_Ptr);
    c.Field("m_Owner", &VFXEventAttribute::m_Owner);
    c.Method("Release", &VFXEventAttribute::Release);
    c.Method("Dispose", &VFXEventAttribute::Dispose);
}
NUVRO_SCRIPT_CLASS(VFXExpressionValues, ScriptRuntime::Object, kVFXModule, kVFXNamespace, "VFXExpressionValues")
{
    c.Field("m_Ptr", &VFXExpressionValues::m_Ptr);
    c.Method("CreateExpressionValuesWrapper", &VFXExpressionValues::CreateExpressionValuesWrapper);
}
NUVRO_SCRIPT_CLASS(VFXSpawnerState, ScriptRuntime::Object, kVFXModule, kVFXNamespace, "VFXSpawnerState")
{
    c.Field("m_Ptr", &VFXSpawnerState::m_Ptr);
    c.Field("m_Owner", &VFXSpawnerState::m_Owner);
    c.Method("CreateSpawnerStateWrapper", &VFXSpawnerState::CreateSpawnerStateWrapper);
    c.Method("SetWrapValue", &VFXSpawnerState::SetWrapValue);
    c.Method("Release", &VFXSpawnerState::Release);
    c.Method("Dispose", &VFXSpawnerState::Dispose);
}
NUVRO_SCRIPT_CLASS(VisualEffect, NuvroEngine::Behaviour, kVFXModule, kVFXNamespace, "VisualEffect") {}
NUVRO_SCRIPT_CLASS(VFXSpawnerCallbacks, NuvroEngine::ScriptableObject, kVFXModule, kVFXNamespace, "VFXSpawnerCallbacks")
{
    c.Method(".ctor", &VFXSpawnerCallbacks::ctor);
    c.AbstractMethod<void, Ref<VFXSpawnerState>, Ref<VFXExpressionValues>, Ref<VisualEffect>>("OnPlay");
    c.AbstractMethod<void, Ref<VFXSpawnerState>, Ref<VFXExpressionValues>, Ref<VisualEffect>>("OnUpdate");
    c.AbstractMethod<void, Ref<VFXSpawnerState>, Ref<VFXExpressionValues>, Ref<VisualEffect>>("OnStop");
}
NUVRO_SCRIPT_CLASS(VFXManager, ScriptRuntime::Object, kVFXModule, kVFXNamespace, "VFXManager")
{
    c.Method("RegisterPerCameraCallback", &VFXManager::RegisterPerCameraCallback);
    c.Method("UnregisterPerCameraCallback", &VFXManager::UnregisterPerCameraCallback);
    c.Method("ProcessCamera", &VFXManager::ProcessCamera);
}
