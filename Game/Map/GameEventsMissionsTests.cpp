// The district HUD's missions panel: the list's layout (an empty list, three side entries
// with the daily entry), the district filter and the order with its ties, the closing
// mission that completes the open main missions, the count, the busy checks, the panel's
// opening, closing and scroll (content that fits stays at the top), the scrollbar's thumb
// and the list's header, and a mission's progress opening the panel at it or starting the
// fixed hint sequence.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MissionListTestSupport.h"
#include "Game/Map/Navigation/TestMapPhysics.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Missions/MissionDistrictHeader.h"
#include "Game/Missions/MissionEntryWidget.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Map::GameEvents;
using Game::Missions::MissionDefinition;
using Game::Missions::MissionEntry;
using ScriptRuntime::Ref;

// An entry that counts its first appearances, its no-mission states and the list's
// scrolls it hears, with the last value.
class RecordingMissionEntry : public Game::Missions::MissionEntryWidget
{
public:
    void PlayReveal() override { ++reveals; }
    void OnListScrolled(float value) override
    {
        ++scrolls;
        lastScroll = value;
    }
    void ShowNoMission() override
    {
        MissionEntryWidget::ShowNoMission();
        ++noMissionShows;
    }
    int32_t reveals;
    int32_t noMissionShows;
    int32_t scrolls;
    float lastScroll;
};

class CountingListener : public ScriptRuntime::Object
{
public:
    void Count() { ++count; }
    int32_t count;
};

class GameEventsMissionsTest : public Game::Map::MissionListSceneTest
{
protected:
    void SetUp() override
    {
        MissionListSceneTest::SetUp();
        m_Host.AddTable("EN", "Common",
                        "<texts><entry key='map_missions_many'>Missions</entry><entry key='map_missions_one'>Mission</entry>"
                        "<entry key='map_missions_done_many'>Done</entry><entry key='map_missions_done_one'>One done</entry></texts>");
        m_Host.Install();
        m_Progress.hasCurrent = false;
    }

    // A hub with the missions panel (inactive), its scroll area of a view 200 long, the
    // main entry, the template under the list's content and the daily entry; the hub wakes
    // after beforeWaking has had it.
    Ref<GameEvents> MakeHub(const std::function<void(const Ref<GameEvents>&)>& beforeWaking = {})
    {
        Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        screen->SetActive(false);
        Ref<GameEvents> hub = screen->AddComponent<GameEvents>();
        hub->BadgeText = Make("Match Badge", screen)->AddComponent<RichText::RecordingRichText>();
        hub->BadgeLabel = Make("Match Label", screen)->AddComponent<RichText::RecordingRichText>();
        hub->ClockDial = Make("Dial", screen)->transform();
        hub->MissionsPanel = Make("Missions Panel", screen);
        hub->MissionsPanel->SetActive(false);
        hub->MissionScroll = Make("Missions Scroll", hub->MissionsPanel)->AddComponent<Sprite2DToolkit::ScrollAreaComponent>();
        hub->MissionScroll->m_VisibleLength = 200.0f;
        Ref<NuvroEngine::GameObject> content = Make("Content", hub->MissionsPanel);
        hub->EntryTemplate = Make("Entry Template", content);
        hub->EntryTemplate->AddComponent<RecordingMissionEntry>();
        hub->EntryTemplate->transform()->set_localPosition({5.0f, 0.0f, 2.0f});
        hub->EntryTemplate->SetActive(false);
        hub->MainMissionEntry = Make("Main Entry", hub->MissionsPanel)->AddComponent<RecordingMissionEntry>();
        hub->DailyEntry = Make("Daily Entry", content);
        hub->MissionListFrame = Make("List Frame", hub->MissionsPanel);
        hub->MissionCountLabel = Make("Count Label", screen)->AddComponent<RichText::RecordingRichText>();
        hub->MissionCountValue = Make("Count Value", screen)->AddComponent<RichText::RecordingRichText>();
        hub->DayLength = 480.0f;
        if (beforeWaking)
            beforeWaking(hub);
        screen->SetActive(true);
        return hub;
    }
    Ref<MissionDefinition> AddMission(int32_t id, int32_t category, int32_t district)
    {
        Ref<MissionDefinition> mission = AddListedMission(id, category);
        mission->district = district;
        return mission;
    }
    // An active progress entry of the mission, appended to the player's.
    static Ref<MissionEntry> AddEntry(int32_t id)
    {
        Ref<MissionEntry> entry = ScriptRuntime::New<MissionEntry>(id);
        entry->IsStarted = true;
        PlayerData::Instance()->get_ActiveMissions()->Add(entry);
        return entry;
    }
    static std::vector<int32_t> ListedIds(const Ref<GameEvents>& hub)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < hub->MissionEntries->Count(); ++i)
            ids.push_back((*hub->MissionEntries)[i]->get_MissionId());
        return ids;
    }
    static float EntryY(const Ref<GameEvents>& hub, int32_t index) { return (*hub->MissionEntries)[index]->transform()->localPosition().y; }
    static std::string Text(const Ref<RichText::RichTextBase>& label) { return System::String::Utf8Of(label->text()); }

    static constexpr int32_t kMain = Game::Missions::MissionCategory::kMain;
    static constexpr int32_t kSide = Game::Missions::MissionCategory::kSide;
    Game::Map::TestMapPlayerProgress m_Progress;
};

