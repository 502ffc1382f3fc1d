// The map screen's hub: the scene singleton, the events its destroy clears, the refusal
// of a handler of another delegate type, the sliding panel's switch, the badge of pending
// matches, the dial, the stale context cache and the cycle values written at disable;
// the clock read back at start with its first event; the player data's changes the
// enabled hub hands to the HUD's panels; the day cycle on the player loop
// with the day-phase switches and the two events, and what the enabled hub follows.

#include "Game/Map/GameEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/MapPopupGate.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Online/TestOnlineSession.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::GameEvents;
using Game::Map::TestDayPhaseController;
using Game::Map::TestGameEvents;
using ScriptRuntime::Ref;

class HubListener : public ScriptRuntime::Object
{
public:
    void Count() { ++count; }
    void CountItem(Ref<ScriptRuntime::Object>) { ++count; }
    int count = 0;
};

class GameEventsTest : public Game::Map::MapSceneTest
{
protected:
    // A hub with its panel animator in the state, a badge and a label, awake and enabled.
    Ref<TestGameEvents> MakeHub(const char* panelState = GameEvents::kPanelClosedState)
    {
        Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        screen->SetActive(false);
        Ref<TestGameEvents> hub = screen->AddComponent<TestGameEvents>();
        hub->PanelAnimator = AnimatorIn(panelState);
        hub->BadgeText = Make("Badge", screen)->AddComponent<RichText::RecordingRichText>();
        hub->BadgeLabel = Make("Badge Label", screen)->AddComponent<RichText::RecordingRichText>();
        hub->PanelC = Make("Panel C", screen);
        hub->PanelD = Make("Panel D", screen);
        hub->ClockDial = Make("Dial", screen)->transform();
        hub->MissionScroll = Make("Missions Scroll", screen)->AddComponent<Sprite2DToolkit::ScrollAreaComponent>();
        hub->MissionCountValue = Make("Mission Count", screen)->AddComponent<RichText::RecordingRichText>();
        hub->DayLength = 24.0f;
        screen->SetActive(true);
        return hub;
    }
    static std::string Text(const Ref<RichText::RichTextBase>& label) { return System::String::Utf8Of(label->text()); }

    Game::Online::TestMatchSession m_Session;
    Game::Map::TestMapPlayerProgress m_Progress;
};

TEST_F(GameEventsTest, CurrentLivesFromAwakeToDestroyWhichClearsAllButTheActionEvent)
{
    EXPECT_EQ(nullptr, GameEvents::Current().Get());
    Ref<TestGameEvents> hub = MakeHub();
    EXPECT_EQ(hub.Get(), GameEvents::Current().Get());

    Ref<HubListener> listener = ScriptRuntime::New<HubListener>();
    hub->add_ScreenEvent(GameEvents::Handler(listener.Get(), &HubListener::Count));
    hub->add_StateEvent(GameEvents::Handler(listener.Get(), &HubListener::Count));
    hub->add_ItemSelectedEvent(GameEvents::ItemHandler(listener.Get(), &HubListener::CountItem));
    hub->add_ItemClearedEvent(GameEvents::ItemHandler(listener.Get(), &HubListener::CountItem));
    hub->add_ActionStartedEvent(GameEvents::Handler(listener.Get(), &HubListener::Count));
    hub->m_ScreenEvent.Invoke();
    hub->m_ItemSelectedEvent.Invoke(nullptr);
    EXPECT_EQ(2, listener->count);

    hub->OnDestroy();
    EXPECT_EQ(nullptr, GameEvents::Current().Get());
    EXPECT_TRUE(hub->m_ScreenEvent.IsEmpty());
    EXPECT_TRUE(hub->m_StateEvent.IsEmpty());
    EXPECT_TRUE(hub->m_ItemSelectedEvent.IsEmpty());
    EXPECT_TRUE(hub->m_ItemClearedEvent.IsEmpty());
    EXPECT_EQ(1u, hub->m_ActionStartedEvent.Count()) << "the action event keeps its handlers";
}

