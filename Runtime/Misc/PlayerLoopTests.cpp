#include "Runtime/Misc/PlayerLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
std::vector<int> s_Ran;
int s_FixedAnswers = 0;

template<int System>
void RecordSystem()
{
    s_Ran.push_back(System);
}

bool AnswerTrueTimes()
{
    return s_FixedAnswers-- > 0;
}

// One frame of the nodes: posted as the player's loop and run by it, or executed directly.
void RunOneFrame(const std::vector<NativePlayerLoopSystem>& nodes, bool installed)
{
    if (installed)
    {
        PostReplacementPlayerLoop(nodes.data(), nodes.size());
        PlayerLoop();
    }
    else
        ExecutePlayerLoop(nodes.data());
}

// A loop condition answering true `trueAnswers` times, and the systems a frame then runs.
struct ConditionCase
{
    int trueAnswers;
    std::vector<int> ran;
};

// Each case's frame, posted and executed: the systems it ran, and the condition asked once
// a round and once more to stop.
void ExpectEachConditionCaseRuns(const std::vector<NativePlayerLoopSystem>& nodes, std::initializer_list<ConditionCase> cases)
{
    for (const ConditionCase& test : cases)
    {
        SCOPED_TRACE(test.trueAnswers);
        for (int installed = 0; installed < 2; ++installed)
        {
            s_Ran.clear();
            s_FixedAnswers = test.trueAnswers;
            RunOneFrame(nodes, installed == 1);
            EXPECT_EQ(s_Ran, test.ran) << (installed == 1 ? "installed" : "executed");
            EXPECT_EQ(s_FixedAnswers, -1) << "the condition is asked once per round and once more to stop";
        }
    }
}

class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Ran.clear();
        s_FixedAnswers = 0;
        SetFixedUpdateLoopConditionOverride(&AnswerTrueTimes);
    }
    void TearDown() override
    {
        CleanupPlayerLoop();
        ClearPlayerLoopCallbackSlots();
        SetFixedUpdateLoopConditionOverride(nullptr);
        ResetPlayerLoopFrameValues();
        EndOfFrameCallbacks::Destroy();
    }
};

TEST_F(PlayerLoopTest, TheDefaultLoopHasSevenPhasesAtTheirNodeIndices)
{
    PlayerLoop();
    const dynamic_array<NativePlayerLoopSystem>& loop = GetDefaultPlayerLoop();
    ASSERT_EQ(loop.size(), 120u);
    EXPECT_EQ(loop[0].numSubSystems, 119u);
    EXPECT_EQ(GetCurrentPlayerLoop(), &loop[0]);
    const uint64_t systems[kPlayerLoopPhaseCount] = {5, 32, 12, 9, 4, 10, 40};
    size_t leaves = 0;
    for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        SCOPED_TRACE(kPlayerLoopPhaseNames[phase]);
        const NativePlayerLoopSystem& node = loop[size_t(kPlayerLoopPhaseNodeIndices[phase])];
        EXPECT_EQ(node.numSubSystems, systems[phase]);
        EXPECT_EQ(node.loopConditionFunction != nullptr, phase == 2);
        EXPECT_EQ(node.updateFunction, nullptr);
        if (phase + 1 < kPlayerLoopPhaseCount)
        {
            EXPECT_EQ(size_t(kPlayerLoopPhaseNodeIndices[phase]) + node.numSubSystems + 1, size_t(kPlayerLoopPhaseNodeIndices[phase + 1]));
        }
        for (uint64_t i = 1; i <= node.numSubSystems; ++i)
        {
            const NativePlayerLoopSystem& leaf = loop[size_t(kPlayerLoopPhaseNodeIndices[phase]) + i];
            EXPECT_EQ(leaf.updateFunction, &GetPlayerLoopCallbackSlots().callbacks[leaves]);
            EXPECT_EQ(leaf.numSubSystems, 0u);
            EXPECT_TRUE(leaf.name.empty());
            ++leaves;
        }
    }
    EXPECT_EQ(leaves, size_t(kPlayerLoopSystemCount));
    EXPECT_STREQ(kPlayerLoopSystemNames[kPlayerLoopUpdateScriptRunBehaviourUpdate], "Update/ScriptRunBehaviourUpdate");
    EXPECT_STREQ(kPlayerLoopSystemNames[kPlayerLoopPostLateUpdateProfilerEndFrame], "PostLateUpdate/ProfilerEndFrame");
}

