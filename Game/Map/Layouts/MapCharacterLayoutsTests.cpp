// The map's character layouts on a seeded generator and a save store in memory: the
// stored choice of a half, the candidates by period without the half's last layout, the
// empty choice that hides the characters, the layout a conversation demands, and the
// hub's day-cycle events that choose again at the end of the frame.

#include "Game/Map/Layouts/MapCharacterLayouts.h"

#include <gtest/gtest.h>

#include <set>

#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/Layouts/TestLayoutCharacter.h"
#include "Game/Map/MapTestSupport.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Figures::SaveSystem;
using Game::Map::CharacterLayout;
using Game::Map::CharacterPlacement;
using Game::Map::MapCharacterLayouts;
using Game::Map::TestLayoutCharacter;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// One placement to build; character is an index into the fixture's m_Characters.
struct PlacementSpec
{
    int character;
    Vector3 position;
    bool visible = true;
};

// Supplies three characters and builds layouts over them, so a test can write a layout as a short
// list of indices and positions.
class MapCharacterLayoutsTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        // A fixed seed makes the random picks repeat from run to run.
        NuvroEngine::Random::InitState(17);
        for (int i = 0; i < 3; ++i)
            m_Characters.push_back(Make("Character " + std::to_string(i))->AddComponent<TestLayoutCharacter>());
    }
    void TearDown() override
    {
        // The references are let go before the base fixture takes the scene down.
        m_Characters.clear();
        m_Layouts = nullptr;
        m_Behaviour = nullptr;
        MapSceneTest::TearDown();
    }
    // The placements keep the order of the specs, which matters because a layout is applied in
    // that order and can stop partway.
    Ref<CharacterLayout> Layout(const char* name, int32_t period, const std::vector<PlacementSpec>& specs)
    {
        Ref<CharacterLayout> layout = ScriptRuntime::New<CharacterLayout>();
        layout->name = System::String::New(name);
        layout->period = period;
        layout->placements = ScriptRuntime::NewArray<Ref<CharacterPlacement>>(static_cast<int32_t>(specs.size()));
        for (size_t i = 0; i < specs.size(); ++i)
        {
            Ref<CharacterPlacement> placement = ScriptRuntime::New<CharacterPlacement>();
            placement->trigger = m_Characters[static_cast<size_t>(specs[i].character)];
            placement->position = specs[i].position;
            placement->visible = specs[i].visible;
            // The placement stands in as its own object, which gives a non-null reference; a
            // character that was never placed still has null in PlacementObject.
            placement->placementObject = placement;
            (*layout->placements)[static_cast<int32_t>(i)] = placement;
        }
        return layout;
    }
    // The behaviour over the layouts, not yet enabled.
    Ref<MapCharacterLayouts> MakeLayouts(const std::vector<Ref<CharacterLayout>>& layouts, bool enable = false)
    {
        Ref<NuvroEngine::GameObject> host = Make("Layouts");
        // The host is inactive while the behaviour is added and filled, so OnEnable cannot run
        // before the layouts and characters are in place.
        host->SetActive(false);
        m_Behaviour = host->AddComponent<MapCharacterLayouts>();
        m_Behaviour->layouts = ScriptRuntime::NewArray<Ref<CharacterLayout>>(static_cast<int32_t>(layouts.size()));
        for (size_t i = 0; i < layouts.size(); ++i)
            (*m_Behaviour->layouts)[static_cast<int32_t>(i)] = layouts[i];
        m_Behaviour->characters = ScriptRuntime::NewArray<Ref<Game::Map::LayoutCharacter>>(static_cast<int32_t>(m_Characters.size()));
        for (size_t i = 0; i < m_Characters.size(); ++i)
            (*m_Behaviour->characters)[static_cast<int32_t>(i)] = m_Characters[i];
        if (enable)
            host->SetActive(true);
        return m_Behaviour;
    }
    // -99 means the key was never written, which keeps it apart from the -1 that the behaviour
    // itself stores for no layout.
    static int32_t Saved(const char* key) { return SaveSystem::GetIntOrDefault(key, -99); }
    Vector3 PositionOf(int character) { return m_Characters[static_cast<size_t>(character)]->transform()->position(); }
    // Exact comparison works because the positions are small whole numbers that are set and read
    // back without arithmetic.
    static bool At(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    Game::Figures::TestSaveSystem m_Saves;
    std::vector<Ref<TestLayoutCharacter>> m_Characters;
    Ref<ScriptRuntime::Array<Ref<CharacterLayout>>> m_Layouts;
    Ref<MapCharacterLayouts> m_Behaviour;
};

