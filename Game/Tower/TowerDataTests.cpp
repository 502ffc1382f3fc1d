// The tower's records: the defaults of a new floor, chest option, opponent figure and
// tower, which floor types start and draw as chests, a clone that shares no list with its
// source, and the opponent's text with a known and an unknown figure.

#include "Game/Tower/TowerDefinition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "Game/Tower/OpponentFigureSpec.h"
#include "Game/Tower/TestTowerGameLink.h"
#include "Game/Tower/TowerChestOption.h"
#include "Game/Tower/TowerFloor.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Tower::OpponentFigureSpec;
using Game::Tower::TestTowerGameLink;
using Game::Tower::TowerChestOption;
using Game::Tower::TowerDefinition;
using Game::Tower::TowerFloor;
using ScriptRuntime::Ref;

using TowerDataTest = ScriptLoopTest;

// Turns script text into a std::string, so that expectations compare contents rather than
// references and failures print readable text.
std::string Utf8(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text);
}

// Pins the values the script constructor sets; the amount test of the chest roll depends on the
// same 5 to 10 range.
TEST_F(TowerDataTest, ANewChestOptionWeighsFiftyAndDrawsFiveToTen)
{
    Ref<TowerChestOption> option = ScriptRuntime::New<TowerChestOption>();
    EXPECT_EQ(50, option->Weight);
    EXPECT_EQ(5, option->MinAmount);
    EXPECT_EQ(10, option->MaxAmount);
}

// The lists must exist and be empty, not be null, so that a new floor can be filled straight away.
// Each null check is an ASSERT because the next line goes through the pointer.
TEST_F(TowerDataTest, ANewFloorIsABattleFloorWithoutOpponentsOptionsOrPrizes)
{
    Ref<TowerFloor> floor = ScriptRuntime::New<TowerFloor>();
    EXPECT_EQ(TowerFloor::kBattleFloor, floor->Type);
    EXPECT_EQ(-1, floor->BattleValueD);
    EXPECT_EQ(5, floor->SpareValue);
    ASSERT_NE(nullptr, floor->Opponents.Get());
    EXPECT_EQ(0, floor->Opponents->Count());
    ASSERT_NE(nullptr, floor->ChestOptions.Get());
    EXPECT_EQ(0, floor->ChestOptions->Count());
    ASSERT_NE(nullptr, floor->PrizeIds.Get());
    EXPECT_EQ(0, floor->PrizeIds->Count());
    EXPECT_EQ("", Utf8(floor->BattleText));
    EXPECT_FALSE(floor->HasPrize);
}

// The two questions are not opposites of one shared test: starting as a chest needs type 1
// exactly, while drawing as one needs any type but 0.
TEST_F(TowerDataTest, OnlyTypeOneStartsAsAChestAndOnlyTypeZeroDrawsAsABattle)
{
    struct Case
    {
        int32_t type;
        bool startsAsChest;
        bool drawsAsChest;
    };
    // Types 2 and -1 are where the answers part: such a floor draws as a chest but does not start
    // as one.
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {-1, false, true}};
    for (const Case& c : cases)
    {
        Ref<TowerFloor> floor = ScriptRuntime::New<TowerFloor>();
        floor->Type = c.type;
        EXPECT_EQ(c.startsAsChest, floor->StartsAsChest()) << "type " << c.type;
        EXPECT_EQ(c.drawsAsChest, floor->DrawsAsChest()) << "type " << c.type;
    }
}

TEST_F(TowerDataTest, ANewOpponentHasNoFigureLevelOneNoItemAndEmptyLists)
{
    Ref<OpponentFigureSpec> spec = ScriptRuntime::New<OpponentFigureSpec>();
    EXPECT_EQ(-1, spec->FigureId);
    EXPECT_EQ(1, spec->Level);
    EXPECT_EQ(0, spec->AbilityIds->Count());
    EXPECT_EQ(0, spec->NodeIds->Count());
    // An ASSERT, because the loop below indexes the array up to this length.
    ASSERT_EQ(OpponentFigureSpec::kBaseStatCount, spec->BaseStats->Length());
    for (int32_t i = 0; i < OpponentFigureSpec::kBaseStatCount; ++i)
        EXPECT_EQ(0, (*spec->BaseStats)[i]);
    EXPECT_EQ(-1, spec->ItemId);
    EXPECT_EQ(-1, spec->StatH);
}

