// The canvas scaler: the three screen policies and the world-space one, the setters'
// limits, nested canvases left alone, and writes only when a value changes.

#include "ScriptApi/UI/CanvasScaler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Display.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
using NuvroEngine::GameObject;
using Strings = std::vector<std::string>;

// Drives a scaler against a fake host whose screen is 1600 by 600, twice the default reference
// width and exactly its height, so width and height policies give different factors. No frame loop
// runs here: tests call OnEnable, Update and OnDisable themselves.
class CanvasScalerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script runtime must be up before the host makes script objects.
        ScriptRuntime::InitializeDomain("Canvas scaler tests");
        host = std::make_unique<FakeUIHost>();
        host->screenWidth = 1600;
        host->screenHeight = 600;
        object = host->NewGameObject();
        canvas = host->AddComponent<NuvroEngine::Canvas>(object.Get());
        scaler = host->AddComponent<CanvasScaler>(object.Get());
    }
    void TearDown() override
    {
        // The references go before the host and the host before the runtime, the reverse of SetUp,
        // so no script object is still held when the runtime shuts down.
        canvas = nullptr;
        scaler = nullptr;
        object = nullptr;
        host.reset();
        ScriptRuntime::Shutdown();
    }
    FakeUIHost::CanvasState& State() { return host->canvasStates[canvas.Get()]; }
    // Hands over the recorded canvas writes and empties the record, so each expectation sees only
    // what happened since the last call.
    Strings TakeWrites()
    {
        Strings writes = host->canvasWrites;
        host->canvasWrites.clear();
        return writes;
    }

    std::unique_ptr<FakeUIHost> host;
    Ref<GameObject> object;
    Ref<NuvroEngine::Canvas> canvas;
    Ref<CanvasScaler> scaler;
};

TEST_F(CanvasScalerTest, DefaultsLimitsAndTooltips)
{
    EXPECT_EQ(CanvasScaler::ScaleMode::ConstantPixelSize, scaler->uiScaleMode());
    EXPECT_EQ(100.0f, scaler->referencePixelsPerUnit());
    EXPECT_EQ(1.0f, scaler->scaleFactor());
    EXPECT_EQ(800.0f, scaler->referenceResolution().x);
    EXPECT_EQ(600.0f, scaler->referenceResolution().y);
    EXPECT_EQ(CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, scaler->screenMatchMode());
    EXPECT_EQ(0.0f, scaler->matchWidthOrHeight());
    EXPECT_EQ(CanvasScaler::Unit::Points, scaler->physicalUnit());
    EXPECT_EQ(96.0f, scaler->fallbackScreenDPI());
    EXPECT_EQ(96.0f, scaler->defaultSpriteDPI());
    EXPECT_EQ(1.0f, scaler->dynamicPixelsPerUnit());

    // Each setter is given a value below its limit: 0 is raised to 0.01, and a resolution
    // component of -0.000001 grows to -0.00001, keeping its sign.
    scaler->set_scaleFactor(0);
    EXPECT_EQ(0.01f, scaler->scaleFactor());
    scaler->set_referenceResolution({0, -0.000001f});
    EXPECT_EQ(0.00001f, scaler->referenceResolution().x);
    EXPECT_EQ(-0.00001f, scaler->referenceResolution().y);
    scaler->set_defaultSpriteDPI(0.5f);
    EXPECT_EQ(1.0f, scaler->defaultSpriteDPI());

    // The tooltip is read through the runtime's metadata by the field's name, so renaming the
    // field without its registration fails here.
    const ScriptRuntime::Field* field = ScriptRuntime::FindField(ScriptRuntime::ClassOf<CanvasScaler>(), "m_FallbackScreenDPI");
    ASSERT_NE(nullptr, field);
    auto tooltips = ScriptRuntime::GetFieldCustomAttributes(field, ScriptRuntime::ClassOf<TooltipAttribute>());
    ASSERT_EQ(1u, tooltips.size());
    EXPECT_EQ("The DPI to assume if the screen DPI is not known.", static_cast<TooltipAttribute*>(tooltips[0].Get())->tooltip->ToUtf8());
}

TEST_F(CanvasScalerTest, ScaleWithScreenSizeFollowsTheMatchMode)
{
    // Against 800 by 600 the screen gives a width ratio of 2 and a height ratio of 1. Match 0
    // takes the width, 1 the height, and 0.5 their geometric mean, the square root of 2, rather
    // than 1.5. Expand takes the smaller ratio and Shrink the larger.
    const struct
    {
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float expected;
    } cases[] = {
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 2},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 1},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.4142135f},
        {CanvasScaler::ScreenMatchMode::Expand, 0, 1},
        {CanvasScaler::ScreenMatchMode::Shrink, 0, 2},
    };
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->OnEnable();
    for (const auto& c : cases)
    {
        scaler->set_screenMatchMode(c.mode);
        scaler->set_matchWidthOrHeight(c.match);
        scaler->Update();
        EXPECT_FLOAT_EQ(c.expected, State().scaleFactor) << static_cast<int>(c.mode) << " " << c.match;
    }
}

