// The mission tracker: progress reports by key, the completion counts, the battle's task
// counts with their filters, the team rules, the figure eligibility test, the completion
// sequence that claims once (after the map's reveal of the mission's place; where the scene
// has no reward screen, after the reward pop-up and the pack screen), and the tracker's life
// around the application's quit.

#include "Game/Missions/Tracking/MissionTracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattlePickup.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Missions/Model/Comparison.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Missions/Rewards/RewardPackScreen.h"
#include "Game/Missions/Rewards/RewardPopupTestSupport.h"
#include "Game/Missions/TestRewardScreen.h"
#include "Game/Story/Dialogue/TestCharacterCatalog.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Battle::BattleEndedMessage;
using Game::Battle::BattleResult;
using Game::Battle::BattleSetup;
using Game::Battle::TeamRequirement;
using Game::Figures::PlayerData;
using Game::Missions::MissionDefinition;
using Game::Missions::MissionEntry;
using Game::Missions::MissionList;
using Game::Missions::MissionTask;
using Game::Missions::MissionTracker;
using ScriptRuntime::Ref;
namespace MissionKind = Game::Missions::MissionKind;

// Shared between NoteUnlock and the tests because a plain function has no fixture to write to.
// SetUp empties it, so a test finds the texts raised during its own run.
std::vector<std::string> s_Unlocks;
// A free function rather than a capturing lambda: its address is what the tracker's unlock
// delegate is made from.
void NoteUnlock(Ref<System::String> text)
{
    s_Unlocks.push_back(System::String::Utf8Of(text));
}

// Gives a test a mission list of its own, the services over it and a live tracker, on top of the
// player data and store of the base fixture. The helpers define missions in m_List, start entries
// in m_Data and send messages through the registry; the tests then read the entries back.
class MissionTrackerTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        // The image names join the list before the base SetUp runs, so that they are there when it
        // does its work.
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        PlayerDataTestFixture::SetUp();
        // Clears what an earlier test may have left behind. The quitting state matters most here:
        // while it holds, Instance() below would give no tracker.
        MissionTracker::ResetStatics();
        m_List = NuvroEngine::ScriptableObject::CreateInstance<MissionList>();
        // The list and its services come before the tracker, so the tracker has missions to look
        // up from its first message on.
        m_Services = std::make_unique<Game::Missions::MissionListServices>(m_List);
        Game::Missions::MissionServices::Install(m_Services.get());
        m_Tracker = MissionTracker::Instance();
        s_Unlocks.clear();
    }
    void TearDown() override
    {
        // The quit test destroys the tracker itself and clears the field, hence the check. The
        // tracker goes while the services and the player data still stand, because its OnDestroy
        // runs during this call.
        if (m_Tracker != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Tracker->gameObject().Get());
        m_Tracker = nullptr;
        MissionTracker::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Missions::MissionServices::Install(nullptr);
        // The services were built over m_List, so they are uninstalled first, then freed, and the
        // list is destroyed after them.
        m_Services.reset();
        NuvroEngine::Object::DestroyImmediate(m_List.Get());
        m_List = nullptr;
        Game::Core::TypeKeyedRegistry::ResetStatics();
        // The completion sequence's reward pop-up and the pool it comes from.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        Game::Missions::RewardPopup::ResetStatics();
        Game::Missions::RewardPackScreen::ClearInstance();
        Sprite2DToolkit::Sprite2DHost::Reset();
        // The base goes last, the reverse of SetUp: the tracker and the screens above live on what
        // it provides.
        PlayerDataTestFixture::TearDown();
    }
    // Puts the mission into the list at once and returns that same object, so a test can go on
    // setting fields after the call. Without a key progressKey stays as the constructor left it,
    // whereas "" sets a real, empty key. The target of 3 leaves room for single steps that do not
    // complete the mission.
    Ref<MissionDefinition> Define(int32_t id, int32_t kind, const char* key = nullptr, int32_t target = 3)
    {
        Ref<MissionDefinition> mission = ScriptRuntime::New<MissionDefinition>();
        mission->id = id;
        mission->kind = kind;
        mission->targetCount = target;
        if (key != nullptr)
            mission->progressKey = System::String::New(key);
        m_List->missions->Add(mission);
        return mission;
    }
    // Each pair is a task kind and its required count, and the order of the pairs is the order of
    // the counts that Tasks() returns. Filters such as opponentKey are set on the tasks afterwards
    // by the test that needs them.
    Ref<MissionDefinition> TaskMission(int32_t id, std::vector<std::pair<int32_t, int32_t>> tasks)
    {
        Ref<MissionDefinition> mission = Define(id, MissionKind::kTaskList);
        mission->tasks = ScriptRuntime::NewArray<Ref<MissionTask>>(static_cast<int32_t>(tasks.size()));
        for (size_t i = 0; i < tasks.size(); ++i)
        {
            Ref<MissionTask> task = ScriptRuntime::New<MissionTask>();
            task->taskKind = tasks[i].first;
            task->requiredCount = tasks[i].second;
            (*mission->tasks)[static_cast<int32_t>(i)] = task;
        }
        return mission;
    }
    // Returns the entry held by the player data, not a copy to be stored back: tests write
    // Progress or IsMet through it and the tracker then sees those values.
    Ref<MissionEntry> Start(int32_t id)
    {
        m_Data->StartMission(id, PlayerData::MissionStart::Ordinary);
        return m_Data->FindEntry(id);
    }
    // Gives an empty vector when the mission has no entry, so a comparison fails with a readable
    // difference instead of a null access. An entry that exists must have its TypeFourProgress
    // array, which the loop reads unchecked.
    std::vector<int32_t> Tasks(int32_t id)
    {
        std::vector<int32_t> counts;
        const Ref<MissionEntry> entry = m_Data->FindEntry(id);
        for (int32_t i = 0; entry.Get() != nullptr && i < entry->TypeFourProgress->Length(); ++i)
            counts.push_back((*entry->TypeFourProgress)[i]);
        return counts;
    }
    // Goes through the registry instead of calling OnBattleEnded directly, so the tracker's
    // subscription is tested along with the handler. A null result is allowed and stands for a
    // battle without an outcome.
    void EndBattle(Ref<BattleSetup> setup, Ref<BattleResult> result)
    {
        Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<BattleEndedMessage>(setup, result));
    }
    // The last argument lands in m_MustMatch, where true turns the rule's outcome round: with a
    // launcher code of 7, a kind 4 rule of count 7 holds when it is false and fails when it is
    // true.
    static Ref<TeamRequirement> Rule(int32_t kind, int32_t count, bool negate)
    {
        Ref<TeamRequirement> rule = ScriptRuntime::New<TeamRequirement>();
        rule->m_Kind = kind;
        rule->m_Count = count;
        rule->m_MustMatch = negate;
        return rule;
    }

    Ref<MissionList> m_List;
    std::unique_ptr<Game::Missions::MissionListServices> m_Services;
    Ref<MissionTracker> m_Tracker;
};

