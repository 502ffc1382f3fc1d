// An entrance's variants chosen by the player's owned records, the challenge it keeps,
// the badge of a challenge closed in this half of the day, and the arrival: a scene left
// for, the tower screen entered with a full team, the fixed conversation without one.

#include "Game/Map/Objects/MapEntrance.h"

#include <memory>

#include <gtest/gtest.h>

#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Missions/MissionRecords.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Core::TestResourceTable;
using Game::Map::LocationBadge;
using Game::Map::MapEntrance;
using Game::Map::MapEntranceVariant;
using ScriptRuntime::Ref;

// Provides an inactive gate with a tap item and a badge, plus a node close by. Tests fill in
// variants and call Refresh, OnTap or OnArrived directly.
class MapEntranceTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        TestResourceTable::Install();
        Wake();
        Game::FrontEnd::SceneLoader::ResetStatics();
        m_Loader = std::make_unique<Game::FrontEnd::RecordingSceneLoader>();
        Game::Tower::TowerScreen::ResetStatics();
        Ref<NuvroEngine::GameObject> object = Make("Gate");
        // Kept inactive until Begin, so Awake finds the tap item and Initialise finds the badge,
        // whatever the order in which they are added here.
        object->SetActive(false);
        object->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Entrance = object->AddComponent<MapEntrance>();
        Ref<NuvroEngine::GameObject> badgeObject = Make("Badge", object);
        m_Badge = badgeObject->AddComponent<LocationBadge>();
        m_Badge->Root = badgeObject;
        m_Badge->Label = Make("Badge Label", badgeObject)->AddComponent<RichText::RecordingRichText>();
        m_Badge->Icon = Make("Badge Icon", badgeObject)->transform();
        m_Entrance->transform()->set_position({4.0f, 0.0f, 8.0f});
        // Half a unit from the gate (8.0 against 7.5), so that the nearest-node search in OnTap
        // picks it.
        m_Node = MakeNode("Gate Node", {4.0f, 0.0f, 7.5f});
    }
    void TearDown() override
    {
        // The references go before the scene they point into, and the static state of loader and
        // tower screen is reset so that no request or location reaches the next test.
        m_Entrance = nullptr;
        m_Badge = nullptr;
        m_Node = nullptr;
        m_Hub = nullptr;
        m_Loader.reset();
        Game::FrontEnd::SceneLoader::ResetStatics();
        Game::Tower::TowerScreen::ResetStatics();
        TestResourceTable::Clear();
        MapControllerTest::TearDown();
    }

    // The label is what Current reports, so tests tell variants apart by it. An id of -1 leaves
    // that condition out.
    Ref<MapEntranceVariant> Variant(const std::string& label, int32_t required, int32_t excluded)
    {
        Ref<MapEntranceVariant> variant = ScriptRuntime::New<MapEntranceVariant>();
        variant->Label = System::String::New(label);
        variant->RequiredOwnedId = required;
        variant->ExcludedOwnedId = excluded;
        return variant;
    }
    Ref<Game::Tower::TowerLocation> Challenge(const std::string& name, int32_t timeOfDay)
    {
        Ref<Game::Tower::TowerLocation> challenge = Make(name)->AddComponent<Game::Tower::TowerLocation>();
        challenge->TimeOfDay = timeOfDay;
        return challenge;
    }
    static void Own(int32_t missionId)
    {
        // A completed mission with this id is what the required and excluded ids of a variant are
        // checked against.
        Ref<Game::Missions::CompletedMission> owned = ScriptRuntime::New<Game::Missions::CompletedMission>();
        owned->Id = missionId;
        Game::Figures::PlayerData::Instance()->CompletedMissions->Add(owned);
    }
    // Enables the entrance and runs it past its start.
    void Begin()
    {
        m_Entrance->gameObject()->SetActive(true);
        // Start and EnableRoutine wait for the end of the frame, so one frame is enough to reach
        // Initialise.
        m_Loop.Frame(1.0 / 30.0);
    }
    void MakeHub(bool firstHalf)
    {
        // The hub is made inactive so that its clock is set before it wakes.
        m_Hub = MakeInactiveHub();
        if (!firstHalf)
            m_Hub->SetNightClock();
        m_Hub->gameObject()->SetActive(true);
    }
    std::string Current() { return m_Entrance->CurrentVariant != nullptr ? m_Entrance->CurrentVariant->Label->ToUtf8() : "none"; }
    // Adds to the figures already there: a call with 5 and then one with 1 give a team of 6.
    void GiveTeam(int count)
    {
        Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        for (int i = 0; i < count; ++i)
            player->get_CollectionA()->Add(ScriptRuntime::New<Game::Figures::FigureInstance>());
    }

    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Loader;
    Ref<MapEntrance> m_Entrance;
    Ref<LocationBadge> m_Badge;
    Ref<Game::Map::TestMapNode> m_Node;
    Ref<Game::Map::TestGameEvents> m_Hub;
};