TEST_F(CanvasScalerTest, ATargetDisplayInRangeGivesItsRenderingSize)
{
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    host->displayRenderingSizes[1] = {1600, 1200};
    host->displayRenderingSizes[2] = {2400, 600};
    auto handles = ScriptRuntime::NewArray<System::IntPtr>(2);
    (*handles.Get())[0] = System::IntPtr{reinterpret_cast<void*>(1)};
    (*handles.Get())[1] = System::IntPtr{reinterpret_cast<void*>(2)};
    NuvroEngine::Display::RecreateDisplayList(handles);
    // The match stays at 0, so width alone decides. Display 1 is the second handle, 2400 wide,
    // giving 2400 / 800 = 3. Index 2 is past the two displays and falls back to the screen, 1600 /
    // 800 = 2.
    const struct
    {
        int32_t targetDisplay;
        float expected;
    } cases[] = {{0, 2}, {1, 3}, {2, 2}};
    scaler->OnEnable();
    for (const auto& c : cases)
    {
        State().targetDisplay = c.targetDisplay;
        scaler->Update();
        EXPECT_EQ(c.expected, State().scaleFactor) << c.targetDisplay;
    }
}

TEST_F(CanvasScalerTest, ConstantPhysicalSizeUsesTheFallbackDpiAndTheUnit)
{
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    scaler->OnEnable();
    // With 96 dots per inch assumed and 72 points to the inch the factor is 96 / 72 = 1.3333. The
    // reference pixels become 100 * 72 / 96 = 75, from the default sprite density of 96.
    EXPECT_FLOAT_EQ(1.3333334f, State().scaleFactor);
    EXPECT_FLOAT_EQ(75.0f, State().referencePixelsPerUnit);

    const struct
    {
        int32_t unit;
        float unitsPerInch;
    } units[] = {{0, 2.54f}, {1, 25.4f}, {2, 1}, {3, 72}, {4, 6}, {9, 1}};
    for (const auto& u : units)
        EXPECT_EQ(u.unitsPerInch, CanvasScaler::UnitsPerInch(static_cast<CanvasScaler::Unit>(u.unit))) << u.unit;
    // A density reported by the screen replaces the fallback: 144 dots at one inch per unit give
    // 144.
    host->screenDpi = 144;
    scaler->set_physicalUnit(CanvasScaler::Unit::Inches);
    scaler->Update();
    EXPECT_EQ(144.0f, State().scaleFactor);
}

TEST_F(CanvasScalerTest, NestedCanvasesAreLeftAloneAndWorldCanvasesTakeTheDynamicPixels)
{
    // The factor of 3 must not reach a canvas that is not a root.
    State().isRoot = false;
    scaler->set_scaleFactor(3);
    scaler->OnEnable();
    EXPECT_TRUE(TakeWrites().empty());

    // Once it is a root in world space, the dynamic pixels per unit become the factor instead of
    // 3. The reference pixels are still 100, so only one write is recorded.
    State().isRoot = true;
    State().renderMode = 2;
    scaler->set_dynamicPixelsPerUnit(4);
    scaler->Update();
    EXPECT_EQ((Strings{"scaleFactor 4"}), TakeWrites());
}

TEST_F(CanvasScalerTest, WritesOnlyChangesAndDisableRestoresTheDefaults)
{
    scaler->set_scaleFactor(2);
    scaler->set_referencePixelsPerUnit(50);
    scaler->OnEnable();
    EXPECT_EQ((Strings{"scaleFactor 2", "referencePixelsPerUnit 50"}), TakeWrites());
    scaler->Update();
    EXPECT_TRUE(TakeWrites().empty());
    // Disabling writes 1 and 100 and remembers them as the last values. A second disable therefore
    // writes nothing, while enabling again writes 2 and 50 although the settings never changed.
    scaler->OnDisable();
    EXPECT_EQ((Strings{"scaleFactor 1", "referencePixelsPerUnit 100"}), TakeWrites());
    scaler->OnDisable();
    EXPECT_TRUE(TakeWrites().empty());
    scaler->OnEnable();
    EXPECT_EQ((Strings{"scaleFactor 2", "referencePixelsPerUnit 50"}), TakeWrites());
}
} // namespace
} // namespace NuvroEngine::UI
