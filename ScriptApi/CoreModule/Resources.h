#pragma once
// The script Resources: loads of the assets built into the resource folders by path
// (either slash separates, letter case does not count), asynchronous loads held by a
// ResourceRequest, and the release of assets, over the engine's internal calls.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
class Resources : public ScriptRuntime::Object
{
public:
    using ObjectArray = ScriptRuntime::Array<Ref<NuvroEngine::Object>>;

    // The first asset at the path of the type (the engine's Object without one), or null.
    static Ref<NuvroEngine::Object> Load(Ref<System::String> path);
    static Ref<NuvroEngine::Object> Load(Ref<System::String> path, Ref<System::Type> systemTypeInstance);
    template<typename T>
    static Ref<T> Load(Ref<System::String> path)
    {
        return CastTo<T>(Load(std::move(path), TypeObjectOf<T>()).Get());
    }
    template<typename T>
    static Ref<ScriptRuntime::Array<Ref<T>>> LoadAll(Ref<System::String> path)
    {
        return ToTypedArray<T>(LoadAll(std::move(path), TypeObjectOf<T>()).Get());
    }
    template<typename T>
    static Ref<ResourceRequest> LoadAsync(Ref<System::String> path)
    {
        return LoadAsync(std::move(path), TypeObjectOf<T>());
    }
    template<typename T>
    static Ref<T> GetBuiltinResource(Ref<System::String> path)
    {
        return CastTo<T>(GetBuiltinResource(TypeObjectOf<T>(), std::move(path)).Get());
    }
    template<typename T>
    static Ref<ScriptRuntime::Array<Ref<T>>> FindObjectsOfTypeAll()
    {
        return ToTypedArray<T>(FindObjectsOfTypeAll(TypeObjectOf<T>()).Get());
    }
    // A request over the queued load; its asset is loaded at once when asked before the
    // load is done.
    static Ref<ResourceRequest> LoadAsync(Ref<System::String> path);
    static Ref<ResourceRequest> LoadAsync(Ref<System::String> path, Ref<System::Type> type);
    static Ref<ObjectArray> LoadAll(Ref<System::String> path, Ref<System::Type> systemTypeInstance);
    static Ref<ObjectArray> LoadAll(Ref<System::String> path);
    static Ref<ScriptRuntime::Object> FindObjectsOfTypeAll(Ref<System::Type> type);
    static Ref<NuvroEngine::Object> GetBuiltinResource(Ref<System::Type> type, Ref<System::String> path);
    static void UnloadAsset(Ref<NuvroEngine::Object> assetToUnload);
    static Ref<AsyncOperation> UnloadUnusedAssets();
};
} // namespace NuvroEngine
