// The script RectTransform over the engine's rect transforms: the change test of the
// setters, the offsets, edge insets and sizes computed from the five stored values, the
// corners and the driven-properties event.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/TransformScriptCalls.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Transform/Bindings/RectTransformBindings.h"
#include "Runtime/Transform/RectTransformTestFixture.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// Holds raw pointers that are compared and never dereferenced. It is a global because the handler
// is a plain function without access to the fixture.
std::vector<Script::RectTransform*> s_DrivenHeard;
void HearDriven(Ref<Script::RectTransform> driven) { s_DrivenHeard.push_back(driven.Get()); }

// Adding to the bit pattern of a positive finite float steps through its neighbours, so
// UlpsAway(0.5f, 3) is the third float above 0.5.
float UlpsAway(float value, int32_t ulps) { return std::bit_cast<float>(std::bit_cast<int32_t>(value) + ulps); }

// Pairs the native rect transforms of the base fixture with script wrappers, so a test can write
// through the script class and check what the engine stored.
class RectTransformScriptTest : public RectTransformTest
{
protected:
    void SetUp() override
    {
        RectTransformTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Rect transform script tests");
        // The wrappers' accessors and the error log end in these engine calls, so they are
        // registered before a test touches a wrapper.
        RegisterRectTransformInternalCalls();
        RegisterTransformInternalCalls();
        RegisterScriptLogInternalCalls();
    }
    void TearDown() override
    {
        // Handlers and wrapper references are dropped while the script runtime is still up;
        // Shutdown follows, and the native side goes last.
        Script::RectTransform::ResetReapplyDrivenProperties();
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        RectTransformTest::TearDown();
    }
    // The returned raw pointer stays usable until TearDown because m_Wrappers keeps a reference to
    // the wrapper.
    Script::RectTransform* Bind(UI::RectTransform* native)
    {
        Ref<Script::RectTransform> wrapper = ScriptRuntime::New<Script::RectTransform>();
        Scripting::ConnectScriptingWrapper(wrapper.Get(), native);
        m_Wrappers.push_back(wrapper);
        return wrapper.Get();
    }
    // A rect transform stretched over a 200 x 100 parent: anchors (0, 0)-(1, 1), pivot
    // in the middle, no size delta and no anchored position.
    Script::RectTransform* Stretched(const char* name)
    {
        // All five values are written explicitly, so the expected numbers in the tests do not
        // depend on the defaults of a new rect transform.
        UI::RectTransform* parent = MakeCanvas("Canvas", 200, 100);
        Script::RectTransform* child = Bind(MakeRect(name, parent));
        child->set_anchorMin(Script::Vector2{0, 0});
        child->set_anchorMax(Script::Vector2{1, 1});
        child->set_pivot(Script::Vector2{0.5f, 0.5f});
        child->set_sizeDelta(Script::Vector2{0, 0});
        child->set_anchoredPosition(Script::Vector2{0, 0});
        return child;
    }
    static Ref<ScriptRuntime::Array<Script::Vector3>> Corners(int32_t length)
    {
        Ref<ScriptRuntime::Array<Script::Vector3>> corners = ScriptRuntime::NewArray<Script::Vector3>(length);
        // The 9s are a marker: an element that still reads 9 was not written.
        for (Script::Vector3& corner : *corners)
            corner = Script::Vector3{9, 9, 9};
        return corners;
    }

    // The references that keep the wrappers behind Bind's raw pointers alive.
    std::vector<Ref<Script::RectTransform>> m_Wrappers;
};

TEST_F(RectTransformScriptTest, SettersChangeOnlyBeyondTenUnitsInTheLastPlace)
{
    Script::RectTransform* rect = Stretched("Panel");
    ::UI::RectTransform& native = *static_cast<UI::RectTransform*>(rect->GetCachedPointer());
    const float half = 0.5f;
    // Just x is nudged while y keeps its stored value, so the outcome depends on the x difference
    // alone. The bits are compared on the native object, which bypasses the script getter.
    rect->set_pivot(Script::Vector2{UlpsAway(half, 3), half});
    EXPECT_EQ(std::bit_cast<int32_t>(half), std::bit_cast<int32_t>(native.GetPivot().x)) << "3 units: no change";
    rect->set_pivot(Script::Vector2{UlpsAway(half, 11), half});
    EXPECT_EQ(std::bit_cast<int32_t>(UlpsAway(half, 11)), std::bit_cast<int32_t>(native.GetPivot().x)) << "11 units: stored";

    rect->set_anchorMin(Script::Vector2{-0.0f, 0.0f});
    // An ordinary comparison treats -0 and +0 as equal, so the sign bit is what shows whether the
    // write took place.
    EXPECT_FALSE(std::signbit(native.GetAnchorMin().x)) << "-0 equals 0: the stored +0 stays";
}

