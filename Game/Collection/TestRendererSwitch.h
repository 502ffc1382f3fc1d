#pragma once
// Test support: the renderer classes registered on the script loop, and the renderer's
// enabled switch kept as the engine keeps it, one flag per renderer (new ones enabled).

#include <map>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"

namespace Game::Collection
{
class TestRendererSwitch
{
public:
    static void RegisterClasses()
    {
        RegisterRendererClass();
        RegisterMeshRendererClass();
    }
    TestRendererSwitch()
    {
        m_Fakes.Add<bool(ScriptRuntime::Object*)>("NuvroEngine.Renderer::get_enabled()", [this](ScriptRuntime::Object* renderer) {
            auto found = m_Disabled.find(renderer);
            return found == m_Disabled.end() || !found->second;
        });
        m_Fakes.Add<void(ScriptRuntime::Object*, bool)>("NuvroEngine.Renderer::set_enabled(System.Boolean)",
                                                        [this](ScriptRuntime::Object* renderer, bool value) { m_Disabled[renderer] = !value; });
    }

private:
    ScriptRuntime::FakeInternalCalls m_Fakes;
    std::map<ScriptRuntime::Object*, bool> m_Disabled;
};
} // namespace Game::Collection