TEST_F(GameEventsTest, AHandlerOfAnotherDelegateTypeIsAnInvalidCast)
{
    Ref<TestGameEvents> hub = MakeHub();
    const ScriptRuntime::Method* count = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<HubListener>(), "Count", 0);
    const ScriptRuntime::Method* countItem = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<HubListener>(), "CountItem", 1);
    ASSERT_NE(nullptr, count);
    ASSERT_NE(nullptr, countItem);
    Ref<HubListener> listener = ScriptRuntime::New<HubListener>();
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] { hub->m_ScreenEvent.AddMethod(listener.Get(), *countItem); }));
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] { hub->m_ItemSelectedEvent.AddMethod(listener.Get(), *count); }));
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] { hub->m_ActionStartedEvent.RemoveMethod(listener.Get(), *countItem); }));
    EXPECT_TRUE(hub->m_ScreenEvent.IsEmpty());
    hub->m_ItemClearedEvent.AddMethod(listener.Get(), *countItem);
    hub->m_ItemClearedEvent.Invoke(nullptr);
    EXPECT_EQ(1, listener->count);
}

TEST_F(GameEventsTest, ThePanelSwitchesOnlyFromTheOtherSide)
{
    struct Case
    {
        const char* state;
        bool open;
        bool animate;
        bool refreshResult;
        bool expected;
        const char* played; // none when nothing plays
    };
    const Case cases[] = {
        {GameEvents::kPanelOpenState, true, true, true, false, nullptr},
        {GameEvents::kPanelClosedState, false, true, true, false, nullptr},
        {GameEvents::kPanelClosedState, true, true, true, true, GameEvents::kPanelOpenState},
        {GameEvents::kPanelPeekState, true, false, false, false, GameEvents::kPanelOpenState},
        {GameEvents::kPanelOpenState, false, false, true, true, GameEvents::kPanelClosedState},
        {GameEvents::kPanelPeekState, false, true, true, true, GameEvents::kPanelClosedState},
    };
    for (const Case& c : cases)
    {
        Ref<TestGameEvents> hub = MakeHub(c.state);
        hub->openRefreshResult = c.refreshResult;
        EXPECT_EQ(c.expected, hub->SetPanelOpen(c.open, c.animate)) << c.state << " " << c.open;
        const auto& plays = PlaysOf(hub->PanelAnimator);
        if (c.played == nullptr)
        {
            EXPECT_TRUE(plays.empty()) << c.state << " " << c.open;
            EXPECT_EQ(0, hub->openRefreshes + hub->closeRefreshes);
            EXPECT_TRUE(hub->PanelC->activeSelf());
            continue;
        }
        ASSERT_EQ(1u, plays.size()) << c.state << " " << c.open;
        EXPECT_EQ(c.played, plays[0].stateName);
        EXPECT_EQ(c.animate ? -1 : 0, plays[0].layer);
        if (c.animate)
            EXPECT_TRUE(std::isinf(plays[0].normalizedTime) && plays[0].normalizedTime < 0.0f);
        else
            EXPECT_EQ(1.0f, plays[0].normalizedTime);
        EXPECT_EQ(c.open ? 1 : 0, hub->openRefreshes);
        EXPECT_EQ(c.open ? 0 : 1, hub->closeRefreshes);
        EXPECT_EQ(c.open ? 0 : 1, hub->closingRoutines);
        EXPECT_EQ(c.open, hub->PanelC->activeSelf()) << "closing hides the two panels";
        EXPECT_EQ(c.open, hub->PanelD->activeSelf());
        NuvroEngine::Object::DestroyImmediate(hub->gameObject().Get());
    }
}

TEST_F(GameEventsTest, TheBadgeShowsThePendingMatches)
{
    struct Case
    {
        int32_t pending;
        bool shown;
        const char* label;
    };
    const Case cases[] = {{0, false, "No games"}, {1, true, "One game"}, {5, true, "Games"}, {-2, false, "No games"}};
    Ref<TestGameEvents> hub = MakeHub();
    for (const Case& c : cases)
    {
        m_Session.pendingCount = c.pending;
        hub->UpdateBadge();
        EXPECT_EQ(c.shown, hub->BadgeText->gameObject()->activeSelf()) << c.pending;
        EXPECT_EQ(c.label, Text(hub->BadgeLabel)) << c.pending;
    }
    m_Session.pendingCount = 5;
    hub->UpdateBadge();
    EXPECT_EQ("5", Text(hub->BadgeText));
}

