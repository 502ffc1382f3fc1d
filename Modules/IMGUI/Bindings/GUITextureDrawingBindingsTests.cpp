// The script call that draws a texture now: its argument record reaches the GUI texture
// drawer with the colour turned into 8-bit RGBA.

#include "Modules/IMGUI/Bindings/GUITextureDrawingBindings.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/IMGUI/Bindings/GUIMaterialBindings.h"
#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Modules/IMGUI/IMGUITestSupport.h"
#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace GUITextureDrawingBindingsTestClasses
{
// A script object whose one field of its own holds the native pointer, from which the binding gets
// the texture.
class DrawnTextureWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace GUITextureDrawingBindingsTestClasses

using GUITextureDrawingBindingsTestClasses::DrawnTextureWrapper;

NUVRO_SCRIPT_CLASS(DrawnTextureWrapper, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "GUIDrawTextureTestWrapper") {}

namespace
{
// The call is looked up by name and cast to this type, so the signature must match the registered
// function.
typedef void DrawTextureCall(const Internal_DrawTextureArguments*);

class GUITextureDrawingBindingsTest : public imgui_test::LegacyGUITest
{
protected:
    void SetUp() override
    {
        LegacyGUITest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("GUI Texture Drawing Binding Tests");
        RegisterGUIMaterialInternalCalls();
    }
    void TearDown() override
    {
        // The order matters: cached materials go first, then the wrappers let go of their native
        // objects and are released while the script runtime still exists, and only then do the
        // runtime and its hooks go.
        ClearGUIMaterialCache();
        for (auto& wrapper : m_Wrappers)
            wrapper->m_CachedPtr = nullptr;
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        ResetGUIPixelGrid();
        LegacyGUITest::TearDown();
    }
    // The returned pointer is a plain one; the reference kept in m_Wrappers is what holds the
    // wrapper alive until TearDown.
    DrawnTextureWrapper* Wrap(Object* native)
    {
        m_Wrappers.push_back(ScriptRuntime::New<DrawnTextureWrapper>());
        m_Wrappers.back()->m_CachedPtr = native;
        return m_Wrappers.back().Get();
    }
    static Internal_DrawTextureArguments Arguments()
    {
        // Value initialisation leaves the borders, border widths and corner radii at zero and both
        // object references null, so a test sets only what it is about.
        Internal_DrawTextureArguments arguments{};
        arguments.screenRect = Rectf(10, 20, 30, 40);
        arguments.sourceRect = Rectf(0, 0, 1, 1);
        arguments.color = ColorRGBAf(1, 0.5f, 0, 0.25f);
        arguments.pass = -1;
        return arguments;
    }

    std::vector<ScriptRuntime::Ref<DrawnTextureWrapper>> m_Wrappers;
};

TEST_F(GUITextureDrawingBindingsTest, TheArgumentRecordReachesTheDrawerWithAByteColour)
{
    DrawTextureCall* draw = ScriptRuntime::ExpectInternalCall<DrawTextureCall>("NuvroEngine.Graphics::Internal_DrawTexture");
    ASSERT_NE(nullptr, draw);
    MakeGUIShader();
    Internal_DrawTextureArguments arguments = Arguments();
    arguments.texture = Wrap(MakeTexture(64, 32));
    draw(&arguments);
    std::vector<GUITextureVertex> vertices = Vertices();
    // Without borders the drawing is a single quad.
    ASSERT_EQ(4u, vertices.size());
    EXPECT_EQ(255, vertices[0].color.r);
    // Channels are rounded to the nearest byte: 0.5 * 255 = 127.5 gives 128, and 0.25 * 255 =
    // 63.75 gives 64.
    EXPECT_EQ(128, vertices[0].color.g);
    EXPECT_EQ(0, vertices[0].color.b);
    EXPECT_EQ(64, vertices[0].color.a);
    // Vertex 2 is the corner at the x and y of the screen rectangle.
    EXPECT_FLOAT_EQ(10.0f, vertices[2].x);
    EXPECT_FLOAT_EQ(20.0f, vertices[2].y);

    // Borders make the nine-slice.
    arguments.leftBorder = 2;
    arguments.bottomBorder = 3;
    draw(&arguments);
    // One border on each axis is enough for the full grid of 4 x 4 vertices.
    EXPECT_EQ(16u, Vertices().size());

    // A wrapper without a texture is a missing texture to the drawer.
    arguments.texture = Wrap(nullptr);
    // The capture begins just before the draw, so the message can only come from the wrapper
    // without a texture.
    LogCapture log;
    draw(&arguments);
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
}
} // namespace
