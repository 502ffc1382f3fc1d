// The skill search's settings: the defaults, the tier chosen by the room count, and the
// lobby filters of the step kinds.

#include "Game/Online/MatchmakingSettings.h"

#include <gtest/gtest.h>

#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Online::MatchmakingFilterStep;
using Game::Online::MatchmakingSettings;
using Game::Online::MatchmakingTier;
using ScriptRuntime::Ref;

// Gives each test a fresh settings object made through the engine's creation path, plus helpers
// that build tiers and steps.
class MatchmakingSettingsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and the internal calls are registered before
        // CreateInstance asks for a settings object.
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Settings = NuvroEngine::ScriptableObject::CreateInstance<MatchmakingSettings>();
    }
    void TearDown() override
    {
        // The settings are destroyed and the reference dropped while the base fixture is still up;
        // its own teardown comes last.
        NuvroEngine::Object::DestroyImmediate(m_Settings.Get());
        m_Settings = nullptr;
        ScriptLoopTest::TearDown();
    }
    static Ref<MatchmakingTier> Tier(int32_t min, int32_t max, int32_t steps)
    {
        Ref<MatchmakingTier> tier = ScriptRuntime::New<MatchmakingTier>();
        tier->RoomCountRange = {min, max};
        // The step entries are left unfilled, since GetTier looks only at the tier's range.
        tier->Steps = ScriptRuntime::NewArray<Ref<MatchmakingFilterStep>>(steps);
        return tier;
    }
    static Ref<MatchmakingFilterStep> Step(int32_t kind, int32_t range)
    {
        Ref<MatchmakingFilterStep> step = ScriptRuntime::New<MatchmakingFilterStep>();
        step->kind = kind;
        step->range = range;
        return step;
    }

    Ref<MatchmakingSettings> m_Settings;
};

TEST_F(MatchmakingSettingsTest, NewSettingsHoldTheDefaultsAndNoTier)
{
    Ref<MatchmakingSettings> settings = m_Settings;
    EXPECT_EQ(2.0f, settings->RetryDelay);
    EXPECT_EQ(10.0f, settings->RoomWaitSeconds);
    EXPECT_EQ(5, settings->QualifyingValue);
    EXPECT_EQ(8, settings->LevelRange);
    EXPECT_EQ(0, settings->Tiers->Length());
    // The empty tier array takes GetTier's early return, so there is no last tier to fall back on.
    EXPECT_EQ(nullptr, settings->GetTier(0));
}

TEST_F(MatchmakingSettingsTest, TheTierIsTheFirstWhoseRangeHoldsTheCountElseTheLast)
{
    Ref<MatchmakingSettings> settings = m_Settings;
    Ref<MatchmakingTier> a = Tier(0, 10, 2);
    Ref<MatchmakingTier> b = Tier(11, 20, 0);
    settings->Tiers = ScriptRuntime::NewArray<Ref<MatchmakingTier>>(2);
    (*settings->Tiers)[0] = a;
    (*settings->Tiers)[1] = b;
    const struct
    {
        int32_t rooms;
        // Raw pointers compare identity, so a tier with equal contents would not pass; a and b
        // keep the objects referenced meanwhile.
        MatchmakingTier* tier;
    } cases[] = {{0, a.Get()}, {10, a.Get()}, {11, b.Get()}, {15, b.Get()}, {50, b.Get()}, {-1, b.Get()}};
    // 10 and 11 stand on either side of the border between the tiers; 50 and -1 lie outside both
    // ranges and reach the last tier.
    for (const auto& c : cases)
        EXPECT_EQ(c.tier, settings->GetTier(c.rooms).Get()) << c.rooms;
}

TEST_F(MatchmakingSettingsTest, EachStepKindAsksForItsWindows)
{
    Ref<MatchmakingSettings> settings = m_Settings;
    // Level 10 with a half-width of 3 gives 7 to 13; the rating plays no part in this kind.
    EXPECT_EQ("TopFigureLevel BETWEEN 7 AND 13", settings->StepFilter(*Step(0, 3), 10, 2500));
    // The rating 2500 moves by the step's 100, while the level 10 moves by the default LevelRange
    // of 8.
    EXPECT_EQ("SkillRating BETWEEN 2400 AND 2600 AND TopFigureLevel BETWEEN 2 AND 18", settings->StepFilter(*Step(1, 100), 10, 2500));
    // Kind 2 matches neither constant and falls to the default branch.
    EXPECT_EQ("", settings->StepFilter(*Step(2, 100), 10, 2500));
    // Bounds stay within 32 bits.
    EXPECT_EQ("SkillRating BETWEEN 2147483547 AND 2147483647 AND TopFigureLevel BETWEEN -7 AND 9",
              settings->StepFilter(*Step(1, 100), 1, 2147483647));
}
} // namespace
