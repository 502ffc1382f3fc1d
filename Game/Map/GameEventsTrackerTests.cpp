// The district HUD's tracked-mission widget: the counted description that never shows a
// negative count, the slot groups by the number of requirements with their ticks and
// counts, a figure list ticking only the first of two equal figures, the wait for the
// missions panel's opening, and a widget hidden without entries and kept without a tracked
// one.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MissionListTestSupport.h"
#include "Game/Map/TrackerSlot.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Map::GameEvents;
using Game::Map::TrackerSlot;
using Game::Missions::MissionDefinition;
using Game::Missions::MissionEntry;
using ScriptRuntime::Ref;

class GameEventsTrackerTest : public Game::Map::MissionListSceneTest
{
protected:
    // A hub with the widget: its root, texts and the five slot groups of one to five
    // slots, each slot with its icon, tick, name and count; the widget's animator idle.
    Ref<GameEvents> MakeHub()
    {
        Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        screen->SetActive(false);
        Ref<GameEvents> hub = screen->AddComponent<GameEvents>();
        hub->BadgeText = Make("Match Badge", screen)->AddComponent<RichText::RecordingRichText>();
        hub->BadgeLabel = Make("Match Label", screen)->AddComponent<RichText::RecordingRichText>();
        hub->ClockDial = Make("Dial", screen)->transform();
        hub->TrackerRoot = Make("Tracker", screen);
        hub->TrackerAnimator = AnimatorIn(GameEvents::kTrackerIdleState, 1.0f);
        hub->TrackerTitle = Make("Tracker Title", hub->TrackerRoot)->AddComponent<RichText::RecordingRichText>();
        hub->TrackerDescription = Make("Tracker Description", hub->TrackerRoot)->AddComponent<RichText::RecordingRichText>();
        hub->TrackerCountValue = Make("Tracker Count", hub->TrackerRoot)->AddComponent<RichText::RecordingRichText>();
        hub->TrackerCountLabel = Make("Tracker Count Label", hub->TrackerRoot)->AddComponent<RichText::RecordingRichText>();
        hub->TrackerIconGroup = Make("Tracker Icon Group", hub->TrackerRoot);
        hub->TrackerIcon = Make("Tracker Icon", hub->TrackerIconGroup)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        hub->TrackerSlotGroups = ScriptRuntime::NewArray<Ref<NuvroEngine::GameObject>>(GameEvents::kTrackerSlotGroupCount);
        for (int32_t group = 0; group < GameEvents::kTrackerSlotGroupCount; ++group)
        {
            Ref<NuvroEngine::GameObject> holder = Make("Slots " + std::to_string(group + 1), hub->TrackerRoot);
            for (int32_t i = 0; i <= group; ++i)
            {
                Ref<NuvroEngine::GameObject> slotObject = Make("Slot", holder);
                Ref<TrackerSlot> slot = slotObject->AddComponent<TrackerSlot>();
                slot->Icon = Make("Icon", slotObject)->AddComponent<Sprite2DToolkit::SpriteComponent>();
                slot->Tick = Make("Tick", slotObject);
                slot->Name = Make("Name", slotObject)->AddComponent<RichText::RecordingRichText>();
                slot->Count = Make("Count", slotObject)->AddComponent<RichText::RecordingRichText>();
                slot->RendererHolder = Make("Renderer", slotObject);
            }
            (*hub->TrackerSlotGroups)[group] = holder;
        }
        hub->DayLength = 480.0f;
        screen->SetActive(true);
        return hub;
    }
    Ref<MissionDefinition> AddMission(int32_t id, int32_t kind)
    {
        Ref<MissionDefinition> mission = AddListedMission(id, Game::Missions::MissionCategory::kSide);
        mission->kind = kind;
        mission->title = System::String::New("Mission " + std::to_string(id));
        return mission;
    }
    // The tracked entry of the mission.
    static Ref<MissionEntry> Track(int32_t id)
    {
        Ref<MissionEntry> entry = ScriptRuntime::New<MissionEntry>(id);
        entry->IsStarted = true;
        entry->IsTracked = true;
        PlayerData::Instance()->get_ActiveMissions()->Add(entry);
        return entry;
    }
    void Run(const Ref<GameEvents>& hub)
    {
        hub->RunTracker();
        for (int frame = 0; frame < 3; ++frame)
            m_Loop.Frame(0.1);
    }
    static Ref<TrackerSlot> SlotOf(const Ref<GameEvents>& hub, int32_t group, int32_t index)
    {
        return (*hub->TrackerSlotGroups)[group]->GetComponentsInChildren<TrackerSlot>(true)->operator[](index);
    }
    static std::vector<bool> GroupsShown(const Ref<GameEvents>& hub)
    {
        std::vector<bool> shown;
        for (int32_t group = 0; group < GameEvents::kTrackerSlotGroupCount; ++group)
            shown.push_back((*hub->TrackerSlotGroups)[group]->activeSelf());
        return shown;
    }
    static std::string Text(const Ref<RichText::RichTextBase>& label) { return System::String::Utf8Of(label->text()); }

