// The accessory effect runner on the code-built battle scene, with a recording effect
// logic: which effects and cues run on which trigger, the timers on the engine's clock and
// the battle's pause, the figure swap, the end, and online timer seeds.

#include "Game/Battle/AccessoryGauge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/RecordingAccessoryEffectLogic.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Online/TestOnlineRoom.h"
#include "Game/Online/TestOnlineSession.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
using Game::Battle::AccessoryDefinition;
using Game::Battle::AccessoryEffect;
using Game::Battle::AccessoryEffectRunner;
using Game::Battle::AccessoryVisualCue;
using Lines = std::vector<std::string>;

constexpr double kRunnerFrame = 0.125;

class RunnerEndCounter : public ScriptRuntime::Object
{
public:
    void OnEnded() { ++ended; }
    int ended;
};

// What the side's start and the message hub tell of an activation, in order.
std::vector<std::string> s_Announced;
// A message that carries no runner leaves a different line, so comparing the list of lines checks
// the runner as well as the order.
void OnActivatedMessage(ScriptRuntime::Ref<Game::Battle::AccessoryActivatedEvent> message)
{
    s_Announced.push_back(message->Runner != nullptr ? "hub" : "hub without runner");
}
// Writes to the same list as the hub handler, which is what makes the order between the two
// visible.
class RunnerStartListener : public ScriptRuntime::Object
{
public:
    void OnStarted(bool firstSide) { s_Announced.push_back(firstSide ? "started first" : "started second"); }
};

// The count is handed to the runner as a plain function that can capture nothing, so the value a
// case wants has to live outside the test body.
int32_t s_SpeedStatuses = 0;
int32_t SpeedStatuses()
{
    return s_SpeedStatuses;
}

// Holds one runner on the first side, ready but not started, so that a test can fill its
// definition before calling Start. A second side's runner, the online connection and the room are
// made only by the tests that need them. Effects are checked through the lines the recording logic
// writes, not through their real results.
class AccessoryEffectRunnerTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        // The swap test brings in FirstRecord(1), so the first team needs at least two records.
        BuildVisualBattle(2, 1);
        m_FirstActions->SetFigure(m_Battle->m_FirstFigure);
        m_SecondActions->SetFigure(m_Battle->m_SecondFigure);
        // No runner is handed this object; its being alive is what routes effects and cues to it.
        // It is made before the first runner and outlives them in TearDown.
        m_Logic = std::make_unique<Game::Battle::RecordingAccessoryEffectLogic>();
        m_Runner = MakeRunner(m_FirstGauge, m_FirstActions, m_Definition);
        m_Battle->m_IsStarted = true;
    }
    void TearDown() override
    {
        // Runners are stopped first, while the logic, the connection and the battle they may call
        // still exist. Tests may end with a runner active, already stopped or, for the second
        // side, not made at all, hence both conditions.
        for (const Ref<AccessoryEffectRunner>& runner : {m_Runner, m_SecondRunner})
            if (runner != nullptr && runner->IsRunning())
                runner->Deactivate();
        m_Runner = m_SecondRunner = nullptr;
        m_Definition = m_SecondDefinition = nullptr;
        m_Logic.reset();
        m_Connection.reset();
        m_Room.reset();
        BattleVisualsTest::TearDown();
    }

    // Replaces the caller's definition with a new, empty one and attaches the runner to the gauge.
    // Effects added before the call stay with the old definition, so a test that makes a runner
    // for each case must add its effects after this call.
    template<typename G>
    Ref<AccessoryEffectRunner> MakeRunner(const Ref<G>& gauge, const Ref<Game::Battle::ActionManager>& actions, Ref<AccessoryDefinition>& definition)
    {
        definition = NuvroEngine::ScriptableObject::CreateInstance<AccessoryDefinition>();
        Ref<AccessoryEffectRunner> runner = ScriptRuntime::New<AccessoryEffectRunner>(Ref<Game::Battle::AccessoryGauge>(gauge), nullptr, actions);
        runner->set_Item(definition);
        gauge->set_Effect(runner);
        return runner;
    }
    // The recording logic writes an effect as its type, side and IntValue, so intValue serves as a
    // tag to tell effects apart: type 9 with value 2 on the first side reads "apply 9 first
    // IntValue=2".
    static Ref<AccessoryEffect> AddEffect(const Ref<AccessoryDefinition>& definition, int32_t type, int32_t trigger, int32_t intValue = 0)
    {
        Ref<AccessoryEffect> effect = ScriptRuntime::New<AccessoryEffect>();
        effect->Type = type;
        effect->Trigger = trigger;
        effect->IntValue = intValue;
        definition->Effects->Add(effect);
        return effect;
    }
    Ref<AccessoryEffect> AddEffect(int32_t type, int32_t trigger, int32_t intValue = 0) { return AddEffect(m_Definition, type, trigger, intValue); }
    // Tags the timer with its position in the list, taken before it is added: the first effect
    // gets IntValue 0, the next 1. Equal ends of the range leave the draw only one possible
    // interval, so frames can be counted exactly.
    Ref<AccessoryEffect> AddTimed(int32_t trigger, float interval, bool startImmediately)
    {
        Ref<AccessoryEffect> effect = AddEffect(9, trigger, static_cast<int32_t>(m_Definition->Effects->Count()));
        effect->IntervalRange = Game::Abilities::FloatRange(interval, interval);
        effect->StartImmediately = startImmediately;
        return effect;
    }
    void AddCue(int32_t trigger, const char* state)
    {
        Ref<AccessoryVisualCue> cue = ScriptRuntime::New<AccessoryVisualCue>();
        cue->Trigger = trigger;
        cue->State = Text(state);
        m_Definition->Cues->Add(cue);
    }
    // Steps the battle only. Tests in the loopback room use RoomFrames instead, which also moves
    // the room's clocks and passes its calls.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Step(kRunnerFrame);
    }
    // Counts the runs logged since the last Take, without emptying the log. Searching backwards
    // from position 0 can match only at the start of a line, so undo, cue and release lines do not
    // count.
    int Applies() const
    {
        int count = 0;
        for (const std::string& line : m_Logic->log)
            count += line.rfind("apply", 0) == 0 ? 1 : 0;
        return count;
    }
    // Hits are raised on this record rather than on the figure, since the record carries the
    // damage events the runner subscribes to.
    const Ref<Game::Figures::FigureStats>& FirstRecord(int index) const { return (*m_Battle->m_FirstTeam.Get())[index]; }
    // One connection with no real peer: a request it is sent waits in its list until the test
    // resolves it, which lets a test look at the state in between. It may be called while a runner
    // is already active.
    void GoOnline()
    {
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
        m_Connection = std::make_unique<Game::Online::TestOnlineConnectionManager>();
        // Every frame steps the shared clock by one frame's length.
        m_Connection->serverTime = static_cast<int32_t>(kRunnerFrame * 1000.0);
    }

    // The two players in one loopback room, the first (its master) on the first side.
    void OpenRoom()
    {
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
        m_Room = std::make_unique<Game::Online::TestOnlineRoom>();
        m_Room->OpenRoom();
        m_Room->EndBattleFrame();
    }
    // Frames of the battle, the clocks moving one frame's length, the calls passing after each.
    void RoomFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clocks move before the step, so the battle sees this frame's time. Calls pass
            // after it, so a request made during a step reaches the other device once that step is
            // over.
            m_Room->AdvanceClocks(static_cast<uint32_t>(kRunnerFrame * 1000.0));
            Step(kRunnerFrame);
            m_Room->EndBattleFrame();
        }
    }

    std::unique_ptr<Game::Battle::RecordingAccessoryEffectLogic> m_Logic;
    std::unique_ptr<Game::Online::TestOnlineConnectionManager> m_Connection;
    std::unique_ptr<Game::Online::TestOnlineRoom> m_Room;
    Ref<AccessoryDefinition> m_Definition;
    Ref<AccessoryDefinition> m_SecondDefinition;
    Ref<AccessoryEffectRunner> m_Runner;
    Ref<AccessoryEffectRunner> m_SecondRunner;
};

