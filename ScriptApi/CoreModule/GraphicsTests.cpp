// The static drawing classes over the engine's immediate drawing calls: the instancing
// limit, the mesh check before any engine call, the blit's default pass, the immediate
// colour passed unclamped and the gizmos' fixed colour.

#include "ScriptApi/CoreModule/Graphics.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Graphics/Bindings/GraphicsBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace
{
namespace Script = NuvroEngine;

// Filled by the two recording functions below, which are plain functions without access to the
// fixture, hence the file scope. SetUp empties both so that no test sees another's entries.
std::vector<int32_t> s_BlitPasses;
std::vector<float> s_Colors;
void RecordBlit(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*, int32_t pass, bool setRenderTarget)
{
    // A blit arriving with the flag false is recorded as -1000, which matches no expected pass, so
    // one list checks both the pass and the flag.
    s_BlitPasses.push_back(setRenderTarget ? pass : -1000);
}
void RecordColor(float r, float g, float b, float a)
{
    s_Colors.insert(s_Colors.end(), {r, g, b, a});
}

class GraphicsScriptTest : public ScriptHostTest
{
protected:
    // The base fixture comes first, then the engine's calls. A test that registers functions of
    // its own does so after this.
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterCameraInternalCalls();
        RegisterGraphicsInternalCalls();
        s_BlitPasses.clear();
        s_Colors.clear();
    }
};

TEST_F(GraphicsScriptTest, TheInstancingLimitIsTheEngines)
{
    EXPECT_EQ(1023, Script::Graphics::kMaxDrawMeshInstanceCount());
}

TEST_F(GraphicsScriptTest, AMissingMeshIsRefusedBeforeTheEngineIsAsked)
{
    // Each overload makes its own mesh check, so each is tried.
    EXPECT_EQ("System.ArgumentNullException",
              ScriptRuntime::ScriptExceptionRaisedBy([] { Script::Graphics::DrawMeshNow(nullptr, Script::Vector3{0, 0, 0}, Script::Quaternion::identity(), 0); }));
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([] { Script::Graphics::DrawMeshNow(nullptr, Script::Matrix4x4::identity(), 0); }));
}

TEST_F(GraphicsScriptTest, ABlitWithoutAPassUsesEveryPassAndColoursPassUnclamped)
{
    // The recording functions go in under the engine names before the first blit. RecordBlit
    // ignores its three objects, which is why null will do for them.
    ScriptRuntime::AddInternalCall("NuvroEngine.Graphics::Internal_BlitMaterial", &RecordBlit);
    ScriptRuntime::AddInternalCall("NuvroEngine.GL::ImmediateColor", &RecordColor);
    Script::Graphics::Blit(nullptr, nullptr, nullptr);
    Script::Graphics::Blit(nullptr, nullptr, nullptr, 2);
    EXPECT_EQ((std::vector<int32_t>{-1, 2}), s_BlitPasses);

    Script::GL::Color(Script::Color{2.0f, -1.0f, 0.5f, 7.0f});
    // 2, -1 and 7 lie outside 0 to 1, so a clamp anywhere on the way would change the list.
    EXPECT_EQ((std::vector<float>{2.0f, -1.0f, 0.5f, 7.0f}), s_Colors);
}

TEST_F(GraphicsScriptTest, GizmosAreAlwaysWhite)
{
    // Sets a half-transparent red that must not come back below. The two draws between have no
    // expectation of their own; they only have to run.
    Script::Gizmos::set_color(Script::Color{1, 0, 0, 0.5f});
    Script::Gizmos::DrawRay(Script::Vector3{0, 0, 0}, Script::Vector3{0, 1, 0});
    Script::Gizmos::DrawWireCube(Script::Vector3{0, 0, 0}, Script::Vector3{1, 1, 1});
    const Script::Color color = Script::Gizmos::color();
    EXPECT_EQ(1.0f, color.r);
    EXPECT_EQ(1.0f, color.g);
    EXPECT_EQ(1.0f, color.b);
    EXPECT_EQ(1.0f, color.a);
}
} // namespace