// Five entries separate the conditions: 4 and 16 share the key, 19 has another, 93 has the key but
// is completed, and 94 has an empty key.
TEST_F(MissionTrackerTest, AReportAdvancesEveryStartedOpenMissionOfTheKeyAndSavesOnce)
{
    Define(4, MissionKind::kCountedEvent, "Visit");
    Define(16, MissionKind::kKind5, "Visit");
    Define(19, MissionKind::kCountedEvent, "Other");
    Define(93, MissionKind::kCountedEvent, "Visit");
    Define(94, MissionKind::kCountedEvent, "");
    for (int32_t id : {4, 16, 19, 93, 94})
        Start(id);
    // Set straight on the entry, so no completion event or sequence runs and the entry stays in
    // the active list for the walk to meet.
    m_Data->FindEntry(93)->IsMet = true;
    // Read after the starts, so the difference below belongs to the reports alone. Two entries
    // move in the first report, yet the count may rise by one.
    const int32_t saves = m_Store.saveCount;
    m_Tracker->ReportProgress("Visit", 1);
    EXPECT_EQ(1, m_Data->FindEntry(4)->Progress);
    EXPECT_EQ(1, m_Data->FindEntry(16)->Progress) << "any kind with a matching key advances";
    EXPECT_EQ(0, m_Data->FindEntry(19)->Progress);
    EXPECT_EQ(0, m_Data->FindEntry(93)->Progress) << "a completed entry is never advanced";
    EXPECT_EQ(saves + 1, m_Store.saveCount);
    // The key of mission 94 equals the reported one here, so plain equality would advance it; the
    // empty key has to be refused before the comparison.
    m_Tracker->ReportProgress("", 1);
    EXPECT_EQ(0, m_Data->FindEntry(94)->Progress) << "an empty key never matches";
    m_Tracker->ReportProgress("Nobody", 1);
    EXPECT_EQ(saves + 1, m_Store.saveCount) << "nothing matched, nothing saved";
}

// Starting from 1, a report of 5 gives 6 against a target of 3. Completion is therefore tested as
// reaching or passing the target, and the count is not cut back to it. The mission does not set
// announceCompletion, so the entry is still there to be read.
TEST_F(MissionTrackerTest, AnOvershootCompletesAndKeepsTheLargerCount)
{
    Define(4, MissionKind::kCountedEvent, "Visit", 3);
    Start(4)->Progress = 1;
    m_Tracker->ReportProgress("Visit", 5);
    EXPECT_EQ(6, m_Data->FindEntry(4)->Progress);
    EXPECT_TRUE(m_Data->FindEntry(4)->IsMet);
}

