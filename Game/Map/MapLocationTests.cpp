// A map place shown and hidden: the visual from its prefab (made once), the tap target,
// the children but the alert, the stand-in object and the controller's list of shown
// places; its stages evaluated against the player's keys, the clock and the hunt; the
// viewport check and its slots, the tap, and the effects it comes and goes with; and the
// spots a place is put at by key.

#include "Game/Map/MapLocation.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Map/MissionSpawnPoints.h"
#include "Game/Missions/MissionRecords.h"

namespace
{
using Game::Core::TestResourceTable;
using Game::Map::MapLocation;
using ScriptRuntime::Ref;

// Each test gets a place with id 4 whose prefab loads from the test resource table. Tests drive it
// directly through Show, Hide, Refresh and OnTapped, or let m_Loop step frames so that Update and
// the coroutines run.
class MapLocationTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        TestResourceTable::Install();
        Wake();
        Ref<NuvroEngine::GameObject> prefab = Make("Visual Prefab");
        // The alert child carries the name the place looks for, while the name plate stands for an
        // ordinary child of the visual.
        Make(MapLocation::kAlertChildName, prefab);
        Make("Name Plate", prefab);
        TestResourceTable::AddObject("Locations/Harbour", prefab);
        m_Tuning->locationPrefabs[4] = "Locations/Harbour";

        Ref<NuvroEngine::GameObject> object = Make("Harbour");
        // The button has to be on the object before the place is added, because Awake takes its
        // tap target from there.
        object->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Location = object->AddComponent<MapLocation>();
        m_Location->LocationId = 4;
        m_Child = Make("Shadow", object);
        // Starts inactive, so finding it active later proves that a show switched it on.
        m_Child->SetActive(false);
    }
    void TearDown() override
    {
        m_Child = nullptr;
        m_Location = nullptr;
        m_Hunt = nullptr;
        TestResourceTable::Clear();
        MapControllerTest::TearDown();
    }

    // A stage of the keys; -2 for none that is not "always".
    static Ref<Game::Map::MapLocationStage> Stage(const std::string& name, int32_t required, int32_t excluded)
    {
        // ActiveEntryId keeps what the constructor gives it, so a case that needs a mission in
        // progress has to set it itself.
        Ref<Game::Map::MapLocationStage> stage = ScriptRuntime::New<Game::Map::MapLocationStage>();
        stage->Name = System::String::New(name);
        stage->RequiredKey = required;
        stage->ExcludedKey = excluded;
        return stage;
    }
    // Puts the mission on the completed list, one of two ways to own a key here; the other is an
    // active entry marked completed, which Enter can make.
    static void Own(int32_t missionId)
    {
        Ref<Game::Missions::CompletedMission> owned = ScriptRuntime::New<Game::Missions::CompletedMission>();
        owned->Id = missionId;
        Game::Figures::PlayerData::Instance()->CompletedMissions->Add(owned);
    }
    static Ref<Game::Missions::MissionEntry> Enter(int32_t missionId, bool completed)
    {
        Ref<Game::Missions::MissionEntry> entry = ScriptRuntime::New<Game::Missions::MissionEntry>(missionId);
        entry->IsStarted = true;
        entry->IsCompleted = completed;
        Game::Figures::PlayerData::Instance()->ActiveMissions->Add(entry);
        return entry;
    }
    std::string CurrentStageName() { return m_Location->CurrentStage != nullptr ? m_Location->CurrentStage->Name->ToUtf8() : "none"; }
    // The map camera of the touch rig: every point lands at the viewport point the test sets.
    void UseViewport()
    {
        // Replaces the engine's projection, so the place's real position has no influence and
        // m_Viewport alone says where it appears. Every call is counted, which lets the tests tell
        // how many viewport checks have run.
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToViewportPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [this](ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f* viewport) {
                ++m_ViewportTests;
                *reinterpret_cast<NuvroEngine::Vector3*>(viewport) = m_Viewport;
            });
        // Update gives up before projecting when it finds no camera, so the fake function would
        // never be reached without this one.
        m_Context->TouchCamera->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    }
    void StartHunt()
    {
        // Kept in a member so that a test can end the hunt again by clearing IsRunning.
        m_Hunt = Make("Hunt")->AddComponent<Game::Map::TicketHuntController>();
        m_Hunt->IsRunning = true;
        m_Hunt->TimeLeft = 1000.0f;
    }

    Ref<MapLocation> m_Location;
    Ref<NuvroEngine::GameObject> m_Child;
    Ref<Game::Map::TicketHuntController> m_Hunt;
    // The middle of the view, so a place is in sight until a test moves the point.
    NuvroEngine::Vector3 m_Viewport{0.5f, 0.5f, 10.0f};
    int m_ViewportTests = 0;
};

