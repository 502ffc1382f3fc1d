// The mission pop-up's queue: which mission and requirement an obtained figure or item
// advances, completion and claims at the last requirement, the quiet missions' silent run,
// the claim's coins by context, the figure missions' view, the progress view of a plain
// collection mission and the static counts.

#include "Game/Missions/Popup/MissionPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/Shop/BlindBoxMachine.h"
#include "Game/Missions/Model/MissionScreenTestFixture.h"
#include "Game/Missions/Model/TestMissionList.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Missions::FigureCriteria;
using Game::Missions::MissionDefinition;
using Game::Missions::MissionEntry;
using Game::Missions::MissionPopup;
using Game::Missions::MissionRequirement;
using Game::Missions::MissionCategory::kMain;
using Game::Missions::MissionCategory::kSide;
using ScriptRuntime::Ref;

// Four of these frames, the usual run in the tests below, pass about 0.13 s of simulated time.
constexpr double kFrame = 1.0 / 30.0;

// One requirement in short form, read by Mission() in field order: {kFigure, 5, 2} asks for two
// figures of id 5. The figure id is written into the criteria for item rows too, so those pass -1
// there.
struct Need
{
    int32_t kind;
    int32_t figureId;
    int32_t required;
    // Rows that leave these out name no particular item.
    bool specificItem = false;
    int32_t itemId = -1;
};