    Game::Map::TestMapPlayerProgress m_Progress;
    Game::Map::TestMapTuning m_Tuning;
};

// A counted description (kinds 3 and 10) shows the count still to do, never below 0; any
// other kind keeps its description; the slot groups stay hidden.
TEST_F(GameEventsTrackerTest, ACountedDescriptionShowsWhatIsLeftAndNeverANegativeCount)
{
    Ref<GameEvents> hub = MakeHub();
    struct Case
    {
        int32_t kind, target, progress;
        const char* expected;
    };
    const Case cases[] = {
        {3, 5, 7, "Find 0 shells"},
        {10, 5, 2, "Find 3 shells"},
        {2, 5, 2, "Find {count} shells"},
    };
    for (const Case& c : cases)
    {
        PlayerData::Instance()->get_ActiveMissions()->Clear();
        Ref<MissionDefinition> mission = AddMission(static_cast<int32_t>(m_Missions.size()) + 1, c.kind);
        mission->textOnly = true;
        mission->objective = System::String::New("Find {count} shells");
        mission->targetCount = c.target;
        Track(mission->id)->Progress = c.progress;
        Run(hub);
        EXPECT_EQ(System::String::Utf8Of(mission->title), Text(hub->TrackerTitle)) << c.kind;
        EXPECT_TRUE(hub->TrackerDescription->gameObject()->activeSelf()) << c.kind;
        EXPECT_EQ(c.expected, Text(hub->TrackerDescription)) << c.kind;
        EXPECT_EQ((std::vector<bool>(5, false)), GroupsShown(hub)) << c.kind;
        EXPECT_FALSE(hub->TrackerIconGroup->activeSelf());
    }
}

// Three requirements take the three-slot group; each slot shows the count still missing or
// its tick. Six requirements fall back to the one-slot group and fill only its slot; a
// single item slot shows its renderer.
TEST_F(GameEventsTrackerTest, RequirementsTakeTheirSlotGroupAndSixFallBackToTheSingleSlot)
{
    Ref<GameEvents> hub = MakeHub();
    m_Tuning.requirementSprites = {{40, "shell"}};
    const auto require = [&](int32_t id, int32_t count) {
        Ref<MissionDefinition> mission = AddMission(id, Game::Missions::MissionKind::kCollectRequirements);
        mission->requirements = ScriptRuntime::NewArray<Ref<Game::Missions::MissionRequirement>>(count);
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<Game::Missions::MissionRequirement> requirement = ScriptRuntime::New<Game::Missions::MissionRequirement>();
            requirement->requirementKind = Game::Missions::MissionRequirement::kItem;
            requirement->itemId = 40;
            requirement->requiredCount = 3;
            (*mission->requirements)[i] = requirement;
        }
        Ref<MissionEntry> entry = Track(id);
        entry->TypeZeroProgress = ScriptRuntime::NewArray<int32_t>(count);
        for (int32_t i = 0; i < count; ++i)
            (*entry->TypeZeroProgress)[i] = i;
        return entry;
    };
    require(1, 3)->TypeZeroProgress->operator[](2) = 3;
    Run(hub);
    EXPECT_EQ((std::vector<bool>{false, false, true, false, false}), GroupsShown(hub));
    EXPECT_EQ("3", Text(SlotOf(hub, 2, 0)->Count));
    EXPECT_EQ("2", Text(SlotOf(hub, 2, 1)->Count));
    EXPECT_EQ("", Text(SlotOf(hub, 2, 2)->Count));
    EXPECT_FALSE(SlotOf(hub, 2, 0)->Tick->activeSelf());
    EXPECT_TRUE(SlotOf(hub, 2, 2)->Tick->activeSelf());
    EXPECT_FALSE(SlotOf(hub, 2, 0)->RendererHolder->activeSelf()) << "only a single item slot shows its renderer";

    PlayerData::Instance()->get_ActiveMissions()->Clear();
    require(2, 6);
    Run(hub);
    EXPECT_EQ((std::vector<bool>{true, false, false, false, false}), GroupsShown(hub));
    EXPECT_EQ("3", Text(SlotOf(hub, 0, 0)->Count));
    EXPECT_TRUE(SlotOf(hub, 0, 0)->RendererHolder->activeSelf());
}

