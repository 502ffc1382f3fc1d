// The legacy GUI elements' hit tests: the rectangle they hand the engine.

#include "ScriptApi/CoreModule/GUIElement.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace
{
namespace Script = NuvroEngine;

// Holds copies of the values, since the pointers the engine call receives lead to locals of the
// caller that are gone afterwards.
struct HitAsked
{
    float x, y;
    float left, top, width, height;
};
std::vector<HitAsked> s_Asked;
// Reads both structures as plain floats, in the order x, y and left, top, width, height. It always
// reports a hit, so the tests check what is handed over, not the geometry.
bool RecordHitTest(ScriptRuntime::Object*, const Vector2f* point, const Rectf* rect)
{
    const float* p = reinterpret_cast<const float*>(point);
    const float* r = reinterpret_cast<const float*>(rect);
    s_Asked.push_back(HitAsked{p[0], p[1], r[0], r[1], r[2], r[3]});
    return true;
}
// Width and height differ, so swapping them would fail the test.
int32_t ScreenWidth() { return 640; }
int32_t ScreenHeight() { return 360; }

class GUIElementScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        s_Asked.clear();
        ScriptRuntime::AddInternalCall("NuvroEngine.GUIElement::HitTest_Injected", &RecordHitTest);
        ScriptRuntime::AddInternalCall("NuvroEngine.Screen::get_width", &ScreenWidth);
        ScriptRuntime::AddInternalCall("NuvroEngine.Screen::get_height", &ScreenHeight);
    }
};

TEST_F(GUIElementScriptTest, WithoutACameraTheWholeScreenIsTheRectangle)
{
    ScriptRuntime::Ref<Script::GUITexture> element = ScriptRuntime::New<Script::GUITexture>();
    // The z of 99 has no place in the record; only 10 and 20 are handed on.
    EXPECT_TRUE(element->HitTest(Script::Vector3{10, 20, 99}));
    // A camera without its engine object counts as none.
    ScriptRuntime::Ref<Script::Camera> gone = ScriptRuntime::New<Script::Camera>();
    // The pointer itself is not null here, so this covers the engine's null comparison in
    // GetCameraOrWindowRect.
    EXPECT_TRUE(element->HitTest(Script::Vector2{1, 2}, gone.Get()));
    EXPECT_TRUE(element->HitTest(Script::Vector2{3, 4}, Script::Rect{5, 6, 7, 8}));
    // Stops the test here if a call is absent, before the indexing below.
    ASSERT_EQ(3u, s_Asked.size());
    EXPECT_EQ(10.0f, s_Asked[0].x);
    EXPECT_EQ(20.0f, s_Asked[0].y);
    EXPECT_EQ(0.0f, s_Asked[0].left);
    EXPECT_EQ(640.0f, s_Asked[0].width);
    EXPECT_EQ(360.0f, s_Asked[0].height);
    EXPECT_EQ(640.0f, s_Asked[1].width);
    EXPECT_EQ(5.0f, s_Asked[2].left);
    EXPECT_EQ(8.0f, s_Asked[2].height);
}
} // namespace