TEST_F(RectTransformScriptTest, OffsetsEdgesAndSizesComeFromTheStoredValues)
{
    Script::RectTransform* rect = Stretched("Panel");
    // The lower-left corner moves by (10, 20) and the opposite one stays, so the 200 x 100
    // rectangle becomes 190 x 80. With the pivot in the middle, the position moves by half the
    // offset.
    rect->set_offsetMin(Script::Vector2{10, 20});
    EXPECT_EQ(-10.0f, rect->sizeDelta().x);
    EXPECT_EQ(-20.0f, rect->sizeDelta().y);
    EXPECT_EQ(5.0f, rect->anchoredPosition().x);
    EXPECT_EQ(10.0f, rect->anchoredPosition().y);
    EXPECT_EQ(190.0f, rect->rect().width);
    EXPECT_EQ(80.0f, rect->rect().height);

    // Now the upper-right corner moves in by the same amounts and the lower-left one holds: 190 -
    // 10 = 180 and 80 - 20 = 60.
    rect->set_offsetMax(Script::Vector2{-10, -20});
    EXPECT_EQ(180.0f, rect->rect().width);
    EXPECT_EQ(60.0f, rect->rect().height);

    rect->SetInsetAndSizeFromParentEdge(Script::RectTransform::Edge::Right, 10, 50);
    EXPECT_EQ(1.0f, rect->anchorMin().x);
    EXPECT_EQ(1.0f, rect->anchorMax().x);
    EXPECT_EQ(50.0f, rect->sizeDelta().x);
    EXPECT_EQ(-35.0f, rect->anchoredPosition().x);
    // The near-edge formula: 4 + 0.5 * 20 = 14, with both y anchors on 0.
    rect->SetInsetAndSizeFromParentEdge(Script::RectTransform::Edge::Bottom, 4, 20);
    EXPECT_EQ(0.0f, rect->anchorMax().y);
    EXPECT_EQ(14.0f, rect->anchoredPosition().y) << "the inset plus the pivot's share of the size";

    // The Right inset above left both x anchors on 1, so their span is 0 and the size delta takes
    // the full 300.
    rect->SetSizeWithCurrentAnchors(Script::RectTransform::Axis::Horizontal, 300);
    EXPECT_EQ(300.0f, rect->sizeDelta().x) << "the anchors meet on x";
    // The parent here is a plain Transform, whose size counts as zero. The delta is therefore 300
    // whatever span the anchors have.
    Script::RectTransform* loose = Bind(Make<UI::RectTransform>("Loose", Make<Transform>("Plain")));
    loose->set_anchorMax(Script::Vector2{1, 1});
    loose->SetSizeWithCurrentAnchors(Script::RectTransform::Axis::Vertical, 300);
    EXPECT_EQ(300.0f, loose->sizeDelta().y) << "a plain parent has no size";

    // The z value travels through the local position and x and y through the anchored one, so both
    // routes are checked.
    rect->set_anchoredPosition3D(Script::Vector3{1, 2, 7});
    EXPECT_EQ(7.0f, rect->localPosition().z);
    EXPECT_EQ(2.0f, rect->anchoredPosition3D().y);
}

TEST_F(RectTransformScriptTest, CornersGoClockwiseAndAShortArrayIsLeftAlone)
{
    Script::RectTransform* rect = Stretched("Panel");
    // With the anchors meeting in one point the size delta is the real size. Around a middle
    // pivot, 100 x 50 gives corners at -50 and 50 on x and at -25 and 25 on y.
    rect->set_anchorMin(Script::Vector2{0.5f, 0.5f});
    rect->set_anchorMax(Script::Vector2{0.5f, 0.5f});
    rect->set_sizeDelta(Script::Vector2{100, 50});
    Ref<ScriptRuntime::Array<Script::Vector3>> corners = Corners(5);
    rect->GetLocalCorners(corners);
    const float expected[4][2] = {{-50, -25}, {-50, 25}, {50, 25}, {50, -25}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i][0], (*corners)[i].x) << i;
        EXPECT_EQ(expected[i][1], (*corners)[i].y) << i;
        EXPECT_EQ(0.0f, (*corners)[i].z) << i;
    }
    EXPECT_EQ(9.0f, (*corners)[4].x) << "beyond the fourth: untouched";

    // A short array and a null one cover both halves of the guard. One error per call makes two
    // log records, and the capture has to exist before the first call.
    Ref<ScriptRuntime::Array<Script::Vector3>> three = Corners(3);
    LogCapture log;
    rect->GetWorldCorners(three);
    rect->GetLocalCorners(nullptr);
    EXPECT_EQ(2u, log.Records().size());
    for (const Script::Vector3& corner : *three)
        EXPECT_EQ(9.0f, corner.x);
    // The local x of -50 plus the canvas middle at 100 gives 50.
    rect->GetWorldCorners(corners);
    EXPECT_EQ(50.0f, (*corners)[0].x) << "the canvas's middle (100, 50) moves the corner";
}

TEST_F(RectTransformScriptTest, TheDrivenPropertiesEventReachesItsHandlersOnly)
{
    Script::RectTransform* rect = Stretched("Panel");
    // The list is a global that outlives a fixture, so it is emptied before anything is sent.
    s_DrivenHeard.clear();
    // The event is sent three times: before the handler is added, while it is in the list and
    // after its removal. The single expected entry comes from the second send.
    Script::RectTransform::SendReapplyDrivenProperties(Ref<Script::RectTransform>(rect));
    const Script::RectTransform::ReapplyDrivenProperties handler(&HearDriven);
    Script::RectTransform::add_reapplyDrivenProperties(handler);
    Script::RectTransform::SendReapplyDrivenProperties(Ref<Script::RectTransform>(rect));
    Script::RectTransform::remove_reapplyDrivenProperties(handler);
    Script::RectTransform::SendReapplyDrivenProperties(Ref<Script::RectTransform>(rect));
    EXPECT_EQ((std::vector<Script::RectTransform*>{rect}), s_DrivenHeard);
}
} // namespace