// Four effects, two lines: the one with trigger 6 is not run by the activation, and the one whose
// TargetSide is 2 is skipped. TargetSide 1 is relative to the runner, so from the first side it
// means the second.
TEST_F(AccessoryEffectRunnerTest, ActivationRunsTheActivationEffectsOnTheirSidesInListOrder)
{
    AddEffect(0, 1, 1);
    AddEffect(9, 6, 2);
    Ref<AccessoryEffect> opposing = AddEffect(16, 1, 3);
    opposing->TargetSide = 1;
    Ref<AccessoryEffect> nowhere = AddEffect(0, 1, 4);
    nowhere->TargetSide = 2;
    m_Runner->Start();
    EXPECT_EQ((Lines{"apply 0 first IntValue=1", "apply 16 second IntValue=3"}), m_Logic->Take());
    // A side that is neither leaves the effect as it was, flags too.
    EXPECT_FALSE(nowhere->Applied);
    EXPECT_FALSE(nowhere->AppliedOnce);
}

TEST_F(AccessoryEffectRunnerTest, OnlyThePlayersOwnAccessoryStepsTheUseAchievement)
{
    // Has to exist before either Start, since it records the calls made while it is alive. The
    // second side starts first, so the empty list is checked before the first side adds its entry.
    Game::Missions::TestMissionServices missions;
    m_SecondRunner = MakeRunner(m_SecondGauge, m_SecondActions, m_SecondDefinition);
    m_SecondRunner->Start();
    EXPECT_EQ(std::vector<std::string>{}, missions.calls);
    m_Runner->Start();
    EXPECT_EQ(std::vector<std::string>{"achievement AccessoryUsed 1"}, missions.calls);
}

// The cue is added in both cases. Without an effect of trigger 3 the runner does not subscribe to
// the record at all, so even a cue with that trigger stays silent.
TEST_F(AccessoryEffectRunnerTest, OnlyAnEffectOfTheIncomingHitTriggerMakesTheRunnerListenToHits)
{
    struct Case
    {
        bool withIncomingHitEffect;
        Lines expected;
    };
    const Case cases[] = {
        {false, {}},
        // The hit's cue runs; the charge is untouched by a hit that is not team-wide.
        {true, {"cue Brace"}},
    };
    for (const Case& c : cases)
    {
        Ref<AccessoryEffectRunner> runner = MakeRunner(m_FirstGauge, m_FirstActions, m_Definition);
        // Kept in the fixture as well, so that TearDown can stop it should the case be left early.
        m_Runner = runner;
        AddCue(3, "Brace");
        if (c.withIncomingHitEffect)
            AddEffect(5, 3);
        runner->Start();
        m_Logic->Take();
        FirstRecord(0)->m_DamageIncoming.Invoke(ScriptRuntime::New<Game::Battle::DamageInfo>(5, 2, false));
        EXPECT_EQ(c.expected, m_Logic->Take()) << "with an incoming-hit effect: " << c.withIncomingHitEffect;
        runner->Deactivate();
        // Drops what the deactivation logged, so the next case starts from an empty log.
        m_Logic->Take();
    }
}

TEST_F(AccessoryEffectRunnerTest, AnImmediateTimerFiresOnTheFirstUnpausedFrameThenEveryIntervalAndStandsStillWhilePaused)
{
    AddTimed(4, 0.5f, true);
    m_Battle->Pause(true);
    m_Runner->Start();
    Frames(3);
    EXPECT_EQ(0, Applies()) << "paused from the start";
    m_Battle->Resume();
    // The immediate run belongs to the first frame that is not paused; the three paused frames
    // before it neither ran it nor used it up.
    Frames(1);
    EXPECT_EQ(1, Applies());
    Frames(3);
    EXPECT_EQ(1, Applies());
    Frames(1);
    EXPECT_EQ(2, Applies()) << "four frames of 0.125 s make the interval";
    m_Battle->Pause(true);
    // The pause begins right after a run, with a whole interval still to go, so four more frames
    // are needed after the resume. The comparison below is exact because a paused timer must not
    // be touched at all, not merely change little.
    const float remaining = m_Runner->EffectTimers()[0].remaining;
    Frames(10);
    EXPECT_EQ(2, Applies());
    EXPECT_EQ(remaining, m_Runner->EffectTimers()[0].remaining);
    m_Battle->Resume();
    Frames(4);
    EXPECT_EQ(3, Applies());
}

