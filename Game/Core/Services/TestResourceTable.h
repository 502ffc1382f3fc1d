#pragma once
// Test support: the engine's resource load answered from a table of assets by path,
// recording every load asked for in order (unless switched off). Install after the script
// runtime started (it replaces the engine's load call); the assets are destroyed by Clear.

#include <map>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
class TestResourceTable
{
public:
    static void Install()
    {
        Loads().clear();
        Recording() = true;
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::Load", &Load);
    }
    template<typename T>
    static ScriptRuntime::Ref<T> Add(const std::string& path)
    {
        ScriptRuntime::Ref<T> asset = NuvroEngine::ScriptableObject::CreateInstance<T>();
        Assets()[path] = asset;
        return asset;
    }
    // An object made by the test (a prefab); Clear destroys it too.
    static void AddObject(const std::string& path, ScriptRuntime::Ref<NuvroEngine::Object> object) { Assets()[path] = std::move(object); }
    static int LoadsOf(const std::string& path)
    {
        int count = 0;
        for (const std::string& load : Loads())
            count += load == path ? 1 : 0;
        return count;
    }
    static void Clear()
    {
        for (auto& [path, asset] : Assets())
            if (NuvroEngine::Object::op_Implicit(asset.Get()))
                NuvroEngine::Object::DestroyImmediate(asset.Get(), true);
        Assets().clear();
        Loads().clear();
    }
    // Whether loads are written down (from Install on); a run that never reads them, such
    // as a benchmark, switches it off, since the engine's own load keeps no such list.
    static void SetRecording(bool recording) { Recording() = recording; }
    static std::vector<std::string>& Loads()
    {
        static std::vector<std::string> loads;
        return loads;
    }

private:
    static std::map<std::string, ScriptRuntime::Ref<NuvroEngine::Object>>& Assets()
    {
        static std::map<std::string, ScriptRuntime::Ref<NuvroEngine::Object>> assets;
        return assets;
    }
    static bool& Recording()
    {
        static bool recording = true;
        return recording;
    }
    static ScriptRuntime::Object* Load(ScriptRuntime::Object* path, ScriptRuntime::Object*)
    {
        const std::string text = static_cast<System::String*>(path)->ToUtf8();
        if (Recording())
            Loads().push_back(text);
        auto found = Assets().find(text);
        return found != Assets().end() ? found->second.Get() : nullptr;
    }
};
} // namespace Game::Core