TEST_F(GameEventsTest, TheDialTurnsByTheShareOfTheCycle)
{
    Ref<TestGameEvents> hub = MakeHub();
    const std::pair<int32_t, float> cases[] = {{6, -90.0f}, {12, -180.0f}, {0, 0.0f}};
    for (const auto& [position, degrees] : cases)
    {
        hub->SetTimeOfDay(position);
        EXPECT_EQ(position, hub->TimeOfDay);
        const NuvroEngine::Vector3 angles = hub->ClockDial->transform()->localEulerAngles();
        EXPECT_NEAR(0.0f, std::remainder(angles.z - degrees, 360.0f), 1e-3f) << position;
        EXPECT_NEAR(0.0f, std::remainder(angles.x, 360.0f), 1e-3f);
    }
}

TEST_F(GameEventsTest, TheContextIsCachedAndKeptStaleOnceGone)
{
    Ref<TestGameEvents> hub = MakeHub();
    EXPECT_EQ(nullptr, hub->Context().Get());
    Ref<Game::Map::GameContext> context = MakeContext();
    EXPECT_EQ(context.Get(), hub->Context().Get());
    NuvroEngine::Object::DestroyImmediate(context->gameObject().Get());
    Game::Map::GameContext::SetInstance(nullptr);
    EXPECT_EQ(context.Get(), hub->Context().Get()) << "the stale cache";
}

// Disabling writes the hub's clock (without the save file) only over a stored clock whose
// day and time are both non-zero: a day change that has just stored time 0 is left as
// written, and so is a player data that keeps no clock.
TEST_F(GameEventsTest, DisableWritesTheClockOnlyOverAStoredDayAndTimeBothNonZero)
{
    Ref<TestGameEvents> hub = MakeHub();
    hub->Day = 3;
    hub->TimeOfDay = 7;
    hub->DaysPerDistrict = {{1, 2}, {2, 5}};
    hub->Saving = true;
    struct Case
    {
        bool stored;
        int32_t day, time;
        bool writes;
    };
    const Case cases[] = {{false, 0, 0, false}, {true, 0, 9, false}, {true, 4, 0, false}, {true, 0, 0, false}, {true, 2, 9, true}};
    for (const Case& c : cases)
    {
        m_Progress.clockStored = c.stored;
        m_Progress.storedClock.day = c.day;
        m_Progress.storedClock.timeOfDay = c.time;
        m_Progress.cycleWrites.clear();
        hub->gameObject()->SetActive(false);
        hub->gameObject()->SetActive(true);
        ASSERT_EQ(c.writes ? 1u : 0u, m_Progress.cycleWrites.size()) << c.day << " " << c.time;
    }
    EXPECT_EQ(3, m_Progress.cycleWrites[0].day);
    EXPECT_EQ(7, m_Progress.cycleWrites[0].timeOfDay);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 5}}), m_Progress.cycleWrites[0].districtDays);
    EXPECT_EQ(0, m_Progress.profileBuilds) << "no save file";
    EXPECT_FALSE(hub->Saving);

    m_Progress.profileRecord = ScriptRuntime::New<HubListener>();
    EXPECT_EQ(nullptr, hub->SaveCycle(false).Get());
    EXPECT_EQ(m_Progress.profileRecord.Get(), hub->SaveCycle(true).Get());
    EXPECT_EQ(1, m_Progress.profileBuilds);
    EXPECT_EQ(3u, m_Progress.cycleWrites.size());
}

