#include "ScriptApi/CoreModule/EngineObjects.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ObjectPointer = ScriptRuntime::Object*;

InternalCall<Ref<ScriptRuntime::Object>(ObjectPointer, ObjectPointer)> s_StartCoroutineFromEnumerator("NuvroEngine.NovaBehaviour::StartCoroutineManaged2");
InternalCall<Ref<ScriptRuntime::Object>(ObjectPointer, ObjectPointer, ObjectPointer)> s_StartCoroutineByName("NuvroEngine.NovaBehaviour::StartCoroutineManaged");
InternalCall<void(ObjectPointer)> s_StopAllCoroutines("NuvroEngine.NovaBehaviour::StopAllCoroutines");
InternalCall<void(ObjectPointer, ObjectPointer, float, float)> s_InvokeDelayed("NuvroEngine.NovaBehaviour::InvokeDelayed");
InternalCall<void(ObjectPointer)> s_CancelInvokeAll("NuvroEngine.NovaBehaviour::Internal_CancelInvokeAll");
InternalCall<Ref<System::String>(ObjectPointer)> s_GetText("NuvroEngine.TextAsset::get_text");
InternalCall<Ref<ScriptRuntime::Array<uint8_t>>(ObjectPointer)> s_GetBytes("NuvroEngine.TextAsset::get_bytes");
}

Ref<Coroutine> NovaBehaviour::StartCoroutine(ScriptRuntime::IEnumerator routine)
{
    if (routine.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "routine is null");
    return ScriptRuntime::StaticRefCast<Coroutine>(s_StartCoroutineFromEnumerator(this, routine.Get()));
}

Ref<Coroutine> NovaBehaviour::StartCoroutine(Ref<System::String> methodName)
{
    return ScriptRuntime::StaticRefCast<Coroutine>(s_StartCoroutineByName(this, methodName.Get(), nullptr));
}

void NovaBehaviour::StopAllCoroutines()
{
    s_StopAllCoroutines(this);
}

void NovaBehaviour::Invoke(Ref<System::String> methodName, float time)
{
    s_InvokeDelayed(this, methodName.Get(), time, 0.0f);
}

void NovaBehaviour::InvokeRepeating(Ref<System::String> methodName, float time, float repeatRate)
{
    s_InvokeDelayed(this, methodName.Get(), time, repeatRate);
}

void NovaBehaviour::CancelInvoke()
{
    s_CancelInvokeAll(this);
}

void RectTransform::SendReapplyDrivenProperties(Ref<RectTransform>) {}

Ref<System::String> TextAsset::text()
{
    return s_GetText(this);
}

Ref<ScriptRuntime::Array<uint8_t>> TextAsset::bytes()
{
    return s_GetBytes(this);
}
} // namespace NuvroEngine

using namespace NuvroEngine;

// The first assembly of the script manager's list: lookups there fall through to the
// module assemblies, so it holds no class of its own but must open.
NUVRO_SCRIPT_IMAGE("NuvroEngine.dll");

NUVRO_SCRIPT_CLASS(NuvroEngine::Object, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Object")
{
    c.Field("m_CachedPtr", &NuvroEngine::Object::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}
NUVRO_SCRIPT_CLASS(Component, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Component") {}
NUVRO_SCRIPT_CLASS(Behaviour, Component, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Behaviour") {}
NUVRO_SCRIPT_CLASS(NovaBehaviour, Behaviour, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NovaBehaviour")
{
    c.Method("StartCoroutine", static_cast<Ref<NuvroEngine::Coroutine> (NovaBehaviour::*)(ScriptRuntime::IEnumerator)>(&NovaBehaviour::StartCoroutine));
    c.Method("StopAllCoroutines", &NovaBehaviour::StopAllCoroutines);
    c.Method("Invoke", &NovaBehaviour::Invoke);
    c.Method("InvokeRepeating", &NovaBehaviour::InvokeRepeating);
    c.Method("CancelInvoke", &NovaBehaviour::CancelInvoke);
}
NUVRO_SCRIPT_CLASS(Transform, Component, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Transform") {}
NUVRO_SCRIPT_CLASS(RectTransform, Transform, "NuvroEngine.CoreModule.dll", "NuvroEngine", "RectTransform")
{
    c.Method("SendReapplyDrivenProperties", &RectTransform::SendReapplyDrivenProperties);
}
NUVRO_SCRIPT_CLASS(Mesh, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Mesh") {}
NUVRO_SCRIPT_CLASS(ScriptableObject, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ScriptableObject") {}
NUVRO_SCRIPT_CLASS(TextAsset, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "TextAsset")
{
    c.Method("get_text", &TextAsset::text);
    c.Method("get_bytes", &TextAsset::bytes);
}