TEST_F(MapEntranceTest, TheFirstVariantWhoseOwnedRecordsHoldIsCurrent)
{
    // Records 5 and 6 are owned in every case below; 7 and 9 are not.
    Own(5);
    Own(6);
    const struct
    {
        // Each variant is a pair of required and excluded id, and its index becomes its label, so
        // the expected value names a position in the list.
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> variants;
        const char* current;
    } cases[] = {
        {"only an excluded key set is never chosen", {{-1, 9}, {-1, -1}}, "1"},
        {"both ids none is always chosen", {{-1, -1}, {5, -1}}, "0"},
        {"a missing required record", {{7, -1}, {5, -1}}, "1"},
        {"an owned excluded key refuses", {{5, 6}, {-1, -1}}, "1"},
        {"nothing holds", {{7, -1}, {-1, 5}}, "none"},
    };
    // Starts with an empty list, so the results below come from the explicit Refresh calls.
    Begin();
    for (const auto& c : cases)
    {
        // The same entrance serves all cases, which also shows that a refresh does not carry over
        // the choice of the one before.
        m_Entrance->Variants->Clear();
        for (size_t i = 0; i < c.variants.size(); ++i)
            m_Entrance->Variants->Add(Variant(std::to_string(i), c.variants[i].first, c.variants[i].second));
        m_Entrance->Refresh();
        EXPECT_EQ(c.current, Current()) << c.what;
        // Availability and tap item must follow the choice in both directions, on with a variant
        // and off without.
        EXPECT_EQ(Current() != "none", m_Entrance->get_IsAvailable()) << c.what;
        EXPECT_EQ(Current() != "none", m_Entrance->TapItem->enabled()) << c.what;
    }
}

TEST_F(MapEntranceTest, TheChallengeKeptIsTheChosenVariantsOrTheOneRightAfterIt)
{
    Ref<Game::Tower::TowerLocation> x = Challenge("X", 0);
    Ref<Game::Tower::TowerLocation> y = Challenge("Y", 0);
    Begin();
    // Record 7 is not owned, so A is passed over, yet its challenge is read before its conditions
    // are tested.
    Ref<MapEntranceVariant> a = Variant("A", 7, -1);
    a->Challenge = x;
    m_Entrance->Variants->Add(a);
    m_Entrance->Variants->Add(Variant("B", -1, -1));
    m_Entrance->Refresh();
    EXPECT_EQ("B", Current());
    EXPECT_EQ(x.Get(), m_Entrance->Challenge.Get()) << "A is not eligible, B has no challenge";

    m_Entrance->Variants->Clear();
    // Now the first variant is chosen and has no challenge. The walk still looks at the second one
    // before it stops, and so picks up Y.
    m_Entrance->Variants->Add(Variant("A", -1, -1));
    Ref<MapEntranceVariant> b = Variant("B", -1, -1);
    b->Challenge = y;
    m_Entrance->Variants->Add(b);
    m_Entrance->Refresh();
    EXPECT_EQ("A", Current());
    EXPECT_EQ(y.Get(), m_Entrance->Challenge.Get()) << "read before the walk stops";
}