TEST_F(MapCharacterLayoutsTest, AStoredChoiceInRangeIsAppliedAgainAndOneOutOfRangeIsIgnored)
{
    Ref<MapCharacterLayouts> behaviour = MakeLayouts({Layout("A", 0, {{0, {1, 0, 0}}}), Layout("B", 0, {{0, {2, 0, 0}}})});
    // Layout 1 is stored as the day's current choice and layout 0 as its last. Had the stored
    // choice been treated as a new one, the last layout would have become 1.
    SaveSystem::SetInt(MapCharacterLayouts::kCurrentDayKey, 1);
    SaveSystem::SetInt(MapCharacterLayouts::kLastDayKey, 0);
    behaviour->Choose();
    EXPECT_EQ((*behaviour->layouts)[1].Get(), behaviour->CurrentLayout().Get());
    EXPECT_TRUE(At(Vector3{2, 0, 0}, PositionOf(0)));
    EXPECT_EQ(0, Saved(MapCharacterLayouts::kLastDayKey)) << "the last layout stays";
    // Choosing for the day writes -1 over the night's stored choice.
    EXPECT_EQ(-1, Saved(MapCharacterLayouts::kCurrentNightKey));

    // Two layouts have the indices 0 and 1, so 2 is the first value out of range. The last layout
    // is still 0, which leaves 1 as the only candidate whatever the generator gives.
    SaveSystem::SetInt(MapCharacterLayouts::kCurrentDayKey, 2);
    behaviour->SetCurrentLayout(nullptr);
    behaviour->Choose();
    EXPECT_EQ((*behaviour->layouts)[1].Get(), behaviour->CurrentLayout().Get()) << "out of range: a new choice, which avoids the last (0)";
    EXPECT_EQ(1, Saved(MapCharacterLayouts::kLastDayKey));
    EXPECT_EQ(1, Saved(MapCharacterLayouts::kCurrentDayKey));
}

TEST_F(MapCharacterLayoutsTest, CandidatesSuitTheHalfAndSkipItsLastLayout)
{
    Ref<MapCharacterLayouts> behaviour = MakeLayouts({Layout("Any A", 0, {}), Layout("Day", 1, {}), Layout("Night", 2, {}), Layout("Any B", 0, {})});
    struct Case
    {
        bool day;
        int32_t last;
        std::set<std::string> candidates;
    };
    // The indices are Any A 0, Day 1, Night 2 and Any B 3. By day 0, 1 and 3 suit, and a last
    // layout of 0 leaves Day and Any B; by night 0, 2 and 3 suit, and a last layout of 3 leaves
    // Any A and Night.
    const Case cases[] = {
        {true, -1, {"Any A", "Day", "Any B"}},
        {true, 0, {"Day", "Any B"}},
        {false, 2, {"Any A", "Any B"}},
        {false, 3, {"Any A", "Night"}},
    };
    for (const Case& c : cases)
    {
        std::set<std::string> chosen;
        // Forty seeds give each of the two or three candidates room to turn up. Comparing whole
        // sets then catches both a layout that should not be chosen and one that never is.
        for (int32_t seed = 1; seed <= 40; ++seed)
        {
            NuvroEngine::Random::InitState(seed);
            // Both stored choices are cleared, since one left by the previous seed would be
            // applied again instead of a new pick being made.
            SaveSystem::SetInt(MapCharacterLayouts::kCurrentDayKey, -1);
            SaveSystem::SetInt(MapCharacterLayouts::kCurrentNightKey, -1);
            SaveSystem::SetInt(c.day ? MapCharacterLayouts::kLastDayKey : MapCharacterLayouts::kLastNightKey, c.last);
            // Applying the layout that is already current does nothing, so the current one is
            // cleared between rounds.
            behaviour->SetCurrentLayout(nullptr);
            behaviour->isDay = c.day;
            behaviour->Choose();
            ASSERT_NE(nullptr, behaviour->CurrentLayout().Get());
            chosen.insert(behaviour->CurrentLayout()->name->ToUtf8());
        }
        EXPECT_EQ(c.candidates, chosen) << (c.day ? "day" : "night") << " after " << c.last;
    }
}