// A cycle of two positions, in frames of 0.3 s: the start shows the day at once and raises
// its event (no clock kept: position 0), then a position every fourth frame (the
// remainder over a second is dropped), night from position 1, and the next day at 2. Each
// half's switch comes at once and its event half a second later, two frames on.
TEST_F(GameEventsTest, TheCycleSwitchesToNightAtHalfAndToDayAtItsEndWithEachEventHalfASecondLater)
{
    Ref<TestDayPhaseController> phase = Make("Day Phase")->AddComponent<TestDayPhaseController>();
    Game::Map::TestDistrictHudPanels panels;
    Ref<TestGameEvents> hub = MakeHub();
    hub->DayLength = 2.0f;
    hub->IsFirstHalf = true;
    Ref<HubListener> days = ScriptRuntime::New<HubListener>();
    Ref<HubListener> nights = ScriptRuntime::New<HubListener>();
    hub->StartedToday->Add(ScriptRuntime::New<Game::Missions::TimedEventDefinition>());
    hub->add_ScreenEvent(GameEvents::Handler(days.Get(), &HubListener::Count));
    hub->add_StateEvent(GameEvents::Handler(nights.Get(), &HubListener::Count));
    struct Frame
    {
        int32_t position, day;
        bool firstHalf;
        const char* switches;
        int nightEvents, dayEvents;
    };
    const Frame frames[] = {
        {0, 0, true, "D", 0, 1},      {0, 0, true, "D", 0, 1},      {0, 0, true, "D", 0, 1},      {1, 0, false, "Dn", 0, 1},
        {1, 0, false, "Dn", 0, 1},    {1, 0, false, "Dn", 1, 1},    {1, 0, false, "Dn", 1, 1},    {0, 1, true, "Dnd", 1, 1},
        {0, 1, true, "Dnd", 1, 1},    {0, 1, true, "Dnd", 1, 2},    {0, 1, true, "Dnd", 1, 2},    {1, 1, false, "Dndn", 1, 2},
    };
    // The loop's first frame starts the hub, with the engine's short first delta.
    m_Loop.Frame(0.3);
    ASSERT_GT(0.1f, hub->SecondAccumulator);
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        m_Loop.Frame(0.3);
        const Frame& expected = frames[i];
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(expected.position, hub->TimeOfDay);
        EXPECT_EQ(expected.day, hub->DayCounter());
        EXPECT_EQ(expected.firstHalf, hub->IsFirstHalf);
        EXPECT_EQ(expected.switches, phase->switches);
        EXPECT_EQ(expected.nightEvents, nights->count);
        EXPECT_EQ(expected.dayEvents, days->count);
    }
    ASSERT_EQ(1u, m_Progress.cycleWrites.size()) << "the new day saves the clock";
    EXPECT_EQ(1, m_Progress.cycleWrites[0].day) << "the day counter";
    EXPECT_EQ(0, m_Progress.cycleWrites[0].timeOfDay);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 1}}), m_Progress.cycleWrites[0].districtDays) << "no context: district 0";
    EXPECT_EQ(1, m_Progress.profileBuilds) << "with the save file";
    EXPECT_EQ(1, m_Progress.dayListClears);
    // The start's frame ends with the letters tested and the missions of all districts (no
    // context: no mission, the daily set the test progress keeps); then each new unit
    // (also the 0 of the new day) delivers the letters due; the day change tests the
    // letters again and forgets the tasks started the day before.
    EXPECT_EQ((std::vector<std::string>{"messages 1", "deliver", "deliver", "messages 1", "deliver"}), panels.calls);
    EXPECT_FLOAT_EQ(GameEvents::kListBaseLength + GameEvents::kDailyLength, hub->MissionScroll->ContentLength());
    EXPECT_EQ(0, hub->StartedToday->Count());
}

// The dial turns smoothly while the clock runs, a share of a turn each frame of
// 360 / (DayLength / delta) degrees, and stands still with ClockRunning clear, when the
// time stays too and no day ends.
TEST_F(GameEventsTest, TheDialTurnsEachFrameByItsShareOfTheDayOnlyWhileTheClockRuns)
{
    Ref<TestGameEvents> hub = MakeHub();
    hub->DayLength = 480.0f;
    m_Loop.Frame(0.1);
    const float start = hub->ClockDial->transform()->localEulerAngles().z;
    for (int frame = 0; frame < 4; ++frame)
        m_Loop.Frame(0.3);
    EXPECT_NEAR(0.0f, std::remainder(hub->ClockDial->transform()->localEulerAngles().z - start + 4 * 0.225f, 360.0f), 1e-3f);
    EXPECT_NEAR(0.225f, hub->DialDegreesPerFrame, 1e-5f);
    EXPECT_EQ(1, hub->TimeOfDay);

    hub->ClockRunning = false;
    hub->TimeOfDay = 479;
    const float held = hub->ClockDial->transform()->localEulerAngles().z;
    for (int frame = 0; frame < 8; ++frame)
        m_Loop.Frame(0.3);
    EXPECT_EQ(479, hub->TimeOfDay);
    EXPECT_EQ(0, hub->Day) << "no day ends";
    EXPECT_NEAR(0.0f, std::remainder(hub->ClockDial->transform()->localEulerAngles().z - held, 360.0f), 1e-4f);
}

