/*
 * Drives the process-wide transport through its static calls and checks what scripts and the
 * engine see of it: starting, raising callbacks, pausing, stopping. Most tests start it without a
 * reactor thread and play the reactor themselves by calling the notice callbacks in the manager's
 * configuration; NNetUpdate then has to carry the queued notices to the recorder functions. The
 * recorders write to file-level vectors that the fixture empties before a test. Since transport
 * and script callbacks are static, the fixture also stops the one and clears the others
 * afterwards. The module registry test needs none of this and runs without the fixture.
 */
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
std::vector<int> s_RaisedHosts;
std::vector<std::pair<int, int>> s_ReadyConnections;
// Gets one entry per call of either recorder, so its size is the total of raised notices and its
// values tell which thread raised them.
std::vector<std::thread::id> s_CallbackThreads;

void RecordHost(int32_t host)
{
    s_RaisedHosts.push_back(host);
    s_CallbackThreads.push_back(std::this_thread::get_id());
}

void RecordReady(int32_t host, int32_t connection)
{
    s_ReadyConnections.emplace_back(host, connection);
    s_CallbackThreads.push_back(std::this_thread::get_id());
}

// Leaves the callback with a script exception, which the frame step has to catch for the next
// notice to be raised.
void ThrowFromCallback(int32_t)
{
    Scripting::RaiseNullReferenceException("callback failed");
}

class NNETManagerTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        s_RaisedHosts.clear();
        s_ReadyConnections.clear();
        s_CallbackThreads.clear();
    }
    void TearDown() override
    {
        // Also runs after tests that have already stopped the transport, so a second Shutdown has
        // to be harmless.
        NNETManager::Shutdown();
        // Script callbacks can be set with no transport running and so outlive one; left in place,
        // they would go into the next test's configuration.
        NNETManager::SetNetworkEventAvailableCallback(NNETManager::EventAvailableCallback());
        NNETManager::SetConnectionReadyForSendCallback(NNETManager::ReadyForSendCallback());
        SetPlayModeActiveThisFrame(false);
        ScriptHostTest::TearDown();
    }
    // With reactor model 2 the library's constructor starts no thread, so notices come from the
    // test alone and their order is predictable.
    static NNET::GlobalConfig HandTurned(uint16_t maxHosts = 16)
    {
        NNET::GlobalConfig config;
        config.m_ReactorModel = 2;
        config.m_MaxHosts = maxHosts;
        return config;
    }
};
} // namespace

TEST_F(NNETManagerTest, CallsBeforeTheStartRaiseAndASecondStartKeepsTheFirstConfiguration)
{
    EXPECT_FALSE(NNETManager::IsStarted());
    try
    {
        NNETManager::Get();
        ADD_FAILURE() << "no exception";
    }
    catch (const ScriptRuntime::ScriptException& raised)
    {
        const auto* exception = static_cast<const System::Exception*>(raised.GetException());
        EXPECT_EQ(ScriptRuntime::GetObjectClass(raised.GetException())->FullName(), "System.NullReferenceException");
        EXPECT_EQ(exception->m_Message->ToUtf8(), "Before using the library you should call Init() and do not forget to call Shutdown() afterwards");
    }

    NNET::GlobalConfig first = HandTurned(8);
    NNETManager& manager = NNETManager::InitializeClassWithConfig(&first);
    EXPECT_TRUE(NNETManager::IsStarted());
    EXPECT_EQ(&NNETManager::Get(), &manager);
    // A different host limit makes the two records distinguishable: 8 below means the first was
    // kept, 4 would mean the second replaced it.
    NNET::GlobalConfig second = HandTurned(4);
    EXPECT_EQ(&NNETManager::InitializeClassWithConfig(&second), &manager);
    EXPECT_EQ(&NNETManager::InitializeClass(), &manager);
    EXPECT_EQ(manager.Config().m_MaxHosts, 8);
    EXPECT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreLateUpdateNNetUpdate], &NNETManager::NNetUpdate);

    NNETManager::Shutdown();
    EXPECT_FALSE(NNETManager::IsStarted());
    EXPECT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreLateUpdateNNetUpdate], nullptr);
}