TEST_F(MapCharacterLayoutsTest, WithOneDayLayoutTheNextDayFindsNoneAndHidesTheCharacters)
{
    Ref<MapCharacterLayouts> behaviour = MakeLayouts({Layout("Day", 1, {{0, {1, 1, 0}}, {1, {2, 2, 0}, false}})});
    // Character 2 demands layout 0, which has no placement for it, so it stays unplaced and its
    // PlacementObject stays null.
    m_Characters[2]->demandedLayout = 0;
    behaviour->Choose();
    ASSERT_NE(nullptr, behaviour->CurrentLayout().Get());
    EXPECT_EQ(0, Saved(MapCharacterLayouts::kLastDayKey));
    EXPECT_EQ(0, Saved(MapCharacterLayouts::kCurrentDayKey));
    EXPECT_EQ(-1, Saved(MapCharacterLayouts::kCurrentNightKey));
    EXPECT_FALSE(m_Characters[0]->IsHidden());
    EXPECT_TRUE(m_Characters[1]->IsHidden()) << "an invisible placement hides its character";
    EXPECT_TRUE(At(Vector3{2, 2, 0}, PositionOf(1)));
    EXPECT_EQ(nullptr, m_Characters[2]->PlacementObject.Get());

    // The only layout is for the day, so the night has no candidate: the current layout becomes
    // none and -1 is stored as the night's last.
    behaviour->isDay = false;
    behaviour->Choose();
    EXPECT_EQ(nullptr, behaviour->CurrentLayout().Get());
    EXPECT_EQ(-1, Saved(MapCharacterLayouts::kCurrentDayKey)) << "the night clears the day's stored layout";
    EXPECT_EQ(-1, Saved(MapCharacterLayouts::kLastNightKey));

    m_Characters[2]->demandedLayout = -1;
    // Character 0 is shown again by hand so that the check below proves a fresh hiding. The
    // current layout is already none at this point, so applying none must do its work even when
    // nothing changes.
    m_Characters[0]->SetHidden(false);
    behaviour->isDay = true;
    behaviour->Choose();
    EXPECT_EQ(nullptr, behaviour->CurrentLayout().Get()) << "the only day layout was the last one";
    for (const Ref<TestLayoutCharacter>& character : m_Characters)
        EXPECT_TRUE(character->IsHidden());
    // An empty choice is remembered as -1, which excludes no layout, so the day layout is a
    // candidate again the next time.
    EXPECT_EQ(-1, Saved(MapCharacterLayouts::kLastDayKey));
}

