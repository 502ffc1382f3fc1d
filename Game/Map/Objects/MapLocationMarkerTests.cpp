// A building's marker of a place: its lock and badge from the unlock task's record, no
// taps until it is expanded, a tap on its node entering at once with the place's best
// variant handed to the shop scene, the countdown of a running task under the marker,
// the nearest node after a disable and enable, and an unknown place that stops the
// set-up after the marker has registered.

#include "Game/Map/Objects/MapLocationMarker.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/FrontEnd/Views/TestMarkerHost.h"
#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Map/MapTimedEvent.h"
#include "Game/Map/Objects/LocationBadge.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/TimedEventDefinition.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::MapLocationMarker;
using Game::Map::MapPlace;
using Game::Map::MapPlaceVariant;
using ScriptRuntime::Ref;

// The place's key, its unlock task and its own timed task have different ids, so a record held for
// one can't satisfy a check meant for another.
constexpr int32_t kPlaceId = 12;
constexpr int32_t kUnlockTask = 30;
constexpr int32_t kPlaceTask = 31;

// Fixture with a hub, a catalogue of one place and two map nodes. A test first changes the place,
// the records or the host, then calls MakeMarker, because the marker reads them during its set-up.
class MapLocationMarkerTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        Game::Core::TestResourceTable::Install();
        Game::FrontEnd::SceneLoader::ResetStatics();
        m_Loader = std::make_unique<Game::FrontEnd::RecordingSceneLoader>();
        m_Hub = MakeInactiveHub();
        m_Hub->gameObject()->SetActive(true);
        Wake();
        m_Place = ScriptRuntime::New<MapPlace>();
        m_Place->Id = kPlaceId;
        m_Place->UnlockTaskId = kUnlockTask;
        m_Place->TaskIds->Add(kPlaceTask);
        // The content for entering when no variant qualifies; the variant test expects something
        // else in its stead.
        m_Place->PlaceContent = Make("Shop Shelves");
        m_Catalog.places[kPlaceId] = m_Place;
        // Half a unit from the building at z 8, while the far node is about 48 units off, so a
        // nearest-node search has one clear answer.
        m_Node = MakeNode("Shop Node", {4.0f, 0.0f, 7.5f});
        MakeNode("Far Node", {40.0f, 0.0f, 40.0f});
    }
    // References, hand-over slots and the loader are let go before the base class tears down the
    // scene, and the loader statics are reset so the next test starts without this one's requests.
    void TearDown() override
    {
        m_Marker = nullptr;
        m_Badge = nullptr;
        m_Node = nullptr;
        m_Place = nullptr;
        m_Hub = nullptr;
        m_Catalog.places.clear();
        m_Shop.content = nullptr;
        m_Shop.place = nullptr;
        m_Loader.reset();
        Game::FrontEnd::SceneLoader::ResetStatics();
        MapControllerTest::TearDown();
    }
    // The marker, enabled and set up a frame later.
    // With labelOwner false, the label's owner is the widget the scene's host builds.
    void MakeMarker(int32_t placeId = kPlaceId, Ref<Game::Map::MapNodeBase> node = nullptr, bool labelOwner = true)
    {
        Ref<NuvroEngine::GameObject> object = Make("Shop Building");
        // Inactive while the components are added and filled, so that OnEnable already finds the
        // place id, the node, the badge and the label in place.
        object->SetActive(false);
        object->transform()->set_position({4.0f, 0.0f, 8.0f});
        m_Tap = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Marker = object->AddComponent<MapLocationMarker>();
        m_Marker->LocationId = placeId;
        m_Marker->Node = node;
        Ref<NuvroEngine::GameObject> badgeObject = Make("Badge", object);
        m_Badge = badgeObject->AddComponent<Game::Map::LocationBadge>();
        m_Badge->Root = badgeObject;
        m_Badge->Label = Make("Badge Label", badgeObject)->AddComponent<RichText::RecordingRichText>();
        m_Badge->Icon = Make("Badge Icon", badgeObject)->transform();
        Ref<Game::FrontEnd::MenuPanel> label = object->AddComponent<Game::FrontEnd::MenuPanel>();
        if (labelOwner)
            label->Owner = Make("Marker Widget", object);
        object->SetActive(true);
        m_Loop.Frame(0.05);
    }
    // For the lock and for the variants it is enough that the record exists, so the start time may
    // stay 0. The countdown is what needs a real one.
    static void HoldTaskRecord(int32_t taskId, int64_t startTime = 0)
    {
        Game::Figures::PlayerData::Instance()->StartTimedEvent(taskId)->StartTime = startTime;
    }
    // Clicks the tap item instead of calling OnTap, so a marker that isn't listening to its item
    // stays unmoved, just as it would in play.
    void Tap() { m_Tap->Item().SimulateClick(); }
    // Variants are kept in the order of the calls, which decides between equal priorities. The
    // variant is returned so that a test can compare its content with what was handed over.
    Ref<MapPlaceVariant> AddVariant(const std::string& name, bool enabled, int32_t taskId, int32_t priority)
    {
        Ref<MapPlaceVariant> variant = ScriptRuntime::New<MapPlaceVariant>();
        variant->Content = Make(name);
        variant->Enabled = enabled;
        variant->TaskId = taskId;
        variant->Priority = priority;
        m_Place->Variants->Add(variant);
        return variant;
    }

    Game::Map::TestMapPlaceCatalog m_Catalog;
    Game::Map::TestShopSceneHandOver m_Shop;
    // Held by pointer because it has to be made after the loader statics are reset in SetUp and be
    // gone before they are reset again in TearDown.
    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Loader;
    Ref<Game::Map::TestGameEvents> m_Hub;
    Ref<MapPlace> m_Place;
    Ref<Game::Map::TestMapNode> m_Node;
    Ref<MapLocationMarker> m_Marker;
    Ref<Game::Map::LocationBadge> m_Badge;
    Ref<Sprite2DToolkit::UIItemComponent> m_Tap;
};