// Skipping forward adds 25 units and runs into the next day at the day's length, with the
// district's day counted, the dial turned and the letters due delivered; the day-change
// work follows in the next tick. Skipping back has no lower bound.
TEST_F(GameEventsTest, SkippingForwardFromLateInTheDayGivesTheNextDaysUnitsAndItsWorkNextTick)
{
    Game::Map::TestDistrictHudPanels panels;
    Ref<TestGameEvents> hub = MakeHub();
    hub->DayLength = 480.0f;
    hub->Day = 2;
    hub->LastProcessedDay = 2;
    hub->TimeOfDay = 470;
    hub->DaysPerDistrict = {{0, 4}};
    hub->SkipTimeForward();
    EXPECT_EQ(15, hub->TimeOfDay);
    EXPECT_EQ(3, hub->Day);
    EXPECT_EQ(5, hub->DaysInDistrict(0));
    EXPECT_EQ(0, hub->DaysInDistrict(2)) << "a district without an entry counts 0 days";
    EXPECT_EQ((std::vector<std::string>{"deliver"}), panels.calls);
    EXPECT_NEAR(0.0f, std::remainder(hub->ClockDial->transform()->localEulerAngles().z + 360.0f * 15.0f / 480.0f, 360.0f), 1e-3f);
    EXPECT_TRUE(m_Progress.cycleWrites.empty());

    hub->StartedToday->Add(ScriptRuntime::New<Game::Missions::TimedEventDefinition>());
    hub->TickClock(0.1f);
    EXPECT_EQ(0, hub->StartedToday->Count()) << "the new day forgets the tasks started";
    ASSERT_EQ(1u, m_Progress.cycleWrites.size());
    EXPECT_EQ(3, m_Progress.cycleWrites[0].day);
    EXPECT_EQ(15, m_Progress.cycleWrites[0].timeOfDay);
    EXPECT_EQ(3, hub->LastProcessedDay);

    hub->TimeOfDay = 10;
    hub->SkipTimeBack();
    EXPECT_EQ(-15, hub->TimeOfDay);
    EXPECT_EQ(3, hub->Day);
}