// No side mission and no open daily set: the frame is hidden and the content 115 long.
// Three side entries and the daily entry: 3 x 102 + 162 + 58 = 526 long, the entries from
// -68 down by 102 at the template's x and z, the daily entry at -68 - 306 + 22 = -352.
TEST_F(GameEventsMissionsTest, TheListsLengthAndPlacesFollowItsEntriesAndTheDailyEntry)
{
    Ref<GameEvents> hub = MakeHub();
    hub->BuildMissionList(GameEvents::kAllDistricts);
    EXPECT_FALSE(hub->MissionListFrame->activeSelf());
    EXPECT_FALSE(hub->DailyEntry->activeSelf());
    EXPECT_FLOAT_EQ(115.0f, hub->MissionScroll->ContentLength());
    EXPECT_EQ(0, hub->MissionEntries->Count());

    for (int32_t id = 1; id <= 3; ++id)
    {
        AddMission(id, kSide, 0);
        AddEntry(id);
    }
    m_Progress.hasCurrent = true;
    hub->BuildMissionList(GameEvents::kAllDistricts);
    EXPECT_TRUE(hub->MissionListFrame->activeSelf());
    EXPECT_FLOAT_EQ(526.0f, hub->MissionScroll->ContentLength());
    ASSERT_EQ((std::vector<int32_t>{1, 2, 3}), ListedIds(hub));
    EXPECT_FLOAT_EQ(-68.0f, EntryY(hub, 0));
    EXPECT_FLOAT_EQ(-170.0f, EntryY(hub, 1));
    EXPECT_FLOAT_EQ(-272.0f, EntryY(hub, 2));
    const NuvroEngine::Vector3 first = (*hub->MissionEntries)[0]->transform()->localPosition();
    EXPECT_FLOAT_EQ(5.0f, first.x);
    EXPECT_FLOAT_EQ(2.0f, first.z);
    EXPECT_EQ(hub->EntryTemplate->transform()->parent().Get(), (*hub->MissionEntries)[0]->transform()->parent().Get());
    EXPECT_TRUE((*hub->MissionEntries)[0]->gameObject()->activeSelf());
    EXPECT_TRUE(hub->DailyEntry->activeSelf());
    EXPECT_FLOAT_EQ(-352.0f, hub->DailyEntry->transform()->localPosition().y);

    // Each listed entry hears the list's scroll; a rebuild puts the earlier entries away
    // and takes their handlers out, and an empty list leaves none.
    hub->MissionScroll->SetValue(0.5f);
    Ref<RecordingMissionEntry> earlier = NuvroEngine::AsCast<RecordingMissionEntry>((*hub->MissionEntries)[0].Get());
    ASSERT_NE(nullptr, earlier.Get());
    EXPECT_EQ(1, earlier->scrolls);
    EXPECT_FLOAT_EQ(0.5f, earlier->lastScroll);
    hub->BuildMissionList(GameEvents::kAllDistricts);
    EXPECT_EQ(3, hub->MissionEntries->Count());
    hub->MissionScroll->SetValue(0.25f);
    EXPECT_EQ(1, earlier->scrolls) << "no longer listed";
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(1, NuvroEngine::AsCast<RecordingMissionEntry>((*hub->MissionEntries)[i].Get())->scrolls) << i;
    m_Loop.Frame(0.1);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(earlier.Get()));
    PlayerData::Instance()->get_ActiveMissions()->Clear();
    hub->BuildMissionList(GameEvents::kAllDistricts);
    EXPECT_TRUE(hub->MissionScroll->Area().OnScroll.Empty());
}