TEST_F(MapCharacterLayoutsTest, AConversationsDemandedLayoutPlacesItsCharacterWhateverIsCurrent)
{
    Ref<MapCharacterLayouts> behaviour = MakeLayouts({Layout("Zero", 0, {{0, {1, 0, 0}}, {1, {1, 1, 0}}}), Layout("One", 0, {{1, {5, 5, 0}}}),
                                                      Layout("Two", 0, {{2, {6, 6, 0}}}), Layout("Three", 0, {{0, {3, 3, 3}}, {2, {4, 4, 4}, false}})});
    // Layout Zero would put character 0 at (1, 0, 0), but its demanded layout Three puts it at (3,
    // 3, 3); character 1 demands nothing and follows Zero.
    m_Characters[0]->demandedLayout = 3;
    behaviour->Apply((*behaviour->layouts)[0]);
    EXPECT_TRUE(At(Vector3{3, 3, 3}, PositionOf(0)));
    EXPECT_TRUE(At(Vector3{1, 1, 0}, PositionOf(1)));

    // A character whose conversation changes is placed from its demanded layout.
    m_Characters[2]->demandedLayout = 3;
    m_Characters[2]->RaiseChanged();
    EXPECT_TRUE(At(Vector3{0, 0, 0}, PositionOf(2))) << "not subscribed before enable";
    // No frame is run in this test, so a choice left to the end of the frame cannot move the
    // characters in between.
    behaviour->gameObject()->SetActive(true);
    m_Characters[2]->RaiseChanged();
    EXPECT_TRUE(At(Vector3{4, 4, 4}, PositionOf(2)));
    EXPECT_TRUE(m_Characters[2]->IsHidden());

    // A demanded layout without the character's placement ends the rest of the layout.
    Ref<CharacterLayout> broken = Layout("Broken", 0, {{1, {9, 9, 0}}, {0, {8, 8, 0}}});
    // Layout Two places character 2 alone, so character 1's demand cannot be met. Its placement
    // comes first in Broken, which is why character 0's is never reached.
    m_Characters[1]->demandedLayout = 2;
    behaviour->Apply(broken);
    EXPECT_TRUE(At(Vector3{1, 1, 0}, PositionOf(1)));
    EXPECT_TRUE(At(Vector3{3, 3, 3}, PositionOf(0))) << "the placements after it are not applied";

    m_Characters[1]->demandedLayout = -1;
    // Broken became the current layout although it stopped partway. Moving character 0 to the
    // origin and lifting the demand of character 1 would let a second application show itself by
    // putting character 0 back at (3, 3, 3).
    m_Characters[0]->transform()->set_position(Vector3{0, 0, 0});
    behaviour->Apply(broken);
    EXPECT_TRUE(At(Vector3{0, 0, 0}, PositionOf(0))) << "the current layout again does nothing";
}

TEST_F(MapCharacterLayoutsTest, TheHubsDayCycleChoosesAgainAtTheEndOfTheFrame)
{
    Ref<Game::Map::TestGameEvents> hub = MakeInactiveHub();
    // The clock is set while the hub is still inactive, so the hub is already in the night when
    // the behaviour finds it.
    hub->SetNightClock();
    hub->gameObject()->SetActive(true);

    Ref<MapCharacterLayouts> behaviour = MakeLayouts({Layout("Day", 1, {{0, {1, 0, 0}}}), Layout("Night", 2, {{0, {2, 0, 0}}})}, true);
    EXPECT_EQ(hub.Get(), behaviour->hub.Get());
    // The constructor sets isDay to true, so false here shows that enabling took the half from the
    // hub.
    EXPECT_FALSE(behaviour->isDay);
    EXPECT_EQ(nullptr, behaviour->CurrentLayout().Get()) << "the choice waits for the end of the frame";
    m_Loop.Frame(0.1);
    ASSERT_NE(nullptr, behaviour->CurrentLayout().Get());
    EXPECT_EQ("Night", behaviour->CurrentLayout()->name->ToUtf8());

    // The event carries no argument, so the hub's flag has to change first for the behaviour to
    // find the new half.
    hub->IsFirstHalf = true;
    hub->m_ScreenEvent.Invoke();
    m_Loop.Frame(0.1);
    EXPECT_EQ("Day", behaviour->CurrentLayout()->name->ToUtf8());

    // Disabling must undo the subscriptions to the hub and to the characters, or their events
    // would still reach a behaviour that is switched off.
    behaviour->gameObject()->SetActive(false);
    EXPECT_EQ(nullptr, behaviour->hub.Get());
    EXPECT_TRUE(hub->m_ScreenEvent.IsEmpty());
    EXPECT_TRUE(hub->m_StateEvent.IsEmpty());
    EXPECT_TRUE(m_Characters[0]->m_Changed.IsEmpty());
}

TEST_F(MapCharacterLayoutsTest, TheDebugLabelNamesTheCurrentLayoutAndItsPeriod)
{
    Ref<MapCharacterLayouts> behaviour = MakeLayouts({Layout("Harbour", 2, {})});
    // Without a current layout the line is the caption alone.
    EXPECT_EQ("Character layout: ", behaviour->DebugText());
    behaviour->SetCurrentLayout((*behaviour->layouts)[0]);
    EXPECT_EQ("Character layout: Harbour 2", behaviour->DebugText());
}
} // namespace
