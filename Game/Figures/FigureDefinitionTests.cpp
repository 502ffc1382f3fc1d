// The figure definition as a new asset holds it, and its random paint: only among the
// special paints when asked, seeded, and none without a draw when no paint qualifies.

#include "Game/Figures/FigureDefinition.h"

#include <gtest/gtest.h>

#include <set>

#include "Game/Figures/FigureTestSupport.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using namespace Game::Figures;
using ScriptRuntime::Ref;

using FigureDefinitionTest = Game::Figures::FigureLoopTest;

// Exact float equality is enough here, since the colours compared are constants that went through
// no arithmetic.
bool SameColor(const NuvroEngine::Color& a, const NuvroEngine::Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Guards the defaults ctor assigns as well as the fields it leaves at zero, such as the critical
// and dodge bases.
TEST_F(FigureDefinitionTest, ANewAssetHoldsTheDefaults)
{
    Ref<FigureDefinition> definition = m_Figures.Asset<FigureDefinition>();
    EXPECT_EQ(-1, definition->Id);
    // Both arrays are indexed by stat type: health, strength, speed, critical, dodge. A reordering
    // of the type constants would break the pairs.
    const int32_t bases[] = {20, 5, 5, 0, 0};
    const int32_t caps[] = {50, 20, 50, 30, 30};
    for (int32_t type = 0; type < kStatTypeCount; ++type)
    {
        EXPECT_EQ(bases[type], definition->GetBaseStat(type)) << type;
        EXPECT_EQ(caps[type], definition->GetStatMax(type)) << type;
        EXPECT_EQ(0, definition->GetStatDisplayBase(type)) << type;
    }
    EXPECT_TRUE(definition->IsEnabled);
    EXPECT_FALSE(definition->InBlindBoxPool);
    EXPECT_FALSE(definition->IsExclusive);
    EXPECT_EQ(1, definition->BattleValue);
    EXPECT_EQ(5, definition->TeamCost);
    EXPECT_EQ(-1, definition->IconSpriteId);
    EXPECT_EQ(1.0f, definition->DisplayScale.x);
    EXPECT_EQ(1.0f, definition->DisplayScale.y);
    EXPECT_EQ(1.0f, definition->DisplayScale.z);
    for (const Ref<FigureDefinition::IntArray>& values : {definition->LevelValuesA, definition->LevelValuesB})
    {
        // The assertions stop the test here, before a null array is dereferenced or a wrong length
        // is walked.
        ASSERT_NE(nullptr, values.Get());
        ASSERT_EQ(FigureDefinition::kLevelValueCount, values->Length());
        for (int32_t value : *values.Get())
            EXPECT_EQ(0, value);
    }
    EXPECT_TRUE(SameColor(NuvroEngine::Color{1, 1, 1, 1}, definition->CardColor));
    EXPECT_TRUE(SameColor(NuvroEngine::Color{1, 1, 1, 1}, definition->NameTextColor));
    EXPECT_TRUE(SameColor(NuvroEngine::Color{0, 0, 0, 1}, definition->NameOutlineColor));

    for (const Ref<System::String>& text :
         {definition->Name, definition->DisplayNameKey, definition->TextA, definition->TextB, definition->TextC, definition->TextD, definition->IconSpriteName,
          definition->InfoKey, definition->BattlePrefabName, definition->AltBattlePrefabName, definition->DisplayPrefabName, definition->SpareText,
          definition->SoundName})
    {
        ASSERT_NE(nullptr, text.Get());
        EXPECT_EQ(0, text->Length());
    }
    EXPECT_NE(nullptr, definition->SortedAbilityCache.Get());
    EXPECT_NE(nullptr, definition->Tags.Get());
    EXPECT_NE(nullptr, definition->Abilities.Get());
    EXPECT_NE(nullptr, definition->Variants.Get());
    EXPECT_NE(nullptr, definition->Paints().Get());
    ASSERT_EQ(FigureDefinition::kPoseCount, definition->Poses->Count());
    for (int32_t i = 0; i < FigureDefinition::kPoseCount; ++i)
        EXPECT_EQ(0.0f, definition->GetPose(i)->Position.x) << i;
    // The paint list exists but is empty, so the search ends without a match.
    EXPECT_EQ(nullptr, definition->FindPaint(3).Get());
}

// Covers an empty list, a filtered draw, a repeatable seed and a filter that leaves nothing, all
// on one definition whose paints are changed along the way.
TEST_F(FigureDefinitionTest, ARandomPaintIsDrawnOnlyAmongTheQualifyingOnes)
{
    Ref<FigureDefinition> definition = m_Figures.Asset<FigureDefinition>();
    EXPECT_EQ(nullptr, definition->PickRandomPaint(false).Get()) << "no paints at all";
    for (int32_t id = 1; id <= 6; ++id)
    {
        Ref<FigurePaint> paint = TestFigures::Skin(id, "paint");
        // Two qualifying paints that are not neighbours show that a position among the candidates
        // is turned back into the right position in the list.
        paint->IsSpecial = id == 2 || id == 5;
        definition->Skins->Add(paint);
    }
    // The fixed seed makes the forty draws the same on each run, so the check that both special
    // paints turn up cannot fail by chance.
    NuvroEngine::Random::InitState(7);
    std::set<int32_t> drawn;
    for (int i = 0; i < 40; ++i)
        drawn.insert(definition->PickRandomPaint(true)->PaintId);
    EXPECT_EQ((std::set<int32_t>{2, 5}), drawn);

    // Seeding again before each of the two draws rewinds the stream; without the second call the
    // later draw would continue from the first.
    NuvroEngine::Random::InitState(7);
    const int32_t first = definition->PickRandomPaint(false)->PaintId;
    NuvroEngine::Random::InitState(7);
    EXPECT_EQ(first, definition->PickRandomPaint(false)->PaintId) << "the same seed draws the same paint";

    // The paints stay in the list and only lose their mark, so the null result below comes from
    // the filter and not from an empty list.
    for (const Ref<FigurePaint>& paint : *definition->Skins.Get())
        paint->IsSpecial = false;
    NuvroEngine::Random::InitState(7);
    // The state is copied before and after the call. Comparing all four words catches a draw that
    // was made and thrown away, which the null result alone would not show.
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    EXPECT_EQ(nullptr, definition->PickRandomPaint(true).Get()) << "no special paint";
    const NuvroEngine::Random::State after = NuvroEngine::Random::state();
    EXPECT_TRUE(before.s0 == after.s0 && before.s1 == after.s1 && before.s2 == after.s2 && before.s3 == after.s3) << "nothing was drawn";
}
} // namespace