// The start reads the clock back: the player data's day, time and district days when it
// keeps a clock, else the scene's values; the dial turned to the position; the half the
// position lies in (below half of the length truncated: exactly half is the night) shown
// at once and its event raised in the start's frame. The day read back counts as begun:
// no day-change work follows it, nothing is saved.
TEST_F(GameEventsTest, TheStartReadsTheClockBackShowsItsHalfAtOnceAndRaisesThatHalfsEvent)
{
    struct Case
    {
        const char* name;
        bool stored;
        Game::Map::MapClockRecord clock;
        float length;
        int32_t scenePosition;
        bool firstHalf;
        const char* phase;
    };
    const Case cases[] = {
        {"the day half", true, {4, 11, {{1, 2}, {2, 6}}}, 24.0f, 0, true, "D"},
        {"exactly half of the day", true, {4, 12, {{1, 2}}}, 24.0f, 0, false, "N"},
        {"half of an odd length, truncated", true, {1, 2, {}}, 5.0f, 0, false, "N"},
        {"the day's first unit", true, {3, 0, {}}, 24.0f, 20, true, "D"},
        {"no clock kept: the scene's position", false, {0, 0, {}}, 24.0f, 20, false, "N"},
        {"a clock of no length", true, {2, 5, {}}, 0.0f, 0, true, "D"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        m_Progress.clockStored = c.stored;
        m_Progress.storedClock = c.clock;
        m_Progress.cycleWrites.clear();
        Ref<TestDayPhaseController> phase = Make("Day Phase")->AddComponent<TestDayPhaseController>();
        Ref<TestGameEvents> hub = MakeHub();
        hub->DayLength = c.length;
        hub->TimeOfDay = c.scenePosition;
        hub->IsFirstHalf = !c.firstHalf;
        Ref<HubListener> days = ScriptRuntime::New<HubListener>();
        Ref<HubListener> nights = ScriptRuntime::New<HubListener>();
        hub->add_ScreenEvent(GameEvents::Handler(days.Get(), &HubListener::Count));
        hub->add_StateEvent(GameEvents::Handler(nights.Get(), &HubListener::Count));

        m_Loop.Frame(0.1);
        const int32_t position = c.stored ? c.clock.timeOfDay : c.scenePosition;
        EXPECT_EQ(c.stored ? c.clock.day : 0, hub->DayCounter());
        EXPECT_EQ(position, hub->TimeOfDay);
        const std::vector<std::pair<int32_t, int32_t>> districts(hub->DaysPerDistrict.begin(), hub->DaysPerDistrict.end());
        EXPECT_EQ(c.clock.districtDays, districts);
        EXPECT_EQ(position, hub->PreviousTimeOfDay);
        EXPECT_EQ(c.firstHalf, hub->IsFirstHalf);
        EXPECT_EQ(c.phase, phase->switches);
        EXPECT_EQ(c.firstHalf ? 1 : 0, days->count);
        EXPECT_EQ(c.firstHalf ? 0 : 1, nights->count);
        EXPECT_EQ(1, log.Count(GameEvents::kClockReadBackLog));
        if (c.length > 0.0f)
        {
            // The start's angle, less the frame's smooth turn after it.
            const float expected = (position == 0 ? 0.0f : -360.0f / (c.length / static_cast<float>(position))) - hub->DialDegreesPerFrame;
            EXPECT_NEAR(0.0f, std::remainder(hub->ClockDial->transform()->localEulerAngles().z - expected, 360.0f), 1e-3f);
        }

        // Less than a second of play: the position stays, and the day read back is not begun
        // again.
        for (int frame = 0; frame < 3; ++frame)
            m_Loop.Frame(0.25);
        EXPECT_EQ(position, hub->TimeOfDay);
        EXPECT_EQ(c.phase, phase->switches);
        EXPECT_EQ(c.firstHalf ? 1 : 0, days->count);
        EXPECT_EQ(c.firstHalf ? 0 : 1, nights->count);
        EXPECT_TRUE(m_Progress.cycleWrites.empty());
        NuvroEngine::Object::DestroyImmediate(hub->gameObject().Get());
        NuvroEngine::Object::DestroyImmediate(phase->gameObject().Get());
    }
}

// The clock stands still while the hub is paused, while a dialogue or a paged pop-up
// shows, while the game is paused (as long as the hub is enabled to hear it), and with
// no length; a frame of several seconds moves it
// on by one position only. Without a day-phase controller the halves still change.
TEST_F(GameEventsTest, TheClockHoldsWhilePausedHeldOrOfNoLengthAndMovesOneUnitForALongFrame)
{
    Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance();
    ASSERT_NE(nullptr, manager.Get());
    Ref<TestGameEvents> hub = MakeHub();
    hub->DayLength = 4.0f;
    hub->IsFirstHalf = true;
    m_Loop.Frame(0.1);
    // 1.2 s of play in frames the engine does not shorten.
    const auto playASecond = [&] {
        for (int frame = 0; frame < 4; ++frame)
            m_Loop.Frame(0.3);
    };

    hub->TickClock(5.0f);
    EXPECT_EQ(1, hub->TimeOfDay) << "one position for a long frame";
    hub->set_Paused(true);
    playASecond();
    EXPECT_EQ(1, hub->TimeOfDay) << "paused hub";
    hub->set_Paused(false);
    Game::Map::MapPopupGate::SetDialogueShown(true);
    playASecond();
    EXPECT_EQ(1, hub->TimeOfDay) << "a dialogue shows";
    Game::Map::MapPopupGate::SetDialogueShown(false);
    Game::Map::MapPopupGate::SetPagedPanelOpen(true);
    playASecond();
    EXPECT_EQ(1, hub->TimeOfDay) << "a paged pop-up shows";
    Game::Map::MapPopupGate::SetPagedPanelOpen(false);
    manager->m_PauseChanged.Invoke(true);
    playASecond();
    EXPECT_EQ(1, hub->TimeOfDay) << "paused";
    manager->m_PauseChanged.Invoke(false);
    playASecond();
    EXPECT_EQ(2, hub->TimeOfDay);
    EXPECT_FALSE(hub->IsFirstHalf) << "the night begins with no controller to show it";

    hub->gameObject()->SetActive(false);
    manager->m_PauseChanged.Invoke(true);
    hub->gameObject()->SetActive(true);
    playASecond();
    EXPECT_EQ(3, hub->TimeOfDay) << "a pause the disabled hub did not hear";

    hub->DayLength = 0.0f;
    playASecond();
    EXPECT_EQ(3, hub->TimeOfDay) << "no length";
    EXPECT_EQ(0, hub->DayCounter());
    NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
    Game::Core::PersistentAppManager::ResetStatics();
}

// The player data's eight changes reach the district HUD's panels while the hub is
// enabled, each through its handler's refreshes, and none once it is disabled. A letter
// added also writes the save record; a read letter that opens a progress entry makes it
// and asks for its mission to open, one that opens none only refreshes the messages.
TEST_F(GameEventsTest, ThePlayerDatasChangesReachTheHudsPanelsWhileTheHubIsEnabled)
{
    using Game::Figures::PlayerData;
    Game::Map::TestDistrictHudPanels panels;
    panels.attachedEntries = {{5, 12}};
    Ref<TestGameEvents> hub = MakeHub();
    Ref<PlayerData> player = PlayerData::Instance();
    ASSERT_NE(nullptr, player.Get());
    struct Case
    {
        const char* change;
        std::function<void()> raise;
        std::vector<std::string> calls;
    };
    // The letters side's calls, then "build" when the mission list was built again (its
    // content length set) or else "counter" when only the mission count was.
    const auto observe = [&](const std::function<void()>& raise) {
        panels.calls.clear();
        hub->MissionScroll->SetContentLength(1.0f);
        hub->MissionCountValue->set_text(System::String::New("-"));
        raise();
        std::vector<std::string> seen = panels.calls;
        if (hub->MissionScroll->ContentLength() != 1.0f)
            seen.push_back("build");
        else if (Text(hub->MissionCountValue) != "-")
            seen.push_back("counter");
        return seen;
    };
    const Case cases[] = {
        {"an entry made", [&] { player->m_MissionStarted.Invoke(7, false); }, {"build"}},
        {"an entry completed", [&] { player->m_MissionReady.Invoke(7); }, {"messages 1", "build"}},
        {"an entry's progress", [&] { player->m_MissionUpdated.Invoke(7); }, {"build"}},
        {"an entry claimed", [&] { player->m_MissionCompleted.Invoke(7); }, {"messages 1", "counter"}},
        {"a letter added", [&] { player->AddDistrictEntry(4); }, {"unread 4", "messages 0", "counter"}},
        {"a letter read that opens nothing", [&] { player->MarkDistrictEntry(6); }, {"messages 0"}},
        {"a figure added", [&] { player->m_FigureAdded.Invoke(nullptr); }, {"messages 1"}},
        {"a key unlocked", [&] { player->m_KeyUnlocked.Invoke(System::String::New("Harbour")); }, {"messages 1", "deliver"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.calls, observe(c.raise)) << c.change;
    EXPECT_EQ(1, m_Progress.profileBuilds) << "the letter added writes the save record";
    EXPECT_TRUE(m_Progress.entries.empty());
    EXPECT_FALSE(hub->OpenMissionAfterLetter);
    EXPECT_EQ(-1, hub->MissionToOpen);

    panels.calls.clear();
    player->MarkDistrictEntry(5);
    EXPECT_EQ(std::vector<std::string>{"messages 0"}, panels.calls);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{12, 0}}), m_Progress.entries);
    EXPECT_TRUE(hub->OpenMissionAfterLetter);
    EXPECT_EQ(12, hub->MissionToOpen);

    hub->gameObject()->SetActive(false);
    for (const Case& c : cases)
        EXPECT_TRUE(observe(c.raise).empty()) << "the disabled hub hears nothing: " << c.change;
    EXPECT_EQ(1, m_Progress.profileBuilds);
}