// Forty frames make 5 s, more than the longest interval that can be drawn (4 s). The repeating
// timer therefore comes due inside the loop whatever was drawn, and a fresh draw at that point
// would show up in the comparison.
TEST_F(AccessoryEffectRunnerTest, TheIntervalIsDrawnOncePerActivationAndAOneShotFiresOncePerActivation)
{
    Ref<AccessoryEffect> repeating = AddTimed(4, 0.0f, false);
    repeating->IntervalRange = Game::Abilities::FloatRange(0.25f, 4.0f);
    // The second effect in the list, so its lines carry IntValue=1, which is how its runs are told
    // from those of the repeating timer. With an interval of 0.25 s it would be due many times in
    // 40 frames if it repeated.
    AddTimed(7, 0.25f, false);
    m_Runner->Start();
    const float interval = m_Runner->EffectTimers()[0].interval;
    int oneShots = 0;
    for (int i = 0; i < 40; ++i)
    {
        Frames(1);
        EXPECT_EQ(interval, m_Runner->EffectTimers()[0].interval);
    }
    for (const std::string& line : m_Logic->Take())
        oneShots += line == "apply 9 first IntValue=1" ? 1 : 0;
    EXPECT_EQ(1, oneShots);
    m_Runner->Deactivate();
    // The timers belong to one activation: Deactivate empties the list and Start builds it anew,
    // with the one-shot's fired flag down again.
    EXPECT_TRUE(m_Runner->EffectTimers().empty());
    m_Logic->Take();
    m_Runner->Start();
    ASSERT_EQ(2u, m_Runner->EffectTimers().size());
    EXPECT_FALSE(m_Runner->EffectTimers()[1].fired);
    // Two frames of 0.125 s reach the one-shot's 0.25 s.
    Frames(2);
    EXPECT_EQ(1, static_cast<int>(std::count(m_Logic->log.begin(), m_Logic->log.end(), "apply 9 first IntValue=1")));
}

// An effect counts as lapsed when it has run before but its Applied flag is down. The test clears
// that flag by hand, in place of a status effect running out.
TEST_F(AccessoryEffectRunnerTest, ALapsedEffectIsRunAgainOnlyWhileTheBattleRuns)
{
    Ref<AccessoryEffect> lasting = AddEffect(10, 1, 8);
    lasting->Reapply = true;
    m_Runner->Start();
    m_Logic->Take();
    // Its status effect ended.
    lasting->Applied = false;
    m_Battle->Pause(true);
    Frames(3);
    EXPECT_EQ(Lines{}, m_Logic->Take());
    m_Battle->Resume();
    Frames(3);
    // Three frames give one line: the re-run puts Applied up again, so the next two frames find
    // nothing lapsed.
    EXPECT_EQ(Lines{"apply 10 first IntValue=8"}, m_Logic->Take());
}

// Whether an effect reapplies is read again at each activation: one made to reapply between
// two activations runs again once lapsed in the second.
TEST_F(AccessoryEffectRunnerTest, WhichEffectsReapplyIsReadAgainAtEachActivation)
{
    Ref<AccessoryEffect> lasting = AddEffect(10, 1, 8);
    // Both passes use the same runner and the same effect object, starting with false. A choice
    // remembered from the first activation would leave the second without its re-run.
    for (const bool reapply : {false, true})
    {
        SCOPED_TRACE(reapply ? "reapplying" : "not reapplying");
        lasting->Reapply = reapply;
        m_Runner->Start();
        Frames(2);
        EXPECT_EQ(Lines{"apply 10 first IntValue=8"}, m_Logic->Take());
        lasting->Applied = false;
        Frames(2);
        EXPECT_EQ(reapply ? Lines{"apply 10 first IntValue=8"} : Lines{}, m_Logic->Take());
        m_Runner->Deactivate();
        m_Logic->Take();
    }
}

// The swap comes in two separate steps, the leaving event and then the new figure reaching the
// action manager. Between the two the runner listens to no record, which the hit on the leaving
// figure checks.
TEST_F(AccessoryEffectRunnerTest, ASwapUndoesTheLeavingFiguresEffectsAndRunsTheActivationEffectsForTheIncomingOne)
{
    AddEffect(0, 1, 1);
    AddEffect(1, 6, 2);
    AddEffect(9, 6, 3);
    AddEffect(2, 1, 4);
    m_Runner->Start();
    m_Logic->Take();
    m_Battle->RaiseFigureLeaving(FirstRecord(0));
    // The activation effects are undone first, in list order, and the type 1 effect of trigger 6
    // after them, although it stands between them in the list and no hit has run it yet. The type
    // 9 effect leaves no undo line.
    EXPECT_EQ((Lines{"undo 0 first IntValue=1", "undo 2 first IntValue=4", "undo 1 first IntValue=2"}), m_Logic->Take());
    // The figure's own reactions to hits are not what this watches.
    m_Battle->m_FirstFigure->set_Stats(nullptr);
    FirstRecord(0)->m_DamageTaken.Invoke(ScriptRuntime::New<Game::Battle::DamageInfo>(5, 2, false));
    EXPECT_EQ(Lines{}, m_Logic->Take()) << "the leaving figure's hits run nothing";
    Ref<Game::Battle::BattleFigure> incoming = AddSceneScript<Game::Battle::BattleFigure>("incomingFigure");
    incoming->m_Stats = FirstRecord(1);
    // The battle must already hold the incoming figure when SetFigure is called, because that call
    // makes the runner take up the new figure: the apply lines are there without any frame being
    // stepped.
    m_Battle->m_FirstFigure = incoming;
    m_FirstActions->SetFigure(incoming);
    EXPECT_EQ((Lines{"apply 0 first IntValue=1", "apply 2 first IntValue=4"}), m_Logic->Take());
    // The hit is raised on the second record and runs the trigger 6 effects, which shows that the
    // subscription moved along with the figure.
    FirstRecord(1)->m_DamageTaken.Invoke(ScriptRuntime::New<Game::Battle::DamageInfo>(5, 2, false));
    EXPECT_EQ((Lines{"apply 1 first IntValue=2", "apply 9 first IntValue=3"}), m_Logic->Take());
}