class MissionPopupTest : public Game::Missions::MissionScreenTestFixture
{
protected:
    // The object stays inactive while the pop-up's references are filled in and is switched on
    // afterwards, so the component becomes active with its panel, animator and labels already in
    // place.
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Figures.dll");
        SetUpScreenScripts();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Missions = std::make_unique<Game::Missions::TestMissionList>();
        m_Root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Popup"));
        m_Root->SetActive(false);
        m_Popup = m_Root->AddComponent<MissionPopup>();
        m_Popup->panel = Part("Panel");
        // Starts hidden, so a later active panel can only mean that the pop-up opened it.
        m_Popup->panel->SetActive(false);
        m_Popup->animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Animators->SetCurrent(m_Popup->animator.Get(), "Idle", 0.0f);
        m_Popup->remainingLabel = Part("Remaining")->AddComponent<RichText::RecordingRichText>();
        m_Popup->counterLabel = Part("Counter")->AddComponent<RichText::RecordingRichText>();
        m_Popup->objectiveLabel = Part("Objective")->AddComponent<RichText::RecordingRichText>();
        m_Popup->counterPanel = Part("CounterPanel");
        m_Root->SetActive(true);
        // Definition 5 is the figure that Obtain hands over by default, and most missions here ask
        // for it. A test that needs another figure replaces this member.
        m_Figure = m_Figures.Definition(5);
    }
    // The pop-up and machine objects are destroyed while the mission list, figures and animator
    // recorder still exist; those are released afterwards. The machine's statics are reset so that
    // one test's machine is not carried into the next.
    void TearDown() override
    {
        m_Popup = nullptr;
        m_Figure = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        if (m_Machine != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Machine->gameObject().Get());
        m_Machine = nullptr;
        Game::Figures::Shop::BlindBoxMachine::ResetStatics();
        m_Missions.reset();
        m_Figures.Clear();
        m_Animators.reset();
        PlayerDataTestFixture::TearDown();
    }
    // Builds a collection mission with one requirement per row, lists it and starts it in the
    // player data, so it is ready to take figures on return. Missions made by successive calls are
    // listed in that order.
    Ref<MissionDefinition> Mission(int32_t id, int32_t category, std::initializer_list<Need> needs)
    {
        Ref<MissionDefinition> mission = NuvroEngine::ScriptableObject::CreateInstance<MissionDefinition>();
        mission->id = id;
        mission->category = category;
        mission->kind = Game::Missions::MissionKind::kCollectRequirements;
        mission->requirements = ScriptRuntime::NewArray<Ref<MissionRequirement>>(static_cast<int32_t>(needs.size()));
        int32_t i = 0;
        for (const Need& need : needs)
        {
            Ref<MissionRequirement> requirement = ScriptRuntime::New<MissionRequirement>();
            requirement->requirementKind = need.kind;
            requirement->requiredCount = need.required;
            requirement->specificItem = need.specificItem;
            requirement->itemId = need.itemId;
            requirement->figureCriteria = ScriptRuntime::New<FigureCriteria>();
            requirement->figureCriteria->criteriaKind = FigureCriteria::kFigureId;
            // One accepted id per requirement, so two rows with the same figure id are still
            // counted separately.
            requirement->figureCriteria->values = ScriptRuntime::NewArray<int32_t>(1);
            (*requirement->figureCriteria->values)[0] = need.figureId;
            (*mission->requirements)[i++] = requirement;
        }
        // Listed before it is started, because StartMission is given nothing but the id.
        m_Missions->list->missions->Add(mission);
        m_Data->StartMission(id, Game::Figures::PlayerData::MissionStart::Ordinary);
        return mission;
    }
    // Copies the counters, one per requirement in the mission's order, so they can be compared
    // with a plain vector. The entry must exist: there is no null check, and the tests use it on
    // missions that are not claimed.
    std::vector<int32_t> Counts(int32_t missionId)
    {
        std::vector<int32_t> counts;
        const Ref<ScriptRuntime::Array<int32_t>> array = m_Data->FindEntry(missionId)->get_RequirementCounts();
        for (int32_t i = 0; i < array->Length(); ++i)
            counts.push_back((*array)[i]);
        return counts;
    }
    // Reports a new copy of m_Figure to the pop-up. This only queues it; the count is made in the
    // frames that follow, so tests call Frames before they read the counters. Different uids make
    // separate copies of the same figure.
    Ref<Game::Figures::FigureInstance> Obtain(int32_t uid)
    {
        Ref<Game::Figures::FigureInstance> figure = m_Figures.Owned(m_Figure, uid);
        m_Popup->OnFigureObtained(figure);
        return figure;
    }
    Ref<Game::Items::ItemDefinition> Item(int32_t id)
    {
        Ref<Game::Items::ItemDefinition> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::ItemDefinition>();
        item->Id = id;
        return item;
    }
    // Runs frames with the panel's animation at the normalised time given.
    void Frames(int count, float animationTime = 1.0f)
    {
        for (int i = 0; i < count; ++i)
        {
            // Set again before each frame, so the pop-up reads this state and time whatever it
            // played the frame before. A time of 1.0 lets it move on, while 0.5 holds it in the
            // middle of the animation.
            m_Animators->SetCurrent(m_Popup->animator.Get(), "Shown", animationTime);
            m_Loop.Frame(kFrame);
        }
    }
    // The states played so far, oldest first. The list is not cleared within a test, so a test
    // with several cases looks at the last name only.
    std::vector<std::string> Plays()
    {
        std::vector<std::string> names;
        for (const auto& play : m_Animators->Of(m_Popup->animator.Get()).plays)
            names.push_back(play.stateName);
        return names;
    }
    bool Claimed(int32_t id) const { return m_Data->HasOwned(id); }
    // Answers false when the mission has no entry, so a claimed mission is checked through Claimed
    // instead.
    bool Completed(int32_t id) const { return m_Data->FindEntry(id) != nullptr && m_Data->FindEntry(id)->IsMet; }
    void MakeMachine()
    {
        m_Machine = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Machine"))->AddComponent<Game::Figures::Shop::BlindBoxMachine>();
    }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<Game::Missions::TestMissionList> m_Missions;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Ref<MissionPopup> m_Popup;
    Ref<Game::Figures::FigureDefinition> m_Figure;
    // Null until MakeMachine is called, which is how a test runs a claim away from the machine.
    Ref<Game::Figures::Shop::BlindBoxMachine> m_Machine;
};