TEST_F(MapLocationTest, ShowingMakesTheVisualOnceAndJoinsTheShownPlacesOnce)
{
    ASSERT_NE(nullptr, m_Location->Button.Get()) << "taken from its own object at wake";
    // Switched off first, so that the enabled button further down can only come from Show.
    m_Location->Button->set_enabled(false);
    m_Location->Show();
    Ref<NuvroEngine::GameObject> visual = m_Location->Visual;
    ASSERT_NE(nullptr, visual.Get());
    EXPECT_EQ(m_Location->transform().Get(), visual->transform()->parent().Get());
    EXPECT_TRUE(visual->activeSelf());
    ASSERT_NE(nullptr, m_Location->AlertObject.Get());
    EXPECT_EQ(MapLocation::kAlertChildName, System::String::Utf8Of(m_Location->AlertObject->name()));
    EXPECT_TRUE(m_Location->Button->enabled());
    EXPECT_TRUE(m_Child->activeSelf());

    // The second show must find the visual it already has: the same object, one load of the prefab
    // and a single entry among the shown places.
    m_Location->Show();
    EXPECT_EQ(visual.Get(), m_Location->Visual.Get()) << "made once";
    EXPECT_EQ(1, m_Context->ShownLocations->Count());
    EXPECT_EQ(1, TestResourceTable::LoadsOf("Locations/Harbour"));
}

TEST_F(MapLocationTest, HidingShowsTheStandInAndLeavesTheShownPlaces)
{
    Ref<Game::Map::MapLocationStage> stage = ScriptRuntime::New<Game::Map::MapLocationStage>();
    stage->AlternateObject = Make("Closed Shop");
    stage->AlternateObject->SetActive(false);
    m_Location->CurrentStage = stage;
    m_Location->Show();
    // Turned off by hand between the two shows. If Show treated the alert like the other children,
    // the second one would bring it back.
    m_Location->AlertObject->SetActive(false);

    m_Location->Hide();
    // This stage asks for no disappear effect, so the visual is off as soon as Hide returns,
    // without any frame being stepped.
    EXPECT_FALSE(m_Location->Visual->activeSelf());
    EXPECT_TRUE(stage->AlternateObject->activeSelf());
    EXPECT_FALSE(m_Location->Button->enabled());
    EXPECT_FALSE(m_Child->activeSelf());
    EXPECT_EQ(0, m_Context->ShownLocations->Count());

    m_Location->Hide();
    EXPECT_EQ(0, m_Context->ShownLocations->Count()) << "hiding a hidden place changes nothing";
    m_Location->Show();
    EXPECT_FALSE(m_Location->AlertObject->activeSelf()) << "the alert is not one of the children a show turns on";
    EXPECT_TRUE(m_Location->Visual->activeSelf());
}

TEST_F(MapLocationTest, APrefabThatDoesNotLoadLeavesThePlaceWithoutAVisual)
{
    // Location 5 has no prefab entry, so the default path is tried, and nothing is registered
    // under it. The load fails once and the rest of Show still runs: button on, place listed.
    m_Location->LocationId = 5;
    m_Location->Show();
    EXPECT_EQ(nullptr, m_Location->Visual.Get());
    EXPECT_EQ(1, TestResourceTable::LoadsOf(MapLocation::kDefaultPrefabPath)) << "a place without an entry takes the default prefab";
    EXPECT_TRUE(m_Location->Button->enabled());
    EXPECT_EQ(1, m_Context->ShownLocations->Count());
    m_Location->Hide();
    EXPECT_EQ(0, m_Context->ShownLocations->Count());
}