TEST_F(AccessoryEffectRunnerTest, TheEndWaitsForTheResumeThenUndoesEveryEffectWithItsSoundAndRaisesEndedOnce)
{
    // The loop makes three effects: type 0 with "Chime", type 4 that names a sound but has
    // PlaySound off, and type 0 of trigger 7 with "Clank". The middle one shows that a sound's
    // name alone does not play it.
    const char* sounds[] = {"Chime", nullptr, "Clank"};
    int32_t value = 1;
    for (const char* sound : sounds)
    {
        Ref<AccessoryEffect> effect = AddEffect(value == 2 ? 4 : 0, value == 3 ? 7 : 1, value);
        effect->PlaySound = sound != nullptr;
        effect->Sound = Text(sound != nullptr ? sound : "Silent");
        ++value;
    }
    Ref<RunnerEndCounter> counter = ScriptRuntime::New<RunnerEndCounter>();
    m_Runner->add_Ended(Game::Battle::BattleEvent<>::Handler(counter, &RunnerEndCounter::OnEnded));
    m_Runner->Start();
    m_Logic->Take();
    // The activation plays effect sounds too, so its requests are cleared to leave only those of
    // the end.
    m_Sounds->m_Requests.clear();
    m_Battle->Pause(true);
    // Finish under a pause only asks for the end: the effects stay in force and the event is not
    // raised until a frame runs after the resume.
    m_Runner->Finish();
    Frames(2);
    EXPECT_EQ(0, counter->ended);
    EXPECT_EQ(Lines{}, m_Logic->Take());
    m_Battle->Resume();
    Frames(1);
    // Here the undoing follows the list whatever the triggers, and the release comes after the
    // last undo.
    EXPECT_EQ((Lines{"undo 0 first IntValue=1", "undo 4 first IntValue=2", "undo 0 first IntValue=3", "release"}), m_Logic->Take());
    EXPECT_EQ((std::vector<std::string>{"Chime", "Clank"}), PlayedSounds());
    EXPECT_EQ(1, counter->ended);
    EXPECT_FALSE(m_Runner->IsRunning());
    EXPECT_FALSE(m_Runner->TimerLoopRunning());
    // With AppliedOnce down, these effects no longer count as having run before, which is one of
    // the conditions of the lapsed pass.
    for (const Ref<AccessoryEffect>& effect : *m_Definition->Effects.Get())
        EXPECT_FALSE(effect->AppliedOnce);
}

TEST_F(AccessoryEffectRunnerTest, AnOverrideForTheTargetChangesTheNumbersOnlyAndTheFlagsStayOnTheEffect)
{
    Ref<Game::Figures::FigureDefinition> kind = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
    // The override's FigureKey is matched against this Id, taken from the definition of the figure
    // the effect targets.
    kind->Id = 42;
    FirstRecord(0)->Definition = kind;
    Ref<AccessoryEffect> effect = AddEffect(0, 1, 5);
    for (int32_t key : {7, 42, 42})
    {
        Ref<Game::Battle::AccessoryEffectOverride> entry = ScriptRuntime::New<Game::Battle::AccessoryEffectOverride>();
        entry->FigureKey = key;
        // The count is read before the entry is added, so the three entries hold 70, 421 and 422.
        // The last digit tells which of the two entries for 42 was taken.
        entry->IntValue = key * 10 + effect->Overrides->Count();
        effect->Overrides->Add(entry);
    }
    m_Runner->Start();
    // The first match in list order: 42's at index 1.
    EXPECT_EQ(Lines{"apply 0 first IntValue=421"}, m_Logic->Take());
    // The override's number is used for the run only and is not written back, while the two flags
    // go to the effect itself, where the undo and the lapsed pass look for them.
    EXPECT_EQ(5, effect->IntValue);
    EXPECT_TRUE(effect->Applied);
    EXPECT_TRUE(effect->AppliedOnce);
}

TEST_F(AccessoryEffectRunnerTest, AnEffectTypeOutOfRangeRaisesAfterTheFlagsAndTheSound)
{
    // With trigger 2 the activation does not run this effect, so the exception comes from the
    // direct call below and not from Start.
    Ref<AccessoryEffect> effect = AddEffect(17, 2);
    effect->PlaySound = true;
    effect->Sound = Text("Buzz");
    m_Runner->Start();
    m_Sounds->m_Requests.clear();
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Runner->ExecuteEffect(effect, false); }));
    EXPECT_TRUE(effect->Applied);
    EXPECT_TRUE(effect->AppliedOnce);
    EXPECT_EQ(std::vector<std::string>{"Buzz"}, PlayedSounds());
    // The runner is still active and its effects are undone when TearDown stops it, so the type is
    // put back in range first.
    effect->Type = 0;
}

// One process plays both devices, the first side's runner as the asking one and the second side's
// as its peer. Each run draws a random number, so equal draws mean equal seeds, and comparing the
// generator's state shows that neither run disturbed the battle's own random sequence.
TEST_F(AccessoryEffectRunnerTest, OnlineTheFirstSideAsksForTheTimersSeedAndBothDevicesDrawTheSameWithTheStateKept)
{
    GoOnline();
    m_Logic->drawOnApply = true;
    AddTimed(4, 0.25f, false);
    m_Runner->Start();
    // The peer's device: the same accessory on its second side.
    m_SecondRunner = MakeRunner(m_SecondGauge, m_SecondActions, m_SecondDefinition);
    // Added as the first effect of the other definition, so that it has timer index 0 there too;
    // the index is what a request uses to name a timer.
    Ref<AccessoryEffect> mirrored = AddEffect(m_SecondDefinition, 9, 4, 0);
    mirrored->IntervalRange = Game::Abilities::FloatRange(0.25f, 0.25f);
    m_SecondRunner->Start();
    Frames(3);
    // The 0.25 s timers come due within these three frames, yet neither runs: the first side holds
    // its timer back until the answer, and the second waits for the peer's request.
    ASSERT_EQ(1u, m_Connection->sent.size()) << "only the first side asks, and once while the request waits";
    const Ref<Game::Online::EffectSyncRequest> request = m_Connection->sent[0];
    EXPECT_EQ(Game::Online::EffectSyncRequest::kAccessoryTimerKind, request->Kind);
    EXPECT_EQ(0, request->get_TimerIndex());
    EXPECT_EQ(0, Applies());
    // Overwrites the seed carried by the request before it is resolved, so that both runs are
    // known to use 777.
    request->Seed = 777;
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    ASSERT_TRUE(m_Connection->ResolveRequest(request->Kind, request->get_TimerIndex(), true));
    // The first side gets a frame after its answer. The second side needs none, because
    // HandlePeerRequest runs the timer within the call.
    Frames(1);
    ASSERT_TRUE(Game::Battle::AccessoryEffectRunner::HandlePeerRequest(0, 777, true));
    ASSERT_EQ(2u, m_Logic->draws.size());
    EXPECT_EQ(m_Logic->draws[0], m_Logic->draws[1]);
    EXPECT_EQ(777, m_Connection->LastSharedSeed);
    const NuvroEngine::Random::State after = NuvroEngine::Random::state();
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
}