// In district 1 a side mission of district 2 is listed only with its all-districts flag,
// one of district 3 always; claimed and inactive entries and missing missions are left out;
// the main mission goes to its own entry. The order puts the entries of priority first and
// those of one district before those of all, and keeps the player's order between equals.
TEST_F(GameEventsMissionsTest, TheDistrictFilterAndTheOrderWithTiesInThePlayersOrder)
{
    Ref<GameEvents> hub = MakeHub();
    AddMission(1, kMain, 0);
    AddEntry(1);
    AddMission(10, kSide, 3);
    AddEntry(10);
    AddMission(11, kSide, 2);
    AddEntry(11);
    AddMission(12, kSide, 2);
    AddEntry(12)->IsDaily = true;
    AddMission(13, kSide, 1);
    AddEntry(13);
    AddMission(14, kSide, 1);
    AddEntry(14)->IsCompleted = true;
    AddMission(15, kSide, 1);
    AddEntry(15)->IsStarted = false;
    AddEntry(99);
    AddMission(16, kSide, 1);
    AddEntry(16)->IsTracked = true;
    AddMission(17, kSide, 1);
    AddEntry(17);
    hub->BuildMissionList(1);
    EXPECT_EQ((std::vector<int32_t>{16, 12, 13, 17, 10}), ListedIds(hub));
    EXPECT_EQ(1, hub->MainMissionEntry->get_MissionId());

    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_EQ(0, static_cast<RecordingMissionEntry*>(hub->MainMissionEntry.Get())->reveals) << "the entry waits for its panel to show";
    hub->MissionsPanel->SetActive(true);
    m_Loop.Frame(0.1);
    EXPECT_EQ(2, static_cast<RecordingMissionEntry*>(hub->MainMissionEntry.Get())->reveals) << "this build's and the start's";
    EXPECT_EQ(0, static_cast<RecordingMissionEntry*>((*hub->MissionEntries)[0].Get())->reveals) << "without a scene context no list entry reveals";

    const auto compare = [&](int32_t a, int32_t b) {
        return GameEvents::CompareMissionEntries(PlayerData::Instance()->FindEntry(a), PlayerData::Instance()->FindEntry(b));
    };
    EXPECT_EQ(-1, compare(1, 16)) << "main first";
    EXPECT_EQ(1, compare(13, 1));
    EXPECT_EQ(-1, compare(16, 13)) << "priority first";
    EXPECT_EQ(-1, compare(13, 10)) << "one district before all";
    EXPECT_EQ(1, compare(10, 13));
    EXPECT_EQ(0, compare(13, 11)) << "two districts compare equal";
    EXPECT_EQ(0, compare(13, 99)) << "a missing mission compares equal";
}