// The availability flag carries from stage to stage: the last qualifying stage is
// current, and an owned excluded key in a later stage takes the place away.
TEST_F(MapLocationTest, TheLastQualifyingStageIsCurrentAndTheFlagCarriesAcrossStages)
{
    // Missions 7 and 9 are owned, 11 is in progress and 12 is completed but still on the active
    // list; 3 and 4 are never given to the player.
    Own(7);
    Own(9);
    Enter(11, false);
    Enter(12, true);
    // Two cases show that the flag and the current stage are separate. With A always and B
    // excluded by owned key 9, the place goes away but A stays current. With the excluded stage
    // first, the later always-stage B makes the place available again and becomes current.
    const struct
    {
        const char* what;
        std::vector<Ref<Game::Map::MapLocationStage>> stages;
        bool available;
        const char* current;
    } cases[] = {
        {"always, then an unowned key", {Stage("A", -1, -1), Stage("B", 3, -2)}, true, "B"},
        {"an unowned key alone", {Stage("A", 3, -2)}, false, "none"},
        {"an owned key", {Stage("A", 3, -2), Stage("B", 7, -2)}, true, "B"},
        {"a completed entry counts as owned", {Stage("A", 12, -2)}, true, "A"},
        {"an entry in progress", {[] { auto s = Stage("A", 3, -2); s->ActiveEntryId = 11; return s; }()}, true, "A"},
        {"a completed entry is not in progress", {[] { auto s = Stage("A", 3, -2); s->ActiveEntryId = 12; return s; }()}, false, "none"},
        {"an owned excluded key last", {Stage("A", -1, -1), Stage("B", -1, 9)}, false, "A"},
        {"an unowned excluded key", {Stage("A", -1, -1), Stage("B", -1, 4)}, true, "B"},
        {"the excluded stage first", {Stage("A", 7, 9), Stage("B", -1, -1)}, true, "B"},
    };
    for (const auto& c : cases)
    {
        // Only the stages and the current stage are reset between cases. Availability and the
        // shown list carry over, so the unavailable second case passes only if Refresh really
        // takes out the place that the first case showed.
        m_Location->Stages->Clear();
        m_Location->CurrentStage = nullptr;
        for (const auto& stage : c.stages)
            m_Location->Stages->Add(stage);
        m_Location->Refresh();
        EXPECT_EQ(c.available, m_Location->get_IsAvailable()) << c.what;
        EXPECT_EQ(c.current, CurrentStageName()) << c.what;
        EXPECT_EQ(c.available ? 1 : 0, m_Context->ShownLocations->Count()) << c.what;
    }
}

TEST_F(MapLocationTest, TheClockTheHuntAndTheFixedPlaceDecideBeforeTheStages)
{
    // With a stage that always qualifies, only the clock, the hunt or the place's id can make the
    // difference below.
    m_Location->Stages->Add(Stage("Always", -1, -1));
    m_Location->TimeOfDay = MapLocation::kDayOnly;
    m_Location->Refresh();
    EXPECT_TRUE(m_Location->get_IsAvailable()) << "with no hub the clock counts as day";
    EXPECT_TRUE(m_Location->DayAtRefresh);

    // The night clock is set while the hub is still inactive, so the first Refresh that finds the
    // hub already reads night.
    Ref<Game::Map::TestGameEvents> hub = MakeInactiveHub();
    hub->SetNightClock();
    hub->gameObject()->SetActive(true);
    m_Location->Refresh();
    EXPECT_FALSE(m_Location->get_IsAvailable()) << "a day place at night";
    EXPECT_EQ(0, m_Context->ShownLocations->Count());
    m_Location->TimeOfDay = MapLocation::kNightOnly;
    m_Location->Refresh();
    EXPECT_TRUE(m_Location->get_IsAvailable());
    // Neither 1 nor 2, so the place must be available although the clock still stands at night.
    m_Location->TimeOfDay = 7;
    m_Location->Refresh();
    EXPECT_TRUE(m_Location->get_IsAvailable()) << "any other value is any time";

    StartHunt();
    m_Location->Refresh();
    EXPECT_FALSE(m_Location->get_IsAvailable()) << "the hunt hides the place";
    EXPECT_EQ(0, m_Context->ShownLocations->Count());
    m_Location->CurrentStage->AlternateObject = Make("Stand-in");
    // Set to true by hand, because the hunt had already made it false; only Refresh can have
    // cleared it afterwards.
    m_Location->set_IsAvailable(true);
    m_Location->Refresh();
    EXPECT_FALSE(m_Location->get_IsAvailable()) << "cleared before the hunt's test";
    EXPECT_TRUE(m_Location->CurrentStage->AlternateObject->activeSelf()) << "a stage with a stand-in is left as it is";
    m_Hunt->IsRunning = false;

    m_Location->LocationId = MapLocation::kFixedLocationId;
    // Without stages, and with the flag set by hand, a Refresh that did its work would clear the
    // flag. That it stays true shows that location 8 returns before anything is evaluated.
    m_Location->Stages->Clear();
    m_Location->set_IsAvailable(true);
    m_Location->Refresh();
    EXPECT_TRUE(m_Location->get_IsAvailable()) << "location 8 is never refreshed";
}