TEST_F(PlayerLoopTest, FilledSlotsRunInTableOrderAndClearedSlotsDoNothing)
{
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateProfilerEndFrame, &RecordSystem<111>);
    SetPlayerLoopCallback(kPlayerLoopInitializationPlayerUpdateTime, &RecordSystem<0>);
    SetPlayerLoopCallback(kPlayerLoopUpdateScriptRunBehaviourUpdate, &RecordSystem<58>);
    PlayerLoop();
    EXPECT_EQ(s_Ran, (std::vector<int>{0, 58, 111}));

    // Slots are read when the system's turn comes: no rebuild is needed.
    SetPlayerLoopCallback(kPlayerLoopUpdateScriptRunBehaviourUpdate, nullptr);
    s_Ran.clear();
    PlayerLoop();
    EXPECT_EQ(s_Ran, (std::vector<int>{0, 111}));
}

TEST_F(PlayerLoopTest, TheFixedPhaseRunsOncePerTrueAnswer)
{
    SetPlayerLoopCallback(kPlayerLoopFixedUpdateClearLines, &RecordSystem<37>);
    SetPlayerLoopCallback(kPlayerLoopFixedUpdateScriptRunDelayedFixedFrameRate, &RecordSystem<48>);
    SetPlayerLoopCallback(kPlayerLoopPreUpdatePhysicsUpdate, &RecordSystem<49>);
    struct Case
    {
        int trueAnswers;
        std::vector<int> ran;
    };
    for (const Case& test : {Case{0, {49}}, Case{1, {37, 48, 49}}, Case{3, {37, 48, 37, 48, 37, 48, 49}}})
    {
        SCOPED_TRACE(test.trueAnswers);
        s_Ran.clear();
        s_FixedAnswers = test.trueAnswers;
        PlayerLoop();
        EXPECT_EQ(s_Ran, test.ran);
        EXPECT_EQ(s_FixedAnswers, -1) << "the condition is asked once per step and once more to stop";
    }
}

void RecordAndClearSlot71()
{
    s_Ran.push_back(63);
    SetPlayerLoopCallback(PlayerLoopSystem(71), nullptr);
}

void RecordAndFillSlots70And5()
{
    s_Ran.push_back(64);
    SetPlayerLoopCallback(PlayerLoopSystem(70), &RecordSystem<70>);
    SetPlayerLoopCallback(PlayerLoopSystem(5), &RecordSystem<5>);
}

void RecordAndClearItself()
{
    s_Ran.push_back(111);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateProfilerEndFrame, nullptr);
}

// Slots 62 to 71 make one phase, across the first word of filled bits; a callback's
// changes to a later slot count in the same frame, to an earlier one from the next.
TEST_F(PlayerLoopTest, SlotsFilledAndClearedDuringAFrameCountFromTheirNextTurn)
{
    SetPlayerLoopCallback(PlayerLoopSystem(0), &RecordSystem<0>);
    SetPlayerLoopCallback(PlayerLoopSystem(62), &RecordSystem<62>);
    SetPlayerLoopCallback(PlayerLoopSystem(63), &RecordAndClearSlot71);
    SetPlayerLoopCallback(PlayerLoopSystem(64), &RecordAndFillSlots70And5);
    SetPlayerLoopCallback(PlayerLoopSystem(71), &RecordSystem<71>);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateProfilerEndFrame, &RecordAndClearItself);
    const std::vector<int> frames[] = {{0, 62, 63, 64, 70, 111}, {0, 5, 62, 63, 64, 70}};
    for (const std::vector<int>& ran : frames)
    {
        s_Ran.clear();
        PlayerLoop();
        EXPECT_EQ(s_Ran, ran);
    }

    // A table put back whole counts as written slot by slot.
    const PlayerLoopCallbackSlots saved = GetPlayerLoopCallbackSlots();
    ClearPlayerLoopCallbackSlots();
    s_Ran.clear();
    PlayerLoop();
    EXPECT_EQ(s_Ran, (std::vector<int>{}));
    RestorePlayerLoopCallbackSlots(saved);
    s_Ran.clear();
    PlayerLoop();
    EXPECT_EQ(s_Ran, (std::vector<int>{0, 5, 62, 63, 64, 70}));
}