// The same in one loopback room: the first side's runner asks through the room; the other
// device's runner of that accessory (its second side) runs the timer on the request's seed
// as it arrives, the first side once the answer is back, and the other device never asks.
TEST_F(AccessoryEffectRunnerTest, InOneRoomTheFirstSidesTimerRunsOnBothDevicesOnItsSeedWithTheStateKept)
{
    OpenRoom();
    Game::Online::TestRoomConnectionManager& master = m_Room->first.manager;
    Game::Online::TestRoomConnectionManager& peer = m_Room->second.manager;
    // Only one manager is installed at a time, and it stands for the device whose code is running.
    // The first side's is the normal one here; the handler below switches to the peer's for the
    // length of a call.
    Game::Online::OnlineConnectionManager::Install(&master);
    // The room takes calls only from the other player, so what reaches the runner is theirs.
    peer.onRequest = [&peer](int32_t kind, int32_t timer, int32_t seed, bool) {
        // The previous manager is remembered and put back before returning. Otherwise the rest of
        // the frame would run as the peer's device, and the first side's later calls would go out
        // through the wrong manager.
        Game::Online::OnlineConnectionManager* device = Game::Online::OnlineConnectionManager::Instance();
        Game::Online::OnlineConnectionManager::Install(&peer);
        const bool ran = kind == Game::Online::EffectSyncRequest::kAccessoryTimerKind && AccessoryEffectRunner::HandlePeerRequest(timer, seed, true);
        Game::Online::OnlineConnectionManager::Install(device);
        return ran;
    };
    m_Logic->drawOnApply = true;
    AddTimed(4, 0.25f, false);
    m_Runner->Start();
    m_SecondRunner = MakeRunner(m_SecondGauge, m_SecondActions, m_SecondDefinition);
    Ref<AccessoryEffect> mirrored = AddEffect(m_SecondDefinition, 9, 4, 0);
    mirrored->IntervalRange = Game::Abilities::FloatRange(0.25f, 0.25f);
    m_SecondRunner->Start();
    m_Logic->Take();
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    // The number of frames a round trip takes is not fixed here, so the loop allows up to eight
    // and stops once both devices have drawn. Running on would bring the 0.25 s timer due again,
    // and a second request would break the count below.
    for (int frame = 0; frame < 8 && m_Logic->draws.size() < 2; ++frame)
        RoomFrames(1);
    ASSERT_EQ(1u, master.sentRequests.size()) << "only the first side asks, once while the request waits";
    EXPECT_EQ(Game::Online::EffectSyncRequest::kAccessoryTimerKind, master.sentRequests[0].kind);
    EXPECT_EQ(0, master.sentRequests[0].id);
    EXPECT_TRUE(peer.sentRequests.empty());
    ASSERT_EQ(2u, m_Logic->draws.size());
    EXPECT_EQ(m_Logic->draws[0], m_Logic->draws[1]);
    // The seed that was sent is also the one kept as the last shared seed, which the lapsed pass
    // draws from.
    EXPECT_EQ(master.sentRequests[0].seed, master.LastSharedSeed);
    const NuvroEngine::Random::State after = NuvroEngine::Random::state();
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
}

// Each refused case breaks one condition only: the request is not from the other player, or its
// index lies past the end or below zero. The second side has a single timer, so 0 is its only
// valid index.
TEST_F(AccessoryEffectRunnerTest, APeersSeedRequestIsAnsweredOnlyForTheOtherPlayersRunningAccessory)
{
    GoOnline();
    AddTimed(4, 0.25f, false);
    m_SecondRunner = MakeRunner(m_SecondGauge, m_SecondActions, m_SecondDefinition);
    Ref<AccessoryEffect> timed = AddEffect(m_SecondDefinition, 9, 4, 0);
    // No frame is stepped in this test and the interval is 5 s, so an apply line can only come
    // from the request itself.
    timed->IntervalRange = Game::Abilities::FloatRange(5.0f, 5.0f);
    EXPECT_FALSE(AccessoryEffectRunner::HandlePeerRequest(0, 5, true)) << "the accessory does not run";
    m_SecondRunner->Start();
    m_Logic->Take();
    struct Case
    {
        int32_t timer;
        bool fromOtherPlayer;
        bool answered;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {-1, true, false}, {0, true, true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.answered, AccessoryEffectRunner::HandlePeerRequest(c.timer, 5, c.fromOtherPlayer)) << "timer " << c.timer;
        EXPECT_EQ(c.answered ? Lines{"apply 9 second IntValue=0"} : Lines{}, m_Logic->Take()) << "timer " << c.timer;
    }
}
// An activation is published on the message hub with its runner, once the side's own
// start event has been raised; a new activation publishes again.
TEST_F(AccessoryEffectRunnerTest, AnActivationIsPublishedWithItsRunnerAfterTheSidesStart)
{
    // The list outlives the test, so it is emptied before and after use.
    s_Announced.clear();
    Ref<RunnerStartListener> listener = ScriptRuntime::New<RunnerStartListener>();
    m_Runner->add_Started(AccessoryEffectRunner::SideEvent::Handler(listener, &RunnerStartListener::OnStarted));
    const Game::Core::GameAction<Game::Battle::AccessoryActivatedEvent> handler(&OnActivatedMessage);
    // TryGet is the call that subscribes the handler here. The registry is shared and outlives the
    // test, so the same handler is taken out again below, before the list is compared.
    Game::Core::TypeKeyedRegistry::Instance()->TryGet<Game::Battle::AccessoryActivatedEvent>(handler);
    m_Runner->Start();
    m_Runner->Deactivate();
    m_Runner->Start();
    Game::Core::TypeKeyedRegistry::Instance()->TryRemove<Game::Battle::AccessoryActivatedEvent>(handler);
    EXPECT_EQ((Lines{"started first", "hub", "started first", "hub"}), s_Announced);
    s_Announced.clear();
}

