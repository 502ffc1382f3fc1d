// The UI components' compare-then-store setters.

#include "ScriptApi/UI/UIPropertyUtility.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using NuvroEngine::Color;
using NuvroEngine::UI::UIPropertyUtility;
using ScriptRuntime::Ref;

// Each test runs in a script domain of its own, brought up before the fake objects or the class
// lookup need it and shut down afterwards.
class UIPropertyUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("UI setter tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Exercises the floating-point branch of StructEquals, where two NaNs count as equal although ==
// says they differ.
TEST_F(UIPropertyUtilityTest, FloatsCompareAsBoxedFloatsDo)
{
    // Each row stores value over current. The 0.0 <- -0.0 row answers false because == ignores the
    // sign of zero, and the last row differs by one float step.
    struct Case
    {
        float current;
        float value;
        bool stores;
    } cases[] = {
        {kNaN, kNaN, false},
        {1.0f, kNaN, true},
        {kNaN, 1.0f, true},
        {0.0f, -0.0f, false},
        {1.0f, 1.0f, false},
        {1.0f, 1.0000001f, true},
    };
    for (const Case& c : cases)
    {
        float current = c.current;
        EXPECT_EQ(c.stores, UIPropertyUtility::SetStruct(&current, c.value)) << c.current << " <- " << c.value;
        const float kept = c.stores ? c.value : c.current;
        // Compares bits, since == could neither match a kept NaN nor tell the two zeros apart:
        // after 0.0 <- -0.0 the variable must still hold positive zero.
        EXPECT_EQ(std::bit_cast<uint32_t>(kept), std::bit_cast<uint32_t>(current));
    }
    int32_t number = 3;
    EXPECT_FALSE(UIPropertyUtility::SetStruct(&number, 3));
    EXPECT_TRUE(UIPropertyUtility::SetStruct(&number, -3));
    EXPECT_EQ(-3, number);
}

// SetColor compares channels with plain ==, unlike SetStruct, so a NaN channel never matches even
// itself.
TEST_F(UIPropertyUtilityTest, AColourWithANaNChannelAlwaysStores)
{
    Color current{1, 0.5f, 0, 1};
    EXPECT_FALSE(UIPropertyUtility::SetColor(&current, Color{1, 0.5f, 0, 1}));
    EXPECT_TRUE(UIPropertyUtility::SetColor(&current, Color{1, 0.5f, 0, 0.99f}));
    EXPECT_EQ(0.99f, current.a);
    const Color withNaN{1, kNaN, 0, 1};
    current = withNaN;
    EXPECT_TRUE(UIPropertyUtility::SetColor(&current, withNaN));
    // Repeated on purpose: having stored the very same colour does not make the next call answer
    // false.
    EXPECT_TRUE(UIPropertyUtility::SetColor(&current, withNaN));
}

TEST_F(UIPropertyUtilityTest, ReferencesUseTheEngineEquality)
{
    Ref<NuvroEngine::Object> live = NuvroEngine::NewFakeEngineObject<NuvroEngine::Object>();
    Ref<NuvroEngine::Object> other = NuvroEngine::NewFakeEngineObject<NuvroEngine::Object>();
    Ref<NuvroEngine::Object> destroyed = NuvroEngine::NewFakeEngineObject<NuvroEngine::Object>();
    NuvroEngine::DestroyFakeEngineObject(destroyed.Get());
    // The engine's equality treats a destroyed object as null, so null over a destroyed object
    // stores nothing while a live object over it does.
    struct Case
    {
        const char* what;
        Ref<NuvroEngine::Object> current;
        Ref<NuvroEngine::Object> value;
        bool stores;
    } cases[] = {
        {"null over null", nullptr, nullptr, false},
        {"destroyed over null", destroyed, nullptr, false},
        {"the same object", live, live, false},
        {"another object", live, other, true},
        {"null over a live object", live, nullptr, true},
        {"an object over null", nullptr, live, true},
        {"a live object over a destroyed one", destroyed, live, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<NuvroEngine::Object> current = c.current;
        EXPECT_EQ(c.stores, UIPropertyUtility::SetClass(&current, c.value));
        // Compares raw pointers, not engine equality. In the "destroyed over null" row the
        // reference must still point at the destroyed object, which engine equality could not tell
        // from null.
        EXPECT_EQ(c.stores ? c.value.Get() : c.current.Get(), current.Get());
    }
}

TEST_F(UIPropertyUtilityTest, ScriptsFindTheSetters)
{
    ScriptRuntime::Class* klass = ScriptRuntime::FindClass(ScriptRuntime::FindImage("NuvroEngine.UI.dll"), "NuvroEngine.UI", "UIPropertyUtility");
    ASSERT_NE(nullptr, klass);
    // The three names are looked up with two parameters each. SetStruct is registered once per
    // value type under one name, and finding one of them is enough here.
    for (const char* name : {"SetColor", "SetStruct", "SetClass"})
        EXPECT_NE(nullptr, ScriptRuntime::FindMethod(klass, name, 2)) << name;
}
} // namespace
