// The colour-gradient preset's constructors.

#include "ScriptApi/RichText/Fonts/RichColorGradient.h"

#include <gtest/gtest.h>

#include <memory>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using NuvroEngine::Color;
using RichText::RichColorGradient;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// One string both installs the fake and filters the recorded calls at the end of the test, so the
// count cannot drift from the call that is faked.
constexpr const char* kRichGradientCreateCall = "NuvroEngine.ScriptableObject::CreateScriptableObject(NuvroEngine.ScriptableObject)";

class RichColorGradientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script domain comes up before the fakes, and TearDown goes the other way round.
        ScriptRuntime::InitializeDomain("Rich text gradient tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // A gradient made by script code reaches the engine unbound: the fake takes it as
        // an ordinary argument.
        m_Fakes->Add<void(ScriptRuntime::Object*)>(kRichGradientCreateCall).Static();
    }
    void TearDown() override
    {
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};

// Compares exactly, without a tolerance, because the constructors only copy channels and never
// compute them.
void ExpectGradientCorner(const Color& expected, const Color& actual, const char* corner)
{
    EXPECT_EQ(expected.r, actual.r) << corner;
    EXPECT_EQ(expected.g, actual.g) << corner;
    EXPECT_EQ(expected.b, actual.b) << corner;
    EXPECT_EQ(expected.a, actual.a) << corner;
}

TEST_F(RichColorGradientTest, EveryConstructorMakesAFourCornerGradient)
{
    // Four distinct colours, one with an alpha of 0.5, make a swapped corner or a lost alpha show
    // up.
    const Color white{1, 1, 1, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 0.5f}, blue{0, 0, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};
    struct Case
    {
        const char* what;
        Ref<RichColorGradient> gradient;
        Color corners[4];
    } cases[] = {
        {"default", New<RichColorGradient>(), {white, white, white, white}},
        {"one colour", New<RichColorGradient>(red), {red, red, red, red}},
        {"four colours", New<RichColorGradient>(red, green, blue, grey), {red, green, blue, grey}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The literal 3, not the class constant, makes a changed constant fail here.
        EXPECT_EQ(3, c.gradient->m_ColorMode);
        ExpectGradientCorner(c.corners[0], c.gradient->m_TopLeft, "top left");
        ExpectGradientCorner(c.corners[1], c.gradient->m_TopRight, "top right");
        ExpectGradientCorner(c.corners[2], c.gradient->m_BottomLeft, "bottom left");
        ExpectGradientCorner(c.corners[3], c.gradient->m_BottomRight, "bottom right");
    }
    // The shorter constructors delegate to the four-colour one, which alone runs the base
    // constructor. Three presets must therefore give exactly 3 create calls; a base constructor
    // run twice in one chain would give more.
    size_t made = 0;
    for (const ScriptRuntime::FakeCallRecord& call : m_Fakes->Calls())
        made += call.name == kRichGradientCreateCall ? 1 : 0;
    EXPECT_EQ(3u, made) << "each one is made as an engine asset";
}
} // namespace