TEST_F(MissionTrackerTest, AKeyedTargetIsReportedUnderItsTargetsKeyAlone)
{
    // Mission 4 has both keys, "Own" as its progress key and "Tower" on its target; mission 16 has
    // the same kind and progress key but no target. The first report can thus move 16 and must
    // leave 4 alone.
    Ref<MissionDefinition> mission = Define(4, MissionKind::kKeyedTarget, "Own");
    mission->progressTarget = ScriptRuntime::New<Game::Missions::ProgressTarget>();
    mission->progressTarget->key = System::String::New("Tower");
    Define(16, MissionKind::kKeyedTarget, "Own");
    Start(4);
    Start(16);
    m_Tracker->ReportProgress("Own", 1);
    EXPECT_EQ(0, m_Data->FindEntry(4)->Progress) << "the target's key replaces the progress key";
    EXPECT_EQ(1, m_Data->FindEntry(16)->Progress) << "without a target the progress key counts";
    m_Tracker->ReportProgress("Tower", 1);
    EXPECT_EQ(1, m_Data->FindEntry(4)->Progress);
}

TEST_F(MissionTrackerTest, AnEntryWithoutAMissionIsSkippedWithAnErrorNamingIt)
{
    Define(4, MissionKind::kCountedEvent, "Visit");
    Start(4);
    // No mission of id 77 is defined, so the player data holds an entry that the list cannot
    // resolve.
    Start(77);
    // The capture has to exist before the report, since it is the report that writes the error.
    LogCapture log;
    m_Tracker->ReportProgress("Visit", 1);
    EXPECT_TRUE(log.Contains("no mission of id 77"));
    EXPECT_EQ(2, m_Data->get_ActiveMissions()->Count()) << "nothing is removed";
    EXPECT_EQ(1, m_Data->FindEntry(4)->Progress) << "the walk goes on past the missing mission";
}

// The chain's target equals the length of its id list. If 93 were credited twice, the count would
// already be 2 and the chain would complete without 94.
TEST_F(MissionTrackerTest, ACompletedListedMissionCountsOnceTowardsTheChain)
{
    Define(93, MissionKind::kCountedEvent);
    Define(94, MissionKind::kCountedEvent);
    Ref<MissionDefinition> chain = Define(119, MissionKind::kCompleteMissions, nullptr, 2);
    chain->idList->Add(93);
    chain->idList->Add(94);
    Start(93);
    Start(94);
    Start(119);
    // Completing the entry raises the player data's event, which already brings the tracker to
    // credit 93. The direct call that follows is the repeated report, and it must find the id
    // credited.
    m_Data->SetEntryCompleted(93, false);
    m_Tracker->OnMissionCompleted(93);
    const Ref<MissionEntry> entry = m_Data->FindEntry(119);
    EXPECT_EQ(1, entry->Progress) << "the same mission reported twice counts once";
    EXPECT_FALSE(entry->IsMet);
    m_Data->SetEntryCompleted(94, false);
    EXPECT_EQ(2, entry->Progress);
    EXPECT_TRUE(entry->IsMet);
}

// A daily mission's id plays no part in the match: 40 appears in neither definition, yet mission
// 14 moves. The target of 2 keeps that entry open after one step, and 15 shows that a completed
// entry is passed over.
TEST_F(MissionTrackerTest, ADailyCompletionCountsTheEventCountMissions)
{
    Define(14, MissionKind::kEventCount, nullptr, 2);
    Define(15, MissionKind::kEventCount, nullptr, 2);
    Start(14);
    Start(15)->IsMet = true;
    Ref<Game::Missions::DailyMission> daily = ScriptRuntime::New<Game::Missions::DailyMission>();
    daily->Id = 40;
    // Completes it through the player data, so the path from its daily event to the tracker's
    // handler is covered too.
    m_Data->CompleteDailyMission(daily);
    EXPECT_EQ(1, m_Data->FindEntry(14)->Progress);
    EXPECT_EQ(0, m_Data->FindEntry(15)->Progress);
}

// The first task can fill up while the second keeps the entry open, which makes it possible to see
// a full task ignore further wins.
TEST_F(MissionTrackerTest, OnlyAWonBattleWithAResultCountsAndATaskStopsAtItsRequiredCount)
{
    TaskMission(4, {{MissionTask::kWinBattle, 2}, {MissionTask::kWinBattleOfType, 5}});
    Start(4);
    Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(0);
    EndBattle(setup, ScriptRuntime::New<BattleResult>(false));
    EndBattle(setup, nullptr);
    EXPECT_EQ((std::vector<int32_t>{0, 0}), Tasks(4));
    // Four wins against a required count of 2: the first task takes two of them and stays there.
    for (int32_t i = 0; i < 4; ++i)
        EndBattle(setup, ScriptRuntime::New<BattleResult>(true));
    EXPECT_EQ((std::vector<int32_t>{2, 0}), Tasks(4)) << "kind 0 is no session battle";
    // Five wins, of which the set-ups of types 2 and 6 must not count. The second task requires 5,
    // so counting them would show as 5 instead of being hidden by the limit.
    for (int32_t kind : {2, 3, 4, 5, 6})
        EndBattle(ScriptRuntime::New<BattleSetup>(kind), ScriptRuntime::New<BattleResult>(true));
    EXPECT_EQ((std::vector<int32_t>{2, 3}), Tasks(4)) << "only set-ups of types 3, 4 and 5";
}