TEST_F(MissionPopupTest, AFigureAdvancesOnlyTheFirstMissionsFirstUnmetMatchingRequirement)
{
    // The counts required add up to 1 + 1 + 2 + 1 = 5. With the first counter preset to 1, figure
    // 5 skips that met requirement and the one for figure 9, and lands on the third, leaving the
    // fourth at 0.
    Ref<MissionDefinition> first = Mission(20, kSide, {{MissionRequirement::kFigure, 5, 1}, {MissionRequirement::kFigure, 9, 1}, {MissionRequirement::kFigure, 5, 2}, {MissionRequirement::kFigure, 5, 1}});
    Mission(21, kSide, {{MissionRequirement::kFigure, 5, 1}});
    (*m_Data->FindEntry(20)->get_RequirementCounts())[0] = 1;
    Obtain(1);
    EXPECT_EQ(1, m_Popup->queue->Count());
    EXPECT_EQ(20, (*m_Popup->queue)[0]->missionId);
    Frames(4);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 0}), Counts(20)) << "the met first requirement and the unmatched second one pass";
    EXPECT_EQ(std::vector<int32_t>{0}, Counts(21));
    // The queue is empty and the pop-up idle again, yet the panel object remains active.
    EXPECT_EQ(0, m_Popup->queue->Count());
    EXPECT_FALSE(m_Popup->busy);
    EXPECT_TRUE(m_Popup->panel->activeSelf());
    // Two of the five are in, the preset one and the new one, so 5 - 2 = 3 remain.
    EXPECT_EQ("3", static_cast<RichText::RecordingRichText*>(m_Popup->remainingLabel.Get())->Recorded().text);
    EXPECT_EQ("2 / 5", static_cast<RichText::RecordingRichText*>(m_Popup->counterLabel.Get())->Recorded().text);
    EXPECT_EQ(std::vector<std::string>{MissionPopup::kProgressState}, Plays());

    // A completed mission no longer takes figures: the next one does.
    m_Data->FindEntry(20)->IsMet = true;
    // Mission 20 still has open requirements for figure 5, so its being passed over shows that the
    // met flag decides, not the counters.
    Obtain(2);
    Frames(4);
    EXPECT_EQ(std::vector<int32_t>{1}, Counts(21));
    (void)first;
}

TEST_F(MissionPopupTest, AnItemCountsForAnEarlierFigureRequirementThatTakesAnyItem)
{
    // Item 7 matches the second requirement, which lets it into the queue, but the count goes to
    // the first unmet requirement that accepts it. The figure requirement names no specific item
    // and so takes it, giving {1, 0} rather than {0, 1}.
    Mission(30, kSide, {{MissionRequirement::kFigure, 9, 1}, {MissionRequirement::kItem, -1, 1, true, 7}});
    // An entry made without counters gets them on its first count.
    m_Data->RemoveEntry(30);
    m_Data->GetOrCreateEntry(30, 0);
    m_Popup->OnItemObtained(Item(8));
    EXPECT_EQ(0, m_Popup->queue->Count()) << "an item the item requirement does not take queues nothing";
    m_Popup->OnItemObtained(Item(7));
    Frames(4);
    EXPECT_EQ((std::vector<int32_t>{1, 0}), Counts(30));
}

TEST_F(MissionPopupTest, TheLastRequirementCompletesAndClaimsByCategoryAndLocation)
{
    // The completed column also stands for the completion sound and state. The location row gets
    // its count but is neither completed nor claimed, so it ends on the progress state; the plain
    // side row is completed and left unclaimed.
    const struct
    {
        const char* name;
        int32_t category;
        bool announce;
        const char* locationKey;
        bool completed;
        bool claimed;
    } cases[] = {
        {"main", kMain, false, "", true, true},
        {"main handed in at a location", kMain, false, "harbour_gate", false, false},
        {"side", kSide, false, "", true, false},
        {"announced side", kSide, true, "", true, true},
    };
    int32_t id = 40;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row uses a fresh id, 41 to 44, because the increment comes before the use.
        Ref<MissionDefinition> mission = Mission(++id, c.category, {{MissionRequirement::kFigure, 5, 1}});
        mission->announceCompletion = c.announce;
        mission->locationKey = System::String::New(c.locationKey);
        // Cleared for each row, so the last sound checked below belongs to this mission.
        m_Sounds.m_Requests.clear();
        Obtain(id);
        Frames(4);
        EXPECT_EQ(c.claimed, Claimed(id));
        // The entry and its counters are read only for missions that were not claimed.
        if (!c.claimed)
        {
            EXPECT_EQ(c.completed, Completed(id));
            EXPECT_EQ(std::vector<int32_t>{1}, Counts(id));
        }
        // The empty check comes first because back() needs at least one element.
        const bool completionSound = !m_Sounds.m_Requests.empty() && m_Sounds.m_Requests.back().name == MissionPopup::kCompletionSound;
        EXPECT_EQ(c.completed, completionSound);
        EXPECT_EQ(c.completed ? MissionPopup::kCompletionState : MissionPopup::kProgressState, Plays().back());
        // Done with this mission, so the next case's figure goes to the next one.
        if (m_Data->FindEntry(id) != nullptr)
            m_Data->FindEntry(id)->IsMet = true;
    }
}