// Once mission 129 is completed, a rebuild completes every open main mission, also two in
// a row, and the main entry shows no mission.
TEST_F(GameEventsMissionsTest, AfterTheClosingMissionEveryOpenMainMissionCompletesOnRebuild)
{
    Ref<GameEvents> hub = MakeHub();
    AddMission(1, kMain, 0);
    AddMission(2, kMain, 0);
    AddMission(3, kSide, 0);
    AddEntry(1);
    AddEntry(2);
    AddEntry(3);
    hub->BuildMissionList(0);
    EXPECT_EQ(3, PlayerData::Instance()->get_ActiveMissions()->Count());

    Ref<Game::Missions::CompletedMission> closing = ScriptRuntime::New<Game::Missions::CompletedMission>();
    closing->Id = GameEvents::kClosingMissionId;
    PlayerData::Instance()->get_CompletedMissions()->Add(closing);
    hub->BuildMissionList(0);
    EXPECT_EQ(nullptr, PlayerData::Instance()->FindEntry(1).Get());
    EXPECT_EQ(nullptr, PlayerData::Instance()->FindEntry(2).Get());
    EXPECT_NE(nullptr, PlayerData::Instance()->FindEntry(3).Get()) << "side missions stay";
    EXPECT_EQ(-1, hub->MainMissionEntry->get_MissionId());
    // Each completion's rebuild (the hub hears it) shows the no-mission state too.
    EXPECT_LE(1, static_cast<RecordingMissionEntry*>(hub->MainMissionEntry.Get())->noMissionShows);
}

// The count: no entries show 0 and the plural word, open entries their number with the
// word for one or more, completed entries still to claim their number in yellow.
TEST_F(GameEventsMissionsTest, TheCountShowsOpenOrCompletedMissionsWithTheirWord)
{
    Ref<GameEvents> hub = MakeHub();
    struct Case
    {
        int32_t open, completed;
        const char* value;
        const char* label;
        bool yellow;
    };
    const Case cases[] = {
        {0, 0, "0", "Missions", false}, {1, 0, "1", "Mission", false}, {3, 0, "3", "Missions", false},
        {3, 1, "1", "One done", true},  {3, 2, "2", "Done", true},
    };
    for (const Case& c : cases)
    {
        PlayerData::Instance()->get_ActiveMissions()->Clear();
        for (int32_t i = 0; i < c.open; ++i)
            AddEntry(i + 1)->IsMet = i < c.completed;
        hub->RefreshMissionCounter();
        EXPECT_EQ(c.value, Text(hub->MissionCountValue)) << c.open << " " << c.completed;
        EXPECT_EQ(c.label, Text(hub->MissionCountLabel)) << c.open << " " << c.completed;
        EXPECT_EQ(c.yellow, hub->MissionCountValue->color().b < 0.5f) << c.open << " " << c.completed;
    }
}

// The busy checks: a panel holds the screen while its object is active and until its
// closing state passes 0.9; the extra panel while it is active and not closing.
TEST_F(GameEventsMissionsTest, EachPanelHoldsTheScreenFromItsOpeningToMostOfItsClosing)
{
    Ref<GameEvents> hub = MakeHub();
    hub->ExtraPanel = Make("Extra Panel", hub->gameObject())->AddComponent<Game::FrontEnd::AnimatedPanel>();
    hub->ExtraPanel->PanelAnimator = AnimatorIn("ExtraOpen");
    struct Case
    {
        const char* name;
        bool missionsShown;
        const char* missionsState;
        float played;
        bool extraShown;
        const char* extraState;
        bool missions, extra;
    };
    const Case cases[] = {
        {"nothing shown", false, GameEvents::kMissionsOpenState, 0.0f, false, "ExtraOpen", false, false},
        {"missions opening", true, GameEvents::kMissionsOpenState, 0.2f, false, "ExtraOpen", true, false},
        {"missions closing early", true, GameEvents::kMissionsClosingState, 0.89f, false, "ExtraOpen", true, false},
        {"missions mostly closed", true, GameEvents::kMissionsClosingState, 0.9f, false, "ExtraOpen", false, false},
        {"extra open", false, GameEvents::kMissionsOpenState, 0.0f, true, "ExtraOpen", false, true},
        {"extra closing", false, GameEvents::kMissionsOpenState, 0.0f, true, Game::FrontEnd::AnimatedPanel::kClosingState, false, false},
    };
    for (const Case& c : cases)
    {
        hub->MissionsPanel->SetActive(c.missionsShown);
        hub->MissionsPanelAnimator = AnimatorIn(c.missionsState, c.played);
        hub->ExtraPanel->gameObject()->SetActive(c.extraShown);
        m_Animators->SetCurrent(hub->ExtraPanel->PanelAnimator.Get(), c.extraState, 0.0f);
        EXPECT_EQ(c.missions, hub->get_IsMissionPanelOpen()) << c.name;
        EXPECT_EQ(c.extra, hub->get_IsExtraPanelOpen()) << c.name;
        EXPECT_EQ(c.missions || c.extra, hub->get_IsBusy()) << c.name;
    }
}