// The two tasks reach the same opponent by different routes: one by the character's key, the other
// by a group that the catalogue lists for that character.
TEST_F(MissionTrackerTest, DefeatTasksNeedAKnownOpponentOfTheKeyOrTag)
{
    Game::Story::TestCharacterCatalog characters;
    // The character added under id 1 is the one that the battles and tasks call "Character1".
    Ref<Game::Story::CharacterDefinition> smith = characters.Add(1, "Characters/Smith");
    smith->groups = ScriptRuntime::New<Game::Story::RecordList<System::String>>();
    smith->groups->Add(System::String::New("Rival"));
    Ref<MissionDefinition> mission = TaskMission(4, {{MissionTask::kDefeatOpponent, 5}, {MissionTask::kDefeatTagged, 5}});
    (*mission->tasks)[0]->opponentKey = System::String::New("Character1");
    (*mission->tasks)[1]->opponentTag = System::String::New("Rival");
    Start(4);
    Ref<BattleSetup> unknown = ScriptRuntime::New<BattleSetup>(0);
    // Not in the catalogue, so even a won battle gives neither task a credit.
    unknown->m_OpponentName = System::String::New("Character9");
    EndBattle(unknown, ScriptRuntime::New<BattleResult>(true));
    EXPECT_EQ((std::vector<int32_t>{0, 0}), Tasks(4));
    Ref<BattleSetup> known = ScriptRuntime::New<BattleSetup>(0);
    known->m_OpponentName = System::String::New("Character1");
    EndBattle(known, ScriptRuntime::New<BattleResult>(true));
    EXPECT_EQ((std::vector<int32_t>{1, 1}), Tasks(4));
}

// Three missions want the same task and differ in their filter: 4 by district, 16 by a battle
// rule, 19 by neither. The required count of 5 keeps them open through both battles.
TEST_F(MissionTrackerTest, ABattleInAnotherDistrictOrAgainstTheRulesCountsNothing)
{
    Ref<MissionDefinition> inDistrict = TaskMission(4, {{MissionTask::kWinBattle, 5}});
    inDistrict->district = 1;
    Ref<MissionDefinition> ruled = TaskMission(16, {{MissionTask::kWinBattle, 5}});
    ruled->battleRules = ScriptRuntime::NewArray<Ref<TeamRequirement>>(1);
    (*ruled->battleRules)[0] = Rule(4, 7, false);
    TaskMission(19, {{MissionTask::kWinBattle, 5}});
    Start(4);
    Start(16);
    Start(19);
    Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(0);
    // The mission's district is compared with m_LauncherValue and the kind 4 rule with
    // m_LauncherCode. The values 2 and 6 miss the wanted 1 and 7, so missions 4 and 16 stand
    // still; changing them to 1 and 7 lets both through.
    setup->m_LauncherValue = 2;
    setup->m_LauncherCode = 6;
    EndBattle(setup, ScriptRuntime::New<BattleResult>(true));
    EXPECT_EQ((std::vector<int32_t>{0}), Tasks(4));
    EXPECT_EQ((std::vector<int32_t>{0}), Tasks(16));
    EXPECT_EQ((std::vector<int32_t>{1}), Tasks(19)) << "district 3 is every district";
    setup->m_LauncherValue = 1;
    setup->m_LauncherCode = 7;
    EndBattle(setup, ScriptRuntime::New<BattleResult>(true));
    EXPECT_EQ((std::vector<int32_t>{1}), Tasks(4));
    EXPECT_EQ((std::vector<int32_t>{1}), Tasks(16));
}

// One ability effect and two turn actions fill both tasks, and the last of these completes the
// entry without a separate call. The third turn action then meets a completed entry and leaves its
// counts at 1 and 2.
TEST_F(MissionTrackerTest, AFinishedTaskListIsCompletedAndAnotherKindOnlyLogs)
{
    Ref<MissionDefinition> mission = TaskMission(4, {{MissionTask::kAbilityEffect, 1}, {MissionTask::kTurnAction, 2}});
    Start(4);
    // The messages carry null contents: these two task kinds count the event itself and do not
    // need what it refers to.
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<Game::Missions::AbilityEffectEvent>(nullptr));
    for (int32_t i = 0; i < 3; ++i)
        Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<Game::Missions::TurnActionEvent>(nullptr, 0));
    EXPECT_EQ((std::vector<int32_t>{1, 2}), Tasks(4));
    EXPECT_TRUE(m_Data->FindEntry(4)->IsMet);

    Ref<MissionDefinition> other = Define(16, MissionKind::kCountedEvent);
    Start(16);
    LogCapture log;
    // Called directly, because a counted-event mission does not reach this method through task
    // counting. The wrong kind is logged and its entry left open.
    m_Tracker->TryCompleteTaskList(other, true);
    EXPECT_TRUE(log.Contains(MissionTracker::kNotTaskListText));
    EXPECT_FALSE(m_Data->FindEntry(16)->IsMet);
}