// A place that requires no task shows badge 1 without a record; one that does shows 4 until the
// unlock record is held, then 1. The lock is a matter of the badge here: after Expand the tap
// starts a walk in all three cases, the locked one included.
TEST_F(MapLocationMarkerTest, TheBadgeShowsTheLockAndNoTapCountsUntilTheMarkerIsExpanded)
{
    const struct
    {
        bool requiresTask;
        bool holdsUnlockRecord;
        int32_t badge;
    } cases[] = {{false, false, 1}, {true, false, 4}, {true, true, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "requires " << c.requiresTask << ", record " << c.holdsUnlockRecord);
        // Drops what an earlier case recorded, so the cases don't depend on their order. The list
        // can still be null when nothing has been recorded yet.
        if (Game::Figures::PlayerData::Instance()->TimedEvents != nullptr)
            Game::Figures::PlayerData::Instance()->TimedEvents->Clear();
        if (c.holdsUnlockRecord)
            HoldTaskRecord(kUnlockTask);
        m_Place->RequiresTask = c.requiresTask;
        MakeMarker();
        EXPECT_TRUE(m_Marker->Initialised);
        EXPECT_EQ(m_Badge->State, c.badge);
        EXPECT_TRUE(m_Badge->gameObject()->activeSelf());
        EXPECT_FALSE(m_Marker->IsOpen);
        // The avatar is shared by the cases, so the walk of the case before would otherwise still
        // be counted.
        m_Avatar->walks.clear();
        Tap();
        EXPECT_TRUE(m_Avatar->walks.empty()) << "not tappable before Expand";
        m_Marker->Expand();
        EXPECT_TRUE(m_Marker->IsOpen);
        EXPECT_FALSE(m_Badge->gameObject()->activeSelf());
        Tap();
        ASSERT_EQ(m_Avatar->walks.size(), 1u);
        EXPECT_EQ(m_Avatar->walks[0].first, m_Node.Get());
        // Disabling takes the marker off the context's list, so the next case's marker doesn't
        // share the map with this one.
        m_Marker->gameObject()->SetActive(false);
    }
}