// A first-half challenge is closed in the second half (badge state 2) and a second-half
// one in the first half (badge state 3); open, the badge hides.
TEST_F(MapEntranceTest, AChallengeClosedAtThisTimeOfDayShowsWhyOnTheBadge)
{
    // Both kinds of challenge are tried in both halves; the last row has a time of day of 0, which
    // stays open even in the second half.
    const struct
    {
        int32_t timeOfDay;
        bool firstHalf;
        bool blocked;
        int32_t badgeState;
    } cases[] = {{1, true, false, 0}, {1, false, true, 2}, {2, true, true, 3}, {2, false, false, 0}, {0, false, false, 0}};
    // The entrance begins before a hub is made, so the clock of each case takes effect through the
    // Refresh call.
    Begin();
    Ref<MapEntranceVariant> variant = Variant("Tower", -1, -1);
    m_Entrance->Variants->Add(variant);
    for (const auto& c : cases)
    {
        MakeHub(c.firstHalf);
        // A new challenge for each case, so its time of day does not depend on the row before.
        variant->Challenge = Challenge("Challenge", c.timeOfDay);
        m_Entrance->Refresh();
        EXPECT_EQ(c.blocked, m_Entrance->BlockedByTime) << c.timeOfDay << " " << c.firstHalf;
        EXPECT_EQ(c.blocked, m_Badge->gameObject()->activeSelf()) << c.timeOfDay << " " << c.firstHalf;
        // An open challenge hides the badge without setting a state, so the badge may still hold
        // the number of an earlier case.
        if (c.blocked)
        {
            EXPECT_EQ(c.badgeState, m_Badge->State);
        }
        // Destroyed at once, so that the next case's hub is the one in force.
        NuvroEngine::Object::DestroyImmediate(m_Hub->gameObject().Get());
    }
}

TEST_F(MapEntranceTest, OnItsNodeTheArrivalRunsAtOnceAndLeavesForTheVariantsScene)
{
    Begin();
    Ref<MapEntranceVariant> variant = Variant("Shop", -1, -1);
    variant->SceneName = System::String::New("Shop");
    // The id matches the started entry added below, which lets OnArrived find and complete it.
    variant->EntryId = 40;
    m_Entrance->Variants->Add(variant);
    Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(40);
    entry->IsStarted = true;
    Game::Figures::PlayerData::Instance()->ActiveMissions->Add(entry);
    m_Entrance->Refresh();
    // With the avatar already on the gate's node, OnTap calls OnArrived itself, and one call
    // covers tap, arrival and departure.
    m_Avatar->standsOn = m_Node;
    m_Entrance->OnTap();
    EXPECT_EQ(m_Node.Get(), m_Entrance->Node.Get()) << "the nearest node";
    EXPECT_TRUE(m_Avatar->walks.empty()) << "the avatar does not move";
    ASSERT_EQ(1u, m_Loader->Requests().size());
    EXPECT_EQ("Shop", m_Loader->Last().sceneName);
    EXPECT_TRUE(m_Context->IsLeaving());
    // The entry may have been taken out of the list or still be there marked as completed; both
    // count.
    EXPECT_TRUE(Game::Figures::PlayerData::Instance()->FindEntry(40) == nullptr || Game::Figures::PlayerData::Instance()->FindEntry(40)->IsCompleted)
        << "the variant's entry is completed";

    // The context is already leaving, so LeaveMap returns false and no second scene is requested.
    m_Entrance->OnArrived();
    EXPECT_EQ(1u, m_Loader->Requests().size()) << "nothing leaves twice";
}

