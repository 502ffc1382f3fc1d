// The effect preview's numbers and colour: a heal capped at each maximum with its
// overflow handed round, damage split with the remainder on the first, a split over hits
// summed per target, a split over no hits, and the colour of the current amount against
// the plain one.

#include <gtest/gtest.h>

#include <vector>

#include "Game/Abilities/AbilityEffectPreview.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Abilities::AbilityDefinition;
using Game::Abilities::AbilityEffectPreview;
using Game::Abilities::PreviewTarget;
using ScriptRuntime::Ref;

// Gives each test a fresh AbilityDefinition. The tests write its fields directly and pass it to
// the static AbilityEffectPreview functions, so no state carries over between tests.
class AbilityEffectPreviewTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Ability = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
    }
    void TearDown() override
    {
        NuvroEngine::Object::DestroyImmediate(m_Ability.Get(), true);
        m_Ability = nullptr;
        ScriptLoopTest::TearDown();
    }

    Ref<AbilityDefinition> m_Ability;
};

TEST_F(AbilityEffectPreviewTest, TheNumbersSplitTheAmountOverTheTargetsByKind)
{
    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t secondNumberKind;
        int32_t hits;
        int32_t amount;
        std::vector<PreviewTarget> targets;
        std::vector<int32_t> shown;
    };
    const PreviewTarget user{90, 100, true};
    // The heal of 10 gives the full target 0, the one at 95 has room for 5, and the other 5 go to
    // the one at 40. Damage of 11 over two is 5 each with 1 left, so 6 and 5; over three it is 3
    // each with 2 left, so 5, 3 and 3. The 3 hits cut 10 into 4, 3 and 3, and their shares 2+2,
    // 2+1 and 2+1 sum to 6 and 4.
    const Case cases[] = {
        {"a heal of one fits under the user's maximum", 4, 0, 0, 50, {{90, 100, true}}, {10}},
        {"a heal's overflow is handed round a point per pass", 4, 0, 0, 10, {{100, 100, true}, {40, 100, false}, {95, 100, false}}, {0, 5, 5}},
        {"a heal below 3 gives each a point", 4, 0, 0, 2, {{10, 100, true}, {10, 100, false}}, {1, 1}},
        {"damage splits evenly", 0, 0, 0, 10, {{60, 60, false}, {60, 60, false}}, {5, 5}},
        {"the first takes the remainder", 0, 0, 0, 11, {{60, 60, false}, {60, 60, false}}, {6, 5}},
        {"three targets", 0, 0, 0, 11, {{60, 60, false}, {60, 60, false}, {60, 60, false}}, {5, 3, 3}},
        {"a split over hits sums each hit's shares", 0, 2, 3, 10, {{60, 60, false}, {60, 60, false}}, {6, 4}},
        {"no targets shows the amount", 0, 0, 0, 7, {}, {7}},
    };
    for (const Case& c : cases)
    {
        // Each row writes all three fields, as the one definition keeps the values of the row
        // before.
        m_Ability->m_Kind = c.kind;
        m_Ability->m_SecondNumberKind = c.secondNumberKind;
        m_Ability->m_SecondMinimum = c.hits;
        EXPECT_EQ(c.shown, AbilityEffectPreview::Numbers(*m_Ability.Get(), c.targets, user, c.amount)) << c.name;
    }
}

TEST_F(AbilityEffectPreviewTest, ASplitOverNoHitsShowsNoughtsWithAnError)
{
    m_Ability->m_SecondNumberKind = 2;
    // A negative count is handled as zero is: the result still holds a nought for each of the two
    // targets.
    for (int32_t hits : {0, -2})
    {
        m_Ability->m_SecondMinimum = hits;
        // A capture per count, so the error logged for 0 can't pass the check for -2.
        LogCapture capture;
        EXPECT_EQ((std::vector<int32_t>{0, 0}), AbilityEffectPreview::Numbers(*m_Ability.Get(), {{60, 60, false}, {60, 60, false}}, {}, 10)) << hits;
        EXPECT_TRUE(capture.Contains(AbilityEffectPreview::kZeroDivisorError)) << hits;
    }
}

TEST_F(AbilityEffectPreviewTest, TheColourComparesTheCurrentAmountWithThePlainOne)
{
    auto same = [](const NuvroEngine::Color& a, const NuvroEngine::Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    EXPECT_TRUE(same(AbilityEffectPreview::kRaisedColour, AbilityEffectPreview::ColourOf(12, 10, false)));
    // The flag is true here and the lowered colour still wins; with equal amounts the flag decides
    // between neutral and staged.
    EXPECT_TRUE(same(AbilityEffectPreview::kLoweredColour, AbilityEffectPreview::ColourOf(8, 10, true)));
    EXPECT_TRUE(same(AbilityEffectPreview::kNeutralColour, AbilityEffectPreview::ColourOf(10, 10, false)));
    EXPECT_TRUE(same(AbilityEffectPreview::kStagedColour, AbilityEffectPreview::ColourOf(10, 10, true)));
}
} // namespace