template<size_t... Systems>
constexpr std::array<PlayerLoopCallback, sizeof...(Systems)> RecordersFor(std::index_sequence<Systems...>)
{
    return {&RecordSystem<int(Systems)>...};
}
constexpr std::array<PlayerLoopCallback, kPlayerLoopSystemCount> kRecorders = RecordersFor(std::make_index_sequence<kPlayerLoopSystemCount>());

// Seeded fills and clears between frames, the first and last slots and neighbours among
// them: each frame runs exactly the filled slots in slot order (the fixed-step phase is
// left out, as no step is due).
TEST_F(PlayerLoopTest, AnyMixOfFilledAndClearedSlotsRunsTheFilledOnesInOrder)
{
    const int fixedFirst = kPlayerLoopPhaseSystemCounts[0] + kPlayerLoopPhaseSystemCounts[1];
    const int fixedEnd = fixedFirst + kPlayerLoopPhaseSystemCounts[2];
    std::mt19937 random(93);
    std::uniform_int_distribution<int> anySlot(0, kPlayerLoopSystemCount - 1);
    bool filled[kPlayerLoopSystemCount] = {};
    const auto set = [&](int slot, bool fill) {
        SetPlayerLoopCallback(PlayerLoopSystem(slot), fill ? kRecorders[size_t(slot)] : nullptr);
        filled[slot] = fill;
    };
    for (int frame = 0; frame < 60; ++frame)
    {
        if (frame == 20)
            for (int slot = 0; slot < kPlayerLoopSystemCount; ++slot)
                set(slot, true);
        if (frame == 40)
            for (int slot : {0, 1, kPlayerLoopSystemCount - 1, kPlayerLoopSystemCount - 2})
                set(slot, false);
        for (int change = 0; change < 12; ++change)
        {
            const int slot = anySlot(random);
            set(slot, (random() & 1) != 0);
        }
        std::vector<int> expected;
        for (int slot = 0; slot < kPlayerLoopSystemCount; ++slot)
            if (filled[slot] && (slot < fixedFirst || slot >= fixedEnd))
                expected.push_back(slot);
        s_Ran.clear();
        PlayerLoop();
        ASSERT_EQ(s_Ran, expected) << "frame " << frame;
    }
}

void CallPlayerLoopAgain()
{
    s_Ran.push_back(-1);
    PlayerLoop();
}

TEST_F(PlayerLoopTest, ARecursiveCallIsRefusedAndTheOuterFrameGoesOn)
{
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateGpuTimestamp, &CallPlayerLoopAgain);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateProfilerEndFrame, &RecordSystem<111>);
    LogCapture capture;
    PlayerLoop();
    EXPECT_EQ(s_Ran, (std::vector<int>{-1, 111}));
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].message,
              "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please contact Customer Support with a "
              "sample project so that we can reproduce the problem and troubleshoot it.");
    EXPECT_EQ(capture.Records()[0].line, 393);
    EXPECT_EQ(capture.Records()[0].type, kLogTypeError);

    // The flag was cleared: the next frame runs normally.
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateGpuTimestamp, nullptr);
    s_Ran.clear();
    PlayerLoop();
    EXPECT_EQ(s_Ran, (std::vector<int>{111}));
}

PlayerLoopCallback s_NestedSlots[3];

// root -> A -> (B -> leaf 0, leaf 1), leaf 2 ; then root's last leaf.
std::vector<NativePlayerLoopSystem> NestedDescription()
{
    std::vector<NativePlayerLoopSystem> nodes(7);
    nodes[0].numSubSystems = 6;
    nodes[1].numSubSystems = 4; // A
    nodes[2].numSubSystems = 2; // B
    nodes[3].updateFunction = &s_NestedSlots[0];
    nodes[4].updateFunction = &s_NestedSlots[1];
    nodes[5].updateFunction = &s_NestedSlots[2];
    nodes[6].updateFunction = &GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPostLateUpdateProfilerEndFrame];
    return nodes;
}