TEST_F(MapEntranceTest, AFarTapWalksToTheNodeAndNoVariantOrNoInputIgnoresIt)
{
    Begin();
    // The list is still empty, so the tap ends at the check for a current variant, before a node
    // is searched for.
    m_Entrance->OnTap();
    EXPECT_TRUE(m_Avatar->walks.empty()) << "no current variant";
    m_Entrance->Variants->Add(Variant("Open", -1, -1));
    m_Entrance->Refresh();
    // The variant is open now, so the switched-off input is the one thing that holds this tap
    // back.
    m_Avatar->inputEnabled = false;
    m_Entrance->OnTap();
    EXPECT_TRUE(m_Avatar->walks.empty()) << "the path finder's input is off";
    m_Avatar->inputEnabled = true;
    m_Entrance->OnTap();
    ASSERT_EQ(1u, m_Avatar->walks.size());
    EXPECT_EQ(m_Node.Get(), m_Avatar->walks[0].first);
    // The walk is recorded but not finished, and a scene is requested on arrival, not on the tap.
    EXPECT_TRUE(m_Loader->Requests().empty());
}

// With five figures the challenge plays the fixed conversation; with six it enters the
// tower screen at the challenge. A blocked challenge is entered like a scene entrance.
TEST_F(MapEntranceTest, AChallengeNeedsAFullTeamAndABlockedOneLeadsToTheScene)
{
    // Gives the load an object to return, so that the conversation path runs through to playing
    // it.
    TestResourceTable::AddObject(MapEntrance::kTooFewFiguresConversation, Make("Need Figures"));
    Begin();
    Ref<Game::Tower::TowerLocation> challenge = Challenge("Tower Floor", 0);
    Ref<MapEntranceVariant> variant = Variant("Tower", -1, -1);
    variant->Challenge = challenge;
    variant->SceneName = System::String::New("Street");
    m_Entrance->Variants->Add(variant);
    m_Entrance->Refresh();
    // One figure short of the six needed. The challenge's time of day is 0, so it is not blocked
    // and the team size decides.
    GiveTeam(5);
    m_Entrance->OnArrived();
    EXPECT_EQ(1, TestResourceTable::LoadsOf(MapEntrance::kTooFewFiguresConversation));
    EXPECT_TRUE(m_Loader->Requests().empty());
    // The conversation is played on the map, so LeaveMap must not have run.
    EXPECT_FALSE(m_Context->IsLeaving());

    // Brings the team to six, so what follows is due to the time of day and not to missing
    // figures.
    GiveTeam(1);
    MakeHub(true);
    // A second-half challenge under a first-half clock; Refresh has to run again for BlockedByTime
    // to change.
    challenge->TimeOfDay = MapEntrance::kSecondHalfChallenge;
    m_Entrance->Refresh();
    ASSERT_TRUE(m_Entrance->BlockedByTime);
    m_Entrance->OnArrived();
    ASSERT_EQ(1u, m_Loader->Requests().size());
    EXPECT_EQ("Street", m_Loader->Last().sceneName) << "blocked: the variant's scene";
}

TEST_F(MapEntranceTest, AFullTeamEntersTheTowerScreenAtTheChallenge)
{
    Begin();
    Ref<Game::Tower::TowerLocation> challenge = Challenge("Tower Floor", 0);
    Ref<MapEntranceVariant> variant = Variant("Tower", -1, -1);
    // The variant has no scene name, so the scene requested can come only from the tower path.
    variant->Challenge = challenge;
    m_Entrance->Variants->Add(variant);
    m_Entrance->Refresh();
    GiveTeam(6);
    m_Entrance->OnArrived();
    ASSERT_EQ(1u, m_Loader->Requests().size());
    EXPECT_EQ(Game::Tower::TowerScreen::kSceneName, m_Loader->Last().sceneName);
    // The tower screen must be given the challenge itself, as the scene name alone does not say
    // where to enter.
    EXPECT_EQ(challenge.Get(), Game::Tower::TowerScreen::EntryLocation().Get());
    EXPECT_TRUE(m_Context->IsLeaving());
}
} // namespace