TEST_F(MissionPopupTest, AQuietMissionRunsWithoutAnimationSoundOrWait)
{
    // Two figures are required, so the first leaves the mission open and the loud half of the test
    // can use it again.
    Ref<MissionDefinition> quiet = Mission(50, kSide, {{MissionRequirement::kFigure, 5, 2}});
    quiet->quietPopup = true;
    Obtain(1);
    // At 0.2 a loud mission would still be waiting for its animation, so an empty queue after
    // these frames shows that the quiet one does not look at it.
    Frames(4, 0.2f);
    EXPECT_EQ(0, m_Popup->queue->Count()) << "no wait for an animation the panel never plays";
    EXPECT_TRUE(Plays().empty());
    EXPECT_TRUE(m_Sounds.m_Requests.empty());
    EXPECT_FALSE(m_Popup->panel->activeSelf());
    EXPECT_EQ(std::vector<int32_t>{1}, Counts(50));

    // A loud mission waits while its animation plays.
    quiet->quietPopup = false;
    Obtain(2);
    // The item stays in the queue for as long as the animation is unfinished, here six frames;
    // three frames at 1.0 are enough to release it.
    Frames(6, 0.5f);
    EXPECT_EQ(1, m_Popup->queue->Count());
    Frames(3, 1.0f);
    EXPECT_EQ(0, m_Popup->queue->Count());
}

TEST_F(MissionPopupTest, TwoQueuedFiguresAreShownOneAfterTheOther)
{
    // Three are required and two are obtained, so completion never mixes with the order being
    // tested.
    Mission(55, kSide, {{MissionRequirement::kFigure, 5, 3}});
    Obtain(1);
    Frames(1, 0.5f);
    Obtain(2);
    // The first figure is counted before its animation is waited for, and it keeps its place until
    // the animation ends. Four frames at 0.5 therefore show one count and not two.
    Frames(3, 0.5f);
    EXPECT_EQ(std::vector<int32_t>{1}, Counts(55)) << "the second waits while the first animates";
    Frames(8, 1.0f);
    EXPECT_EQ(std::vector<int32_t>{2}, Counts(55));
    EXPECT_EQ(0, m_Popup->queue->Count());
}

TEST_F(MissionPopupTest, AClaimPaysCoinsOnlyAtTheMachineAndNothingWithoutCoins)
{
    const struct
    {
        const char* name;
        bool machine;
        int32_t coins;
        int32_t paid;
        bool sound;
    } cases[] = {
        {"no battle, no machine", false, 50, 0, false},
        {"machine", true, 50, 50, true},
        {"machine, no coins", true, 0, 0, false},
    };
    int32_t id = 60;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.machine && m_Machine == nullptr)
            MakeMachine();
        Ref<MissionDefinition> mission = Mission(++id, kMain, {{MissionRequirement::kFigure, 5, 1}});
        mission->coinReward = c.coins;
        // Coins paid in one row stay in the balance for the next, so each row compares with its
        // own starting amount.
        const int32_t before = m_Data->get_Coins();
        m_Sounds.m_Requests.clear();
        // Called directly with the requirement still at 0 of 1, so the claim depends on neither
        // the queue nor the counters.
        MissionPopup::ClaimMission(mission);
        EXPECT_TRUE(Claimed(id)) << "claimed whatever is paid";
        EXPECT_EQ(before + c.paid, m_Data->get_Coins());
        // All requests are searched, so the reward sound need not be the last or the only one.
        bool rewardSound = false;
        for (const auto& request : m_Sounds.m_Requests)
            rewardSound = rewardSound || request.name == MissionPopup::kRewardSound;
        EXPECT_EQ(c.sound, rewardSound);
    }
}

