// The special battles' context: the current context and its id, the two flags, their
// reset, and the mirror copy of a team, which the battle may change without touching the
// player's own figures.

#include "Game/Figures/SpecialBattleContext.h"

#include <gtest/gtest.h>

#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using namespace Game::Figures;
using ScriptRuntime::Ref;

// Resets the statics before and after each test. The one definition is also put into the player
// data sources, so that a figure rebuilt from its save record can be matched to it again.
class SpecialBattleContextTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        SpecialBattleContext::ResetStatics();
        m_Definition = m_Figures.Definition(7);
        m_Sources.figures.push_back(m_Definition);
    }
    void TearDown() override
    {
        // The context, the definition and the figures are let go before the base fixture's
        // teardown.
        SpecialBattleContext::ResetStatics();
        m_Sources.figures.clear();
        m_Definition = nullptr;
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }

    TestPlayerDataSources m_Sources;
    TestFigures m_Figures;
    Ref<FigureDefinition> m_Definition;
};

TEST_F(SpecialBattleContextTest, TheCurrentContextAndTheFlagsHoldUntilTheyAreReset)
{
    EXPECT_EQ(nullptr, SpecialBattleContext::get_Current());
    EXPECT_EQ(-1, SpecialBattleContext::CurrentId());
    Ref<SpecialBattleContext> context = ScriptRuntime::New<SpecialBattleContext>();
    context->Id = SpecialBattleContext::kMirrorTeamId;
    SpecialBattleContext::set_Current(context);
    // The repeated call must neither release the context nor take a second count for it.
    SpecialBattleContext::set_Current(context);
    SpecialBattleContext::set_IsActive(true);
    SpecialBattleContext::set_AlternativeReturn(true);
    // Drops the test's own reference, so from here on the context lives only by the count the
    // statics hold.
    context = nullptr;
    // The statics hold the context by a count of their own.
    ASSERT_NE(nullptr, SpecialBattleContext::get_Current());
    EXPECT_EQ(9, SpecialBattleContext::CurrentId());
    EXPECT_TRUE(SpecialBattleContext::get_IsActive());
    EXPECT_TRUE(SpecialBattleContext::get_AlternativeReturn());

    SpecialBattleContext::ResetStatics();
    EXPECT_EQ(-1, SpecialBattleContext::CurrentId());
    EXPECT_FALSE(SpecialBattleContext::get_IsActive());
    EXPECT_FALSE(SpecialBattleContext::get_AlternativeReturn());
}

TEST_F(SpecialBattleContextTest, TheMirrorCopiesEachFigureApartFromItsOriginal)
{
    using FigureList = SpecialBattleContext::FigureList;
    Ref<FigureList> team = ScriptRuntime::New<FigureList>();
    Ref<FigureInstance> first = m_Figures.Owned(m_Definition, 41, 3);
    // Level 3, paint 2 and health 17 all differ, so a value copied into the wrong field would
    // show.
    first->SetPaintId(2);
    first->CurrentHealth = 17;
    Ref<FigureInstance> second = m_Figures.Owned(m_Definition, 52, 1);
    team->Add(first);
    // The gap tells numbering by copy from numbering by team index: the figure at index 2 must get
    // Uid 1.
    team->Add(nullptr);
    team->Add(second);

    Ref<FigureList> mirror = SpecialBattleContext::CopyTeam(team);
    ASSERT_EQ(2, mirror->Count()) << "the missing figure is skipped";
    const Ref<FigureInstance>& copy = (*mirror.Get())[0];
    EXPECT_NE(first.Get(), copy.Get());
    // The definition is shared by original and copy; only the figure instance is duplicated.
    EXPECT_EQ(m_Definition.Get(), copy->Definition.Get());
    EXPECT_EQ(3, copy->Level);
    EXPECT_EQ(2, copy->PaintId);
    EXPECT_EQ(17, copy->CurrentHealth);
    EXPECT_EQ(0, copy->Uid) << "numbered by its place";
    EXPECT_EQ(1, (*mirror.Get())[1]->Uid);

    // The battle's changes to the copy stay on the copy.
    copy->CurrentHealth = 1;
    // The original's list is searched for 999 below, and -1 means not found, which shows that the
    // two figures do not share one upgrade list.
    copy->UnlockedUpgradeIds->Add(999);
    EXPECT_EQ(17, first->CurrentHealth);
    EXPECT_EQ(-1, first->UnlockedUpgradeIds->IndexOf(999));
    // A null team gives an empty list, not null, so the caller can count it straight away.
    EXPECT_EQ(0, SpecialBattleContext::CopyTeam(nullptr)->Count());
}
} // namespace