TEST_F(NNETManagerTest, TheReactorsNoticesReachTheScriptCallbacksOnTheMainThreadAtTheNextStep)
{
    NNETManager::SetNetworkEventAvailableCallback(NNETManager::EventAvailableCallback(&RecordHost));
    NNETManager::SetConnectionReadyForSendCallback(NNETManager::ReadyForSendCallback(&RecordReady));
    NNET::GlobalConfig config = HandTurned();
    NNETManager& manager = NNETManager::InitializeClassWithConfig(&config);

    // The reactor's side runs on a thread of its own and only queues.
    std::thread reactor([&manager] {
        manager.Config().eventAvailable(3);
        manager.Config().readyForSend(3, 2);
        manager.Config().eventAvailable(3);  // already waiting: not queued twice
        manager.Config().eventAvailable(4);
    });
    // Joining first means all four calls are over, so the empty vectors below show that queuing
    // raised nothing, and reading them cannot race with the thread.
    reactor.join();
    EXPECT_TRUE(s_RaisedHosts.empty());
    EXPECT_TRUE(s_ReadyConnections.empty());

    NNETManager::NNetUpdate();
    EXPECT_EQ(s_RaisedHosts, (std::vector<int>{3, 4}));
    EXPECT_EQ(s_ReadyConnections, (std::vector<std::pair<int, int>>{{3, 2}}));
    // Three calls in all: hosts 3 and 4, plus the ready connection. The repeated notice for host 3
    // adds none.
    EXPECT_EQ(s_CallbackThreads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
    NNETManager::NNetUpdate();
    EXPECT_EQ(s_RaisedHosts.size(), 2u) << "each notice is raised once";

    // A cleared callback: the reactor queues nothing for it, so setting one again later
    // does not hear of the old event.
    NNETManager::SetNetworkEventAvailableCallback(NNETManager::EventAvailableCallback());
    // The configuration's slot stays callable with no script callback set; host 5 is discarded
    // here, not held back until the step.
    manager.Config().eventAvailable(5);
    NNETManager::SetNetworkEventAvailableCallback(NNETManager::EventAvailableCallback(&RecordHost));
    NNETManager::NNetUpdate();
    EXPECT_EQ(s_RaisedHosts, (std::vector<int>{3, 4}));

    // A callback that throws is logged once per notice and the transport goes on.
    NNETManager::SetNetworkEventAvailableCallback(NNETManager::EventAvailableCallback(&ThrowFromCallback));
    LogCapture log;
    // Two different hosts, because a repeated one would merge with the notice already waiting and
    // leave one exception to count instead of two.
    manager.Config().eventAvailable(4);
    manager.Config().eventAvailable(5);
    NNETManager::NNetUpdate();
    EXPECT_EQ(log.Count("callback failed"), 2);
    EXPECT_EQ(log.CountOfType(kLogTypeException), 2);

    // Notices still waiting when the transport stops are dropped with it.
    NNETManager::SetNetworkEventAvailableCallback(NNETManager::EventAvailableCallback(&RecordHost));
    manager.Config().eventAvailable(6);
    NNETManager::Shutdown();
    // Called directly with no transport running: the step has to return quietly, and host 6 must
    // not join the recorded 3 and 4.
    NNETManager::NNetUpdate();
    EXPECT_EQ(s_RaisedHosts, (std::vector<int>{3, 4}));
}

TEST_F(NNETManagerTest, ACallbackSetBeforeADefaultStartIsNeverRaised)
{
    NNETManager::SetNetworkEventAvailableCallback(NNETManager::EventAvailableCallback(&RecordHost));
    NNETManager& manager = NNETManager::InitializeClass();
    manager.Config().eventAvailable(7);
    EXPECT_TRUE(s_RaisedHosts.empty());
    // The default configuration does start a reactor thread, unlike the hand-turned one.
    EXPECT_NE(manager.ReactorThread(), nullptr);
}

TEST_F(NNETManagerTest, SuspendingLogsOnceAndTheFrameStepIsSilentWithoutTheNetworkingScripts)
{
    NNET::GlobalConfig config = HandTurned();
    NNETManager::InitializeClassWithConfig(&config);
    LogCapture log;
    // Goes through the engine's pause event, so it also shows that starting the transport hooked
    // it up. Suspending logs the line and resuming adds nothing, hence a count of 1 for the pair.
    GetGlobalCallbacks().playerPauseChanged.Invoke(true);
    GetGlobalCallbacks().playerPauseChanged.Invoke(false);
    EXPECT_EQ(log.Count("Network layer will still work after application suspends"), 1);
    EXPECT_EQ(log.CountOfType(kLogTypeLog), 1);

    // Drops the pause message, so that any record found below comes from the two frame steps.
    log.Clear();
    SetPlayModeActiveThisFrame(true);
    NNETManager::NNetUpdate();
    NNETManager::NNetUpdate();
    EXPECT_TRUE(log.Records().empty());
}

TEST(NNETModuleTest, TheTransportHasItsEntryInTheModuleRegistry)
{
    ModuleCallbackRegistry registry;
    RegisterNetworkingModule(registry);
    // Stops the test here on a mismatch, since the lines below index the first module.
    ASSERT_EQ(registry.modules.size(), 1u);
    EXPECT_STREQ(registry.modules[0]->name, "Networking");
    registry.moduleInitialize.Invoke();
    EXPECT_TRUE(registry.modules[0]->initialized);
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(registry.modules[0]->initialized);
}