TEST_F(PlayerLoopTest, AReplacementStartsWithTheNextFrameAndSkipsNestedSubtreesWhole)
{
    s_NestedSlots[0] = &RecordSystem<200>;
    s_NestedSlots[1] = &RecordSystem<201>;
    s_NestedSlots[2] = &RecordSystem<202>;
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateProfilerEndFrame, &RecordSystem<111>);
    SetPlayerLoopCallback(kPlayerLoopInitializationPlayerUpdateTime, [] {
        s_Ran.push_back(0);
        if (GetPendingPlayerLoop() == nullptr && s_Ran.size() == 1)
        {
            const std::vector<NativePlayerLoopSystem> nodes = NestedDescription();
            PostReplacementPlayerLoop(nodes.data(), nodes.size());
        }
    });
    PlayerLoop();
    EXPECT_EQ(s_Ran, (std::vector<int>{0, 111}));
    s_Ran.clear();
    PlayerLoop();
    EXPECT_EQ(s_Ran, (std::vector<int>{200, 201, 202, 111}));

    // Player shutdown goes back to the default loop at the next frame.
    GetGlobalCallbacks().playerQuit.Invoke();
    s_Ran.clear();
    PlayerLoop();
    EXPECT_EQ(s_Ran, (std::vector<int>{0, 111}));
}

PlayerLoopCallback s_RunSlots[9];

template<int Index>
void RecordAndClearSlotFive()
{
    s_Ran.push_back(Index);
    s_RunSlots[5] = nullptr;
}

template<int Index>
void RecordAndFillSlotEight()
{
    s_Ran.push_back(Index);
    s_RunSlots[8] = &RecordSystem<8>;
}

void RecordScriptSystem(ScriptingObjectPtr, ScriptingMethodPtr)
{
    s_Ran.push_back(100);
}

// Nodes of a description, each a leaf on the given slot of s_RunSlots (-1: a script
// system), under one root.
std::vector<NativePlayerLoopSystem> LeavesOn(const std::vector<int>& slots)
{
    // The invoker never reads the method: any address tells a script system apart.
    static const char s_ScriptMethodStandIn = 0;
    std::vector<NativePlayerLoopSystem> nodes(slots.size() + 1);
    nodes[0].numSubSystems = slots.size();
    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (slots[i] < 0)
            nodes[i + 1].updateMethod = reinterpret_cast<ScriptingMethodPtr>(&s_ScriptMethodStandIn);
        else
            nodes[i + 1].updateFunction = &s_RunSlots[slots[i]];
    }
    return nodes;
}

// Systems whose slots sit side by side run as one run of slots; each slot is still read
// at its turn, and the order is the nodes', whatever the slots' addresses.
TEST_F(PlayerLoopTest, EverySystemRunsInNodeOrderFromItsSlotAsItIsAtItsTurn)
{
    struct Case
    {
        const char* name;
        std::vector<int> leaves;
        std::vector<std::pair<int, PlayerLoopCallback>> filled;
        std::vector<int> ran;
    };
    const Case cases[] = {
        {"filled slots around the four-slot steps", {0, 1, 2, 3, 4, 5, 6, 7, 8},
         {{0, &RecordSystem<0>}, {4, &RecordSystem<4>}, {7, &RecordSystem<7>}, {8, &RecordSystem<8>}}, {0, 4, 7, 8}},
        {"only the last of nine", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {{8, &RecordSystem<8>}}, {8}},
        {"none filled", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, {}},
        {"a callback clears a later slot of its run", {0, 1, 2, 3, 4, 5, 6}, {{1, &RecordAndClearSlotFive<1>}, {5, &RecordSystem<5>}, {6, &RecordSystem<6>}},
         {1, 6}},
        {"a callback fills a later slot of its run", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {{2, &RecordAndFillSlotEight<2>}}, {2, 8}},
        {"slots in falling order", {2, 1, 0}, {{0, &RecordSystem<0>}, {1, &RecordSystem<1>}, {2, &RecordSystem<2>}}, {2, 1, 0}},
        {"a slot twice", {0, 1, 0}, {{0, &RecordSystem<0>}, {1, &RecordSystem<1>}}, {0, 1, 0}},
        {"a script system between neighbouring slots", {0, -1, 1}, {{0, &RecordSystem<0>}, {1, &RecordSystem<1>}}, {0, 100, 1}},
    };
    SetPlayerLoopScriptInvoker(&RecordScriptSystem);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::vector<NativePlayerLoopSystem> nodes = LeavesOn(test.leaves);
        for (int installed = 0; installed < 2; ++installed)
        {
            for (PlayerLoopCallback& slot : s_RunSlots)
                slot = nullptr;
            for (const auto& [slot, callback] : test.filled)
                s_RunSlots[slot] = callback;
            s_Ran.clear();
            RunOneFrame(nodes, installed == 1);
            EXPECT_EQ(s_Ran, test.ran) << (installed == 1 ? "installed" : "executed");
        }
    }
    SetPlayerLoopScriptInvoker(nullptr);
}