// Opening raises MissionPanelOpening, builds the list and shows the panel scrolled to the
// first entry to claim (its place over the content's range beyond the view); opening the
// open panel closes it, which Update puts away past 0.96. Content that fits the view has
// no range: the scroll stays at the top.
TEST_F(GameEventsMissionsTest, OpeningScrollsToTheFirstEntryToClaimAndOpeningAgainCloses)
{
    Ref<GameEvents> hub = MakeHub();
    hub->MissionsPanelAnimator = AnimatorIn("MissionsHidden");
    Ref<CountingListener> opening = ScriptRuntime::New<CountingListener>();
    hub->add_MissionPanelOpening(GameEvents::Handler(opening.Get(), &CountingListener::Count));
    for (int32_t id = 1; id <= 4; ++id)
    {
        AddMission(id, kSide, 3);
        AddEntry(id);
    }
    PlayerData::Instance()->FindEntry(3)->IsMet = true;
    hub->OpenMissionPanel();
    EXPECT_EQ(1, opening->count);
    EXPECT_TRUE(hub->MissionsPanel->activeSelf());
    EXPECT_EQ(GameEvents::kMissionsOpenState, PlaysOf(hub->MissionsPanelAnimator).back().stateName);
    ASSERT_FLOAT_EQ(4 * 102.0f + 162.0f, hub->MissionScroll->ContentLength());
    EXPECT_FLOAT_EQ(272.0f / (570.0f - 200.0f), hub->MissionScroll->Value()) << "the third entry, at -272";

    m_Animators->SetCurrent(hub->MissionsPanelAnimator.Get(), GameEvents::kMissionsOpenState, 1.0f);
    hub->OpenMissionPanel();
    EXPECT_EQ(1, opening->count) << "the open panel closes instead";
    EXPECT_EQ(GameEvents::kMissionsClosingState, PlaysOf(hub->MissionsPanelAnimator).back().stateName);
    m_Animators->SetCurrent(hub->MissionsPanelAnimator.Get(), GameEvents::kMissionsClosingState, 0.97f);
    m_Loop.Frame(0.1);
    EXPECT_FALSE(hub->MissionsPanel->activeSelf());

    PlayerData::Instance()->get_ActiveMissions()->RemoveAt(3);
    hub->MissionScroll->m_Area.reset();
    hub->MissionScroll->m_VisibleLength = 600.0f;
    hub->OpenMissionPanel();
    EXPECT_FLOAT_EQ(3 * 102.0f + 162.0f, hub->MissionScroll->ContentLength());
    EXPECT_FLOAT_EQ(0.0f, hub->MissionScroll->Value()) << "no range to scroll over";
}