// Three variants have priority 9 but drop out: task 8 has no record, one is disabled, and one has
// no task (-1). Of the remaining priorities 1, 2 and 2 the highest wins, and the tie goes to the
// one added first, so "First Best" is expected and not "Second Best".
TEST_F(MapLocationMarkerTest, ATapOnItsNodeEntersAtOnceWithTheFirstOfTheBestHeldVariants)
{
    HoldTaskRecord(5);
    HoldTaskRecord(6);
    HoldTaskRecord(7);
    AddVariant("Low", true, 7, 1);
    Ref<MapPlaceVariant> first = AddVariant("First Best", true, 5, 2);
    AddVariant("Second Best", true, 6, 2);
    AddVariant("Not Held", true, 8, 9);
    AddVariant("Disabled", false, 5, 9);
    AddVariant("No Task", true, -1, 9);
    MakeMarker();
    m_Marker->Expand();
    // Standing on the marker's node makes the tap count as an arrival straight away, so no frames
    // have to be stepped for a walk.
    m_Avatar->standsOn = m_Node;
    m_Avatar->transform()->set_position({4.0f, 0.0f, 7.5f});
    Tap();
    EXPECT_TRUE(m_Avatar->walks.empty()) << "no walk from the marker's own node";
    ASSERT_EQ(m_Loader->Requests().size(), 1u);
    EXPECT_EQ(m_Loader->Last().sceneName, Game::Map::TestShopSceneHandOver::kSceneName);
    EXPECT_EQ(m_Shop.content.Get(), first->Content.Get());
    EXPECT_EQ(m_Shop.place.Get(), m_Place.Get());
    // No task was started on the hub, and -1 is how the hand-over says so.
    EXPECT_EQ(m_Shop.runningTask, -1);
    EXPECT_TRUE(m_Context->IsLeaving());
    EXPECT_TRUE(Game::Map::GameContext::HasReturnPosition());
    // 7.5 is the z of the node and the avatar; the building itself stands at 8 and is not the
    // place to return to.
    EXPECT_EQ(Game::Map::GameContext::ReturnPosition().z, 7.5f);
    // The context is already leaving, so a second tap must not ask for the scene again.
    Tap();
    EXPECT_EQ(m_Loader->Requests().size(), 1u) << "nothing leaves twice";
}

// The avatar is already on the node, so the tint change is the one thing that holds the entry
// back. The same tap goes through once the flag is cleared, which shows that the refused arrival
// left the marker usable.
TEST_F(MapLocationMarkerTest, AnArrivalWhileTheDayAndNightTintChangesEntersNothing)
{
    Ref<Game::Map::DayNightSwitcher> tint = Make("Day Night")->AddComponent<Game::Map::DayNightSwitcher>();
    MakeMarker();
    m_Marker->Expand();
    m_Avatar->standsOn = m_Node;
    tint->isSwitching = true;
    Tap();
    EXPECT_TRUE(m_Loader->Requests().empty()) << "held while the tint changes";
    EXPECT_FALSE(m_Context->IsLeaving());
    tint->isSwitching = false;
    Tap();
    EXPECT_EQ(m_Loader->Requests().size(), 1u) << "entered once the tint has changed";
}

