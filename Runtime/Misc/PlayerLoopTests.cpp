#include "Runtime/Misc/PlayerLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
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
} // namespace