// A side mission's completion shows the mission page and opens the panel at its entry in
// its district; a progress entry made only rebuilds the list.
TEST_F(GameEventsMissionsTest, ACompletedSideMissionOpensThePanelAtItsEntry)
{
    Ref<GameEvents> hub = MakeHub();
    hub->MissionPage = Make("Mission Page", hub->gameObject());
    for (int32_t id = 1; id <= 5; ++id)
    {
        AddMission(id, kSide, 2);
        AddEntry(id);
    }
    hub->OnMissionProgress(5, false);
    EXPECT_FALSE(hub->MissionsPanel->activeSelf());
    EXPECT_EQ(5, hub->MissionEntries->Count());

    PlayerData::Instance()->FindEntry(5)->IsMet = true;
    hub->OnMissionProgress(5, true);
    EXPECT_EQ(GameEvents::kMissionPage, hub->Page);
    EXPECT_TRUE(hub->MissionsPanel->activeSelf());
    EXPECT_FLOAT_EQ(1.0f, hub->MissionScroll->Value()) << "the fifth entry, at -476 beyond the range of 472: the end";
}
// A mission's own conversation plays once while the HUD lives: a main mission's always,
// a side mission's only from id 80 with both its flags; one the save marks seen does not.
// A rebuild plays those of completed entries and missions, then the pending conversation
// unless one of theirs has emptied it.
TEST_F(GameEventsMissionsTest, AMissionsConversationPlaysOnceAndASideMissionsOnlyFromId80)
{
    Ref<Game::Map::TestGameContext> context = Make("Scene Context")->AddComponent<Game::Map::TestGameContext>();
    Game::Map::GameContext::SetInstance(context);
    Ref<GameEvents> hub = MakeHub();
    const auto withTalk = [&](Ref<MissionDefinition> mission, const std::string& talk) {
        Ref<NuvroEngine::GameObject> conversation = Make(talk);
        mission->linkedAsset = conversation;
        Game::Core::TestResourceTable::AddObject(std::string(GameEvents::kConversationFolder) + talk, conversation);
        return mission;
    };
    withTalk(AddMission(1, kMain, 0), "MainTalk");
    Ref<MissionDefinition> early = withTalk(AddMission(79, kSide, 0), "EarlyTalk");
    Ref<MissionDefinition> late = withTalk(AddMission(80, kSide, 0), "LateTalk");
    Ref<MissionDefinition> unflagged = withTalk(AddMission(81, kSide, 0), "QuietTalk");
    Ref<MissionDefinition> seen = withTalk(AddMission(82, kSide, 0), "SeenTalk");
    for (const Ref<MissionDefinition>& side : {early, late, seen})
        side->announceCompletion = side->revealMapObject = true;
    unflagged->announceCompletion = true;
    PlayerData::Instance()->MarkConversationSeen(seen->linkedAsset.Get() != nullptr ? NuvroEngine::AsCast<NuvroEngine::Object>(seen->linkedAsset.Get()) : nullptr);
    const auto played = [&] {
        std::vector<std::string> names;
        for (const Ref<NuvroEngine::Object>& conversation : context->conversations)
            names.push_back(System::String::Utf8Of(conversation->name()));
        return names;
    };
    for (int32_t id : {1, 79, 80, 81, 82, 80, 1})
        hub->PlayMissionConversation(id);
    EXPECT_EQ((std::vector<std::string>{"MainTalk", "LateTalk"}), played());
    EXPECT_EQ((std::vector<float>{0.0f, GameEvents::kSideConversationDelay}), context->conversationDelays) << "a side mission's starts 0.1 s later";

    context->conversations.clear();
    hub->PlayedConversations->Clear();
    Ref<NuvroEngine::GameObject> pending = Make("Waiting");
    Game::Core::TestResourceTable::AddObject(std::string(GameEvents::kConversationFolder) + "Waiting", pending);
    GameEvents::SetPendingConversation("Waiting");
    AddEntry(80)->IsMet = true;
    Ref<Game::Missions::CompletedMission> done = ScriptRuntime::New<Game::Missions::CompletedMission>();
    done->Id = 1;
    PlayerData::Instance()->get_CompletedMissions()->Add(done);
    hub->BuildMissionList(0);
    EXPECT_EQ((std::vector<std::string>{"LateTalk", "MainTalk"}), played());
    EXPECT_EQ("", GameEvents::PendingConversation()) << "a mission's conversation takes the pending one's place";
    GameEvents::SetPendingConversation("Waiting");
    hub->BuildMissionList(0);
    EXPECT_EQ((std::vector<std::string>{"LateTalk", "MainTalk", "Waiting"}), played()) << "both played already: the pending one plays";
    EXPECT_EQ("", GameEvents::PendingConversation());
}