// root -> leaf 3 (with leaf 4 as its own child, which runs as its sibling), phase P
// (its condition) -> leaf 1, leaf 2 ; then leaf 5, whose slot follows leaf 4's: the
// systems before and after the phase are never run as one.
TEST_F(PlayerLoopTest, ANestedPhaseRunsUnderItsConditionAndTheSystemsAroundItOnce)
{
    std::vector<NativePlayerLoopSystem> nodes(7);
    nodes[0].numSubSystems = 6;
    nodes[1].updateFunction = &s_RunSlots[3];
    nodes[1].numSubSystems = 1;
    nodes[2].updateFunction = &s_RunSlots[4];
    nodes[3].numSubSystems = 2;
    nodes[3].loopConditionFunction = &AnswerTrueTimes;
    nodes[4].updateFunction = &s_RunSlots[1];
    nodes[5].updateFunction = &s_RunSlots[2];
    nodes[6].updateFunction = &s_RunSlots[5];
    s_RunSlots[0] = nullptr;
    s_RunSlots[1] = &RecordSystem<1>;
    s_RunSlots[2] = &RecordSystem<2>;
    s_RunSlots[3] = &RecordSystem<3>;
    s_RunSlots[4] = &RecordSystem<4>;
    s_RunSlots[5] = &RecordSystem<5>;
    ExpectEachConditionCaseRuns(nodes, {{0, {3, 4, 5}}, {1, {3, 4, 1, 2, 5}}, {2, {3, 4, 1, 2, 1, 2, 5}}});
}

// A loop whose root has a condition repeats all of it, nested phases included.
TEST_F(PlayerLoopTest, ARootWithAConditionRepeatsTheWholeLoop)
{
    std::vector<NativePlayerLoopSystem> nodes(4);
    nodes[0].numSubSystems = 3;
    nodes[0].loopConditionFunction = &AnswerTrueTimes;
    nodes[1].updateFunction = &s_RunSlots[1];
    nodes[2].numSubSystems = 1;
    nodes[3].updateFunction = &s_RunSlots[2];
    s_RunSlots[1] = &RecordSystem<1>;
    s_RunSlots[2] = &RecordSystem<2>;
    ExpectEachConditionCaseRuns(nodes, {{0, {}}, {1, {1, 2}}, {3, {1, 2, 1, 2, 1, 2}}});
}

// Replacements land in alternating buffers, so a later one may take an earlier one's
// place: each frame runs the loop posted last, never the steps of an earlier one.
TEST_F(PlayerLoopTest, EachReplacementRunsItsOwnSystems)
{
    for (int i = 0; i < 3; ++i)
        s_RunSlots[i] = nullptr;
    s_RunSlots[0] = &RecordSystem<0>;
    s_RunSlots[1] = &RecordSystem<1>;
    s_RunSlots[2] = &RecordSystem<2>;
    const std::vector<int> loops[] = {{0}, {1}, {2}, {0, 1}, {2}, {1}};
    PlayerLoop();
    for (const std::vector<int>& leaves : loops)
    {
        const std::vector<NativePlayerLoopSystem> nodes = LeavesOn(leaves);
        PostReplacementPlayerLoop(nodes.data(), nodes.size());
        s_Ran.clear();
        PlayerLoop();
        EXPECT_EQ(s_Ran, leaves);
    }
    GetGlobalCallbacks().playerQuit.Invoke();
    s_Ran.clear();
    PlayerLoop();
    EXPECT_EQ(s_Ran, (std::vector<int>{}));
}