// The required count is 3 and three messages are sent, so wrongly counting the game object or the
// null would show in the number. The game object is refused even though it carries a pickup
// component.
TEST_F(MissionTrackerTest, OnlyAPickupOfExactlyThePickupClassCountsAsConsumed)
{
    TaskMission(4, {{MissionTask::kObjectConsumed, 3}});
    Start(4);
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("pickup"));
    Ref<Game::Battle::BattlePickup> pickup = host->AddComponent<Game::Battle::BattlePickup>();
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<Game::Missions::BattleObjectConsumedEvent>(pickup));
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<Game::Missions::BattleObjectConsumedEvent>(host));
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<Game::Missions::BattleObjectConsumedEvent>(nullptr));
    EXPECT_EQ((std::vector<int32_t>{1}), Tasks(4));
    NuvroEngine::Object::DestroyImmediate(host.Get());
}

// Pins down the edges of the rule test: what passes for lack of rules, of a set-up or of a known
// kind, and how the comparison treats equal numbers.
TEST_F(MissionTrackerTest, TheRulesAndTheComparisonCodes)
{
    EXPECT_TRUE(MissionTracker::RulesMet(nullptr, nullptr, true));
    EXPECT_TRUE(MissionTracker::RulesMet(ScriptRuntime::NewArray<Ref<TeamRequirement>>(0), nullptr, true));
    Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(0);
    setup->m_LauncherCode = 7;
    struct Case
    {
        int32_t kind, count;
        bool negate;
        bool met;
    };
    // Kind 9 is unknown and passes. The other four compare the count with the launcher code 7:
    // equal passes and unequal fails, then each outcome is turned round by the negate flag.
    const Case cases[] = {
        {9, 0, false, true}, {4, 7, false, true}, {4, 7, true, false}, {4, 8, false, false}, {4, 8, true, true},
    };
    for (const Case& c : cases)
    {
        Ref<MissionTracker::RuleArray> rules = ScriptRuntime::NewArray<Ref<TeamRequirement>>(1);
        (*rules)[0] = Rule(c.kind, c.count, c.negate);
        EXPECT_EQ(c.met, MissionTracker::RulesMet(rules, setup, true)) << "kind " << c.kind << " count " << c.count << " negate " << c.negate;
        // Without a set-up there is no launcher code to compare, and a kind 4 rule passes whatever
        // its count and flag say, including the two cases that have just failed with one.
        if (c.kind == 4)
        {
            EXPECT_TRUE(MissionTracker::RulesMet(rules, nullptr, true)) << "a rule number needs a set-up";
        }
    }
    using Game::Missions::Comparison;
    // The middle argument is the comparison code. Code 5 is unknown and gives false even for equal
    // numbers, unlike an unknown rule kind, which passes.
    for (int32_t left : {-1, 0, 3})
        EXPECT_FALSE(Comparison::Compare(left, 5, left));
    // Code 3 accepts equal numbers and code 1 does not.
    EXPECT_TRUE(Comparison::Compare(3, 3, 3));
    EXPECT_FALSE(Comparison::Compare(3, 1, 3));
}