TEST_F(MapLocationMarkerTest, TheMarkerWidgetShowsTheRunningTaskLargerWithoutItsSecondSpriteUntilTheTaskFinishes)
{
    // Has to exist before MakeMarker: without a label owner the set-up asks the host for the
    // widget, and host.parents counts how often that happened.
    Game::FrontEnd::TestMarkerHost host;
    MakeMarker(kPlaceId, nullptr, false);
    Ref<Game::FrontEnd::MenuPanel> panel = m_Marker->GetComponent<Game::FrontEnd::MenuPanel>();
    panel->SpriteName = System::String::New("Shop");
    ASSERT_EQ(1u, host.parents.size()) << "the set-up builds the missing widget";
    Ref<Game::FrontEnd::MarkerOptionGroup> close = panel->Group(Game::FrontEnd::MenuPanel::kCloseViewGroup);
    EXPECT_TRUE(close->SecondOption);
    EXPECT_FLOAT_EQ(MapLocationMarker::kMarkerScale, close->Scale);
    // Carries the group's 0.4 to the widget. The test doesn't call this again, so the later
    // changes of scale must reach the widget through the marker's own handlers.
    panel->ApplyCameraMode();
    EXPECT_FLOAT_EQ(MapLocationMarker::kMarkerScale, panel->Widget->transform()->localScale().x);

    Ref<Game::Missions::TimedEventDefinition> task = ScriptRuntime::New<Game::Missions::TimedEventDefinition>();
    task->Id = kPlaceTask;
    // The record and the hub's running task are in place before the event is raised, so the
    // handler finds a consistent state whichever of them it reads.
    HoldTaskRecord(kPlaceTask);
    m_Hub->RunningTask = task;
    m_Hub->m_TaskStarted.Invoke(task);
    ASSERT_TRUE(m_Marker->HasRunningTask);
    EXPECT_FALSE(close->SecondOption);
    EXPECT_FLOAT_EQ(MapLocationMarker::kRunningTaskScale, panel->Widget->transform()->localScale().x);
    EXPECT_FALSE(panel->Widget->SecondSprite->gameObject()->activeSelf());
    // The 0.4 from before the task is kept aside while the widget shows 0.85; it is the value that
    // the finish puts back.
    EXPECT_FLOAT_EQ(MapLocationMarker::kMarkerScale, m_Marker->SavedMarkerScale);

    // The hub's RunningTask is still set here, so the finish event by itself has to restore the
    // scale and the second sprite.
    m_Hub->m_TaskFinished.Invoke(task);
    EXPECT_TRUE(close->SecondOption);
    EXPECT_FLOAT_EQ(MapLocationMarker::kMarkerScale, panel->Widget->transform()->localScale().x) << "the saved scale back";
    EXPECT_TRUE(panel->Widget->SecondSprite->gameObject()->activeSelf());
    // Still one parent: the widget was changed in place and not built a second time.
    EXPECT_EQ(1u, host.parents.size());

    // The widget's second option switched directly.
    m_Marker->DisableMarkerOption();
    EXPECT_FALSE(panel->Widget->SecondOption);
    EXPECT_FALSE(panel->Widget->SecondSprite->gameObject()->activeSelf());
    m_Marker->EnableMarkerOption();
    EXPECT_TRUE(panel->Widget->SecondOption);
    EXPECT_TRUE(panel->Widget->SecondSprite->gameObject()->activeSelf());
}

// 65 s is one minute and 5 s, so both parts get a leading zero: "01:05". 600 s gives "10:00",
// where the minutes need none. -30 s is treated as 0, and 3599 s is the last value below a full
// hour.
TEST_F(MapLocationMarkerTest, TheCountdownShowsMinutesAndSecondsLeftAndNeverBelowNothing)
{
    const struct
    {
        int64_t secondsLeft;
        const char* text;
    } cases[] = {{0, "00:00"}, {-30, "00:00"}, {5, "00:05"}, {65, "01:05"}, {600, "10:00"}, {3599, "59:59"}};
    for (const auto& c : cases)
        EXPECT_EQ(MapLocationMarker::CountdownText(c.secondsLeft), c.text) << c.secondsLeft;
}