// A new side mission's entry not yet seen opens the panel at it, with the mission page.
TEST_F(GameEventsMissionsTest, ANewSideMissionOpensThePanelAtItsEntry)
{
    Ref<GameEvents> hub = MakeHub();
    hub->MissionPage = Make("Mission Page", hub->gameObject());
    for (int32_t id = 1; id <= 4; ++id)
    {
        AddMission(id, kSide, 3);
        AddEntry(id)->IsAcknowledged = id != 4;
    }
    hub->FocusNewSideMission();
    EXPECT_EQ(GameEvents::kMissionPage, hub->Page);
    EXPECT_TRUE(hub->MissionsPanel->activeSelf());
    EXPECT_FLOAT_EQ(1.0f, hub->MissionScroll->Value()) << "the fourth entry, at -374 beyond the range of 370";

    PlayerData::Instance()->FindEntry(4)->IsAcknowledged = true;
    hub->MissionScroll->SetValue(0.2f);
    hub->FocusNewSideMission();
    EXPECT_FLOAT_EQ(0.2f, hub->MissionScroll->Value()) << "every entry seen: nothing moves";
}

// The scrollbar's thumb shows the view's share of the list, never below 30: a bar of 150
// over a view of 200 gives 150 x 200 / 115 for the empty list, 150 x 200 / 526 for three
// side entries with the daily entry, and 30 for twenty entries (150 x 200 / 2202 is 13.6);
// its collider fits it, hanging down, and the bar's value places it again. The header
// found on the scroll area's object is told the district, and its sprite's holder hides
// with the empty list.
class GameEventsMissionsPhysicsTest : public Game::Map::WithMapPhysics<GameEventsMissionsTest>
{
};