// Each row builds a fresh figure of level 5 and bonus 2 named "Big Rex", and changes just the
// flags, the health and the criteria.
TEST_F(MissionTrackerTest, AFigureIsEligibleByItsTeamFlagOrByOneCriterionAndNeverWhenDefeated)
{
    Game::Core::TestLocalizationHost texts;
    texts.Install();
    // Kind 2 criteria look up a figure by id and search for its name in the tested figure's name.
    // "REX" is found in "Big Rex" despite the case, "Ace" is not, and id 77 stays out of the
    // catalogue.
    for (auto [id, name] : {std::pair{9, "REX"}, std::pair{10, "Ace"}})
    {
        Ref<Game::Figures::FigureDefinition> named = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        named->Id = id;
        named->Name = System::String::New(name);
        m_Sources.figures.push_back(named);
    }
    struct Criterion
    {
        int32_t kind, value, figureId;
    };
    // flagA becomes IsEnabled, read by kind 4, and flagB becomes InBlindBoxPool, read by kind 3.
    struct Case
    {
        const char* what;
        std::vector<Criterion> criteria;
        bool teamEligible, flagA, flagB, defeated;
        bool eligible;
    };
    // With criteria present the team flag no longer helps: level 5 against 6 fails although the
    // flag is set. One criterion that holds is enough, as in the row where level 5 misses 9 but
    // bonus 2 reaches 1. Defeat overrides both routes.
    const Case cases[] = {
        {"no criteria, team flag", {}, true, false, false, false, true},
        {"no criteria, no team flag", {}, false, true, true, false, false},
        {"no criteria, defeated", {}, true, false, false, true, false},
        {"level 5 at least 5", {{0, 5, 0}}, false, false, false, false, true},
        {"level 5 at least 6", {{0, 6, 0}}, true, false, false, false, false},
        {"bonus 2 at least 2", {{1, 2, 0}}, false, false, false, false, true},
        {"bonus 2 at least 3", {{1, 3, 0}}, false, false, false, false, false},
        {"name holds the catalogue name in any case", {{2, 0, 9}}, false, false, false, false, true},
        {"name lacks the catalogue name", {{2, 0, 10}}, false, false, false, false, false},
        {"no catalogue figure of the id", {{2, 0, 77}}, false, false, false, false, false},
        {"kind 3 reads the second flag", {{3, 0, 0}}, false, false, true, false, true},
        {"kind 3 without it", {{3, 0, 0}}, false, true, false, false, false},
        {"kind 4 reads the first flag", {{4, 0, 0}}, false, true, false, false, true},
        {"kind 4 without it", {{4, 0, 0}}, false, false, true, false, false},
        {"an unknown kind never votes", {{7, 0, 0}}, true, true, true, false, false},
        {"a later criterion may vote", {{0, 9, 0}, {1, 1, 0}}, false, false, false, false, true},
        {"a vote for a defeated figure", {{0, 1, 0}}, true, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        Ref<Game::Figures::FigureDefinition> definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        definition->Name = System::String::New("Big Rex");
        definition->TeamEligible = c.teamEligible;
        definition->IsEnabled = c.flagA;
        definition->InBlindBoxPool = c.flagB;
        Ref<Game::Figures::FigureInstance> figure = ScriptRuntime::New<Game::Figures::FigureInstance>();
        figure->Definition = definition;
        figure->Level = 5;
        figure->BattleBonus = 2;
        // Zero health is what makes a figure defeated.
        figure->CurrentHealth = c.defeated ? 0 : 10;
        Ref<MissionTracker::FigureRequirementList> criteria = ScriptRuntime::New<MissionTracker::FigureRequirementList>();
        for (const Criterion& each : c.criteria)
        {
            Ref<Game::Battle::FigureRequirement> criterion = ScriptRuntime::New<Game::Battle::FigureRequirement>();
            criterion->m_Kind = each.kind;
            criterion->m_Value = each.value;
            criterion->m_FigureId = each.figureId;
            criteria->Add(criterion);
        }
        EXPECT_EQ(c.eligible, MissionTracker::IsFigureEligible(figure, criteria)) << c.what;
        // An empty list and no list must mean the same, so the rows without criteria are run both
        // ways.
        if (c.criteria.empty())
        {
            EXPECT_EQ(c.eligible, MissionTracker::IsFigureEligible(figure, nullptr)) << c.what << ", without a list";
        }
    }
    EXPECT_FALSE(MissionTracker::IsFigureEligible(nullptr, nullptr));
}

// Announce is called directly on entries that have made no progress: the sequence asks for an
// entry, not for a completed one. Mission 4 has a map object and takes the longer path, while 5
// goes straight to the reward screen.
TEST_F(MissionTrackerTest, TheMapRevealsTheMissionsPlaceBeforeItsRewardsAreHandedOn)
{
    Game::Missions::TestRewardScreen screen;
    Ref<NuvroEngine::GameObject> contextObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("context"));
    Ref<Game::Map::TestGameContext> context = contextObject->AddComponent<Game::Map::TestGameContext>();
    Game::Map::GameContext::SetInstance(context);
    // Keeps the reveal running past the first frame, so the state in between can be checked:
    // reveal begun, nothing handed on, entry still active.
    context->revealFrames = 3;
    Ref<NuvroEngine::GameObject> place = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Bakery"));
    Define(4, MissionKind::kCountedEvent, "Visit", 1)->mapObject = place;
    Define(5, MissionKind::kCountedEvent, "Visit", 1);
    Start(4);
    Start(5);
    m_Tracker->Announce(4);
    m_Loop.Frame(1.0 / 60.0);
    ASSERT_EQ(1u, context->reveals.size());
    EXPECT_EQ(place.Get(), context->reveals[0].Get());
    EXPECT_TRUE(screen.missionRewards.empty()) << "the rewards wait for the reveal";
    EXPECT_NE(nullptr, m_Data->FindEntry(4).Get());
    // Six frames are more than the three of the reveal, leaving time for the hand-over and the
    // claim that follow it.
    for (int32_t frame = 0; frame < 6; ++frame)
        m_Loop.Frame(1.0 / 60.0);
    EXPECT_EQ(1, context->revealsEnded);
    EXPECT_EQ((std::vector<int32_t>{4}), screen.missionRewards);
    EXPECT_EQ(nullptr, m_Data->FindEntry(4).Get());

    // One frame is enough for this mission, since there is no reveal to wait for.
    m_Tracker->Announce(5);
    m_Loop.Frame(1.0 / 60.0);
    EXPECT_EQ(1u, context->reveals.size()) << "a mission without a place reveals nothing";
    EXPECT_EQ((std::vector<int32_t>{4, 5}), screen.missionRewards);
    // The context is unregistered before its object is destroyed, so no destroyed object remains
    // registered as the instance.
    Game::Map::GameContext::SetInstance(nullptr);
    NuvroEngine::Object::DestroyImmediate(contextObject.Get());
    NuvroEngine::Object::DestroyImmediate(place.Get());
}