// Without the HUD's panels the hub still writes the save record of a letter added, and a
// read letter changes nothing.
TEST_F(GameEventsTest, WithoutTheHudsPanelsALetterAddedStillWritesTheSaveRecord)
{
    Ref<TestGameEvents> hub = MakeHub();
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    player->AddDistrictEntry(4);
    player->MarkDistrictEntry(4);
    EXPECT_EQ(1, m_Progress.profileBuilds);
    EXPECT_TRUE(m_Progress.entries.empty());
    EXPECT_FALSE(hub->OpenMissionAfterLetter);
}

// The badge follows the match session's pending count while the hub is enabled.
TEST_F(GameEventsTest, TheEnabledHubRefreshesItsBadgeWhenThePendingCountChanges)
{
    Ref<TestGameEvents> hub = MakeHub();
    EXPECT_FALSE(hub->BadgeText->gameObject()->activeSelf());
    m_Session.pendingCount = 3;
    m_Session.PendingCountChanged.Invoke();
    EXPECT_TRUE(hub->BadgeText->gameObject()->activeSelf());
    EXPECT_EQ("3", Text(hub->BadgeText));

    hub->gameObject()->SetActive(false);
    m_Session.pendingCount = 0;
    m_Session.PendingCountChanged.Invoke();
    EXPECT_EQ("3", Text(hub->BadgeText)) << "not while disabled";
    EXPECT_TRUE(m_Session.PendingCountChanged.IsEmpty());
}