TEST_F(MapLocationMarkerTest, ARunningTaskOfThePlaceShowsItsCountdownUnderTheMarkerUntilItFinishes)
{
    Ref<NuvroEngine::GameObject> timerPrefab = Make("Task Timer");
    // The prefab is a template found through the resource table and isn't meant to show in the
    // scene itself.
    timerPrefab->SetActive(false);
    Make("Time Left", timerPrefab)->AddComponent<RichText::RecordingRichText>();
    Game::Core::TestResourceTable::AddObject(MapLocationMarker::kTimerPath, timerPrefab);
    MakeMarker();
    // The task started at 100 on the clock, with 90 s of its window left then.
    HoldTaskRecord(kPlaceTask, 100);
    // The window is 100 + 90 = 190 on the hub's clock, so clock 100 leaves 90 s ("01:30"), 165
    // leaves 25 s ("00:25"), and 400 is 210 s past the end and shows "00:00".
    m_Hub->TimeOfDay = 100;
    Ref<Game::Missions::TimedEventDefinition> task = ScriptRuntime::New<Game::Missions::TimedEventDefinition>();
    task->Id = kPlaceTask;
    m_Hub->RunningTask = task;
    m_Hub->m_TaskStarted.Invoke(task);
    EXPECT_TRUE(m_Marker->HasRunningTask);
    Ref<Game::Map::MapTimedEvent> timed = ScriptRuntime::New<Game::Map::MapTimedEvent>();
    timed->Id = kPlaceTask;
    timed->Duration = 90;
    // The timed event's flag alone is not enough: the running task must also have ShowsTimer,
    // which is why the first event leaves TaskTimer null and the same event repeated after line-up
    // of both flags creates it.
    timed->ShowsCountdown = true;
    m_Hub->m_TimedEventStarted.Invoke(timed);
    EXPECT_EQ(m_Marker->TaskTimer, nullptr) << "a task that shows no timer puts no countdown up";
    task->ShowsTimer = true;
    m_Hub->m_TimedEventStarted.Invoke(timed);
    ASSERT_NE(m_Marker->TaskTimer, nullptr);
    EXPECT_EQ(m_Marker->TaskTimer->transform()->localPosition(), MapLocationMarker::kTimerPosition);
    // Reads the text from the marker's own timer and includes inactive children in the search.
    auto shown = [this] {
        return System::String::Utf8Of(m_Marker->TaskTimer->GetComponentInChildren<RichText::RichTextBase>(true)->text());
    };
    // The text is written by a coroutine, so a frame has to pass after a change of the clock
    // before it can be read.
    m_Loop.Frame(0.05);
    EXPECT_EQ(shown(), "01:30");
    m_Hub->TimeOfDay = 165;
    m_Loop.Frame(0.05);
    EXPECT_EQ(shown(), "00:25");
    m_Hub->TimeOfDay = 400;
    m_Loop.Frame(0.05);
    EXPECT_EQ(shown(), "00:00") << "a task already past";

    // Cleared before the event, so a marker that asks the hub again on the finish finds no running
    // task.
    m_Hub->RunningTask = nullptr;
    m_Hub->m_TaskFinished.Invoke(task);
    m_Loop.Frame(0.05);
    // Tested through op_Implicit because a destroyed object counts as false there even while a
    // reference to it is still held.
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(m_Marker->TaskTimer.Get()));
    EXPECT_FALSE(m_Marker->HasRunningTask);
}

// The first set-up keeps the assigned node although it is about 37 units away and the shop node
// only 0.5. Disabling clears Node, so the next set-up has nothing assigned and searches, which
// gives the shop node.
TEST_F(MapLocationMarkerTest, AfterADisableAndEnableTheNearestNodeTakesOverFromTheInspectorsNode)
{
    Ref<Game::Map::TestMapNode> inspectorNode = MakeNode("Inspector Node", {-20.0f, 0.0f, -20.0f});
    MakeMarker(kPlaceId, inspectorNode);
    EXPECT_EQ(m_Marker->Node.Get(), inspectorNode.Get());
    m_Marker->gameObject()->SetActive(false);
    EXPECT_EQ(m_Marker->Node, nullptr);
    m_Marker->gameObject()->SetActive(true);
    m_Loop.Frame(0.05);
    EXPECT_EQ(m_Marker->Node.Get(), m_Node.Get());
}

// 99 is not in the catalogue, so the set-up ends without a place or a node. The marker is on the
// context's list by then, hence the last check: disabling must take it off again even though the
// set-up never completed.
TEST_F(MapLocationMarkerTest, AnUnknownPlaceStopsTheSetUpAfterTheMarkerHasRegistered)
{
    MakeMarker(99);
    EXPECT_TRUE(m_Marker->Initialised);
    EXPECT_EQ(m_Marker->Place, nullptr);
    EXPECT_EQ(m_Marker->Node, nullptr);
    ASSERT_EQ(m_Context->LocationMarkers->Count(), 1);
    EXPECT_EQ((*m_Context->LocationMarkers)[0].Get(), m_Marker.Get());
    // With no place to open, expanding and tapping must pass without a scene request.
    m_Marker->Expand();
    Tap();
    EXPECT_TRUE(m_Loader->Requests().empty());
    m_Marker->gameObject()->SetActive(false);
    EXPECT_EQ(m_Context->LocationMarkers->Count(), 0);
}
} // namespace