// With announceCompletion set, the report that reaches the target of 1 starts the sequence itself.
// The explicit Announce is then the second one for the same mission, and the ids in m_Claiming
// must keep it from granting or claiming again.
TEST_F(MissionTrackerTest, TheCompletionSequenceHandsTheScreenTheMissionAndClaimsOnce)
{
    Game::Missions::TestRewardScreen screen;
    Ref<MissionDefinition> mission = Define(4, MissionKind::kCountedEvent, "Visit", 1);
    mission->announceCompletion = true;
    mission->nextMissionId = 16;
    // Defined but not started: its entry can come only from the claim of mission 4, which names it
    // as the next mission.
    Define(16, MissionKind::kCountedEvent, "Visit");
    Start(4);
    m_Tracker->ReportProgress("Visit", 1);
    m_Tracker->Announce(4);
    for (int32_t frame = 0; frame < 3; ++frame)
        m_Loop.Frame(1.0 / 60.0);
    EXPECT_EQ((std::vector<int32_t>{4}), screen.missionRewards) << "a second announce of a claimed mission hands nothing on";
    // Counts the records of id 4 instead of the list's length, so a double claim shows up as 2.
    int32_t records = 0;
    for (int32_t i = 0; i < m_Data->get_CompletedMissions()->Count(); ++i)
        records += (*m_Data->get_CompletedMissions())[i]->Id == 4 ? 1 : 0;
    EXPECT_EQ(1, records);
    EXPECT_NE(nullptr, m_Data->FindEntry(16).Get());
    EXPECT_EQ(nullptr, m_Tracker->Announce(77).Get()) << "no entry, no sequence";
}

// No reward screen is created here, which sends the sequence down the pop-up path. The coins are
// paid when the pop-up shows and the entry is claimed after it closes, so the two moments are
// checked separately.
TEST_F(MissionTrackerTest, WithoutARewardScreenTheMissionIsClaimedOnceItsRewardPopupHasClosed)
{
    Game::Core::TestLocalizationHost texts;
    // The table is empty, which is why the card below shows the text key between # signs instead
    // of a translated name.
    texts.AddTable("EN", "Common", "<texts></texts>");
    texts.Install();
    Sprite2DToolkit::Sprite2DHost::Install();
    NuvroEngine::TestAnimatorCalls animators;
    ScriptRuntime::FakeInternalCalls update;
    update.Add<void(ScriptRuntime::Object*, float)>("NuvroEngine.Animator::Update(System.Single)");
    Game::Missions::RewardPopupStage stage(MakeGameObject("card"));
    Ref<MissionDefinition> mission = Define(4, MissionKind::kCountedEvent, "Visit", 1);
    mission->announceCompletion = true;
    mission->coinReward = 30;
    Start(4);
    // Taken before the report, because the 30 coins are already paid by the time the card can be
    // read.
    const int32_t coins = m_Data->get_Coins();
    m_Tracker->ReportProgress("Visit", 1);
    auto frame = [this] { m_Loop.Frame(1.0 / 60.0); };
    frame();
    frame();
    EXPECT_EQ("currency +30 #CURRENCY_MAIN#", stage.Card());
    EXPECT_EQ(coins + 30, m_Data->get_Coins());
    EXPECT_NE(nullptr, m_Data->FindEntry(4).Get()) << "not claimed while the pop-up shows";
    // The entry is still active at this point, so Announce cannot turn the call away for want of
    // one. The claim noted in m_Claiming is what stops a second payment.
    m_Tracker->Announce(4);
    stage.Continue(animators, frame);
    frame();
    frame();
    EXPECT_EQ(nullptr, Game::Missions::RewardPopup::Instance().Get());
    EXPECT_EQ(nullptr, m_Data->FindEntry(4).Get());
    EXPECT_EQ(1, m_Data->get_CompletedMissions()->Count());
    EXPECT_EQ(coins + 30, m_Data->get_Coins()) << "the second announce while the pop-up showed gave nothing";
}