// A team-wide hit drains the charge and shows the drained amount rising from the visual in
// the accessory's popup state; a hit on one figure, a runner whose damage share takes
// the hit, or a runner without a visual shows none.
TEST_F(AccessoryEffectRunnerTest, ATeamWideHitShowsItsDrainAboveTheVisual)
{
    AddBattlePools();
    m_Battle->m_SplitView->set_Locked(true);
    struct Case
    {
        int32_t targetScope;
        bool sharesDamage;
        bool withVisual;
        bool shown;
    };
    // The first case meets every condition for a popup; each of the others changes one field of
    // it, so a missing popup has a single cause.
    for (const Case c : {Case{2, false, true, true}, Case{1, false, true, false}, Case{2, true, true, false}, Case{2, false, false, false}})
    {
        SCOPED_TRACE(testing::Message() << "scope " << c.targetScope << ", share " << c.sharesDamage << ", visual " << c.withVisual);
        Ref<AccessoryEffectRunner> runner = MakeRunner(m_FirstGauge, m_FirstActions, m_Definition);
        m_Runner = runner;
        // Without an effect of trigger 3 the runner would not hear the hit, and the cases that
        // expect no popup would pass for the wrong reason.
        AddEffect(5, 3);
        if (c.sharesDamage)
            AddEffect(14, 3);
        Ref<Game::Battle::AccessoryVisual> visual;
        if (c.withVisual)
        {
            visual = Made("accessoryVisual")->AddComponent<Game::Battle::AccessoryVisual>();
            // A different value on each axis, so that a mixed-up coordinate shows in the checks on
            // the popup's position.
            visual->transform()->set_position(NuvroEngine::Vector3{1, 2, 3});
            runner->set_Visual(visual);
        }
        runner->Start();
        Ref<Game::Abilities::AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
        ability->m_TargetScope = c.targetScope;
        Ref<Game::Battle::DamageInfo> hit = ScriptRuntime::New<Game::Battle::DamageInfo>(7, 2, false);
        // The hit's scope is read from its source ability, so this is what makes it team-wide (2)
        // or aimed at one figure (1).
        hit->source = ability;
        hit->flagA = false;
        FirstRecord(0)->m_DamageIncoming.Invoke(hit);
        std::vector<Ref<Game::Battle::DamagePopup>> shown = ShownPopups();
        ASSERT_EQ(c.shown ? 1u : 0u, shown.size());
        if (c.shown)
        {
            const NuvroEngine::Vector3 at = shown[0]->transform()->position();
            EXPECT_NEAR(1.0f, at.x, 1e-4f);
            // Relative to the visual at (1, 2, 3), x is kept, y is raised by the popup's rise and
            // lowered by 60, and z gains 100.
            EXPECT_NEAR(2.0f + AccessoryEffectRunner::kChargeDrainPopupRise - 60.0f, at.y, 1e-4f);
            EXPECT_NEAR(103.0f, at.z, 1e-4f);
            ASSERT_FALSE(m_Animators->Of(shown[0]->m_BaseAnimator.Get()).plays.empty());
            EXPECT_EQ(AccessoryEffectRunner::kChargeDrainPopupState, m_Animators->Of(shown[0]->m_BaseAnimator.Get()).plays.back().stateName);
            // The popup goes back to its pool at once; left showing, it would be counted in the
            // next case.
            Game::Core::ObjectPool::Release(shown[0]->gameObject(), true);
        }
        runner->Deactivate();
        m_Logic->Take();
    }
}

// The first case would report three live statuses, but its counting function is not installed, so
// the music group is the result. With the function installed, a count of zero gives the music
// group and one is enough for the effects group.
TEST_F(AccessoryEffectRunnerTest, TheWarningsSoundGroupIsTheEffectsWhileASpeedStatusLivesElseTheMusic)
{
    struct Case
    {
        bool installed;
        int32_t live;
        const char* group;
    };
    for (const Case c : {Case{false, 3, Game::Core::SoundPlayer::kMusicGroup}, Case{true, 0, Game::Core::SoundPlayer::kMusicGroup},
                         Case{true, 1, Game::Core::SoundPlayer::kEffectsGroup}})
    {
        SCOPED_TRACE(testing::Message() << "installed " << c.installed << ", live " << c.live);
        s_SpeedStatuses = c.live;
        AccessoryEffectRunner::InstallSpeedStatusCount(c.installed ? &SpeedStatuses : nullptr);
        EXPECT_STREQ(c.group, AccessoryEffectRunner::WarningSoundGroup());
    }
    // The installed function is static state of the runner class, so it is removed for the tests
    // that follow.
    AccessoryEffectRunner::InstallSpeedStatusCount(nullptr);
}
} // namespace

// Both classes sit in the unnamed namespace and can be named only in this translation unit, so
// their registration has to stand here, after the namespace closes.
NUVRO_SCRIPT_CLASS(RunnerEndCounter, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "RunnerEndCounter") {}
NUVRO_SCRIPT_CLASS(RunnerStartListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "RunnerStartListener") {}