TEST_F(PlayerLoopTest, AReplacementPostedBeforeTheFirstFrameRunsFromTheFirstFrame)
{
    s_RunSlots[0] = &RecordSystem<0>;
    SetPlayerLoopCallback(kPlayerLoopInitializationPlayerUpdateTime, &RecordSystem<1>);
    const std::vector<NativePlayerLoopSystem> nodes = LeavesOn({0});
    PostReplacementPlayerLoop(nodes.data(), nodes.size());
    PlayerLoop();
    EXPECT_EQ(s_Ran, (std::vector<int>{0}));
    EXPECT_EQ(GetPendingPlayerLoop(), nullptr);
    EXPECT_EQ(GetDefaultPlayerLoop().size(), 120u) << "the default is built for a later return to it";
}

TEST_F(PlayerLoopTest, AMalformedReplacementIsRefused)
{
    PlayerLoop();
    std::vector<NativePlayerLoopSystem> nodes = NestedDescription();
    nodes[2].numSubSystems = 9;
    LogCapture capture;
    PostReplacementPlayerLoop(nodes.data(), nodes.size());
    EXPECT_EQ(capture.Count("The player loop description is malformed"), 1);
    EXPECT_EQ(GetPendingPlayerLoop(), nullptr);
}

TEST_F(PlayerLoopTest, CleanupFreesEverythingAndTheNextFrameRebuilds)
{
    PlayerLoop();
    CleanupPlayerLoop();
    EXPECT_EQ(GetCurrentPlayerLoop(), nullptr);
    EXPECT_TRUE(GetDefaultPlayerLoop().empty());
    SetPlayerLoopCallback(kPlayerLoopInitializationPlayerUpdateTime, &RecordSystem<0>);
    PlayerLoop();
    EXPECT_EQ(GetDefaultPlayerLoop().size(), 120u);
    EXPECT_EQ(s_Ran, (std::vector<int>{0}));
}

TEST_F(PlayerLoopTest, FrameWideValuesStartAsDocumented)
{
    EXPECT_FALSE(IsPlayModeActiveThisFrame());
    EXPECT_TRUE(IsPlayerRenderingEnabled());
    EXPECT_TRUE(IsPresentPending());
    EXPECT_TRUE(IsFrameRendered());
    EXPECT_EQ(GetTargetFrameRateValue(), -1);
    EXPECT_EQ(GetPlayerPauseState(), 0);
    PlayerLoop();
    EXPECT_EQ(IsPlayModeActiveThisFrame(), IsPlayModeActive());
}

struct CountingCallback : EndOfFrameCallback
{
    void Invoke() override
    {
        ++count;
        if (registerNext != nullptr)
        {
            EndOfFrameCallbacks::Register(registerNext, true);
            registerNext = nullptr;
        }
    }
    int count = 0;
    EndOfFrameCallback* registerNext = nullptr;
};

TEST_F(PlayerLoopTest, EndOfFrameCallbacksRegisteredForTheNextQueueRunAtTheNextTrigger)
{
    CountingCallback now, later, fromInside;
    now.registerNext = &fromInside;
    EndOfFrameCallbacks::Register(&now, false);
    EndOfFrameCallbacks::Register(&later, true);
    EndOfFrameCallbacks::Trigger();
    EXPECT_EQ(now.count, 1);
    EXPECT_EQ(later.count, 0);
    EXPECT_EQ(fromInside.count, 0);
    EndOfFrameCallbacks::Trigger();
    EXPECT_EQ(later.count, 1);
    EXPECT_EQ(fromInside.count, 1);
    EndOfFrameCallbacks::Trigger();
    EXPECT_EQ(now.count + later.count + fromInside.count, 3);
}
// A frame whose queue is found empty asks it nothing, so each case checks that a callback
// still runs at the trigger it belongs to: registered between triggers, after triggers
// that found nothing, from inside a callback on the queue being walked or on the next one.
TEST_F(PlayerLoopTest, EndOfFrameCallbacksRunAtTheirTriggerAfterEmptyFrames)
{
    struct Case
    {
        const char* name;
        int emptyTriggersFirst;
        bool registerInside;  // the second callback is registered by the first one's run
        bool insideNextQueue; // ... on the next queue rather than the one being walked
        int firstRunsAt;      // 1-based trigger after the registration
        int secondRunsAt;
    };
    const Case cases[] = {
        {"registered before the first trigger", 0, false, false, 1, 1},
        {"registered after one empty trigger", 1, false, false, 1, 1},
        {"registered after two empty triggers", 2, false, false, 1, 1},
        {"registered inside on the queue walked", 1, true, false, 1, 1},
        {"registered inside on the next queue", 1, true, true, 1, 2},
        {"registered inside after three empty triggers", 3, true, false, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.emptyTriggersFirst; ++i)
            EndOfFrameCallbacks::Trigger();
        struct RegisteringCallback : EndOfFrameCallback
        {
            void Invoke() override
            {
                ++count;
                if (inside != nullptr)
                    EndOfFrameCallbacks::Register(inside, insideNext);
            }
            int count = 0;
            EndOfFrameCallback* inside = nullptr;
            bool insideNext = false;
        };
        CountingCallback second;
        RegisteringCallback first;
        if (c.registerInside)
        {
            first.inside = &second;
            first.insideNext = c.insideNextQueue;
            EndOfFrameCallbacks::Register(&first, false);
        }
        else
        {
            EndOfFrameCallbacks::Register(&first, false);
            EndOfFrameCallbacks::Register(&second, false);
        }
        for (int trigger = 1; trigger <= 3; ++trigger)
        {
            EndOfFrameCallbacks::Trigger();
            EXPECT_EQ(first.count, trigger >= c.firstRunsAt ? 1 : 0) << "trigger " << trigger;
            EXPECT_EQ(second.count, trigger >= c.secondRunsAt ? 1 : 0) << "trigger " << trigger;
        }
    }
}