// Gives each test a figure whose values all differ from the defaults and from one another, so a
// clone that skips or swaps a field shows up as a wrong number.
class OpponentCloneTest : public TowerDataTest
{
protected:
    void SetUp() override
    {
        TowerDataTest::SetUp();
        m_Spec = ScriptRuntime::New<OpponentFigureSpec>();
        m_Spec->FigureId = 12;
        m_Spec->Level = 7;
        m_Spec->AbilityIds->Add(3);
        m_Spec->AbilityIds->Add(9);
        m_Spec->NodeIds->Add(4);
        // The stats run up from 100, so each position has its own value and a change in order is
        // noticed.
        for (int32_t i = 0; i < OpponentFigureSpec::kBaseStatCount; ++i)
            (*m_Spec->BaseStats)[i] = 100 + i;
        m_Spec->StatE = 21;
        m_Spec->StatF = 22;
        m_Spec->ItemId = 31;
        m_Spec->StatH = 41;
    }
    void TearDown() override
    {
        // Let go of before the base teardown, so the fixture holds no script object past it.
        m_Spec = nullptr;
        TowerDataTest::TearDown();
    }
    Ref<OpponentFigureSpec> m_Spec;
};

// Checks list lengths before elements, so a short copy ends the test instead of being indexed past
// its end.
TEST_F(OpponentCloneTest, CopiesEveryValue)
{
    Ref<OpponentFigureSpec> copy = m_Spec->Clone();
    EXPECT_EQ(12, copy->FigureId);
    EXPECT_EQ(7, copy->Level);
    ASSERT_EQ(2, copy->AbilityIds->Count());
    EXPECT_EQ(3, (*copy->AbilityIds)[0]);
    EXPECT_EQ(9, (*copy->AbilityIds)[1]);
    ASSERT_EQ(1, copy->NodeIds->Count());
    EXPECT_EQ(4, (*copy->NodeIds)[0]);
    ASSERT_EQ(OpponentFigureSpec::kBaseStatCount, copy->BaseStats->Length());
    for (int32_t i = 0; i < OpponentFigureSpec::kBaseStatCount; ++i)
        EXPECT_EQ(100 + i, (*copy->BaseStats)[i]);
    EXPECT_EQ(21, copy->StatE);
    EXPECT_EQ(22, copy->StatF);
    EXPECT_EQ(31, copy->ItemId);
    EXPECT_EQ(41, copy->StatH);
}

// Guards against a shallow clone: if the copy held the same list or array objects, the edits made
// here would show in the source.
TEST_F(OpponentCloneTest, ChangingTheCopysListsAndStatsLeavesTheSourceAlone)
{
    Ref<OpponentFigureSpec> copy = m_Spec->Clone();
    copy->AbilityIds->Add(5);
    // The copy's abilities go from 3, 9 to 3, 9, 5 and then to 9, 5, while the source must still
    // read 3, 9.
    copy->AbilityIds->RemoveAt(0);
    copy->NodeIds->Clear();
    (*copy->BaseStats)[0] = 1;

    ASSERT_EQ(2, m_Spec->AbilityIds->Count());
    EXPECT_EQ(3, (*m_Spec->AbilityIds)[0]);
    EXPECT_EQ(9, (*m_Spec->AbilityIds)[1]);
    EXPECT_EQ(1, m_Spec->NodeIds->Count());
    EXPECT_EQ(100, (*m_Spec->BaseStats)[0]);
}

// A null list and a null array are treated differently: the lists come back as new empty ones, but
// missing base stats stay null, so users of a clone must still allow for that.
TEST_F(OpponentCloneTest, MissingListsCloneAsEmptyOnes)
{
    m_Spec->AbilityIds = nullptr;
    m_Spec->NodeIds = nullptr;
    m_Spec->BaseStats = nullptr;
    Ref<OpponentFigureSpec> copy = m_Spec->Clone();
    ASSERT_NE(nullptr, copy->AbilityIds.Get());
    EXPECT_EQ(0, copy->AbilityIds->Count());
    ASSERT_NE(nullptr, copy->NodeIds.Get());
    EXPECT_EQ(0, copy->NodeIds->Count());
    EXPECT_EQ(nullptr, copy->BaseStats.Get());
}