// An invite or a friend request leaving the session's pending lists refreshes the badge
// while the hub is enabled; a disabled hub listens to neither.
TEST_F(GameEventsTest, TheEnabledHubRefreshesItsBadgeWhenAnInviteOrARequestLeavesTheSession)
{
    struct Case
    {
        const char* what;
        Game::Online::MatchSession::IdEvent Game::Online::MatchSession::*event;
    };
    const Case cases[] = {{"an invite", &Game::Online::MatchSession::InviteRemoved}, {"a friend request", &Game::Online::MatchSession::FriendRequestRemoved}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<TestGameEvents> hub = MakeHub();
        m_Session.pendingCount = 2;
        (m_Session.*c.event).Invoke(System::String::New("friend-7"));
        EXPECT_TRUE(hub->BadgeText->gameObject()->activeSelf());
        EXPECT_EQ("2", Text(hub->BadgeText));

        hub->gameObject()->SetActive(false);
        EXPECT_TRUE((m_Session.*c.event).IsEmpty());
        m_Session.pendingCount = 0;
        (m_Session.*c.event).Invoke(System::String::New("friend-7"));
        EXPECT_EQ("2", Text(hub->BadgeText)) << "not while disabled";
        NuvroEngine::Object::DestroyImmediate(hub->gameObject().Get());
    }
}

TEST_F(GameEventsTest, TheBonusCounterNeedsNoHubAndEndsWithTheRun)
{
    GameEvents::AddBonus(1.5f);
    GameEvents::AddBonus(2.0f);
    EXPECT_EQ(3.5f, GameEvents::BonusCounter());
    GameEvents::SetPendingConversation("Intro");
    GameEvents::ResetStatics();
    EXPECT_EQ(0.0f, GameEvents::BonusCounter());
    EXPECT_EQ("", GameEvents::PendingConversation());
}
} // namespace

NUVRO_SCRIPT_CLASS(HubListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Map.Tests", "HubListener")
{
    c.Method("Count", &HubListener::Count);
    c.Method("CountItem", &HubListener::CountItem);
}