struct AtomicCountingCallback : EndOfFrameCallback
{
    void Invoke() override { count.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> count{0};
};

TEST_F(PlayerLoopTest, CallbacksRegisteredFromOtherThreadsAllRunAtTheTrigger)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    AtomicCountingCallback callback;
    std::vector<std::thread> threads;
    EndOfFrameCallbacks::Trigger(); // creates the queues before the threads race
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&callback] {
            for (int i = 0; i < kPerThread; ++i)
                EndOfFrameCallbacks::Register(&callback, false);
        });
    for (std::thread& thread : threads)
        thread.join();
    EndOfFrameCallbacks::Trigger();
    EXPECT_EQ(callback.count.load(), kThreads * kPerThread);
}

// Registrations racing the triggers: a queue's count of what it holds must never read empty
// while a registered callback waits on it. Each round ends with its registrations racing
// the triggers; once the registering threads are done, the two triggers that follow run
// every callback of the round exactly once, whichever queue it chose.
TEST_F(PlayerLoopTest, CallbacksRegisteredWhileTriggersRunAllRunWithinTheNextTwoTriggers)
{
    struct Case
    {
        const char* name;
        int nextQueueEvery; // every n-th registration asks for the next queue; 0 for none
    };
    const Case cases[] = {
        {"all on the queue being filled", 0},
        {"all on the next queue", 1},
        {"alternating between the two", 2},
        {"one in three on the next queue", 3},
    };
    constexpr int kThreads = 2;
    constexpr int kRounds = 1000;
    constexpr int kPerRound = 8;
    EndOfFrameCallbacks::Trigger(); // creates the queues before the threads race
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AtomicCountingCallback callback;
        std::atomic<int> round{0};
        std::atomic<int> registrationsDone{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int r = 1; r <= kRounds; ++r)
                {
                    while (round.load(std::memory_order_acquire) < r)
                        std::this_thread::yield();
                    for (int i = 0; i < kPerRound; ++i)
                        EndOfFrameCallbacks::Register(&callback, c.nextQueueEvery != 0 && i % c.nextQueueEvery == 0);
                    registrationsDone.fetch_add(1, std::memory_order_release);
                }
            });
        int failedRound = 0;
        for (int r = 1; r <= kRounds; ++r)
        {
            round.store(r, std::memory_order_release);
            while (registrationsDone.load(std::memory_order_acquire) < r * kThreads)
            {
                EndOfFrameCallbacks::Trigger();
                std::this_thread::yield();
            }
            EndOfFrameCallbacks::Trigger();
            EndOfFrameCallbacks::Trigger();
            if (failedRound == 0 && callback.count.load() != r * kThreads * kPerRound)
                failedRound = r;
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(failedRound, 0) << "the first round whose callbacks did not all run";
    }
}
} // namespace