// The figure name comes from the installed game link, so the test supplies one that knows id 12.
TEST_F(OpponentCloneTest, TheTextStartsWithTheFigureNameAndShowsEveryValue)
{
    TestTowerGameLink link;
    link.m_FigureNames[12] = "Glimmer";
    LogCapture log;
    std::string text = Utf8(m_Spec->ToString());
    // A find result of 0 means the name is at the very start, not just somewhere in the text.
    EXPECT_EQ(0u, text.find("Glimmer")) << text;
    for (const char* value : {"7", "100", "101", "102", "103", "21", "22", "31", "41"})
        EXPECT_NE(std::string::npos, text.find(value)) << value << " in " << text;
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
}

// Both ways of having no name, a link that lacks the figure and no link at all, must end in the
// same log and a text that still shows the id.
TEST_F(OpponentCloneTest, AnUnknownFigureIsLoggedByIdInsteadOfFailing)
{
    struct Case
    {
        const char* name;
        bool withLink;
    };
    for (const Case& c : {Case{"a link without the figure", true}, Case{"no link", false}})
    {
        // The link cannot be copied or moved, so the optional builds it in place. Left empty it
        // installs nothing, and at the end of each pass a built one puts the former link back.
        std::optional<TestTowerGameLink> link;
        if (c.withLink)
            link.emplace();
        LogCapture log;
        std::string text = Utf8(m_Spec->ToString());
        EXPECT_TRUE(log.Contains(std::string(OpponentFigureSpec::kUnknownFigureLog) + "12")) << c.name;
        // Exactly one error, so the missing name is not reported twice for one text.
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << c.name;
        EXPECT_NE(std::string::npos, text.find("12")) << c.name << ": " << text;
    }
}

// Makes the tower through CreateInstance, as it is a ScriptableObject, unlike the plain records
// above that come from ScriptRuntime::New. The internal calls are registered before that.
class TowerDefinitionTest : public TowerDataTest
{
protected:
    void SetUp() override
    {
        TowerDataTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Tower = NuvroEngine::ScriptableObject::CreateInstance<TowerDefinition>();
    }
    void TearDown() override
    {
        // The tower is destroyed explicitly while the reference still points to it; only then is
        // the reference cleared and the base torn down.
        NuvroEngine::Object::DestroyImmediate(m_Tower.Get());
        m_Tower = nullptr;
        TowerDataTest::TearDown();
    }
    Ref<TowerDefinition> m_Tower;
};

TEST_F(TowerDefinitionTest, ANewTowerHasEmptyTextsNoFloorsAndSortsFirst)
{
    // Loops over pointers to the references, so one body checks all the listed texts without
    // copying them.
    for (const Ref<System::String>* text : {&m_Tower->Id, &m_Tower->NameKey, &m_Tower->ListIcon, &m_Tower->ListBadge,
                                            &m_Tower->TitleFontMaterial, &m_Tower->ListMarkerSprite, &m_Tower->AchievementId})
    {
        // Tells a text that was never set from one that is set but empty.
        ASSERT_NE(nullptr, text->Get());
        EXPECT_EQ("", Utf8(*text));
    }
    // The default of -1 is lower than any order counted from 0, which puts such a tower ahead in
    // an ascending sort.
    EXPECT_EQ(-1, m_Tower->SortOrder);
    EXPECT_EQ(0, m_Tower->CompletionRewards->Count());
    EXPECT_EQ(0, m_Tower->FloorCount());
}

// The count follows the list as it grows, and a tower whose list is null counts 0 floors rather
// than failing.
TEST_F(TowerDefinitionTest, CountsItsFloorsAndNoneWithoutAList)
{
    m_Tower->Floors->Add(ScriptRuntime::New<TowerFloor>());
    m_Tower->Floors->Add(ScriptRuntime::New<TowerFloor>());
    EXPECT_EQ(2, m_Tower->FloorCount());
    m_Tower->Floors = nullptr;
    EXPECT_EQ(0, m_Tower->FloorCount());
}
} // namespace
