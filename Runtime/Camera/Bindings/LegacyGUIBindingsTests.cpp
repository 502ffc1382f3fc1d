// The legacy GUI elements' calls over the test GUI elements: the element's own hit test,
// the texture element's fields, and the layer's topmost element under a point.

#include "Runtime/Camera/Bindings/LegacyGUIBindings.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/TestLegacyGUIElements.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace LegacyGUITestClasses
{
// An engine object wrapper: the native pointer comes first.
class GUIWrapper : public ScriptRuntime::Object
{
public:
    // Scripting::ConnectScriptingWrapper ties the wrapper to its native object; a wrapper that
    // Wrap(nullptr) makes is never connected.
    void* m_CachedPtr;
};
} // namespace LegacyGUITestClasses

using LegacyGUITestClasses::GUIWrapper;
NUVRO_SCRIPT_CLASS(GUIWrapper, ScriptRuntime::Object, "Tests.dll", "Tests", "GUIWrapper") {}

namespace
{
// A fixed screen of 100 by 100 pixels. The tests' points depend on it: (50, 50) lies inside the
// full viewport and (150, 50) lies to the right of it.
class GUIScreen : public ScreenManager
{
public:
    int32_t GetWidth() override { return 100; }
    int32_t GetHeight() override { return 100; }
};

// Sets up a script runtime, the legacy GUI calls and a fixed screen for each test. The test GUI
// elements are a member, so every test starts with its own set. Wrappers and their native objects
// are recorded as they are made, because TearDown has to part them before the runtime stops.
class LegacyGUIBindingsTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Legacy GUI tests");
        RegisterLegacyGUIInternalCalls();
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        // The native objects outlive this loop, so they must drop their wrappers first. Otherwise
        // they would go on pointing at script objects of a runtime that has been shut down.
        for (Object* native : m_Bound)
            native->SetScriptWrapper(nullptr);
        // The references go while the runtime that made the objects still runs; Shutdown comes
        // after.
        m_Wrappers.clear();
        SetScreenManager(nullptr);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        CameraTest::TearDown();
    }
    GUIWrapper* Wrap(Object* native)
    {
        // The reference in m_Wrappers holds the object for the whole test. The raw pointer
        // returned is the object's and not the vector slot's, so later calls that grow the vector
        // do not disturb it.
        m_Wrappers.push_back(ScriptRuntime::New<GUIWrapper>());
        // A null native leaves a wrapper without an element, which the tests use for the failing
        // receiver and for an empty texture.
        if (native != nullptr)
        {
            Scripting::ConnectScriptingWrapper(m_Wrappers.back().Get(), native);
            m_Bound.push_back(native);
        }
        return m_Wrappers.back().Get();
    }
    // An element on a game object of its own: its transform stands for the element.
    Transform* MakeElement(const char* name, const Rectf& screenRect, uint32_t layer, float z)
    {
        // The layer belongs to the game object and the z to its transform, so elements that shared
        // a game object could not differ in either.
        GameObject* gameObject = MakeGameObject(name);
        gameObject->SetLayer(layer);
        Transform* transform = TransformOf(gameObject);
        transform->SetLocalPosition(Vector3f(0, 0, z));
        // The transform is the key under which tests later find the element, as in
        // m_Elements.elements.at(front).
        m_Elements.AddElement(*transform, screenRect);
        return transform;
    }

    GUIScreen m_Screen;
    TestLegacyGUIElements m_Elements;
    std::vector<ScriptRuntime::Ref<GUIWrapper>> m_Wrappers;
    std::vector<Object*> m_Bound;
};

TEST_F(LegacyGUIBindingsTest, AnElementHoldsItsLeftAndBottomEdgesButNotItsRightAndTop)
{
    GUIWrapper* element = Wrap(MakeElement("Button", Rectf(10, 20, 30, 40), 0, 0));
    auto* hitTest = ScriptRuntime::ExpectInternalCall<bool(ScriptingObjectPtr, const Vector2f*, const Rectf*)>("NuvroEngine.GUIElement::HitTest_Injected");
    const Rectf camera(0, 0, 100, 100);
    struct Case { float x, y; bool hit; };
    // The rectangle starts at (10, 20) and measures 30 by 40, so it covers x from 10 up to 40 and
    // y from 20 up to 60. A point at x 39.99 still hits, while 40 and 9.99 miss.
    for (const Case& c : {Case{10, 20, true}, {39.99f, 59.99f, true}, {40, 30, false}, {20, 60, false}, {9.99f, 30, false}, {20, 19.99f, false}})
    {
        const Vector2f point(c.x, c.y);
        EXPECT_EQ(hitTest(element, &point, &camera), c.hit) << c.x << " " << c.y;
    }
    const Vector2f point(0, 0);
    bool raised = false;
    try
    {
        // The wrapper has no element, so the call must raise before it looks at the point.
        hitTest(Wrap(nullptr), &point, &camera);
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
}

TEST_F(LegacyGUIBindingsTest, ATextureElementsColourRebuildsItsDrawDataAndItsInsetDoesNot)
{
    Transform* native = MakeElement("Logo", Rectf(0, 0, 10, 10), 0, 0);
    GUIWrapper* element = Wrap(native);
    const ColorRGBAf red(1, 0, 0, 1);
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, const ColorRGBAf*)>("NuvroEngine.GUITexture::set_color_Injected")(element, &red);
    ColorRGBAf color(0, 0, 0, 0);
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, ColorRGBAf*)>("NuvroEngine.GUITexture::get_color_Injected")(element, &color);
    EXPECT_EQ(color, red);
    const Rectf inset(1, 2, 3, 4);
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, const Rectf*)>("NuvroEngine.GUITexture::set_pixelInset_Injected")(element, &inset);
    Rectf read;
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, Rectf*)>("NuvroEngine.GUITexture::get_pixelInset_Injected")(element, &read);
    // The height is the last of the four values, so reading back 4 shows that the rectangle
    // arrived to its end.
    EXPECT_EQ(read.height, 4.0f);
    // Two setters ran, but only the colour may count: one rebuild, not two.
    EXPECT_EQ(m_Elements.elements.at(native).rebuilds, 1);
    EXPECT_EQ(ScriptRuntime::ExpectInternalCall<ScriptingObjectPtr(ScriptingObjectPtr)>("NuvroEngine.GUITexture::get_texture")(element), nullptr);
}