TEST_F(MapLocationTest, TheSeenKeyTakesTheSuffixOnlyForLocationFive)
{
    m_Tuning->locationSeenKeys[4] = "SeenHarbour";
    m_Tuning->locationSeenKeys[5] = "SeenBakery";
    m_Location->KeySuffix = System::String::New("Night");
    // Only the suffixed key is marked for location 5 and only the plain one for location 4, so a
    // suffix left out at 5 or added at 4 would make that place count as unseen.
    Game::Figures::PlayerData::Instance()->MarkKey("SeenBakeryNight");
    Game::Figures::PlayerData::Instance()->MarkKey("SeenHarbour");
    const struct
    {
        int32_t id;
        const char* key;
        bool seen;
    } cases[] = {{4, "SeenHarbour", true}, {5, "SeenBakeryNight", true}, {6, "", false}};
    for (const auto& c : cases)
    {
        m_Location->LocationId = c.id;
        EXPECT_EQ(c.key, m_Location->get_SeenKey()) << c.id;
        m_Location->Refresh();
        EXPECT_EQ(c.seen, m_Location->IsSeen) << c.id;
    }
}

TEST_F(MapLocationTest, TheSaveFlagsAndTheDelaySwitchTheStagesConversation)
{
    Ref<NuvroEngine::Object> main = Make("Main Talk");
    Ref<NuvroEngine::Object> followUp = Make("Follow-up Talk");
    Ref<Game::Map::MapLocationStage> stage = Stage("Talk", 7, -1);
    stage->MainConversation = main;
    m_Location->Stages->Add(stage);
    // Owning 7 makes the stage qualify. It uses neither a save flag nor a delay yet, so its main
    // conversation is taken.
    Own(7);
    m_Location->Refresh();
    EXPECT_EQ(main.Get(), m_Location->Conversation.Get());

    // Now the save int decides. It has not been written and reads 0, which selects the follow-up;
    // writing 1 brings the main conversation back.
    stage->UseSaveKey = true;
    stage->SaveKey = System::String::New("TalkSaved");
    stage->FollowUpConversation = followUp;
    m_Location->Refresh();
    EXPECT_EQ(followUp.Get(), m_Location->Conversation.Get()) << "a missing save int reads 0";
    Game::Figures::SaveSystem::SetInt("TalkSaved", 1);
    m_Location->Refresh();
    EXPECT_EQ(main.Get(), m_Location->Conversation.Get());

    // The save int stays at 1, so any change from here on comes from the delay. On day 1 only one
    // of the two days has passed and the main conversation stays; on day 2 the delay is reached
    // and the follow-up takes over.
    stage->UseDelay = true;
    stage->DelayDays = 2;
    Game::Figures::PlayerData::Instance()->set_DayIndex(1);
    m_Location->Refresh();
    EXPECT_EQ(main.Get(), m_Location->Conversation.Get()) << "day 1 of a 2-day delay from day 0";
    Game::Figures::PlayerData::Instance()->set_DayIndex(2);
    m_Location->Refresh();
    EXPECT_EQ(followUp.Get(), m_Location->Conversation.Get());
}