// A figure list with the same figure twice and one of it handed in ticks only the first
// of the two slots.
TEST_F(GameEventsTrackerTest, AFigureHandedInTicksOnlyTheFirstOfTwoEqualSlots)
{
    Ref<GameEvents> hub = MakeHub();
    Ref<MissionDefinition> mission = AddMission(1, Game::Missions::MissionKind::kObtainFigures);
    for (int32_t figure : {7, 9, 7})
        mission->idList->Add(figure);
    Track(1)->get_CountedIds()->Add(7);
    Run(hub);
    EXPECT_EQ((std::vector<bool>{false, false, true, false, false}), GroupsShown(hub));
    EXPECT_TRUE(SlotOf(hub, 2, 0)->Tick->activeSelf());
    EXPECT_FALSE(SlotOf(hub, 2, 1)->Tick->activeSelf());
    EXPECT_FALSE(SlotOf(hub, 2, 2)->Tick->activeSelf());
    EXPECT_FLOAT_EQ(-22.4f, SlotOf(hub, 2, 0)->Name->transform()->localPosition().y);
}

// While the missions panel opens with the widget in its show state, the filling waits
// until the panel's opening has reached 95 %.
TEST_F(GameEventsTrackerTest, TheFillingWaitsForTheMissionsPanelsOpening)
{
    Ref<GameEvents> hub = MakeHub();
    hub->MissionsPanel = Make("Missions Panel", hub->gameObject());
    hub->MissionsPanelAnimator = AnimatorIn(GameEvents::kMissionsOpenState, 0.5f);
    m_Animators->SetCurrent(hub->TrackerAnimator.Get(), GameEvents::kTrackerShowState, 0.5f);
    AddMission(1, 2)->textOnly = true;
    Track(1);
    hub->RunTracker();
    for (int frame = 0; frame < 5; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ("", Text(hub->TrackerTitle)) << "the panel still opens";

    m_Animators->SetCurrent(hub->MissionsPanelAnimator.Get(), GameEvents::kMissionsOpenState, 0.96f);
    m_Loop.Frame(0.1);
    // The widget's show state at 0.5 then plays its idle state from 0.91; the test's
    // animator stays where it is put, so it is put at the idle state's end.
    m_Animators->SetCurrent(hub->TrackerAnimator.Get(), GameEvents::kTrackerIdleState, 1.0f);
    for (int frame = 0; frame < 3; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ("Mission 1", Text(hub->TrackerTitle));
    // The enabled HUD put the widget at its idle state's end first; the fill's idle state
    // from 0.91 comes after.
    const auto& plays = PlaysOf(hub->TrackerAnimator);
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(GameEvents::kTrackerIdleState, plays.front().stateName);
    EXPECT_FLOAT_EQ(1.0f, plays.front().normalizedTime);
    const bool filled = std::any_of(plays.begin() + 1, plays.end(), [](const auto& play) {
        return play.stateName == GameEvents::kTrackerIdleState && play.normalizedTime == 0.91f;
    });
    EXPECT_TRUE(filled);
}

// No progress entries hide the widget; entries without a tracked one keep its contents.
TEST_F(GameEventsTrackerTest, NoEntriesHideTheWidgetAndNoTrackedEntryKeepsItsContents)
{
    Ref<GameEvents> hub = MakeHub();
    Run(hub);
    EXPECT_FALSE(hub->TrackerRoot->activeSelf());

    hub->TrackerTitle->set_text(System::String::New("Before"));
    AddMission(1, 2);
    Ref<MissionEntry> untracked = ScriptRuntime::New<MissionEntry>(1);
    untracked->IsStarted = true;
    PlayerData::Instance()->get_ActiveMissions()->Add(untracked);
    Run(hub);
    EXPECT_TRUE(hub->TrackerRoot->activeSelf());
    EXPECT_EQ("Before", Text(hub->TrackerTitle));
}
} // namespace