// The lapsed pass of each frame: only effects applied once, not in force and re-applying
// run again, in list order from wherever the first of them stands; while the runner's item
// is an accessory item that is no definition (an item of another class than the last one
// asked about) nothing runs, and once it is the definition again the pass resumes; online
// the re-runs draw from the shared seed with the generator put back, a frame without
// re-runs leaving it where it was.
TEST_F(AccessoryEffectRunnerTest, OnlyLapsedReapplyingEffectsRunAgainInListOrderAndOnlyWhileTheItemIsADefinition)
{
    Ref<AccessoryEffect> inForce = AddEffect(10, 1, 1);
    inForce->Reapply = true;
    Ref<AccessoryEffect> notReapplying = AddEffect(10, 1, 2);
    Ref<AccessoryEffect> third = AddEffect(10, 1, 3);
    third->Reapply = true;
    Ref<AccessoryEffect> fourth = AddEffect(10, 1, 4);
    fourth->Reapply = true;
    // Reapplying but never run (its trigger is an incoming hit): not a lapsed effect.
    Ref<AccessoryEffect> neverRun = AddEffect(10, 3, 5);
    neverRun->Reapply = true;
    m_Runner->Start();
    // The four effects of trigger 1 have run; the fifth has not, so it keeps AppliedOnce down and
    // stays out of the lapsed pass although it reapplies.
    EXPECT_EQ(4, Applies());
    m_Logic->Take();
    // Leaves the first effect in force and clears the flag of the one that does not reapply, so
    // the first effect due for a re-run is the third in the list.
    const auto lapse = [&] {
        notReapplying->Applied = false;
        third->Applied = false;
        fourth->Applied = false;
    };
    lapse();
    Frames(1);
    EXPECT_EQ((Lines{"apply 10 first IntValue=3", "apply 10 first IntValue=4"}), m_Logic->Take());
    Frames(1);
    EXPECT_EQ(Lines{}, m_Logic->Take()) << "in force again";

    EXPECT_EQ(m_Definition.Get(), m_Runner->Definition());
    // Accepted as an item, but Definition then gives null, because the object is of the base item
    // class and not a definition.
    m_Runner->set_Item(NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>());
    EXPECT_EQ(nullptr, m_Runner->Definition());
    lapse();
    Frames(2);
    EXPECT_EQ(Lines{}, m_Logic->Take()) << "an item that is no definition";
    m_Runner->set_Item(m_Definition);
    EXPECT_EQ(m_Definition.Get(), m_Runner->Definition());
    // Going through null and back checks that the answer follows the item each time it is set, and
    // is not carried over from the definition asked about before.
    m_Runner->set_Item(nullptr);
    EXPECT_EQ(nullptr, m_Runner->Definition());
    m_Runner->set_Item(m_Definition);
    Frames(1);
    // No new lapse was needed: the flags cleared while the item was no definition stayed down, and
    // the first frame with the definition back picks them up.
    EXPECT_EQ((Lines{"apply 10 first IntValue=3", "apply 10 first IntValue=4"}), m_Logic->Take());

    GoOnline();
    m_Logic->drawOnApply = true;
    m_Connection->LastSharedSeed = 4242;
    std::vector<std::vector<float>> drawn;
    for (int round = 0; round < 2; ++round)
    {
        // Each round starts the generator from a different state, 1 and then 2. Equal draws in
        // both rounds can therefore come only from the shared seed.
        NuvroEngine::Random::InitState(round + 1);
        const NuvroEngine::Random::State quiet = NuvroEngine::Random::state();
        Frames(1);
        const NuvroEngine::Random::State afterQuiet = NuvroEngine::Random::state();
        EXPECT_EQ(0, std::memcmp(&quiet, &afterQuiet, sizeof quiet)) << "round " << round << ": nothing re-run";
        lapse();
        // Keeps the two rounds apart, so that each stored list holds the draws of one re-run
        // frame.
        m_Logic->draws.clear();
        Frames(1);
        const NuvroEngine::Random::State afterRerun = NuvroEngine::Random::state();
        EXPECT_EQ(0, std::memcmp(&quiet, &afterRerun, sizeof quiet)) << "round " << round << ": the state put back";
        drawn.push_back(m_Logic->draws);
    }
    ASSERT_EQ(2u, drawn[0].size());
    EXPECT_EQ(drawn[0], drawn[1]) << "both rounds draw from the shared seed";
    // The third and fourth effects draw different numbers within one frame, so the generator is
    // seeded once for the whole pass and not again before each effect.
    EXPECT_NE(drawn[0][0], drawn[0][1]);
}