// The order under test is pop-up, then pack screen, then claim. The entry must survive until the
// last pack is done, and the pack screen must not appear while the pop-up is open.
TEST_F(MissionTrackerTest, AMissionsPacksOpenAfterItsRewardPopupAndTheClaimWaitsForThem)
{
    Game::Core::TestLocalizationHost texts;
    texts.AddTable("EN", "Common", "<texts></texts>");
    texts.Install();
    Sprite2DToolkit::Sprite2DHost::Install();
    RegisterRandomInternalCalls();
    NuvroEngine::TestAnimatorCalls animators;
    ScriptRuntime::FakeInternalCalls engine;
    engine.Add<void(ScriptRuntime::Object*, float)>("NuvroEngine.Animator::Update(System.Single)");
    bool held = false;
    // A new press is never reported; a held button is, as soon as the test sets held. The packs
    // therefore stay closed for as long as the test wants to look at the open screen.
    engine.Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [](int32_t) { return false; }).Static();
    engine.Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButton(System.Int32)", [&held](int32_t) { return held; }).Static();
    Game::Missions::RewardPopupStage stage(MakeGameObject("card"));
    // A pack screen without cards or animations: a held press opens each pack at once.
    Ref<NuvroEngine::GameObject> screenObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("RewardPackScreen"));
    // Made inactive before the component is added, so the screen waits in the pool and does not
    // count as the current instance until the sequence asks for it.
    screenObject->SetActive(false);
    screenObject->AddComponent<Game::Missions::RewardPackScreen>();
    Game::Core::ObjectPool::Instance()->m_Pools.push_back(Game::Core::ObjectPool::Pool{"RewardPackScreen", screenObject, {screenObject}});

    Ref<MissionDefinition> mission = Define(4, MissionKind::kCountedEvent, "Visit", 1);
    mission->announceCompletion = true;
    mission->coinReward = 30;
    mission->packReward = ScriptRuntime::New<Game::Missions::PackReward>();
    mission->packReward->packType = 0;
    // Two packs, so the screen's totalCount shows that the whole reward was passed on and not a
    // single pack.
    mission->packReward->packCount = 2;
    Start(4);
    m_Tracker->ReportProgress("Visit", 1);
    auto frame = [this] { m_Loop.Frame(1.0 / 60.0); };
    frame();
    frame();
    EXPECT_EQ(nullptr, Game::Missions::RewardPackScreen::Instance().Get()) << "the packs wait for the pop-up";
    stage.Continue(animators, frame);
    frame();
    ASSERT_NE(nullptr, Game::Missions::RewardPackScreen::Instance().Get());
    EXPECT_EQ(2, Game::Missions::RewardPackScreen::Instance()->totalCount);
    EXPECT_NE(nullptr, m_Data->FindEntry(4).Get()) << "not claimed while the packs are open";
    // Read after the pop-up has paid its 30 coins, so the later comparison covers the opening of
    // the packs alone.
    const int32_t coins = m_Data->get_Coins();
    // The fake input holds this variable by reference, so the frames that follow see the button
    // down. Sixty of them, one second of play, are given for both packs to open, the screen to
    // close and the claim to run.
    held = true;
    for (int32_t i = 0; i < 60; ++i)
        frame();
    EXPECT_EQ(nullptr, Game::Missions::RewardPackScreen::Instance().Get());
    EXPECT_EQ(nullptr, m_Data->FindEntry(4).Get());
    EXPECT_EQ(coins, m_Data->get_Coins()) << "no card was turned";
    NuvroEngine::Object::DestroyImmediate(screenObject.Get());
}

// The first raise has no listener and must pass quietly; the single "Gate" recorded comes from the
// second.
TEST_F(MissionTrackerTest, AnUnlockWithoutListenersDoesNothingAndTheQuitMakesNoTracker)
{
    m_Tracker->RaiseUnlock(System::String::New("Gate"));
    m_Tracker->add_unlockRaised(MissionTracker::UnlockHandler(&NoteUnlock));
    m_Tracker->RaiseUnlock(System::String::New("Gate"));
    EXPECT_EQ((std::vector<std::string>{"Gate"}), s_Unlocks);
    EXPECT_EQ(m_Tracker.Get(), MissionTracker::Instance().Get());
    // The quit is announced before the object is destroyed, as when the application ends. In the
    // other order Instance() would be free to make a new tracker.
    m_Tracker->OnApplicationQuit();
    NuvroEngine::Object::DestroyImmediate(m_Tracker->gameObject().Get());
    // Tells TearDown that the tracker is already gone.
    m_Tracker = nullptr;
    EXPECT_EQ(nullptr, MissionTracker::Instance().Get());
    // Asked again to show that the first refusal did not leave a tracker behind for the next
    // caller.
    EXPECT_EQ(nullptr, MissionTracker::Instance().Get()) << "nothing is made while quitting";
}
} // namespace