TEST_F(GameEventsMissionsPhysicsTest, TheScrollbarsThumbShowsTheViewsShareAndTheHeaderTakesTheDistrict)
{
    Ref<Sprite2DToolkit::SlicedSpriteComponent> thumb;
    Ref<NuvroEngine::BoxCollider> collider;
    Ref<NuvroEngine::GameObject> holder;
    Ref<GameEvents> hub = MakeHub([&](const Ref<GameEvents>& made) {
        made->MissionScrollbar = Make("Scrollbar", made->MissionsPanel)->AddComponent<Sprite2DToolkit::ScrollbarComponent>();
        made->MissionScrollbar->m_BarLength = 150.0f;
        thumb = Make("Thumb", made->MissionScrollbar->gameObject())->AddComponent<Sprite2DToolkit::SlicedSpriteComponent>();
        thumb->Sprite().SetDimensions({12.0f, 10.0f});
        collider = thumb->gameObject()->AddComponent<NuvroEngine::BoxCollider>();
        collider->set_center(NuvroEngine::Vector3{3.0f, 3.0f, 4.0f});
        collider->set_size(NuvroEngine::Vector3{1.0f, 1.0f, 5.0f});
        made->MissionScrollbar->m_Thumb = thumb;
        Ref<Game::Missions::MissionDistrictHeader> header = made->MissionScroll->gameObject()->AddComponent<Game::Missions::MissionDistrictHeader>();
        holder = Make("Header Holder", made->MissionsPanel);
        header->HeaderSprite = Make("Header Sprite", holder)->transform();
    });
    ASSERT_NE(nullptr, hub->MissionDistrictHeader.Get()) << "found when the hub wakes";
    hub->MissionScrollbar->SetValue(1.0f);

    const struct
    {
        const char* what;
        int32_t sides;
        bool daily;
        int32_t district;
        float thumbHeight;
        bool headerShown;
    } cases[] = {
        {"an empty list", 0, false, 1, 150.0f * 200.0f / 115.0f, false},
        {"three side entries and the daily entry", 3, true, 3, 150.0f * 200.0f / 526.0f, true},
        {"twenty side entries", 20, false, 0, 30.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayerData::Instance()->get_ActiveMissions()->Clear();
        for (int32_t id = 1; id <= c.sides; ++id)
        {
            AddMission(100 * c.sides + id, kSide, 3);
            AddEntry(100 * c.sides + id);
        }
        m_Progress.hasCurrent = c.daily;
        hub->BuildMissionList(c.district);
        EXPECT_EQ(c.district, hub->MissionDistrictHeader->get_District());
        EXPECT_EQ(c.headerShown, holder->activeSelf());
        EXPECT_FLOAT_EQ(c.thumbHeight, thumb->Sprite().Dimensions().y);
        EXPECT_FLOAT_EQ(12.0f, thumb->Sprite().Dimensions().x) << "the thumb keeps its width";
        EXPECT_FLOAT_EQ(0.0f, collider->center().x);
        EXPECT_FLOAT_EQ(-c.thumbHeight / 2.0f, collider->center().y);
        EXPECT_FLOAT_EQ(12.0f, collider->size().x);
        EXPECT_FLOAT_EQ(c.thumbHeight, collider->size().y);
        EXPECT_FLOAT_EQ(-(150.0f - c.thumbHeight), thumb->transform()->localPosition().y) << "placed again at the bar's value 1";
    }
}

// A mission's progress and the fixed hint sequence: a new side mission starts it while the
// save's hint flag is 0, a completed mission of neither kind always; a completed main or
// side mission opens the panel instead, and other new missions start nothing.
TEST_F(GameEventsMissionsTest, TheFixedHintSequenceStartsForANewSideMissionUntilFlaggedAndForOtherCompletions)
{
    Game::Map::TestMapStoryLink story;
    Ref<GameEvents> hub = MakeHub();
    hub->MissionPage = Make("Mission Page", hub->gameObject());
    AddMission(1, kMain, 0);
    AddMission(2, kSide, 0);
    AddMission(3, 2, 0);
    const struct
    {
        int32_t missionId;
        bool completed;
        int32_t hintFlag;
        int expectedSequences;
    } cases[] = {
        {2, false, 0, 1},
        {2, false, 1, 0},
        {1, false, 0, 0},
        {3, false, 0, 0},
        {3, true, 1, 1},
        {2, true, 0, 0},
        {1, true, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mission " << c.missionId << (c.completed ? " completed" : " new") << ", flag " << c.hintFlag);
        Game::Figures::SaveSystem::SetInt(GameEvents::kHintShownKey, c.hintFlag);
        story.hintSequences = 0;
        hub->OnMissionProgress(c.missionId, c.completed);
        EXPECT_EQ(c.expectedSequences, story.hintSequences);
        hub->CloseMissionPanel();
    }
    Game::Figures::SaveSystem::DeleteKey(GameEvents::kHintShownKey);
}

// The story hears of every opening at a side mission, whichever way it comes, and of none
// at a main mission or at the first entry to claim.
TEST_F(GameEventsMissionsTest, TheStoryHearsOfThePanelOpeningAtASideMission)
{
    Game::Map::TestMapStoryLink story;
    Ref<GameEvents> hub = MakeHub();
    hub->MissionPage = Make("Mission Page", hub->gameObject());
    AddMission(1, kMain, 3);
    AddEntry(1);
    AddMission(2, kSide, 3);
    AddEntry(2);
    const struct
    {
        const char* name;
        std::function<void()> open;
        int heard;
    } cases[] = {
        {"at a side mission", [&] { hub->OpenMissionPanelAt(3, 2); }, 1},
        {"at a main mission", [&] { hub->OpenMissionPanelAt(3, 1); }, 0},
        {"at the first to claim", [&] { hub->OpenMissionPanelAt(3, -1); }, 0},
        {"at a new side mission", [&] { hub->FocusNewSideMission(); }, 1},
    };
    for (const auto& c : cases)
    {
        story.sideMissionPanels = 0;
        hub->MissionsPanel->SetActive(false);
        c.open();
        EXPECT_TRUE(hub->MissionsPanel->activeSelf()) << c.name;
        EXPECT_EQ(c.heard, story.sideMissionPanels) << c.name;
    }
}
} // namespace

NUVRO_SCRIPT_CLASS(RecordingMissionEntry, Game::Missions::MissionEntryWidget, "ScriptLoop.Tests.dll", "Game.Map.Tests", "RecordingMissionEntry")
{
    c.Field("reveals", &RecordingMissionEntry::reveals);
    c.Field("noMissionShows", &RecordingMissionEntry::noMissionShows);
    c.Field("scrolls", &RecordingMissionEntry::scrolls);
    c.Field("lastScroll", &RecordingMissionEntry::lastScroll);
}

NUVRO_SCRIPT_CLASS(CountingListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Map.Tests", "CountingListener")
{
    c.Method("Count", &CountingListener::Count);
}