TEST_F(LegacyGUIBindingsTest, TheLayerFindsTheNearestElementOnADrawnLayer)
{
    Camera* camera = MakeCamera("Main");
    m_Elements.AddLayer(*camera);
    GUIWrapper* layer = Wrap(camera);
    const Rectf everywhere(0, 0, 100, 100);
    Transform* back = MakeElement("Back", everywhere, 0, 1.0f);
    Transform* front = MakeElement("Front", everywhere, 0, 5.0f);
    Transform* ignored = MakeElement("Ignored", everywhere, 2, 9.0f);
    Transform* hidden = MakeElement("Hidden", everywhere, 8, 9.0f);
    Transform* elsewhere = MakeElement("Elsewhere", Rectf(80, 80, 10, 10), 0, 9.0f);
    // Has the same z as Front but was added later, so Front winning below shows that an equal z
    // does not displace the first element found.
    Transform* tie = MakeElement("Tie", everywhere, 0, 5.0f);
    const GUIWrapper* frontWrapper = Wrap(front);
    const GUIWrapper* hiddenWrapper = Wrap(hidden);
    for (Transform* other : {back, ignored, elsewhere, tie})
        Wrap(other);
    // Clears bit 8 only, so Hidden is not drawn although its z of 9 beats Front's 5.
    camera->SetCullingMask(~(1u << 8));
    auto* hitTest = ScriptRuntime::ExpectInternalCall<ScriptingObjectPtr(ScriptingObjectPtr, const Vector2f*)>("NuvroEngine.GUILayer::HitTest_Injected");

    const Vector2f centre(50, 50);
    EXPECT_EQ(hitTest(layer, &centre), frontWrapper);
    const Vector2f outside(150, 50);
    EXPECT_EQ(hitTest(layer, &outside), nullptr);
    // Layer 2 is left out even when the camera draws it.
    camera->SetCullingMask(~0u);
    // An empty rectangle holds no point because its right and top edges are exclusive. With Front
    // and Tie gone, the centre is covered by Back at z 1, and by Ignored and Hidden at z 9;
    // Ignored is on layer 2, which leaves Hidden.
    m_Elements.elements.at(front).screenRect = Rectf(0, 0, 0, 0);
    m_Elements.elements.at(tie).screenRect = Rectf(0, 0, 0, 0);
    EXPECT_EQ(hitTest(layer, &centre), hiddenWrapper);
}
TEST_F(LegacyGUIBindingsTest, ATextureDrawReachesTheDrawerWithItsColourInEightBits)
{
    // The braces fill the record in its declared order. The texture is a wrapper without a native
    // object and the material is a null reference; both must reach the drawer as null.
    DrawTextureArguments record{Rectf(1, 2, 3, 4), Rectf(0, 0, 1, 1), 1, 2, 3, 4, ColorRGBAf(1.0f, 0.5f, NAN, 2.0f),
                                Vector4f(0, 0, 0, 0), Vector4f(1, 1, 1, 1), -1, Wrap(nullptr), nullptr};
    auto* draw = ScriptRuntime::ExpectInternalCall<void(const DrawTextureArguments*)>("NuvroEngine.Graphics::Internal_DrawTexture");
    ASSERT_NE(draw, nullptr);
    draw(&record);
    ASSERT_EQ(m_Elements.draws.size(), 1u);
    const LegacyTextureDraw& drawn = m_Elements.draws[0];
    EXPECT_EQ(drawn.screenRect.height, 4.0f);
    EXPECT_EQ(drawn.bottomBorder, 4);
    // Each channel is clamped to 0..1 and scaled by 255 with rounding: 0.5 gives 127.5 and so 128,
    // NaN gives 0, and 2.0 is cut to 255.
    EXPECT_EQ(drawn.color, ColorRGBA32(255, 128, 0, 255));
    EXPECT_EQ(drawn.cornerRadii.w, 1.0f);
    EXPECT_EQ(drawn.pass, -1);
    EXPECT_EQ(drawn.texture, nullptr);
    EXPECT_EQ(drawn.material, nullptr);
}
} // namespace