TEST_F(MissionPopupTest, AFigureMissionCountsEveryObtainedListedFigureAndClaimsAtTheEnd)
{
    Ref<MissionDefinition> mission = NuvroEngine::ScriptableObject::CreateInstance<MissionDefinition>();
    mission->id = 70;
    mission->category = kMain;
    mission->kind = Game::Missions::MissionKind::kObtainFigures;
    // The list itself holds the amounts: 5 appears twice and 6 once, so two of figure 5 and one of
    // figure 6 are required, three in all.
    for (int32_t id : {5, 5, 6})
        mission->idList->Add(id);
    m_Missions->list->missions->Add(mission);
    // This mission does not come from Mission(), so its entry has to be made here.
    m_Data->GetOrCreateEntry(70, 0);
    Obtain(1);
    Frames(4);
    Obtain(2);
    Frames(4);
    EXPECT_EQ(2, MissionPopup::ProgressFor(70, 5)) << "a repeat counts";
    EXPECT_EQ(2, MissionPopup::RequiredCountFor(70, 5));
    EXPECT_EQ(1, MissionPopup::RequiredCountFor(70, 6));
    EXPECT_EQ("2 / 3", static_cast<RichText::RecordingRichText*>(m_Popup->counterLabel.Get())->Recorded().text);
    EXPECT_FALSE(Claimed(70));
    // Obtain now hands over figure 6, the third and last one listed, and the main mission is
    // claimed without a further call.
    m_Figure = m_Figures.Definition(6);
    Obtain(3);
    Frames(4);
    EXPECT_TRUE(Claimed(70));
}

TEST_F(MissionPopupTest, TheProgressEventShowsNothingForACollectionMissionUnlessDaily)
{
    Ref<MissionDefinition> mission = Mission(80, kSide, {{MissionRequirement::kFigure, 5, 2}});
    // Calls the progress event directly, without the queue.
    m_Popup->ShowProgress(80);
    EXPECT_FALSE(m_Popup->panel->activeSelf());
    EXPECT_TRUE(Plays().empty());
    mission->daily = true;
    mission->targetCount = 2;
    m_Popup->ShowProgress(80);
    EXPECT_TRUE(m_Popup->panel->activeSelf()) << "a daily one shows as a counted event";
    EXPECT_EQ(std::vector<std::string>{MissionPopup::kProgressState}, Plays());
    // An id with no mission only has to return without failing.
    m_Popup->ShowProgress(999);
}

TEST_F(MissionPopupTest, TheStaticCountsAnswerZeroForOtherKindsAndMissingMissions)
{
    Ref<MissionDefinition> mission = Mission(90, kSide, {{MissionRequirement::kFigure, 5, 2}});
    // The target of 4 differs from the requirement's count of 2, and the progress of 3 from its
    // counter of 0, so the answers show that both come from the mission-wide values.
    mission->targetCount = 4;
    m_Data->FindEntry(90)->Progress = 3;
    EXPECT_EQ(4, MissionPopup::RequiredCountFor(90, 5));
    EXPECT_EQ(3, MissionPopup::ProgressFor(90, 5));
    // Only the kind changes; the target and progress are still 4 and 3, so the zeros come from the
    // kind.
    mission->kind = Game::Missions::MissionKind::kTaskList;
    EXPECT_EQ(0, MissionPopup::RequiredCountFor(90, 5));
    EXPECT_EQ(0, MissionPopup::ProgressFor(90, 5));
    EXPECT_EQ(0, MissionPopup::RequiredCountFor(91, 5));
    EXPECT_EQ(0, MissionPopup::ProgressFor(91, 5));
}
} // namespace
