/*
 * Forwards asset loads, searches and unloads to the engine's internal calls and wraps the raw
 * object pointers they answer in typed references. The forms that take a path alone fill in the
 * engine's base Object as the type and hand over to the form that takes both. An asynchronous load
 * also writes its path and type onto the request, because the request later answers its asset by
 * running the synchronous load again with those two values.
 */
#include "ScriptApi/CoreModule/Resources.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/ResourcesCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using ObjectPointer = ScriptRuntime::Object*;

ScriptCall<ResourcesCalls::Load> s_LoadResource;
ScriptCall<ResourcesCalls::LoadAll> s_LoadAllResources;
ScriptCall<ResourcesCalls::LoadAsyncInternal> s_LoadResourceAsync;
ScriptCall<ResourcesCalls::UnloadUnusedAssets> s_UnloadUnusedAssets;
ScriptCall<ResourcesCalls::FindObjectsOfTypeAll> s_FindObjectsOfTypeAll;
ScriptCall<ResourcesCalls::GetBuiltinResource> s_GetBuiltinResource;
ScriptCall<ResourcesCalls::UnloadAsset> s_UnloadAsset;

// The cast is unchecked, so T must be a class the engine call really returns. A null result passes
// through as a null reference, which is how a path without an asset reaches the script.
template<typename T>
Ref<T> Taken(ObjectPointer result)
{
    return Ref<T>(static_cast<T*>(result));
}
} // namespace

Ref<NuvroEngine::Object> Resources::Load(Ref<System::String> path)
{
    return Load(std::move(path), TypeObjectOf<NuvroEngine::Object>());
}

Ref<NuvroEngine::Object> Resources::Load(Ref<System::String> path, Ref<System::Type> systemTypeInstance)
{
    return Taken<NuvroEngine::Object>(s_LoadResource(path.Get(), systemTypeInstance.Get()));
}

Ref<ResourceRequest> Resources::LoadAsync(Ref<System::String> path)
{
    return LoadAsync(std::move(path), TypeObjectOf<NuvroEngine::Object>());
}

Ref<ResourceRequest> Resources::LoadAsync(Ref<System::String> path, Ref<System::Type> type)
{
    Ref<ResourceRequest> request = Taken<ResourceRequest>(s_LoadResourceAsync(path.Get(), type.Get()));
    // The engine call returns only the request object. Path and type are set here, before the
    // request is handed out, since asset() reads both.
    request->m_Path = path;
    // The field holds the type as a plain script object, so asset() has to cast it back to
    // System::Type.
    request->m_Type = Ref<ScriptRuntime::Object>(type.Get());
    return request;
}

Ref<Resources::ObjectArray> Resources::LoadAll(Ref<System::String> path, Ref<System::Type> systemTypeInstance)
{
    // The engine makes the array: its class must build arrays of engine objects first.
    ScriptRuntime::ArrayClassOf<Ref<NuvroEngine::Object>>();
    return Taken<ObjectArray>(s_LoadAllResources(path.Get(), systemTypeInstance.Get()));
}

Ref<Resources::ObjectArray> Resources::LoadAll(Ref<System::String> path)
{
    return LoadAll(std::move(path), TypeObjectOf<NuvroEngine::Object>());
}

Ref<ScriptRuntime::Object> Resources::FindObjectsOfTypeAll(Ref<System::Type> type)
{
    return s_FindObjectsOfTypeAll(type.Get());
}

Ref<NuvroEngine::Object> Resources::GetBuiltinResource(Ref<System::Type> type, Ref<System::String> path)
{
    // The type comes before the path here, the reverse of Load.
    return Taken<NuvroEngine::Object>(s_GetBuiltinResource(type.Get(), path.Get()));
}

void Resources::UnloadAsset(Ref<NuvroEngine::Object> assetToUnload)
{
    s_UnloadAsset(assetToUnload.Get());
}

Ref<AsyncOperation> Resources::UnloadUnusedAssets()
{
    return Taken<AsyncOperation>(s_UnloadUnusedAssets());
}

Ref<NuvroEngine::Object> ResourceRequest::asset()
{
    // Does not look at the state of the queued load: each call runs a full synchronous Load with
    // the stored path and type, so it can answer before the queue has finished.
    return Resources::Load(m_Path, Ref<System::Type>(static_cast<System::Type*>(m_Type.Get())));
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::Resources, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Resources")
{
    using NuvroEngine::Resources;
    // Load is overloaded, so the cast picks the form to register: the one taking path and type.
    // The same holds for LoadAsync below, while UnloadUnusedAssets has one form and needs no cast.
    c.Method("Load", static_cast<ScriptRuntime::Ref<NuvroEngine::Object> (*)(ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::Type>)>(&Resources::Load));
    c.Method("LoadAsync", static_cast<ScriptRuntime::Ref<NuvroEngine::ResourceRequest> (*)(ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::Type>)>(&Resources::LoadAsync));
    c.Method("UnloadUnusedAssets", &Resources::UnloadUnusedAssets);
}