TEST_F(MapLocationTest, TheFirstThirteenPlacesTakeSlotsZeroToTwelveAndLaterOnesTwoToTwelve)
{
    // Slots are handed out when the places start in the first frame, not when they are created.
    // That is why a reset after the set-up still gives m_Location slot 0.
    MapLocation::ResetStatics();
    std::vector<Ref<MapLocation>> places{m_Location};
    for (int i = 1; i < 26; ++i)
        places.push_back(Make("Place " + std::to_string(i))->AddComponent<MapLocation>());
    m_Loop.Frame(1.0 / 30.0);
    std::vector<int32_t> slots;
    for (const auto& place : places)
        slots.push_back(place->CheckStagger);
    EXPECT_EQ(0, slots[0]);
    // Place 12 gets slot 12, place 13 starts over at 2 + 0 = 2, place 23 reaches 2 + 10 = 12 and
    // place 24 is back at 2. Slots 0 and 1 are therefore given only once.
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(i < 13 ? static_cast<int32_t>(i) : static_cast<int32_t>(2 + (i - 13) % 11), slots[i]) << i;
}

// Slot 0 checks every frame; the visual is culled outside the range, and far outside it
// the checks run four times less often.
TEST_F(MapLocationTest, TheViewportCheckCullsOutsideTheRangeAndSlowsDownFarOutside)
{
    UseViewport();
    m_Loop.Frame(1.0 / 30.0);
    m_Location->Stages->Add(Stage("Always", -1, -1));
    m_Location->Refresh();
    m_Loop.Frame(1.0 / 30.0);
    m_Loop.Frame(1.0 / 30.0);
    ASSERT_NE(nullptr, m_Location->Visual.Get());
    // Overrides the slot taken at the start, so it must come after the first frame. An interval of
    // zero stays zero at any scale, so every frame checks even far outside the view.
    m_Location->CheckStagger = 0;
    // The range reaches a little past the screen edges: 1.1 and -0.2 still show the visual, 1.3
    // does not. 1.3 is outside but not far, so the scale stays 1, while 8.0 lies beyond six times
    // the upper bound and raises it to 4.
    const struct
    {
        float x;
        bool active;
        float scale;
    } cases[] = {{1.1f, true, 1.0f}, {1.3f, false, 1.0f}, {-0.2f, true, 1.0f}, {8.0f, false, 4.0f}, {0.5f, true, 1.0f}};
    for (const auto& c : cases)
    {
        m_Viewport = {c.x, 0.5f, 10.0f};
        const int before = m_ViewportTests;
        m_Loop.Frame(1.0 / 30.0);
        m_Loop.Frame(1.0 / 30.0);
        EXPECT_EQ(2, m_ViewportTests - before) << c.x << ": slot 0 checks every frame";
        EXPECT_EQ(c.active, m_Location->Visual->activeSelf()) << c.x;
        EXPECT_EQ(!c.active, m_Location->IsCulled) << c.x;
        EXPECT_FLOAT_EQ(c.scale, m_Location->CheckIntervalScale) << c.x;
    }

    // Slot 12: a check every 0.192 s near the view, every 0.768 s far outside it (1 s of
    // 0.02 s frames).
    m_Location->CheckStagger = 12;
    for (const auto& [x, checks] : {std::pair{0.5f, 5}, std::pair{8.0f, 1}})
    {
        m_Viewport = {x, 0.5f, 10.0f};
        // A single frame of 0.2 s is longer than the 0.192 s interval, so a check falls into it.
        // Counting then starts from a fresh time stamp and with the scale that belongs to the new
        // point.
        m_Loop.Frame(0.2);
        const int before = m_ViewportTests;
        // In steps of 0.02 s the near interval is passed on every tenth frame, which gives 5
        // checks in 50 frames. The far one, 0.768 s, is first passed at frame 39 and not a second
        // time, which gives 1.
        for (int i = 0; i < 50; ++i)
            m_Loop.Frame(0.02);
        EXPECT_EQ(checks, m_ViewportTests - before) << x;
    }
}

