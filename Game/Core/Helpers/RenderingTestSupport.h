#pragma once
// Test support: the real player loop with the engine's frustum extraction and box test,
// real renderer components, and the rendering fakes of FakeRenderingCalls over them.

#include <memory>

#include "Game/Core/Helpers/FakeRenderingCalls.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
class RenderingTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterRendererClass();
        RegisterMeshRendererClass();
    }
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterCameraInternalCalls();
        m_Rendering = std::make_unique<FakeRenderingCalls>();
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        m_Rendering.reset();
        ScriptLoopTest::TearDown();
    }
    // A new active game object through the script side.
    static ScriptRuntime::Ref<NuvroEngine::GameObject> Make(const char* name)
    {
        return ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    }

    std::unique_ptr<FakeRenderingCalls> m_Rendering;
};
} // namespace Game::Core