TEST_F(AccessoryEffectRunnerTest, AWindUpPlaysItsSidesStateAsTheFrameBeganEvenAfterAnEarlierTimerRanThatFrame)
{
    // A step of the loop ticks the timers twice: on the frame of the start and on the next.
    struct Case
    {
        bool secondSide;
        const char* secondSideState;
        bool swapOnApply;
        Lines played;
    };
    // The two entries in played are the two ticks. An empty second-side state falls back to the
    // ordinary one, as the third case shows.
    const Case cases[] = {
        {false, "WindUpRight", false, {"WindUpLeft", "WindUpLeft"}},
        {true, "WindUpRight", false, {"WindUpRight", "WindUpRight"}},
        {true, "", false, {"WindUpLeft", "WindUpLeft"}},
        // The swap comes from the first timer's run on the first frame: that frame's wind-up
        // keeps the side the frame began with, the next frame's takes the new one.
        {false, "WindUpRight", true, {"WindUpLeft", "WindUpRight"}},
        {true, "WindUpRight", true, {"WindUpRight", "WindUpLeft"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "second side " << c.secondSide << ", second state '" << c.secondSideState << "', swap " << c.swapOnApply);
        // Both figures are kept so that the pair can be put back after a case whose run swaps
        // them.
        const Ref<Game::Battle::BattleFigure> first = m_Battle->m_FirstFigure;
        const Ref<Game::Battle::BattleFigure> second = m_Battle->m_SecondFigure;
        Ref<AccessoryDefinition>& definition = c.secondSide ? m_SecondDefinition : m_Definition;
        Ref<AccessoryEffectRunner> runner = c.secondSide ? MakeRunner(m_SecondGauge, m_SecondActions, definition) : MakeRunner(m_FirstGauge, m_FirstActions, definition);
        (c.secondSide ? m_SecondRunner : m_Runner) = runner;
        // The first timer runs on the first frame; the second is within its wind-up lead from
        // the first frame on, and is ticked after it.
        Ref<AccessoryEffect> runsFirst = AddEffect(definition, 9, 4);
        // At 10 s this timer cannot come due again within the frames stepped, so its immediate run
        // is the only one, which the count of one apply relies on.
        runsFirst->IntervalRange = Game::Abilities::FloatRange(10.0f, 10.0f);
        runsFirst->StartImmediately = true;
        // Never within its own lead: nothing reads the side before the run.
        runsFirst->WindUpLead = -1000.0f;
        Ref<AccessoryEffect> windsUp = AddEffect(definition, 9, 4);
        // Starts with 10 s to go and a lead of 20 s, so it is within its lead on both ticks and
        // winds up on each without coming to its own run.
        windsUp->IntervalRange = Game::Abilities::FloatRange(10.0f, 10.0f);
        windsUp->WindUpLead = 20.0f;
        windsUp->WindUpState = Text("WindUpLeft");
        windsUp->WindUpStateSecondSide = Text(c.secondSideState);
        GameObjectRef model = Made("accessoryModel");
        Ref<Game::Battle::AccessoryVisual> visual = Made("accessoryVisual")->AddComponent<Game::Battle::AccessoryVisual>();
        visual->m_ModelAnimator = model->AddComponent<NuvroEngine::Animator>();
        runner->set_Visual(visual);
        // The run swaps the battle's two figures, so that the side read afresh is the other.
        if (c.swapOnApply)
            m_Logic->onApply = [this, first, second] {
                m_Battle->m_FirstFigure = second;
                m_Battle->m_SecondFigure = first;
            };
        runner->Start();
        Frames(1);
        // The callback is removed before the figures are put back, so that nothing run later can
        // swap them again.
        m_Logic->onApply = nullptr;
        m_Battle->m_FirstFigure = first;
        m_Battle->m_SecondFigure = second;
        EXPECT_EQ(1, Applies());
        Lines played;
        for (const auto& play : m_Animators->Of(visual->m_ModelAnimator.Get()).plays)
            played.push_back(play.stateName);
        EXPECT_EQ(c.played, played);
        runner->Deactivate();
        m_Logic->Take();
    }
}

// A timer of 0.5 s over frames of 0.125 s, whatever its wind-up lead, runs on frames 4 and 8;
// its wind-up first plays on the first frame within the lead (a lead of 0 on the run's own
// frame, one below 0 or not a number never). A type 2 timer stands still while its side
// acts or sustains, without counting.
TEST_F(AccessoryEffectRunnerTest, ATimerWindsUpWithinItsLeadRunsAtItsIntervalAndAMeterTimerWaitsWhileItsSideActs)
{
    // In the results firstWindUp is 0 when no wind-up played. The range 0 to -1 is empty, meaning
    // that the side does not act in that case.
    struct Case
    {
        const char* name;
        float lead;
        int32_t type;
        // The frames (from 1) at whose start the side acts, then sustains.
        int actingFrom, actingTo;
        bool sustaining;
        int firstWindUp;
        std::vector<int> runs;
    };
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // With a lead of 0.3 the time left after each frame is 0.375, 0.25, 0.125 and 0, so the
    // wind-up starts on frame 2. A type 2 timer whose side acts on frames 1-2 begins counting on
    // frame 3: wind-up on 4, runs on 6 and 10. Sustaining on frames 3-5 holds it at 0.25 s after
    // two frames, so it runs on 7, and its next run, on 11, lies beyond the loop. Comparisons with
    // NaN are false, so that lead is not reached.
    const Case cases[] = {
        {"lead 0.3", 0.3f, 9, 0, -1, false, 2, {4, 8}},
        {"lead 0", 0.0f, 9, 0, -1, false, 4, {4, 8}},
        {"lead -0.2", -0.2f, 9, 0, -1, false, 0, {4, 8}},
        {"lead not a number", notANumber, 9, 0, -1, false, 0, {4, 8}},
        {"type 9 ignores the acting side", 0.3f, 9, 1, 2, false, 2, {4, 8}},
        {"type 2, side acting on frames 1-2", 0.3f, 2, 1, 2, false, 4, {6, 10}},
        {"type 2, side sustaining on frames 3-5", -1.0f, 2, 3, 5, true, 0, {7}},
    };
    // The clock's first frame has no length.
    Frames(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<AccessoryEffectRunner> runner = MakeRunner(m_FirstGauge, m_FirstActions, m_Definition);
        m_Runner = runner;
        Ref<AccessoryEffect> timed = AddEffect(m_Definition, c.type, 4);
        timed->IntervalRange = Game::Abilities::FloatRange(0.5f, 0.5f);
        timed->WindUpLead = c.lead;
        timed->WindUpState = Text("WindUp");
        GameObjectRef model = Made("accessoryModel");
        Ref<Game::Battle::AccessoryVisual> visual = Made("accessoryVisual")->AddComponent<Game::Battle::AccessoryVisual>();
        visual->m_ModelAnimator = model->AddComponent<NuvroEngine::Animator>();
        runner->set_Visual(visual);
        // Started paused, so that the loop's first step counts nothing.
        m_Battle->Pause(true);
        runner->Start();
        m_Battle->Resume();
        m_Logic->Take();
        int firstWindUp = 0;
        std::vector<int> runs;
        for (int frame = 1; frame <= 10; ++frame)
        {
            const bool acting = frame >= c.actingFrom && frame <= c.actingTo;
            // Set before the step, so that the timers see the flags on this very frame. Exactly
            // one of the two is up while the case's range lasts.
            m_FirstActions->m_IsActing = acting && !c.sustaining;
            m_FirstActions->m_IsSustaining = acting && c.sustaining;
            Frames(1);
            // The animator's list of plays grows through the case, so only the first frame on
            // which it is not empty is kept.
            if (firstWindUp == 0 && !m_Animators->Of(visual->m_ModelAnimator.Get()).plays.empty())
                firstWindUp = frame;
            if (Applies() > 0)
                runs.push_back(frame);
            // Emptied after each frame, so that a run is counted on the frame it happened and not
            // again on later ones.
            m_Logic->Take();
        }
        // The action manager is shared by the cases, so its flags are lowered before the next
        // runner starts.
        m_FirstActions->m_IsActing = m_FirstActions->m_IsSustaining = false;
        EXPECT_EQ(c.firstWindUp, firstWindUp);
        EXPECT_EQ(c.runs, runs);
        runner->Deactivate();
        m_Logic->Take();
    }
}