TEST_F(MapLocationTest, FixedPlacesAreNeverCulledAndAHeldPlaceIsNotChecked)
{
    UseViewport();
    m_Loop.Frame(1.0 / 30.0);
    m_Location->Stages->Add(Stage("Always", -1, -1));
    m_Location->Refresh();
    m_Loop.Frame(1.0 / 30.0);
    m_Loop.Frame(1.0 / 30.0);
    // Outside the range on both axes, so an ordinary place would be hidden here.
    m_Viewport = {5.0f, 5.0f, 10.0f};
    for (int32_t id : {6, 74, 8})
    {
        m_Location->LocationId = id;
        // Turned off by hand, so that Update has to switch it on again, and it must do so without
        // asking for the viewport point.
        m_Location->Visual->SetActive(false);
        const int before = m_ViewportTests;
        m_Loop.Frame(1.0 / 30.0);
        EXPECT_TRUE(m_Location->Visual->activeSelf()) << id;
        EXPECT_EQ(before, m_ViewportTests) << id;
    }
    m_Location->LocationId = 4;
    m_Location->RestartHold();
    const int before = m_ViewportTests;
    // 29 frames of 0.1 s make 2.9 s, just short of the three-second hold.
    for (int i = 0; i < 29; ++i)
        m_Loop.Frame(0.1);
    EXPECT_EQ(before, m_ViewportTests) << "held for three seconds";
    EXPECT_TRUE(m_Location->Visual->activeSelf());
    // Two more frames take the time past 3 s and leave an Update after the hold has ended; that
    // one finds the point outside the range and hides the visual.
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_FALSE(m_Location->Visual->activeSelf()) << "checked again once the hold is over";
}

TEST_F(MapLocationTest, ATapOnThePlacesNodeMeetsItAtOnceAndAFarTapWalksThere)
{
    // The avatar stands 0.95 from the place, too far to meet it directly, but 0.05 from the node
    // it stands on, which is under the 0.1 limit.
    m_Location->transform()->set_position({3.0f, 0.0f, 3.0f});
    Ref<Game::Map::TestMapNode> node = MakeNode("Harbour Node", {3.0f, 0.0f, 2.0f});
    m_Avatar->transform()->set_position({3.0f, 0.0f, 2.05f});
    m_Avatar->standsOn = node;
    m_Location->OnTapped();
    EXPECT_EQ(node.Get(), m_Location->TargetNode.Get()) << "the nearest node";
    EXPECT_TRUE(m_Avatar->walks.empty());
    EXPECT_EQ(1u, m_Avatar->stops.size()) << "met at once";

    // Now 0.8 from the place and 0.2 from the node, so neither test for being there holds and a
    // walk starts.
    m_Avatar->transform()->set_position({3.0f, 0.0f, 2.2f});
    m_Location->OnTapped();
    EXPECT_EQ(1u, m_Avatar->walks.size()) << "on the node but 0.2 away: it walks";
    // At 0.4 from the place the distance alone is enough. The avatar is taken off the node to keep
    // the node test out of it.
    m_Avatar->transform()->set_position({3.0f, 0.0f, 2.6f});
    m_Avatar->standsOn = nullptr;
    m_Location->OnTapped();
    EXPECT_EQ(1u, m_Avatar->walks.size()) << "within the meeting distance of the place";
    EXPECT_EQ(2u, m_Avatar->stops.size());
    m_Avatar->transform()->set_position({9.0f, 0.0f, 9.0f});
    m_Location->OnTapped();
    ASSERT_EQ(2u, m_Avatar->walks.size());
    EXPECT_EQ(node.Get(), m_Avatar->walks.back().first);
    // Runs the arrival action stored with the walk, so Interact is called and stops the avatar for
    // the third time.
    m_Avatar->Arrive();
    EXPECT_EQ(3u, m_Avatar->stops.size()) << "the arrival meets the place";

    m_Avatar->inputEnabled = false;
    m_Location->OnTapped();
    EXPECT_EQ(2u, m_Avatar->walks.size()) << "no input, no walk";
    m_Avatar->inputEnabled = true;
    // The avatar is far away and accepts input again, so only the missing save int, which reads 0,
    // holds this tap back. Writing 1 below lets the same tap through.
    m_Location->LocationId = MapLocation::kTapGatedLocationId;
    m_Location->OnTapped();
    EXPECT_EQ(2u, m_Avatar->walks.size()) << "location 38 before its key";
    Game::Figures::SaveSystem::SetInt(MapLocation::kLocation38Key, 1);
    m_Location->OnTapped();
    EXPECT_EQ(3u, m_Avatar->walks.size());
}

TEST_F(MapLocationTest, AnEffectStageKeepsTheVisualUntilItsDisappearanceEndsAndAppearsOncePerDisappearance)
{
    // With the puff registered, MakeEffect returns a real object in both routines instead of null.
    TestResourceTable::AddObject(MapLocation::kEffectPrefabPath, Make("Puff"));
    m_Loop.Frame(1.0 / 30.0);
    Ref<Game::Map::MapLocationStage> stage = Stage("Effect", -1, -1);
    stage->AppearWithEffect = true;
    stage->DisappearWithEffect = true;
    m_Location->Stages->Add(stage);
    // The routine runs up to its first wait inside this call, so the hidden visual and the
    // animating flag can be seen before any frame is stepped.
    m_Location->Refresh();
    ASSERT_NE(nullptr, m_Location->Visual.Get());
    EXPECT_FALSE(m_Location->Visual->activeSelf()) << "the appearance starts hidden";
    EXPECT_TRUE(m_Location->IsAnimating);
    // The two frames add up to 0.11 s, just over the 0.1 s that the appearance waits.
    m_Loop.Frame(0.05);
    m_Loop.Frame(0.06);
    EXPECT_TRUE(m_Location->Visual->activeSelf());
    EXPECT_FALSE(m_Location->IsAnimating);
    EXPECT_TRUE(m_Location->AppearEffectPlayed);

    m_Location->Show();
    m_Loop.Frame(0.2);
    EXPECT_FALSE(m_Location->Visual->activeSelf()) << "a second appearance without a disappearance leaves it hidden";

    // Put back by hand, since the second appearance left it hidden and the disappearance needs a
    // visible visual to start from.
    m_Location->Visual->SetActive(true);
    m_Location->Hide();
    EXPECT_TRUE(m_Location->Visual->activeSelf()) << "kept until the disappearance ends";
    m_Loop.Frame(0.02);
    EXPECT_TRUE(m_Location->Visual->activeSelf());
    // The first frame only gets past the wait for its end. The timed wait of 0.0325 s starts after
    // that, and these two frames cover it with 0.04 s.
    m_Loop.Frame(0.02);
    m_Loop.Frame(0.02);
    EXPECT_FALSE(m_Location->Visual->activeSelf());
    EXPECT_FALSE(m_Location->AppearEffectPlayed);
    m_Location->Show();
    m_Loop.Frame(0.2);
    EXPECT_TRUE(m_Location->Visual->activeSelf()) << "after a disappearance it appears again";
}

TEST_F(MapLocationTest, ASpotIsFoundByItsExactKey)
{
    Ref<Game::Map::MissionSpawnPoints> spots = Make("Spots")->AddComponent<Game::Map::MissionSpawnPoints>();
    Ref<Game::Map::MissionSpawnPoint>* fields[] = {&spots->Spot1, &spots->Spot2, &spots->Spot3, &spots->Spot4, &spots->Spot5, &spots->Spot6};
    // Each marker's x is the number of its spot, so the returned position tells which spot was
    // chosen.
    for (int i = 0; i < 6; ++i)
    {
        *fields[i] = ScriptRuntime::New<Game::Map::MissionSpawnPoint>();
        (*fields[i])->Marker = Make("Marker");
        (*fields[i])->Marker->transform()->set_position({static_cast<float>(i + 1), 0.0f, 0.0f});
    }
    m_Avatar->transform()->set_position({10.0f, 0.0f, 10.0f});
    // After the third key, index and spot part: the fourth key leads to Spot5 and the fifth to
    // Spot6. A text that matches no key gives a point beside the avatar instead, 10 - 0.2 = 9.8 in
    // x.
    const struct
    {
        std::string key;
        float x;
    } cases[] = {
        {Game::Map::MissionSpawnPoints::kSpotKeys[0], 1.0f},
        {Game::Map::MissionSpawnPoints::kSpotKeys[1], 2.0f},
        {Game::Map::MissionSpawnPoints::kSpotKeys[2], 3.0f},
        {Game::Map::MissionSpawnPoints::kSpotKeys[3], 5.0f},
        {Game::Map::MissionSpawnPoints::kSpotKeys[4], 6.0f},
        {"", 9.8f},
        {"encounterharbour", 9.8f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.x, spots->GetSpawnPosition(System::String::New(c.key)).x) << c.key;
    // A null key takes the same way as an unknown one; the point beside the avatar is 10 - 0.3 =
    // 9.7 in z.
    EXPECT_FLOAT_EQ(9.7f, spots->GetSpawnPosition(nullptr).z);
}
} // namespace
